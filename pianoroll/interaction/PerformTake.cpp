/*
 * Records a take as a trail of beat, pitch and wheel samples and turns it into one stored note. A
 * take begins with `start`; `tick` then handles a transport jump first and otherwise tries to add
 * one sample, sending its MIDI when it was taken. Both the wrap and the release hand the trail to
 * `storeTake`, which measures times from the first sample. After a release the trail is empty, and
 * wrap checks do nothing until it is seeded again.
 */
#include "pianoroll/interaction/PerformTake.h"

#include <cmath>

void PerformTake::start (double beat, double pitch, double wheel)
{
    trail.clear();
    trail.push_back ({ beat, pitch, wheel });
}

bool PerformTake::sample (double beat, double pitch, double wheel)
{
    // This also refuses any beat behind the last sample, so the trail stays in time order; a jump
    // back has to go through `wrapIfNeeded` first.
    if (! trail.empty() && beat <= trail.back().beat + 0.01)
        return false;
    trail.push_back ({ beat, pitch, wheel });
    return true;
}

bool PerformTake::wrapIfNeeded (NoteStore& store, double beat, double seedPitch, double wheel, int wheelTarget,
                                double timelineLength)
{
    // Half a beat of tolerance keeps small backward jitter of the playhead from splitting the
    // take.
    if (trail.empty() || beat >= trail.back().beat - 0.5)
        return false;

    // Holds the last pitch up to the loop's end: samples from 14 to 15.9 on a timeline of 16 make
    // a note of 2 beats.
    if (timelineLength > trail.back().beat)
        trail.push_back ({ timelineLength, trail.back().pitch, trail.back().wheel });

    const double first = trail.front().beat;
    const double span = trail.back().beat - first;
    if (trail.size() > 1 && span > 0.05)
        storeTake (store, trail, first, span, wheelTarget);

    start (beat, seedPitch, wheel);
    return true;
}

int PerformTake::release (NoteStore& store, double endBeat, double pitch, double wheel, int wheelTarget,
                          double timelineLength, EditSelection& selection)
{
    trail.push_back ({ endBeat, pitch, wheel });
    int id = -1;
    if (trail.size() >= 2)
    {
        const double first = trail.front().beat;
        double end = endBeat;
        // Applies when the wrap comes with the release itself: a take begun at 14 and released at
        // 0.2 ends at 16, not at a negative length.
        if (first - 0.5 > end && timelineLength > first)
        {
            // The transport wrapped during the take: it ends at the end of the timeline.
            trail.back().beat = timelineLength;
            end = timelineLength;
        }
        const double duration = end - first;
        if (duration > 0.05)
        {
            id = storeTake (store, trail, first, duration, wheelTarget);
            if (id >= 0)
            {
                selection.selectedNoteIds = { id };
                selection.selectedNoteId = id;
            }
        }
    }
    trail.clear();
    return id;
}

double continuousPitchAt (const RollViewValues& view, float y) noexcept
{
    // The offset is measured from the row's centre, so a quarter row above the centre of note 60
    // gives 60.25.
    const int n = view.yToNote (y);
    return n + view.deltaYToSemitones (y - view.noteToY (n) - view.rowHeight() * 0.5f);
}

bool PerformTake::tick (NoteStore& store, const RollViewValues& view, const Tick& t, PianoRollProcessorLink* link)
{
    auto lockedToScale = [&view] (double p) { return view.scaleLocked() ? (double) view.snapNote ((int) std::round (p)) : p; };

    // Checked before the pointer's position, so a loop splits the take even while the pointer is
    // off the note area.
    if (wrapIfNeeded (store, t.position, lockedToScale (continuousPitchAt (view, t.pointer.y)), t.wheel, t.wheelTarget,
                      t.timelineLength))
        return false; // the seed sample is this tick's only sample

    if (t.pointer.y < 70.0f || t.pointer.x < 0.0f)
        return false;

    double v = continuousPitchAt (view, t.pointer.y);
    if (t.lockToNote)
        v = std::round (v);
    v = lockedToScale (v);
    if (! sample (t.position, v, t.wheel))
        return false;
    if (link != nullptr && t.soundingNote >= 0)
        sendTakeSampleMidi (*link, v, t.soundingNote, t.wheelTarget, t.wheel);
    return true;
}

int storeTake (NoteStore& store, const std::vector<TakeSample>& samples, double first, double duration, int wheelTarget)
{
    const int n = (int) samples.size();
    double sum = 0.0;
    for (const auto& s : samples)
        sum += s.pitch;
    // `samples` must not be empty, as the mean divides by its size.
    const int mean = juce::jlimit (0, 127, (int) std::round (sum / n));

    // Taken before the note is created, so one undo removes it together with its curves.
    store.pushUndoSnapshot();
    const int id = store.createNote (mean, first, duration);
    if (id < 0)
        return id;
    store.setVelocity (id, 100);

    auto timeOf = [first, duration] (double beat) { return juce::jlimit (0.0, 1.0, (beat - first) / duration); };

    PointList pitch;
    // Whole-number division: 127 samples all stay, 128 keep every second one.
    const int step = std::max (1, n / std::min (n, 64));
    for (int i = 0; i < n; i += step)
        pitch.push_back ({ timeOf (samples[(size_t) i].beat), samples[(size_t) i].pitch - mean });
    // Thinning can skip the last sample, so it is added again at the note's end.
    pitch.push_back ({ 1.0, samples.back().pitch - mean });
    store.setPitchPoints (id, pitch);

    if (wheelTarget >= 1 && wheelTarget <= 3)
    {
        // The recorded curve replaces the new note's default one.
        const auto kind = (ExpressionKind) (wheelTarget - 1);
        PointList wheel;
        const int wheelStep = std::max (1, n / std::min (n, 32));
        for (int i = 0; i < n; i += wheelStep)
            wheel.push_back ({ timeOf (samples[(size_t) i].beat), juce::jlimit (0.0, 1.0, samples[(size_t) i].wheel) });
        wheel.push_back ({ 1.0, juce::jlimit (0.0, 1.0, samples.back().wheel) });
        store.setExpressionPoints (id, kind, wheel);
    }
    return id;
}

void sendTakeSampleMidi (PianoRollProcessorLink& link, double pitch, int soundingNote, int wheelTarget, double wheel)
{
    // An octave up gives 8192 + 2048 = 10240; 48 semitones up would give 16384, hence the limit.
    link.queueUiMidiMessage (juce::MidiMessage::pitchWheel (
        16, juce::jlimit (0, 16383, 8192 + (int) ((pitch - soundingNote) * 8192.0 / 48.0))));
    const int value = juce::jlimit (0, 127, (int) (wheel * 127.0));
    if (wheelTarget == 1)
        link.queueUiMidiMessage (juce::MidiMessage::channelPressureChange (16, value));
    else if (wheelTarget == 2)
        link.queueUiMidiMessage (juce::MidiMessage::controllerEvent (16, 74, value));
    else if (wheelTarget == 3)
        link.queueUiMidiMessage (juce::MidiMessage::controllerEvent (16, 10, value));
}
