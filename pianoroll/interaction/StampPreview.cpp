/*
 * Sounds the stamp tool's chord through the processor link's MIDI queue: as a held preview, as an
 * arpeggio, or as a play-along tied to the playback position. Starting calls set flags in
 * StampPreviewState; stampPreviewTick, run by the timer, then moves the hold, the arpeggio and the
 * play-along forward and ends them. Sounding notes are recorded as pairs in previewNotes and
 * previewChannels, and new ones are appended, so old ones must be released first. Arp and bass
 * notes are also kept in fields of their own. voiceStampChord supplies the pitches here and for
 * the placement.
 */
#include "pianoroll/interaction/StampPreview.h"

#include "generators/Arpeggiator.h"
#include "generators/StampChords.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int firstMemberChannel = 2, lastMemberChannel = 15;
constexpr int fallbackChannel = 16; // a note whose channel entry is missing
// The moving arp note and the held bass have separate channels, so releasing an arp step and
// centring its bend leave the bass alone.
constexpr int arpChannel = 15, arpBassChannel = 14;
// Space held for longer than this turns a tap into a held preview.
constexpr double holdThresholdMs = 300.0;
constexpr int velocity = 100;
// The middle of the 14-bit pitch wheel range, 0 to 16383: no bend.
constexpr int centredBend = 8192;

// The lists run in parallel: the same index in both is one sounding note, so they must grow and
// shrink together.
void append (StampPreviewState& state, int note, int channel)
{
    state.previewNotes.push_back (note);
    state.previewChannels.push_back (channel);
}

void soundAndAppend (StampPreviewState& state, PianoRollProcessorLink& link, int note, int channel)
{
    queueStampSound (link, note, channel);
    append (state, note, channel);
}

// Leaves the bend as it is, for callers that start another note, which centres its own channel, or
// that clear up in another way.
void queueNoteOffOnly (PianoRollProcessorLink& link, int note, int channel)
{
    link.queueUiMidiMessage (juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0));
}

// The plain layout: chord notes on 15, 14, 13 ..., the bass two below the last of them.
void soundPlainChord (StampPreviewState& state, PianoRollProcessorLink& link, const StampVoicing& voicing)
{
    const auto channels = plainStampChordChannels (voicing.notes.size());
    for (size_t i = 0; i < voicing.notes.size(); ++i)
        soundAndAppend (state, link, voicing.notes[i], channels[i]);

    if (voicing.bass >= 0)
    {
        const int channel = plainStampBassChannel (voicing.notes.size());
        soundAndAppend (state, link, voicing.bass, channel);
        state.bassNote = voicing.bass;
        state.bassChannel = channel;
    }
}

// The count must be above zero, as nextInt needs a positive limit; both callers check that
// arpNotes is not empty.
int drawArpIndex (juce::Random& random, size_t count)
{
    return random.nextInt ((int) count);
}

// Without a link the fields are still reset, so no later call tries to release a note that is
// gone.
void releaseArpNote (StampPreviewState& state, PianoRollProcessorLink* link)
{
    if (link != nullptr && state.arpNote >= 0 && state.arpChannel >= 0)
        queueStampRelease (*link, state.arpNote, state.arpChannel);
    state.arpRunning = false;
    state.arpNote = state.arpChannel = -1;
}

// The sounding note is known by its index into playbackArp, so it must be released before the
// table is cleared.
void releasePlaybackArpEntry (StampPreviewState& state, PianoRollProcessorLink* link)
{
    if (link != nullptr && state.playbackArpIndex >= 0 && state.playbackArpChannel >= 0
        && state.playbackArpIndex < (int) state.playbackArp.size())
        queueStampRelease (*link, state.playbackArp[(size_t) state.playbackArpIndex].note, state.playbackArpChannel);
    state.playbackArp.clear();
    state.playbackArpIndex = state.playbackArpChannel = -1;
}

void releaseBass (StampPreviewState& state, PianoRollProcessorLink* link)
{
    if (link != nullptr && state.bassNote >= 0 && state.bassChannel >= 0)
        queueStampRelease (*link, state.bassNote, state.bassChannel);
    state.bassNote = state.bassChannel = -1;
}

void releaseListsIfLinked (StampPreviewState& state, PianoRollProcessorLink* link)
{
    if (link != nullptr)
        releaseStampPreviewLists (state, *link);
    state.previewNotes.clear();
    state.previewChannels.clear();
}

// Takes out one matching pair, so that a later release of the lists does not send a second
// note-off for it.
void removeFromLists (StampPreviewState& state, int note, int channel)
{
    for (size_t i = 0; i < state.previewNotes.size(); ++i)
    {
        const int c = i < state.previewChannels.size() ? state.previewChannels[i] : fallbackChannel;
        if (state.previewNotes[i] == note && c == channel)
        {
            state.previewNotes.erase (state.previewNotes.begin() + (std::ptrdiff_t) i);
            if (i < state.previewChannels.size())
                state.previewChannels.erase (state.previewChannels.begin() + (std::ptrdiff_t) i);
            return;
        }
    }
}

// The chord rebuilt on a row for a preview that follows the pointer or a new chord choice: chord
// notes on channels 2, 3, 4 ... and the bass on the next one, never above 15.
void soundUpwardOnRow (StampPreviewState& state, const StampPreviewSettings& settings, const StampPreviewView& view,
                       PianoRollProcessorLink& link, int row)
{
    // Remembers the row, so revoiceStampPreview can tell when the pointer has moved to another
    // one.
    state.previewRoot = row;
    const auto voicing = voiceStampChord (row, currentStampIntervals (settings), settings.bass, view.snapNoteToScale);
    int channel = firstMemberChannel;
    for (int note : voicing.notes)
    {
        soundAndAppend (state, link, note, channel);
        channel = std::min (lastMemberChannel, channel + 1);
    }

    if (voicing.bass >= 0)
    {
        soundAndAppend (state, link, voicing.bass, channel);
        state.bassNote = voicing.bass;
        state.bassChannel = channel;
    }
}

// Records the row in previewRoot as well as voicing the chord, since the revoicing calls refuse to
// work while previewRoot is negative.
StampVoicing voiceAt (StampPreviewState& state, const StampPreviewSettings& settings, const StampPreviewView& view,
                      float anchorY)
{
    const int root = view.yToNote ? view.yToNote (anchorY) : -1;
    state.previewRoot = root;
    return voiceStampChord (root, currentStampIntervals (settings), settings.bass, view.snapNoteToScale);
}

// Turns an armed tap into a held preview. The play-along flags and the listed notes go first,
// because startStampPreview adds to the lists and the tick would otherwise run both modes
// together.
void holdStart (StampPreviewState& state, const StampPreviewSettings& settings, const StampPreviewView& view,
                PianoRollProcessorLink& link, double nowMs, juce::Random& random)
{
    state.spaceHoldPending = false;
    state.playAlong = state.playAlongSounding = false;
    releaseStampPreviewLists (state, link);

    // The tap that began the hold started playback; the preview plays on its own.
    if (link.isOwnPlaying())
        link.togglePlayback (view.playStartMarker);

    startStampPreview (state, settings, view, link, nowMs, random, true);
}

// Moves the running arpeggio on by one note when its step time is up. Tempo, rate and timing are
// read afresh at each tick, so a change is heard at once, while the note order stays as
// startStampPreview fixed it. The caller has checked that arpNotes is not empty.
void arpStep (StampPreviewState& state, const StampPreviewSettings& settings, PianoRollProcessorLink& link,
              double nowMs, juce::Random& random)
{
    const double ms = std::floor (stampArpStepMs (settings.arpRateIndex, settings.arpTiming, link.getBpm()));
    if (nowMs - state.arpLastStepMs < ms)
        return;

    // Set to the current time, not to the planned one, so a stalled timer skips time and does not
    // fire a burst of steps.
    state.arpLastStepMs = nowMs;

    if (state.arpNote >= 0 && state.arpChannel >= 0)
    {
        queueNoteOffOnly (link, state.arpNote, state.arpChannel);
        // The lists are rebuilt with just the held bass, if there is one; the new arp note is
        // appended below.
        state.previewNotes.clear();
        state.previewChannels.clear();
        if (state.bassNote >= 0 && state.bassChannel >= 0)
            append (state, state.bassNote, state.bassChannel);
    }

    // The start already sounded note 0 with arpStep at 0, hence the k + 1: with three notes the
    // steps play 1, 2, 0, 1. A random pattern draws afresh and may repeat a note.
    const int k = state.arpStep++;
    const size_t n = state.arpNotes.size();
    const int next = settings.arpPattern == ArpPattern::random ? state.arpNotes[(size_t) drawArpIndex (random, n)]
                                                               : state.arpNotes[(size_t) (k + 1) % n];
    soundAndAppend (state, link, next, arpChannel);
    state.arpNote = next;
    state.arpChannel = arpChannel;
}

// Sounds the armed chord while the playback position is inside the range it would fill at the
// cursor. The range is worked out again at each tick, so it follows the cursor and the length
// setting.
void playAlongStep (StampPreviewState& state, const StampPreviewSettings& settings, const StampPreviewView& view,
                    PianoRollProcessorLink& link)
{
    const bool ownPlaying = link.isOwnPlaying();
    // Armed but nothing plays yet: wait, and stay armed.
    if (! (view.rollPlaying || ownPlaying || link.isHostPlaying()))
        return;

    // The processor's own position is used when it plays; otherwise the roll's play position
    // stands in, as when the host plays.
    const double pos = ownPlaying ? link.getOwnPositionBeats() : view.rollPlayPosition;
    const double start = std::max (0.0, view.snappedBeatAt ? view.snappedBeatAt (settings.cursorX) : 0.0);
    const double end = start + settings.lengthBeats;
    // The end is left out: a start of 4 and a length of 4 include 4.0 but not 8.0, so stamps
    // placed end to end do not overlap.
    const bool inside = start <= pos && pos < end;
    const float anchorY = stampAnchorY (settings, view, false);

    const auto& chord = stampChordAt (settings.family, settings.chordIndex);

    if (settings.arpEnabled && chord.intervals.size() >= 2)
    {
        // In the arp case playAlongSounding means that the table is built, not that a note sounds.
        // Outside the range the table is built and dropped again within one tick, so entering the
        // range uses fresh settings.
        if (state.playbackArp.empty() || ! state.playAlongSounding)
        {
            state.playbackArp.clear();
            state.playbackArpIndex = state.playbackArpChannel = -1;

            const auto voicing = voiceAt (state, settings, view, anchorY);
            const bool bassInArp = voicing.bass >= 0 && settings.bass && settings.includeBassInArp;

            NoteList source;
            auto addSource = [&] (int note)
            {
                NoteData n;
                n.noteNumber = note;
                n.startBeat = start;
                n.lengthBeats = settings.lengthBeats;
                n.velocity = velocity;
                source.push_back (n);
            };
            if (bassInArp)
                addSource (voicing.bass);
            for (int note : voicing.notes)
                addSource (note);

            const int rate = juce::jlimit (0, (int) arpRateTable.size() - 1, settings.arpRateIndex);
            // Source order, velocity and seed match those in stampChordNotes, so equal settings,
            // start and length give arpeggiate the same input as a placement.
            for (const auto& n : arpeggiate (source, arpRateTable[(size_t) rate].stepBeats, settings.arpTiming,
                                             settings.arpGate, settings.arpPattern, 42))
                state.playbackArp.push_back ({ n.noteNumber, n.startBeat, n.startBeat + n.lengthBeats });

            if (voicing.bass >= 0 && ! bassInArp)
                state.playbackArp.push_back ({ voicing.bass, start, end });

            state.playAlongSounding = true;
        }

        // The first entry that holds the position wins, so one entry sounds at a time and an
        // earlier one hides a later one that overlaps it. -1 stands for a gap between notes.
        int i = -1;
        for (size_t k = 0; k < state.playbackArp.size(); ++k)
            if (state.playbackArp[k].startBeat <= pos && pos < state.playbackArp[k].endBeat)
            {
                i = (int) k;
                break;
            }

        // Messages go out just when the entry changes. The old note is released before the new one
        // starts, because both can use the arp channel.
        if (i != state.playbackArpIndex)
        {
            const int old = state.playbackArpIndex;
            if (old >= 0 && state.playbackArpChannel >= 0 && old < (int) state.playbackArp.size())
            {
                const int note = state.playbackArp[(size_t) old].note;
                queueStampRelease (link, note, state.playbackArpChannel);
                removeFromLists (state, note, state.playbackArpChannel);
            }

            if (i >= 0)
            {
                soundAndAppend (state, link, state.playbackArp[(size_t) i].note, arpChannel);
                state.playbackArpChannel = arpChannel;
            }
            else
            {
                state.playbackArpChannel = -1;
            }
            state.playbackArpIndex = i;
        }

        // Past the range, everything is dropped but playAlong stays set, so a loop that comes
        // round again sounds the chord again.
        if (! inside && state.playAlongSounding)
        {
            if (i >= 0 && state.playbackArpChannel >= 0)
                queueNoteOffOnly (link, state.playbackArp[(size_t) i].note, state.playbackArpChannel);
            state.previewNotes.clear();
            state.previewChannels.clear();
            state.playbackArp.clear();
            state.playbackArpIndex = state.playbackArpChannel = -1;
            state.playAlongSounding = false;
        }
        return;
    }

    // playAlongSounding marks the crossing: the chord starts once on the way in and is released
    // once on the way out, not at each tick.
    if (inside && ! state.playAlongSounding)
    {
        soundPlainChord (state, link, voiceAt (state, settings, view, anchorY));
        state.playAlongSounding = true;
    }
    else if (! inside && state.playAlongSounding)
    {
        releaseStampPreviewLists (state, link);
        state.playAlongSounding = false;
    }
}
} // namespace

// An index outside the table takes the nearest end, so a stored setting that is out of range still
// gives a valid step.
double stampArpDivisionBeats (int rateIndex) noexcept
{
    const int index = rateIndex < 0 ? 0 : std::min (rateIndex, (int) arpRateTable.size() - 1);
    return arpRateTable[(size_t) index].stepBeats;
}

// A half-beat step at 120 bpm lasts 250 ms, 375 dotted and about 166.7 as a triplet. A tempo under
// 20, including zero, counts as 120, which also avoids a division by zero.
double stampArpStepMs (int rateIndex, int timing, double bpm) noexcept
{
    const double tempo = bpm < 20.0 ? 120.0 : bpm;
    double ms = stampArpDivisionBeats (rateIndex) * 60000.0 / tempo;
    if (timing == ArpNoteType::dotted)
        ms *= 1.5;
    else if (timing == ArpNoteType::triplet)
        ms *= 2.0 / 3.0;
    return ms;
}

// Turns a root and intervals into the pitches to sound or place, in the order of the intervals.
// Pitches are held to 0..127 before the scale snap. An empty snap function leaves them as they
// are.
StampVoicing voiceStampChord (int root, const std::vector<int>& intervals, bool withBass,
                              const std::function<int (int)>& snapNoteToScale)
{
    auto snap = [&] (int note) { return snapNoteToScale ? snapNoteToScale (note) : note; };

    StampVoicing voicing;
    voicing.root = root;
    int chordRoot = root;
    // The bass takes the root's own row and the chord moves up an octave: root 48 with intervals
    // 0, 4, 7 gives bass 48 and notes 60, 64, 67. A single note gets no bass.
    if (withBass && intervals.size() >= 2)
    {
        voicing.bass = snap (juce::jlimit (0, 127, root));
        chordRoot += 12;
    }

    // Each pitch once: an inversion that stacks two notes on one pitch ("Octave" in its first
    // inversion), a scale snap or the edge of the range that folds two together, or a chord
    // note landing on the bass would otherwise sound and place the same pitch twice.
    for (int interval : intervals)
    {
        // Root 120 with 0, 4, 7, 12 and no bass or snap gives 120, 124, 127, and then 132 held to
        // 127, which is dropped as a repeat.
        const int note = snap (juce::jlimit (0, 127, chordRoot + interval));
        if (note != voicing.bass && std::find (voicing.notes.begin(), voicing.notes.end(), note) == voicing.notes.end())
            voicing.notes.push_back (note);
    }

    return voicing;
}

std::vector<int> currentStampIntervals (const StampPreviewSettings& settings)
{
    return invertChordIntervals (stampChordAt (settings.family, settings.chordIndex).intervals, settings.inversion);
}

// Four notes get 15, 14, 13, 12. From the fourteenth note on the channel stays at 2, so very large
// chords share it.
std::vector<int> plainStampChordChannels (size_t chordNotes)
{
    std::vector<int> channels;
    for (size_t i = 0; i < chordNotes; ++i)
        channels.push_back (std::max (firstMemberChannel, lastMemberChannel - (int) i));
    return channels;
}

// Leaves one channel free between chord and bass: three notes end on 13, so the bass gets 11. With
// no chord notes it gets 14.
int plainStampBassChannel (size_t chordNotes)
{
    const int last = chordNotes == 0 ? lastMemberChannel + 1 : plainStampChordChannels (chordNotes).back();
    const int next = std::max (firstMemberChannel, last - 1);
    return std::max (firstMemberChannel, next - 1);
}

// Lays out one round of the pattern, which arpStep then repeats. Patterns other than down and
// up-down keep the given order, random included, as its draws happen at each step.
std::vector<int> stampArpOrder (std::vector<int> notes, int pattern)
{
    if (pattern == ArpPattern::down)
    {
        std::reverse (notes.begin(), notes.end());
    }
    else if (pattern == ArpPattern::upDown)
    {
        const auto n = notes.size();
        // Appends the inner notes in reverse, without either end, so the turns do not double a
        // note: a b c d becomes a b c d c b. One or two notes gain nothing.
        for (size_t i = n >= 2 ? n - 2 : 0; i >= 1 && i < n; --i)
            notes.push_back (notes[i]);
    }
    return notes;
}

// Picks the height that decides the chord's row. The tool's cursor wins if it is below the top
// strip, then the pointer where allowed, then the middle of the note area: a height of 470 gives
// 270.
float stampAnchorY (const StampPreviewSettings& settings, const StampPreviewView& view, bool usePointer) noexcept
{
    constexpr float noteAreaTop = 70.0f;
    if (settings.cursorY >= noteAreaTop)
        return settings.cursorY;
    if (usePointer && view.pointerY.has_value() && *view.pointerY >= noteAreaTop && *view.pointerY <= view.height)
        return *view.pointerY;
    return (view.height + noteAreaTop) / 2.0f;
}

// The bend is centred before the note starts, so a bend left on the channel cannot detune its
// attack. Both messages are tried even if the first is refused, and true means that both were
// queued.
bool queueStampSound (PianoRollProcessorLink& link, int note, int channel)
{
    const bool bend = link.queueUiMidiMessage (juce::MidiMessage::pitchWheel (channel, centredBend));
    const bool on = link.queueUiMidiMessage (juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity));
    return bend && on;
}

// The reverse order of queueStampSound: the note ends first, so centring the bend does not shift
// it while it is held.
bool queueStampRelease (PianoRollProcessorLink& link, int note, int channel)
{
    const bool off = link.queueUiMidiMessage (juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0));
    const bool bend = link.queueUiMidiMessage (juce::MidiMessage::pitchWheel (channel, centredBend));
    return off && bend;
}

// Covers channels 2 to 15, which the preview layouts use; channels 1 and 16 are left alone.
void queueMemberChannelsSilence (PianoRollProcessorLink& link)
{
    for (int channel = firstMemberChannel; channel <= lastMemberChannel; ++channel)
    {
        link.queueUiMidiMessage (juce::MidiMessage::allNotesOff (channel));
        link.queueUiMidiMessage (juce::MidiMessage::pitchWheel (channel, centredBend));
    }
}

// Ends the listed notes and empties both lists. Flags, previewRoot and the arp and bass fields
// stay as they are, so callers that end a mode must reset those themselves.
void releaseStampPreviewLists (StampPreviewState& state, PianoRollProcessorLink& link)
{
    for (size_t i = 0; i < state.previewNotes.size(); ++i)
        queueStampRelease (link, state.previewNotes[i],
                           i < state.previewChannels.size() ? state.previewChannels[i] : fallbackChannel);
    state.previewNotes.clear();
    state.previewChannels.clear();
}

// Starts the held chord or arpeggio and returns the timer period it wants. The caller must already
// have released what sounds. An active preview lasts until stampPreviewTick finds space up.
int startStampPreview (StampPreviewState& state, const StampPreviewSettings& settings, const StampPreviewView& view,
                       PianoRollProcessorLink& link, double nowMs, juce::Random& random, bool usePointer)
{
    const float anchorY = stampAnchorY (settings, view, usePointer);
    const int root = view.yToNote ? view.yToNote (anchorY) : -1;
    // A view without yToNote gives -1 and ends here too. No state has changed yet, and 0 tells the
    // caller to leave the timer alone.
    if (root < 0 || root > 127)
        return 0;

    state.previewRoot = root;
    const auto intervals = currentStampIntervals (settings);
    const auto voicing = voiceStampChord (root, intervals, settings.bass, view.snapNoteToScale);
    int timerMs = 33;

    if (settings.arpEnabled && intervals.size() >= 2)
    {
        std::vector<int> order;
        if (voicing.bass >= 0 && settings.includeBassInArp)
            order.push_back (voicing.bass);
        order.insert (order.end(), voicing.notes.begin(), voicing.notes.end());

        // The order is fixed here for the whole preview; the first note sounds at once and arpStep
        // plays the rest.
        state.arpNotes = stampArpOrder (order, settings.arpPattern);
        state.arpStep = 0;
        state.arpRunning = true;
        // The first note sounds now, so the next step is due one full step later.
        state.arpLastStepMs = nowMs;
        state.arpNote = state.arpChannel = -1;
        state.playbackArp.clear();
        state.playbackArpIndex = state.playbackArpChannel = -1;

        if (! state.arpNotes.empty())
        {
            const int first = settings.arpPattern == ArpPattern::random
                                  ? state.arpNotes[(size_t) drawArpIndex (random, state.arpNotes.size())]
                                  : state.arpNotes.front();
            soundAndAppend (state, link, first, arpChannel);
            state.arpNote = first;
            state.arpChannel = arpChannel;
        }

        // A bass that takes no part in the arp is held under it, and arpStep keeps it in the lists
        // from step to step.
        if (voicing.bass >= 0 && ! settings.includeBassInArp)
        {
            soundAndAppend (state, link, voicing.bass, arpBassChannel);
            state.bassNote = voicing.bass;
            state.bassChannel = arpBassChannel;
        }
        // A shorter period than for a held chord, since steps can start only on a tick and a
        // coarse timer would make them uneven.
        timerMs = 16;
    }
    else
    {
        soundPlainChord (state, link, voicing);
    }

    state.chordPreviewActive = true;
    return timerMs;
}

// Ends a held preview or arpeggio. The lists go first, then the notes kept in fields of their own,
// and last a sweep over the member channels for anything no longer recorded. playAlong is not
// touched, so a caller that wants it off must clear it.
void stopStampSound (StampPreviewState& state, PianoRollProcessorLink& link)
{
    releaseStampPreviewLists (state, link);
    state.previewRoot = -1;
    state.chordPreviewActive = false;
    releaseArpNote (state, &link);
    releasePlaybackArpEntry (state, &link);
    releaseBass (state, &link);
    queueMemberChannelsSilence (link);
}

// Ends what a tap armed, including a pending hold. The play-along's arp table can stay, because
// the next arming clears playAlongSounding and so has it rebuilt.
void stopStampTap (StampPreviewState& state, PianoRollProcessorLink& link)
{
    releaseStampPreviewLists (state, link);
    state.previewRoot = -1;
    state.playAlong = state.playAlongSounding = state.chordPreviewActive = state.spaceHoldPending = false;
    releaseBass (state, &link);
    queueMemberChannelsSilence (link);
}

// The timer's step for all the preview modes, and true when a repaint is due. The order matters:
// the hold is settled first, then a released key ends the preview, and after that the arpeggio and
// the play-along move on.
bool stampPreviewTick (StampPreviewState& state, const StampPreviewSettings& settings, const StampPreviewView& view,
                       PianoRollProcessorLink* link, const KeyStateProvider& keys, double nowMs, bool stampToolCurrent,
                       juce::Random& random)
{
    const auto soundingBefore = state.previewNotes;
    const bool activeBefore = state.chordPreviewActive;

    if (link != nullptr)
    {
        // Space up before the threshold makes it a tap; at 300 ms it still waits, and above that
        // the hold begins.
        if (state.spaceHoldPending)
        {
            if (! keys.isSpaceDown())
                state.spaceHoldPending = false; // a tap: the play-along stays armed
            else if (nowMs - state.spaceDownMs > holdThresholdMs)
                holdStart (state, settings, view, *link, nowMs, random);
        }

        // Comes before the arp step, so letting go of space cannot start one more note.
        if (state.chordPreviewActive && ! keys.isSpaceDown())
            stopStampSound (state, *link);

        if (state.arpRunning && state.chordPreviewActive && ! state.arpNotes.empty())
            arpStep (state, settings, *link, nowMs, random);

        if (state.playAlong)
            playAlongStep (state, settings, view, *link);

        // Listed notes that no mode owns any more would sound for ever, so they are released here.
        if (! state.previewNotes.empty() && ! state.chordPreviewActive && ! state.playAlong
            && ! state.playAlongSounding && ! state.arpRunning)
        {
            releaseStampPreviewLists (state, *link);
            state.previewRoot = -1;
            releaseBass (state, link);
        }
    }

    // Leaving the stamp tool ends all the modes. This also runs without a link: nothing is sent
    // then, but the state is still cleared.
    if (! stampToolCurrent && (! state.previewNotes.empty() || state.chordPreviewActive || state.playAlong))
    {
        releaseListsIfLinked (state, link);
        state.previewRoot = -1;
        state.playAlong = state.playAlongSounding = state.chordPreviewActive = false;
        releaseArpNote (state, link);
        releasePlaybackArpEntry (state, link);
        releaseBass (state, link);
    }

    return state.previewNotes != soundingBefore || state.chordPreviewActive != activeBefore;
}

// Moves the sounding chord to the pointer's row. It needs a sounding mode, listed notes and a
// known row; false means that nothing was changed.
bool revoiceStampPreview (StampPreviewState& state, const StampPreviewSettings& settings, const StampPreviewView& view,
                          PianoRollProcessorLink* link, float pointerY)
{
    if (! (state.playAlongSounding || state.chordPreviewActive) || state.previewNotes.empty() || link == nullptr
        || state.previewRoot < 0 || ! view.yToNote)
        return false;

    const int row = view.yToNote (pointerY);
    // Pointer moves within one row must not strike the chord again.
    if (row == state.previewRoot)
        return false;

    // Released before the new notes start, since old and new can share channels and a late
    // note-off could end a new note.
    releaseStampPreviewLists (state, *link);
    soundUpwardOnRow (state, settings, view, *link, row);
    return true;
}

// Sounds a newly chosen chord in place of the current one. The row is not compared as in
// revoiceStampPreview, because the chord changes even when the row does not.
bool revoiceStampPreviewForNewChord (StampPreviewState& state, const StampPreviewSettings& settings,
                                     const StampPreviewView& view, PianoRollProcessorLink* link)
{
    if (! (state.playAlongSounding || state.chordPreviewActive) || state.previewNotes.empty() || link == nullptr
        || state.previewRoot < 0 || ! view.yToNote)
        return false;

    // Note-offs alone: the new chord's notes centre their channels' bends as they start.
    for (size_t i = 0; i < state.previewNotes.size(); ++i)
        queueNoteOffOnly (*link, state.previewNotes[i],
                          i < state.previewChannels.size() ? state.previewChannels[i] : fallbackChannel);
    state.previewNotes.clear();
    state.previewChannels.clear();

    soundUpwardOnRow (state, settings, view, *link, view.yToNote (settings.cursorY));
    return true;
}

// An armed play-along counts even while silent, because only the tick notices that playback has
// reached its range.
bool stampPreviewKeepsTimerRunning (const StampPreviewState& state) noexcept
{
    return state.playAlong || state.chordPreviewActive || state.playAlongSounding;
}

// Clears the records without sending anything, so notes that still sound must be ended in another
// way.
void forgetStampPreview (StampPreviewState& state) noexcept
{
    state.previewNotes.clear();
    state.previewChannels.clear();
    state.playbackArp.clear();
    state.previewRoot = -1;
    state.playAlong = state.playAlongSounding = state.chordPreviewActive = state.arpRunning = false;
    state.arpNote = state.arpChannel = -1;
    state.playbackArpIndex = state.playbackArpChannel = -1;
    state.bassNote = state.bassChannel = -1;
}

// With the focus gone, the release of space may never be seen here, so the modes end at once.
void releaseStampPreviewOnFocusLost (StampPreviewState& state, PianoRollProcessorLink* link)
{
    if (! state.previewNotes.empty() && link != nullptr)
    {
        releaseStampPreviewLists (state, *link);
        state.previewRoot = -1;
    }

    state.playAlong = state.playAlongSounding = state.chordPreviewActive = state.arpRunning = false;
    // The arp note is not released by itself: it was in the lists, and the sweep below covers its
    // channel.
    state.arpNote = state.arpChannel = -1;
    state.playbackArp.clear();
    state.playbackArpIndex = state.playbackArpChannel = -1;

    // Needs the bass fields still set, which is why they are not reset with the others above.
    releaseBass (state, link);

    if (link != nullptr)
        queueMemberChannelsSilence (*link);
}

