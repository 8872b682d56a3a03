/*
 * Plays notes from computer keys and records them while recording is armed. Key-down stores a
 * key's note, channel and, when armed, start beat in three maps under the same key code; key-up
 * polls the held keys and uses those entries to stop and record the note. Note-offs that the queue
 * refuses become pending all-notes-off messages, which must be retried until they are accepted.
 * Octave changes, switching off and focus loss release the held keys without recording them.
 */
#include "pianoroll/interaction/ComputerKeyboardInput.h"

#include "generators/ComputerKeyboardMap.h"

#include <algorithm>
#include <vector>

namespace
{
// A pitch wheel message acts on a whole channel, so notes are spread over these 14 channels in
// turn. A fifteenth held note shares a channel again.
constexpr int firstMemberChannel = 2, lastMemberChannel = 15;
constexpr int fallbackChannel = 16;
constexpr int velocity = 100;
constexpr int centredBend = 8192;
constexpr double shortestRecordedBeats = 0.0625;
constexpr double longestRecordedBeats = 64.0;

int channelOf (const ComputerKeyboardState& state, int key)
{
    const auto it = state.heldChannels.find (key);
    return it != state.heldChannels.end() ? it->second : fallbackChannel;
}

// A note-off the queue refuses leaves its channel for an all-notes-off, so no note is left
// sounding because a burst arrived while the audio thread was slow to drain.
void queueNoteOff (ComputerKeyboardState& state, PianoRollProcessorLink& link, int note, int channel)
{
    if (! link.queueUiMidiMessage (juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0)))
        state.pendingSilenceChannels.insert (channel);
}

// Every held key's note-off (no bend), then all three maps emptied.
void releaseAllHeld (ComputerKeyboardState& state, PianoRollProcessorLink& link)
{
    // The note-offs look up their channels in heldChannels, so the maps may be cleared only after
    // this loop.
    for (const auto& [key, note] : state.heldKeys)
        queueNoteOff (state, link, note, channelOf (state, key));

    state.heldKeys.clear();
    state.heldChannels.clear();
    state.heldStartBeats.clear();
    retryComputerKeyboardSilence (state, &link);
}

ComputerKeyOutcome shiftOctave (ComputerKeyboardState& state, PianoRollProcessorLink& link, int step)
{
    const int target = state.octave + step;
    if (target < 0 || target > computerKeyboardMaxOctave)
        return ComputerKeyOutcome::swallowed; // at its limit: the held notes keep sounding

    // Held notes end before the octave moves. A key still down is then no longer listed as held,
    // so its next repeat counts as a new press in the new octave.
    releaseAllHeld (state, link);
    state.octave = target;
    return ComputerKeyOutcome::changed;
}
} // namespace

ComputerKeyOutcome computerKeyboardKeyDown (ComputerKeyboardState& state, PianoRollProcessorLink* link,
                                            const juce::KeyPress& key, double playPositionBeats)
{
    if (! state.enabled || link == nullptr || key.getModifiers().isCommandDown())
        return ComputerKeyOutcome::passOn;

    // The same normalised code is the key of all three maps and is what computerKeyboardKeysUp
    // passes to isKeyDown.
    const int code = normaliseKeyCode (key.getKeyCode());

    if (code == '+' || code == '=')
        return shiftOctave (state, *link, 1);
    if (code == '-')
        return shiftOctave (state, *link, -1);

    const int note = keyToMidiNote (code, state.octave);
    if (note >= 0 && note <= 127)
    {
        if (state.heldKeys.count (code) > 0)
            return ComputerKeyOutcome::swallowed; // auto-repeat of a held key

        // Goes ahead of the new note, because an all-notes-off queued after it on the same channel
        // would cut it short.
        retryComputerKeyboardSilence (state, link);

        const int channel = state.nextChannel;
        // Wraps from 15 back to 2, so 16 is never handed out here.
        state.nextChannel = channel + 1 > lastMemberChannel ? firstMemberChannel : channel + 1;
        state.heldKeys[code] = note;
        state.heldChannels[code] = channel;

        // Centred before the note-on, so the note does not start with a bend left on the channel.
        link->queueUiMidiMessage (juce::MidiMessage::pitchWheel (channel, centredBend));
        link->queueUiMidiMessage (juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity));

        // Decided at the press: key-up records a note when this entry exists, whatever the arm
        // state is by then.
        if (link->isRecordArmed())
            state.heldStartBeats[code] = playPositionBeats;
        return ComputerKeyOutcome::changed;
    }

    // Unmapped letters and digits never reach the single-key commands while the input is on.
    const auto c = key.getTextCharacter();
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return ComputerKeyOutcome::swallowed;

    return ComputerKeyOutcome::passOn;
}

bool computerKeyboardKeysUp (ComputerKeyboardState& state, PianoRollProcessorLink* link, const KeyStateProvider& keys,
                             double playPositionBeats)
{
    if (! state.enabled || link == nullptr || state.heldKeys.empty())
        return false;

    // Keys are collected and erased after the loop, since erasing from heldKeys while iterating
    // over it would invalidate the iterator.
    std::vector<int> released;
    for (const auto& [key, note] : state.heldKeys)
    {
        if (keys.isKeyDown (key))
            continue;

        const int channel = channelOf (state, key);
        queueNoteOff (state, *link, note, channel);
        link->queueUiMidiMessage (juce::MidiMessage::pitchWheel (channel, centredBend));

        const auto start = state.heldStartBeats.find (key);
        if (start != state.heldStartBeats.end())
        {
            // A key pressed at beat 4.0 and released at 4.01 is recorded with 0.0625 beats. The
            // same minimum covers a play position that has jumped back: from 7.5 to 1.0 gives
            // -6.5, raised to 0.0625. Lengths of 64 beats or more are not recorded.
            const double length = std::max (playPositionBeats - start->second, shortestRecordedBeats);
            if (length < longestRecordedBeats)
            {
                NoteData recorded;
                recorded.noteNumber = note;
                recorded.startBeat = start->second;
                recorded.lengthBeats = length;
                recorded.velocity = velocity;
                link->pushRecordedNote (recorded);
            }
            state.heldStartBeats.erase (start);
        }
        released.push_back (key);
    }

    for (int key : released)
    {
        state.heldKeys.erase (key);
        state.heldChannels.erase (key);
    }
    return ! released.empty();
}

// Returns true only when switching off emptied held keys. They must be released here, since
// computerKeyboardKeysUp does nothing once the input is disabled.
bool setComputerKeyboardEnabled (ComputerKeyboardState& state, PianoRollProcessorLink* link, bool enabled)
{
    state.enabled = enabled;
    if (enabled || state.heldKeys.empty())
        return false;

    if (link != nullptr)
    {
        releaseAllHeld (state, *link);
    }
    else
    {
        // Without a link no note-off can be sent, so the keys are only forgotten.
        state.heldKeys.clear();
        state.heldChannels.clear();
        state.heldStartBeats.clear();
    }
    return true;
}

// Returns true while channels still wait. If three are pending and the second is refused, the
// first is removed and two remain for a later call. It works with the input disabled too, so notes
// left by switching off can still be silenced.
bool retryComputerKeyboardSilence (ComputerKeyboardState& state, PianoRollProcessorLink* link)
{
    if (link == nullptr)
        return ! state.pendingSilenceChannels.empty();

    for (auto it = state.pendingSilenceChannels.begin(); it != state.pendingSilenceChannels.end();)
    {
        if (link->queueUiMidiMessage (juce::MidiMessage::allNotesOff (*it)))
            it = state.pendingSilenceChannels.erase (it);
        else
            break; // the queue is still full: the rest waits for the next tick
    }
    return ! state.pendingSilenceChannels.empty();
}

// Ends the stamp preview, the keyboard preview note and the held keys, but leaves the input
// enabled. Without a link, the preview note and the held keys stay recorded for a later call.
void silenceOnFocusLost (ComputerKeyboardState& state, StampPreviewState& stamp, int& keyboardPreviewNote,
                         PianoRollProcessorLink* link)
{
    releaseStampPreviewOnFocusLost (stamp, link);

    if (keyboardPreviewNote >= 0 && link != nullptr)
    {
        link->queueUiMidiMessage (juce::MidiMessage::noteOff (fallbackChannel, keyboardPreviewNote, (juce::uint8) 0));
        // -1 means that no preview sounds, so a second call sends no further note-off.
        keyboardPreviewNote = -1;
    }

    if (! state.heldKeys.empty() && link != nullptr)
        releaseAllHeld (state, *link);
}

// Sends nothing: notes still sounding must be silenced some other way. The octave, the next
// channel and the pending silence channels stay as they are.
void forgetComputerKeys (ComputerKeyboardState& state) noexcept
{
    state.heldKeys.clear();
    state.heldChannels.clear();
    state.heldStartBeats.clear();
}
