#pragma once

#include "pianoroll/interaction/StampPreview.h"
#include "pianoroll/view/PianoRollProcessorLink.h"
#include "platform/KeyState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <set>

// The computer keyboard as a MIDI keyboard: with the input on, the letter and digit keys of the
// two-row layout play notes through the processor link, each held key on a member channel of
// its own (2, 3, ... 15, then 2 again) so every note keeps its own bend; "+" and "-" shift the
// octave; while recording is armed each note is recorded when its key comes up. Message thread
// only.

struct ComputerKeyboardState
{
    bool enabled = false;
    int octave = 3;                          // 0..8
    std::map<int, int> heldKeys;             // key code -> note it sounds
    std::map<int, int> heldChannels;         // key code -> its channel (1..16)
    std::map<int, double> heldStartBeats;    // key code -> beat its note began, while recording
    int nextChannel = 2;
    // Member channels whose note-offs the queue refused: they get all-notes-off as soon as the
    // queue takes it (retryComputerKeyboardSilence on each timer tick).
    std::set<int> pendingSilenceChannels;
};

constexpr int computerKeyboardMaxOctave = 8;

// What a key press did.
enum class ComputerKeyOutcome
{
    passOn,   // not the keyboard's: the command dispatch goes on
    swallowed,// used without any change (key repeat, octave at its limit, an unmapped letter)
    changed   // notes or the octave changed: repaint the piano roll and the keyboard dialog
};

// The key-down step of the piano roll's key handling. Acts only with the input on, a link and
// Ctrl not held; every other press passes on.
ComputerKeyOutcome computerKeyboardKeyDown (ComputerKeyboardState&, PianoRollProcessorLink*,
                                            const juce::KeyPress&, double playPositionBeats);

// A key came up somewhere: every held key whose physical key is up is released (note-off then a
// centred bend) and, when it began while recording, recorded through the link's recorded-note
// ring (at least 1/16 beat long; 64 beats or more records nothing). True when a key was
// released (repaint the piano roll and the keyboard dialog).
bool computerKeyboardKeysUp (ComputerKeyboardState&, PianoRollProcessorLink*, const KeyStateProvider&,
                             double playPositionBeats);

// Switches the input on or off. Switching off with keys held sends their note-offs; where the
// queue refuses one, all-notes-off goes to the channels in use instead, now or at a later tick.
// True when held notes were released.
bool setComputerKeyboardEnabled (ComputerKeyboardState&, PianoRollProcessorLink*, bool enabled);

// Queues the all-notes-off messages that a full queue refused earlier. True while some are still
// waiting (the piano roll keeps its timer running for them).
bool retryComputerKeyboardSilence (ComputerKeyboardState&, PianoRollProcessorLink*);

// The piano roll lost the keyboard focus: the stamp preview released, the member channels
// silenced, the keyboard column's audition note (channel 16) ended and every held key's note
// switched off, in that order. Nothing is recorded.
void silenceOnFocusLost (ComputerKeyboardState&, StampPreviewState&, int& keyboardPreviewNote,
                         PianoRollProcessorLink*);

// Escape: the processor silences everything itself, so the held keys are forgotten without a
// message. The start beats go too, so a later press of the same key never records from a beat
// of a note that was already silenced.
void forgetComputerKeys (ComputerKeyboardState&) noexcept;
