#include "engine/Processor.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Recording MIDI input into notes while recording is armed. Plain notes become notes without
// curves; in MPE mode a note on a member channel (2..15) also records its pitch bend, channel
// pressure, CC74 and CC10 as curves, and channel 1 (the master channel) applies its expression
// to every note being recorded and can start notes of its own. Finished notes go to the editor
// through the recorded-note ring.
//
// Audio thread only (the settings are atomics the message thread writes). The curve lists keep
// their reserved storage and a finished note is built in a reused scratch note, so recording
// allocates nothing here.

namespace
{
constexpr double minimumLength = 0.0625;
constexpr double thinningStep = 0.02;
constexpr int masterChannel = 1;
constexpr int previewChannel = 16;
// Recording going on this little before or after where it stood is going on in place (rounding
// in the host's position), not a jump.
constexpr double resumeTolerance = 1.0e-6;

bool isMemberChannel (int channel) noexcept { return channel >= 2 && channel <= 15; }

// Whether a key struck at `start` was held before `end`. One struck at the end or past it (past
// a looping host's loop end, in the block that reached it, or while recording stood still) has
// nothing to keep before the jump: its note begins where recording goes on.
bool playedBefore (double start, double end) noexcept
{
    return start < end - resumeTolerance;
}

// All notes off (CC 123) and all sound off (CC 120) end a channel's notes as their note-offs would.
bool endsEveryNote (const juce::MidiMessage& message) noexcept
{
    return message.isAllNotesOff() || message.isAllSoundOff();
}

template <typename Predicate>
bool anyValue (const std::vector<KestreluneAudioProcessor::RecordedPoint>& points, Predicate&& moves)
{
    return std::any_of (points.begin(), points.end(), [&] (const auto& point) { return moves (point.value); });
}
} // namespace

void KestreluneAudioProcessor::recordMidi (const juce::MidiBuffer& midiIn, double blockStart, double blockBeats,
                                           int numSamples, bool playing, std::optional<double> hostLoopEnd)
{
    const bool armed = recordArmed.load();
    const bool mpe = recordMpe.load();
    const int bendRange = recordBendRange.load();

    if (! armed)
    {
        resetRecordings();
        for (auto& pending : pendingInputNotes)
            pending.active = false;
        return;
    }

    // Where the host's loop ended as the block before this one saw it: where a jump back ends
    // the notes held over it.
    const auto previousHostLoopEnd = std::exchange (lastHostLoopEnd, hostLoopEnd);

    // Where this block lies on the recording's time line, and whether recording runs.
    double base = blockStart;
    bool runs = false;

    if (mpe && ! playing && recordClockRunning.load())
    {
        base = recordClockBeats.load();
        recordClockBeats.store (base + blockBeats);
        runs = true;
    }
    else if (playing)
    {
        runs = true;
    }

    // The time line the previous block recorded on, and this one's.
    const auto previousTimeLine = recordTimeLine;
    const auto timeLine = ! runs ? RecordTimeLine::none : playing ? RecordTimeLine::transport : RecordTimeLine::clock;

    if (timeLine == RecordTimeLine::transport && previousTimeLine == RecordTimeLine::transport)
    {
        // A position well before the last one while the transport plays on means the pattern
        // jumped back: held notes end at the loop's end (the host's, while the host loops) and
        // carry on from the new position.
        if (lastRecordBeat >= 0.0 && base < lastRecordBeat - 0.5)
        {
            double loopEnd = lastRecordBeat + blockBeats;
            if (previousHostLoopEnd)
                loopEnd = *previousHostLoopEnd;
            else if (loopRangeEnabled.load() && loopRangeEnd.load() > loopRangeStart.load())
                loopEnd = loopRangeEnd.load();
            else if (loopLengthBeats.load() > 0.0)
                loopEnd = loopLengthBeats.load();

            splitRecordingsAtLoop (loopEnd, base);
        }
    }
    else if (timeLine != RecordTimeLine::none && timeLine != previousTimeLine)
    {
        // Recording runs again after a stop, or passes between the transport and the recording
        // clock: held notes must not end before where they already reached.
        resumeRecordingsAt (base);
    }

    if (runs)
    {
        if (! recordingActive)
        {
            // Keys already held when recording starts to run begin here.
            for (int note = 0; note < 128; ++note)
            {
                auto& pending = pendingInputNotes[(size_t) note];
                if (! pending.active)
                    continue;

                pending.active = false;

                if (isAlreadyRecording (note, pending.channel, mpe))
                    continue;

                if (mpe && isMemberChannel (pending.channel))
                {
                    startMpeSlot (mpeRecordingSlots[(size_t) (pending.channel - 2)], pending.channel, note, pending.velocity, base);
                }
                else if (mpe && pending.channel == masterChannel)
                {
                    // Recorded in a slot, like a live master-channel note: its note-off is
                    // looked up among the slots.
                    startMasterChannelSlot (note, pending.velocity, base);
                }
                else
                {
                    recordingNotes[(size_t) note] = { true, note, pending.velocity, base, pending.channel };
                }
            }

            recordingActive = true;
        }
    }
    else
    {
        for (const auto meta : midiIn)
        {
            if (meta.numBytes > 3)
                continue;

            const auto message = meta.getMessage();
            const int channel = message.getChannel();
            auto& pending = pendingInputNotes[(size_t) (message.getNoteNumber() & 127)];

            if (message.isNoteOn())
                pending = { true, (int) message.getVelocity(), channel };
            else if (message.isNoteOff())
                pending.active = false;
            else if (endsEveryNote (message))
                for (auto& held : pendingInputNotes)
                    if (held.channel == channel || (mpe && channel == masterChannel))
                        held.active = false;
        }

        recordingActive = false;

        // A stopped transport stops the recording's time where it stood at the stop, wherever
        // the host's play head goes meanwhile (many hosts return it to where playing began):
        // a held note released now ends there. The notes held at the stop are kept, in plain
        // recording too: what was played before the stop is never lost.
        if (recordedUpTo >= 0.0)
            base = recordedUpTo;
    }

    lastRecordBeat = base;

    // Time moves through a block that records; through a stopped one it stands still.
    bool timeMoves = runs;

    for (const auto meta : midiIn)
    {
        if (meta.numBytes > 3)
            continue;

        const auto message = meta.getMessage();
        const int channel = message.getChannel();
        const double offset = numSamples > 0 ? (double) meta.samplePosition / numSamples * blockBeats : 0.0;
        double beat = timeMoves ? base + offset : base;

        if (mpe && message.isNoteOn() && ! playing && ! recordClockRunning.load())
        {
            // Without a transport the recording starts at beat 0 with the first note, and the
            // rest of this block and the blocks after it are measured from that note. Notes
            // held since the transport stopped end at the stop and go on from here.
            resumeRecordingsAt (0.0);
            recordClockRunning.store (true);
            base = -offset;
            beat = 0.0;
            recordClockBeats.store (blockBeats - offset);
            lastRecordBeat = 0.0;
            timeMoves = true;
        }

        // Without a transport plain recording does not run: keys struck wait in the pending
        // table for the transport, and only a key let go (or all notes off) ends a note held
        // since the stop, at the stop.
        if (! mpe && ! timeMoves && ! message.isNoteOff() && ! endsEveryNote (message))
            continue;

        if (endsEveryNote (message))
        {
            endRecordingsOnChannel (channel, mpe, beat);
            continue;
        }

        if (! mpe || channel == previewChannel)
        {
            auto& recording = recordingNotes[(size_t) (message.getNoteNumber() & 127)];

            if (message.isNoteOn())
            {
                // The key struck again while its note is held: the held note ends here, as its
                // note-off would have ended it, rather than being lost.
                if (recording.active)
                    emitPlainNote (recording, beat);

                recording = { true, message.getNoteNumber(), (int) message.getVelocity(), beat, channel };
            }
            else if (message.isNoteOff() && recording.active)
            {
                emitPlainNote (recording, beat);
                recording.active = false;
            }
            continue;
        }

        // A note-on of velocity 0 carries no release velocity; the note keeps the default.
        const int releaseVelocity = message.isNoteOff (false) ? (int) message.getVelocity() : -1;

        if (isMemberChannel (channel))
        {
            auto& slot = mpeRecordingSlots[(size_t) (channel - 2)];

            if (message.isNoteOn())
            {
                // A new note on a channel whose note is still held: the held take ends here,
                // as its note-off would have ended it, rather than being lost.
                if (slot.active)
                    finishMpeSlot (slot, beat, -1);

                startMpeSlot (slot, channel, message.getNoteNumber(), message.getVelocity(), beat);
            }
            else if (message.isNoteOff())
            {
                if (slot.active && slot.note == message.getNoteNumber())
                {
                    finishMpeSlot (slot, beat, releaseVelocity);
                    slot.reset();
                }
            }
            else if (slot.active)
            {
                addExpression (slot, message, beat, bendRange);
            }
            else
            {
                rememberInitialExpression (initialExpression[(size_t) (channel - 2)], message, bendRange);
            }
        }
        else if (channel == masterChannel)
        {
            if (message.isNoteOn())
            {
                startMasterChannelSlot (message.getNoteNumber(), message.getVelocity(), beat);
            }
            else if (message.isNoteOff())
            {
                for (auto& slot : masterChannelSlots)
                {
                    if (slot.active && slot.note == message.getNoteNumber())
                    {
                        finishMpeSlot (slot, beat, releaseVelocity);
                        slot.reset();
                        break;
                    }
                }
            }
            else
            {
                for (auto* slots : { &mpeRecordingSlots, &masterChannelSlots })
                    for (auto& slot : *slots)
                        if (slot.active)
                            addExpression (slot, message, beat, bendRange);
            }
        }
    }

    if (timeMoves)
        recordedUpTo = base + blockBeats;

    recordTimeLine = ! timeMoves ? RecordTimeLine::none : playing ? RecordTimeLine::transport : RecordTimeLine::clock;
}

void KestreluneAudioProcessor::resumeRecordingsAt (double beat)
{
    // Recording stood at recordedUpTo. Going on from there carries the held notes on. Going on
    // from an earlier beat would make them end before where they already reached, and from a
    // later one stretch them over beats nobody played: they end where recording stood, and the
    // keys, still held, go on from here.
    if (recordedUpTo >= 0.0 && std::abs (beat - recordedUpTo) > resumeTolerance)
        splitRecordingsAtLoop (recordedUpTo, beat);
}

void KestreluneAudioProcessor::endRecordingsOnChannel (int channel, bool mpe, double beat)
{
    // On the master channel of an MPE zone they end every note being recorded.
    const bool everyChannel = mpe && channel == masterChannel;

    for (auto& recording : recordingNotes)
    {
        if (recording.active && (everyChannel || recording.channel == channel))
        {
            emitPlainNote (recording, beat);
            recording.active = false;
        }
    }

    for (auto* slots : { &mpeRecordingSlots, &masterChannelSlots })
    {
        for (auto& slot : *slots)
        {
            if (slot.active && (everyChannel || slot.channel == channel))
            {
                finishMpeSlot (slot, beat, -1);
                slot.reset();
            }
        }
    }
}

void KestreluneAudioProcessor::addExpression (MpeRecordingSlot& slot, const juce::MidiMessage& message, double beat, int bendRange)
{
    if (message.isPitchWheel())
        addPoint (slot.pitch, beat, (message.getPitchWheelValue() - 8192) / 8192.0 * bendRange);
    else if (message.isChannelPressure())
        addPoint (slot.pressure, beat, message.getChannelPressureValue() / 127.0);
    else if (message.isControllerOfType (74))
        addPoint (slot.slide, beat, message.getControllerValue() / 127.0);
    else if (message.isControllerOfType (10))
        addPoint (slot.pan, beat, message.getControllerValue() / 127.0);
}

void KestreluneAudioProcessor::rememberInitialExpression (InitialExpression& initial, const juce::MidiMessage& message,
                                                          int bendRange)
{
    // An MPE controller sets a note's bend, pressure and timbre on its channel before the
    // note-on; the note starts from these values.
    if (message.isPitchWheel())
    {
        initial.pitch = (message.getPitchWheelValue() - 8192) / 8192.0 * bendRange;
        initial.hasPitch = true;
    }
    else if (message.isChannelPressure())
    {
        initial.pressure = message.getChannelPressureValue() / 127.0;
        initial.hasPressure = true;
    }
    else if (message.isControllerOfType (74))
    {
        initial.slide = message.getControllerValue() / 127.0;
        initial.hasSlide = true;
    }
}

bool KestreluneAudioProcessor::isAlreadyRecording (int noteNumber, int channel, bool mpe) const
{
    if (mpe && isMemberChannel (channel))
        return mpeRecordingSlots[(size_t) (channel - 2)].active;

    if (mpe && channel == masterChannel)
        return std::any_of (masterChannelSlots.begin(), masterChannelSlots.end(), [&] (const MpeRecordingSlot& slot)
                            { return slot.active && slot.note == noteNumber; });

    return recordingNotes[(size_t) noteNumber].active;
}

void KestreluneAudioProcessor::resetRecordings()
{
    lastRecordBeat = -1.0;
    recordedUpTo = -1.0;
    lastHostLoopEnd.reset();
    for (auto& recording : recordingNotes)
        recording.active = false;
    for (auto* slots : { &mpeRecordingSlots, &masterChannelSlots })
        for (auto& slot : *slots)
            slot.reset();
    initialExpression.fill ({});
    recordClockRunning.store (false);
    recordingActive = false;
    recordTimeLine = RecordTimeLine::none;
}

void KestreluneAudioProcessor::startMpeSlot (MpeRecordingSlot& slot, int channel, int note, int velocity, double beat)
{
    slot.reset();
    slot.active = true;
    slot.channel = channel;
    slot.note = note;
    slot.velocity = velocity;
    slot.start = beat;

    // What the channel sent before the note-on is where its curves start; it is used once.
    InitialExpression initial;
    if (isMemberChannel (channel))
        initial = std::exchange (initialExpression[(size_t) (channel - 2)], {});

    slot.pitch.push_back ({ beat, initial.hasPitch ? initial.pitch : 0.0 });
    slot.pressure.push_back ({ beat, initial.hasPressure ? initial.pressure : 0.0 });
    slot.slide.push_back ({ beat, initial.hasSlide ? initial.slide : 0.5 });
    slot.pan.push_back ({ beat, 0.5 });
}

// A master-channel note takes the first free one of the master channel's own slots, so no
// member channel's note ever ends it; with all of them busy it is not recorded.
void KestreluneAudioProcessor::startMasterChannelSlot (int note, int velocity, double beat)
{
    for (auto& slot : masterChannelSlots)
    {
        if (! slot.active)
        {
            startMpeSlot (slot, masterChannel, note, velocity, beat);
            return;
        }
    }
}

void KestreluneAudioProcessor::finishMpeSlot (MpeRecordingSlot& slot, double endBeat, int releaseVelocity)
{
    auto& note = prepareFinishedNote();
    const double length = std::max (endBeat - slot.start, minimumLength);

    note.noteNumber = slot.note;
    note.startBeat = slot.start;
    note.lengthBeats = length;
    note.velocity = slot.velocity;
    if (releaseVelocity >= 0)
        note.releaseVelocity = releaseVelocity;

    // A curve is kept only when it moves; a resting controller adds nothing to the note.
    if (anyValue (slot.pitch, [] (double v) { return std::abs (v) > 0.05; }))
        thinCurveInto (slot.pitch, slot.start, length, note.pitchPoints);

    if (anyValue (slot.pressure, [] (double v) { return v > 0.01; }))
    {
        thinCurveInto (slot.pressure, slot.start, length, note.pressurePoints);
        note.pressureEdited = true;
    }

    if (anyValue (slot.slide, [] (double v) { return std::abs (v - 0.5) > 0.01; }))
    {
        thinCurveInto (slot.slide, slot.start, length, note.slidePoints);
        note.slideEdited = true;
    }

    if (anyValue (slot.pan, [] (double v) { return std::abs (v - 0.5) > 0.01; }))
    {
        thinCurveInto (slot.pan, slot.start, length, note.panPoints);
        note.panEdited = true;
    }

    pushRecordedNote (note);
}

void KestreluneAudioProcessor::emitPlainNote (const RecordingNote& recording, double endBeat)
{
    auto& note = prepareFinishedNote();
    note.noteNumber = recording.noteNumber;
    note.startBeat = recording.startBeat;
    note.lengthBeats = std::max (endBeat - recording.startBeat, minimumLength);
    note.velocity = recording.velocity;
    pushRecordedNote (note);
}

NoteData& KestreluneAudioProcessor::prepareFinishedNote()
{
    // Back to a default note while the four curve lists keep their storage.
    auto pitch = std::move (finishedNote.pitchPoints);
    auto pressure = std::move (finishedNote.pressurePoints);
    auto slide = std::move (finishedNote.slidePoints);
    auto pan = std::move (finishedNote.panPoints);

    finishedNote = NoteData {};

    pitch.clear();
    pressure.clear();
    slide.clear();
    pan.clear();
    finishedNote.pitchPoints = std::move (pitch);
    finishedNote.pressurePoints = std::move (pressure);
    finishedNote.slidePoints = std::move (slide);
    finishedNote.panPoints = std::move (pan);
    return finishedNote;
}

void KestreluneAudioProcessor::splitRecordingsAtLoop (double loopEnd, double restartBeat)
{
    const auto continueFrom = [restartBeat] (std::vector<RecordedPoint>& points, double emptyValue)
    {
        const double last = points.empty() ? emptyValue : points.back().value;
        points.clear();
        points.push_back ({ restartBeat, last });
    };

    for (auto* slots : { &mpeRecordingSlots, &masterChannelSlots })
    {
        for (auto& slot : *slots)
        {
            if (! slot.active)
                continue;

            if (playedBefore (slot.start, loopEnd))
                finishMpeSlot (slot, loopEnd, -1);
            slot.start = restartBeat;
            continueFrom (slot.pitch, 0.0);
            continueFrom (slot.pressure, 0.0);
            continueFrom (slot.slide, 0.5);
            continueFrom (slot.pan, 0.5);
        }
    }

    for (auto& recording : recordingNotes)
    {
        if (! recording.active)
            continue;

        if (playedBefore (recording.startBeat, loopEnd))
            emitPlainNote (recording, loopEnd);
        recording.startBeat = restartBeat;
    }
}

void KestreluneAudioProcessor::addPoint (std::vector<RecordedPoint>& points, double time, double value)
{
    // A full list is thinned to every other point rather than grown: the finished curve keeps
    // far fewer points than this anyway.
    if (points.size() == points.capacity() && ! points.empty())
    {
        size_t kept = 0;
        for (size_t i = 0; i < points.size(); i += 2)
            points[kept++] = points[i];
        points.resize (kept);
    }

    points.push_back ({ time, value });
}

void KestreluneAudioProcessor::thinCurveInto (const std::vector<RecordedPoint>& points, double start, double length,
                                              PointList& out)
{
    out.clear();
    double lastKept = 0.0;

    for (size_t i = 0; i < points.size(); ++i)
    {
        const double u = juce::jlimit (0.0, 1.0, (points[i].time - start) / length);
        const bool keep = i == 0 || i + 1 == points.size() || u >= lastKept + thinningStep;
        if (! keep)
            continue;

        PitchPoint point;
        point.time = u;
        point.value = points[i].value;
        out.push_back (point);
        lastKept = u;
    }
}
