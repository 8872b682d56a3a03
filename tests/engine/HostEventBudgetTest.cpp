#include "engine/HostEventBudget.h"
#include "engine/OrderedMidiWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

// A long block's MIDI out made to fit a host's event list: every note event (and every other
// event that is not an expression update) stays, in order, at its sample; expression is thinned
// so that each stream still stands where it stood at every note event on its channel and at the
// end of every stretch of the block the thinning kept.

namespace
{
constexpr int pieceLength = 512;

struct Event
{
    int sample;
    std::vector<uint8_t> bytes;
    bool operator== (const Event& other) const { return sample == other.sample && bytes == other.bytes; }
};

std::vector<Event> eventsOf (const juce::MidiBuffer& midi)
{
    std::vector<Event> events;
    for (const auto meta : midi)
        events.push_back ({ meta.samplePosition, std::vector<uint8_t> (meta.data, meta.data + meta.numBytes) });
    return events;
}

// The updates the test documents thin: pitch bend, channel pressure, and the slide and pan
// controllers. Everything else in them (notes, parameter numbers, the sustain pedal, all notes
// off) must stay.
bool isExpression (const Event& e)
{
    const int kind = e.bytes[0] & 0xf0;
    return kind == 0xe0 || kind == 0xd0 || (kind == 0xb0 && (e.bytes[1] == 74 || e.bytes[1] == 10));
}

std::vector<Event> others (const std::vector<Event>& events)
{
    std::vector<Event> result;
    for (const auto& e : events)
        if (! isExpression (e))
            result.push_back (e);
    return result;
}

int countExpression (const std::vector<Event>& events)
{
    int count = 0;
    for (const auto& e : events)
        count += isExpression (e) ? 1 : 0;
    return count;
}

using Stream = std::tuple<int, int, int>; // channel, kind, controller
using Values = std::map<Stream, std::vector<uint8_t>>;

Stream streamOf (const Event& e)
{
    return { e.bytes[0] & 0x0f, e.bytes[0] & 0xf0, (e.bytes[0] & 0xf0) == 0xb0 ? e.bytes[1] : -1 };
}

// Where every stream stands at each event that is not an expression update (its own channel's
// streams only) and at the end of every window of `window` samples.
std::vector<Values> standings (const std::vector<Event>& events, int window, int blockLength)
{
    std::vector<Values> result;
    Values current;
    int nextWindowEnd = window;

    const auto channelValues = [&current] (int channel)
    {
        Values values;
        for (const auto& [stream, value] : current)
            if (std::get<0> (stream) == channel)
                values[stream] = value;
        return values;
    };

    for (const auto& e : events)
    {
        for (; nextWindowEnd <= e.sample; nextWindowEnd += window)
            result.push_back (current);

        if (isExpression (e))
            current[streamOf (e)] = e.bytes;
        else
            result.push_back (channelValues (e.bytes[0] & 0x0f));
    }

    for (; nextWindowEnd <= blockLength; nextWindowEnd += window)
        result.push_back (current);
    result.push_back (current);
    return result;
}

bool isSubsequence (const std::vector<Event>& part, const std::vector<Event>& whole)
{
    size_t i = 0;
    for (const auto& e : whole)
        if (i < part.size() && part[i] == e)
            ++i;
    return i == part.size();
}

juce::MidiBuffer bufferOf (std::vector<Event> events)
{
    std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b) { return a.sample < b.sample; });
    juce::MidiBuffer midi;
    OrderedMidiWriter writer (midi);
    for (const auto& e : events)
        writer.add (e.bytes.data(), (int) e.bytes.size(), e.sample);
    return midi;
}

Event at (int sample, const juce::MidiMessage& message)
{
    return { sample, std::vector<uint8_t> (message.getRawData(), message.getRawData() + message.getRawDataSize()) };
}

// A block of `pieces` pieces in which `channels` notes glide: every 32 samples each channel's
// bend, pressure and slide move. Each channel's note starts at the block's start and ends in
// the last piece; `shortNotes` more notes start and end on channel 16 along the way. Between
// them, a bend-range announcement, the sustain pedal and an all-notes-off on a channel of its own.
juce::MidiBuffer glidingBlock (int pieces, int channels, int shortNotes)
{
    using juce::MidiMessage;
    const int length = pieces * pieceLength;
    std::vector<Event> events;
    for (int c = 1; c <= channels; ++c)
    {
        events.push_back (at (0, MidiMessage::controllerEvent (c, 101, 0)));
        events.push_back (at (0, MidiMessage::controllerEvent (c, 100, 0)));
        events.push_back (at (0, MidiMessage::controllerEvent (c, 6, 48)));
        events.push_back (at (0, MidiMessage::noteOn (c, 40 + c, (juce::uint8) 100)));
        events.push_back (at (length - 100, MidiMessage::noteOff (c, 40 + c)));
    }

    for (int sample = 0; sample < length; sample += 32)
        for (int c = 1; c <= channels; ++c)
        {
            const int step = sample / 32 + c;
            events.push_back (at (sample, MidiMessage::pitchWheel (c, (step * 37) % 16384)));
            events.push_back (at (sample, MidiMessage::channelPressureChange (c, step % 128)));
            events.push_back (at (sample, MidiMessage::controllerEvent (c, 74, (step * 3) % 128)));
        }

    for (int i = 0; i < shortNotes; ++i)
    {
        const int start = (i + 1) * length / (shortNotes + 1);
        events.push_back (at (start, MidiMessage::pitchWheel (16, 8192 + i)));
        events.push_back (at (start, MidiMessage::noteOn (16, 70 + i, (juce::uint8) 90)));
        events.push_back (at (start + 300, MidiMessage::noteOff (16, 70 + i)));
    }

    events.push_back (at (length / 3, MidiMessage::controllerEvent (15, 64, 127)));
    events.push_back (at (length / 2, MidiMessage::controllerEvent (15, 64, 0)));
    events.push_back (at (length - 1, MidiMessage::allNotesOff (15)));
    return bufferOf (std::move (events));
}

// `notes` notes struck and let go one after another on channel 2, each with its own bend,
// pressure and slide just before it.
juce::MidiBuffer manyNotes (int notes)
{
    using juce::MidiMessage;
    std::vector<Event> events;
    for (int i = 0; i < notes; ++i)
    {
        const int start = i * 8;
        events.push_back (at (start, MidiMessage::pitchWheel (2, 8192 + i % 100)));
        events.push_back (at (start, MidiMessage::channelPressureChange (2, i % 128)));
        events.push_back (at (start, MidiMessage::controllerEvent (2, 74, i % 128)));
        events.push_back (at (start, MidiMessage::noteOn (2, 60 + i % 12, (juce::uint8) 100)));
        events.push_back (at (start + 4, MidiMessage::noteOff (2, 60 + i % 12)));
    }
    return bufferOf (std::move (events));
}

std::vector<Event> ofKind (const std::vector<Event>& events, int kind)
{
    std::vector<Event> result;
    for (const auto& e : events)
        if ((e.bytes[0] & 0xf0) == kind)
            result.push_back (e);
    return result;
}
} // namespace

TEST (HostEventBudget, ABlockThatFitsIsLeftAsItIs)
{
    auto midi = glidingBlock (2, 2, 1);
    const auto before = eventsOf (midi);
    ASSERT_LE ((int) before.size(), HostEventBudget::hostListCapacity);

    auto budget = std::make_unique<HostEventBudget>();
    budget->prepare();
    budget->fit (midi, pieceLength);
    EXPECT_EQ (eventsOf (midi), before);
}

// Thinned as little as the list allows: each stream's last value in every piece while that
// fits, in every two pieces, four, .. when it does not.
TEST (HostEventBudget, ExpressionIsThinnedBeforeAnyOtherEventGoes)
{
    const struct
    {
        const char* name;
        juce::MidiBuffer midi;
        int keptWindow; // the thinning keeps where every stream stands at the end of each window this long
    } cases[] = {
        // 4 channels x 3 streams x 64 pieces: one value a piece fits.
        { "4 gliding notes in 64 pieces", glidingBlock (64, 4, 8), pieceLength },
        // 12 x 3 x 64 = 2,304 values a piece do not fit; one every two pieces does.
        { "12 gliding notes in 64 pieces", glidingBlock (64, 12, 8), 2 * pieceLength },
        // 14 x 3 values in 256 pieces: one every eight pieces fits.
        { "14 gliding notes in 256 pieces", glidingBlock (256, 14, 8), 8 * pieceLength },
    };

    auto budget = std::make_unique<HostEventBudget>();
    budget->prepare();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto midi = c.midi;
        const auto before = eventsOf (midi);
        ASSERT_GT ((int) before.size(), HostEventBudget::hostListCapacity);
        const int blockLength = before.back().sample + 1;

        budget->fit (midi, pieceLength);
        const auto after = eventsOf (midi);

        EXPECT_LE ((int) after.size(), HostEventBudget::hostListCapacity);
        EXPECT_GT (countExpression (after), 0);
        EXPECT_TRUE (isSubsequence (after, before)) << "kept in order, at their samples";
        EXPECT_EQ (others (after), others (before));

        EXPECT_EQ (standings (after, c.keptWindow, blockLength), standings (before, c.keptWindow, blockLength));
        if (c.keptWindow > pieceLength)
            EXPECT_NE (standings (after, c.keptWindow / 2, blockLength), standings (before, c.keptWindow / 2, blockLength))
                << "thinned no further than needed, but no less either";
    }
}

// Notes so many that even their own expression does not fit beside them: the expression goes,
// every note stays. Notes alone too many for the list: every note-off stays, and the earliest
// note-ons that fit beside them.
TEST (HostEventBudget, NotesGoLastAndNoteOffsNever)
{
    const struct
    {
        const char* name;
        int notes;
        bool everyNoteOnKept;
    } cases[] = {
        { "1,000 notes with their expression", 1000, true },
        { "1,500 notes", 1500, false },
    };

    auto budget = std::make_unique<HostEventBudget>();
    budget->prepare();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto midi = manyNotes (c.notes);
        const auto before = eventsOf (midi);
        budget->fit (midi, pieceLength);
        const auto after = eventsOf (midi);

        EXPECT_LE ((int) after.size(), HostEventBudget::hostListCapacity);
        EXPECT_EQ (countExpression (after), 0);
        EXPECT_TRUE (isSubsequence (after, before));

        const auto noteOnsBefore = ofKind (before, 0x90);
        const auto noteOnsAfter = ofKind (after, 0x90);
        EXPECT_EQ (ofKind (after, 0x80), ofKind (before, 0x80));
        if (c.everyNoteOnKept)
        {
            EXPECT_EQ (noteOnsAfter, noteOnsBefore);
        }
        else
        {
            EXPECT_EQ ((int) after.size(), HostEventBudget::hostListCapacity);
            const std::vector<Event> earliest (noteOnsBefore.begin(), noteOnsBefore.begin() + (std::ptrdiff_t) noteOnsAfter.size());
            EXPECT_EQ (noteOnsAfter, earliest);
        }
    }
}
