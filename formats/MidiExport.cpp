#include "formats/MidiExport.h"

#include "platform/AtomicFileWrite.h"
#include "platform/PrivateTempFolder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

const char* const tempMidiExportFileName = "Kestrelune_export.mid";

namespace
{
constexpr int exportChannel = 1;
constexpr double sampleStepBeats = 0.05;
constexpr double shortestCurveLength = 0.0001; // below this a note has no usable note time

// The largest tick delta a four-byte variable-length number can carry.
constexpr double maxExportTick = 0x0fffffff;

// Where an event goes among the events of its tick. A note that ends where another note of its
// key starts must be let go before that note strikes, or a player that sends the events in file
// order retriggers the key and then silences the new note at once. A note of no length keeps its
// note-on and note-off together, in that order, between the two.
enum class TickPlace
{
    noteEnds,
    noteWithoutLength,
    noteStarts
};

struct TimedEvent
{
    int tick;
    TickPlace place;
    juce::MidiMessage message;
};

class EventCollector
{
public:
    void addNote (int noteNumber, int velocity, int onTick, int offTick)
    {
        const bool withoutLength = offTick == onTick;
        events.push_back ({ onTick, withoutLength ? TickPlace::noteWithoutLength : TickPlace::noteStarts,
                            juce::MidiMessage::noteOn (exportChannel, noteNumber, (juce::uint8) velocity) });
        events.push_back ({ offTick, withoutLength ? TickPlace::noteWithoutLength : TickPlace::noteEnds,
                            juce::MidiMessage::noteOff (exportChannel, noteNumber, (juce::uint8) 0) });
    }

    juce::MidiMessageSequence toSequence()
    {
        // Stable, so that events of one tick and place keep the order in which they were made.
        std::stable_sort (events.begin(), events.end(), [] (const TimedEvent& a, const TimedEvent& b)
                          { return a.tick != b.tick ? a.tick < b.tick : a.place < b.place; });

        juce::MidiMessageSequence sequence;
        for (auto& e : events)
        {
            e.message.setTimeStamp ((double) e.tick);
            sequence.addEvent (e.message); // in order, so each lands at the end
        }
        return sequence;
    }

private:
    std::vector<TimedEvent> events;
};

int clampNoteNumber (double n) noexcept
{
    return (int) juce::jlimit (0.0, 127.0, n);
}

// The sounding note number of a bent note at note time `t`: the curve's offset rounded half away
// from zero, added to the note's own number.
int sampleNoteNumber (const NoteData& note, double t)
{
    const double offset = note.lengthBeats < shortestCurveLength ? 0.0 : note.pitchOffsetAt (t);
    const double n = std::round (offset) + (double) note.noteNumber;
    return clampNoteNumber (std::isnan (n) ? (double) note.noteNumber : n);
}

void addPlainNote (EventCollector& events, const NoteData& note, int velocity)
{
    const int onTick = beatToExportTick (note.startBeat);
    // A negative length acts as zero, so that the note-off never sorts before its note-on.
    const int offTick = std::max (onTick, beatToExportTick (note.startBeat + note.lengthBeats));
    events.addNote (clampNoteNumber ((double) note.noteNumber), velocity, onTick, offTick);
}

// Samples the curve every 0.05 beat and writes one note per run of equal note numbers. Each
// sample is reckoned from the note itself, a whole number of steps into it, and lies a whole
// number of steps' ticks after the note's first tick: a note exports the same runs wherever it
// lies (summing steps onto its start drifted with the start, and a sample a rounding short of the
// end made a run of a tick that nobody drew). A sample within rounding of the end is no sample.
void addBentNote (EventCollector& events, const NoteData& note, int velocity)
{
    const double start = note.startBeat;
    const double length = note.lengthBeats;
    const double end = start + length;

    if (! std::isfinite (start) || ! std::isfinite (end) || ! (length > 0.0))
        return;

    const int startTick = beatToExportTick (start);
    const int endTick = std::max (startTick, beatToExportTick (end));
    constexpr double stepTicks = sampleStepBeats * exportTicksPerQuarterNote;
    constexpr double endRounding = 1.0e-9; // beats; far below a tick

    auto addRun = [&] (int noteNumber, int onTick, int offTick)
    {
        if (offTick > onTick)
            events.addNote (noteNumber, velocity, onTick, offTick);
    };

    int runStartTick = startTick;
    int runNote = sampleNoteNumber (note, 0.0);
    for (double k = 1.0;; k += 1.0)
    {
        const double offset = k * sampleStepBeats;
        const double tick = (double) startTick + std::round (k * stepTicks);
        if (! (offset < length - endRounding) || ! (tick < (double) endTick))
            break;
        const int n = sampleNoteNumber (note, offset / length);
        if (n != runNote)
        {
            addRun (runNote, runStartTick, (int) tick);
            runStartTick = (int) tick;
            runNote = n;
        }
    }

    addRun (runNote, runStartTick, endTick);
}

juce::Result writeThroughTemporary (const juce::File& target,
                                    const std::function<bool (juce::OutputStream&)>& write)
{
    const auto failure = juce::Result::fail ("Couldn't write " + target.getFullPathName());

    // An empty folder in the way is removed, as it always was; a file is replaced below.
    if (target.isDirectory() && ! target.deleteFile())
        return failure;

    return replaceFileAtomically (target, write) ? juce::Result::ok() : failure;
}
} // namespace

int beatToExportTick (double beat) noexcept
{
    const double tick = beat * (double) exportTicksPerQuarterNote;
    if (! (tick > 0.0))
        return 0;
    if (tick >= maxExportTick)
        return (int) maxExportTick;
    return (int) tick;
}

juce::MidiMessageSequence buildExportMidiSequence (const NoteList& notes)
{
    EventCollector events;

    for (const auto& note : notes)
    {
        if (note.ghosted)
            continue;

        const int velocity = juce::jlimit (1, 127, (int) note.velocity);

        if (note.pitchPoints.empty())
            addPlainNote (events, note, velocity);
        else
            addBentNote (events, note, velocity);
    }

    return events.toSequence();
}

juce::MidiFile buildExportMidiFile (const NoteList& notes)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (exportTicksPerQuarterNote);
    file.addTrack (buildExportMidiSequence (notes));
    return file;
}

juce::Result writeExportMidiFile (const NoteList& notes, const juce::File& target)
{
    const auto file = buildExportMidiFile (notes);
    return writeThroughTemporary (target, [&file] (juce::OutputStream& out) { return file.writeTo (out, 1); });
}

juce::Result getTempMidiExportFile (juce::File& file)
{
    juce::File folder;
    const auto prepared = getPrivateTempFolder (folder);
    if (prepared.failed())
        return prepared;

    file = folder.getChildFile (tempMidiExportFileName);
    return juce::Result::ok();
}

juce::String exportNotesToTempMidiFile (const NoteList& notes, juce::String* error)
{
    auto fail = [error] (const juce::Result& r)
    {
        if (error != nullptr)
            *error = r.getErrorMessage();
        return juce::String();
    };

    if (error != nullptr)
        error->clear();

    if (notes.empty())
        return {};

    juce::File file;
    const auto located = getTempMidiExportFile (file);
    if (located.failed())
        return fail (located);

    const auto written = writeExportMidiFile (notes, file);
    if (written.failed())
        return fail (written);

    return file.getFullPathName();
}

juce::Result saveMidiExportAs (const juce::File& exported, const juce::File& target)
{
    if (target == exported)
        return juce::Result::ok();

    if (! exported.existsAsFile())
        return juce::Result::fail ("Couldn't read " + exported.getFullPathName());

    juce::FileInputStream in (exported);
    if (! in.openedOk())
        return juce::Result::fail ("Couldn't read " + exported.getFullPathName());

    return writeThroughTemporary (target, [&in] (juce::OutputStream& out)
    {
        return out.writeFromInputStream (in, -1) == in.getTotalLength();
    });
}
