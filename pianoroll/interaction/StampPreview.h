#pragma once

#include "pianoroll/view/PianoRollProcessorLink.h"
#include "platform/KeyState.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

// The stamp tool's chord made audible before it is placed: the hold preview (space held for
// more than 300 ms), the Shift+Space preview (at once), the play-along (a tap arms it; the
// chord sounds while the playhead is inside the stamp's span) and the real-time arpeggio.
// Everything goes out through the processor link's interface MIDI queue, one message per call,
// channels numbered 1 to 16. Message thread only; the piano roll's timer calls
// stampPreviewTick every 33 ms while stampPreviewKeepsTimerRunning says so.

// The stamp's chord choice and arpeggio settings as the stamp tool keeps them.
struct StampPreviewSettings
{
    int family = 2; // Triads
    int chordIndex = 0;
    int inversion = 0;
    double lengthBeats = 4.0;
    float cursorX = -1.0f, cursorY = -1.0f; // the stamp's anchor in component pixels; -1 = not placed
    bool arpEnabled = false;
    int arpRateIndex = 3;
    int arpTiming = 0;   // 0 straight, 1 x 1.5, 2 x 2/3
    int arpPattern = 0;  // 0 up, 1 down, 2 up-down, 3 random
    double arpGate = 0.8;
    bool bass = false;
    bool includeBassInArp = false;
};

// One note of the play-along arpeggio, in absolute beats.
struct StampPlaybackArpEntry
{
    int note = 0;
    double startBeat = 0.0, endBeat = 0.0;
};

// What sounds, and the gestures that decide it.
struct StampPreviewState
{
    bool spaceHoldPending = false;  // a space press whose tap or hold is not decided yet
    double spaceDownMs = 0.0;
    double lastStampSpaceMs = -1.0e12; // when the last plain space press was accepted
    bool chordPreviewActive = false; // a hold or Shift+Space preview sounds
    bool playAlong = false;
    bool playAlongSounding = false;
    std::vector<int> previewNotes, previewChannels; // every sounded, unreleased note and its channel
    int previewRoot = -1;
    bool arpRunning = false;
    std::vector<int> arpNotes;
    int arpStep = 0;
    double arpLastStepMs = 0.0;
    int arpNote = -1, arpChannel = -1;
    int bassNote = -1, bassChannel = -1;
    std::vector<StampPlaybackArpEntry> playbackArp;
    int playbackArpIndex = -1, playbackArpChannel = -1;
};

// What the preview needs of the view, fed by the piano roll at each call.
struct StampPreviewView
{
    std::function<int (float y)> yToNote;         // the row under a y
    std::function<int (int note)> snapNoteToScale; // empty: notes stay as they are
    std::function<double (float x)> snappedBeatAt; // the grid-snapped beat under an x (snapping on)
    float height = 0.0f;                           // the component's height
    std::optional<float> pointerY;                 // the pointer's y in the component, when known
    double playStartMarker = 0.0;
    bool rollPlaying = false;                      // the piano roll's isPlaying mirror
    double rollPlayPosition = 0.0;                 // its playPosition mirror
};

// Beats per arpeggio step by rate index 0..6.
double stampArpDivisionBeats (int rateIndex) noexcept;

// Milliseconds between two steps of the hold preview's arpeggio: the division at the tempo
// (120 bpm below 20), times 1.5 for timing 1 and 2/3 for timing 2.
double stampArpStepMs (int rateIndex, int timing, double bpm) noexcept;

// The chord under a root row: with the bass option and two or more intervals the bass is the
// snapped root and the chord is built an octave up; each chord note is the snapped
// clamp(root + interval, 0, 127), in interval order, each pitch once (never the bass's again).
struct StampVoicing
{
    int root = -1; // the row the chord was built on
    int bass = -1; // -1 without a bass
    std::vector<int> notes;
};
StampVoicing voiceStampChord (int root, const std::vector<int>& intervals, bool withBass,
                              const std::function<int (int)>& snapNoteToScale);

// The intervals of the chosen chord in the chosen inversion.
std::vector<int> currentStampIntervals (const StampPreviewSettings& settings);

// The chord on channels 15, 14, 13 ... (never below 2), and the channel of its bass: two below
// the last chord note's, never below 2 (a triad on 15, 14, 13 puts its bass on 11).
std::vector<int> plainStampChordChannels (size_t chordNotes);
int plainStampBassChannel (size_t chordNotes);

// The arpeggio's note order: down reverses, up-down goes back down without repeating the ends.
std::vector<int> stampArpOrder (std::vector<int> notes, int pattern);

// Where the chord is anchored: the stamp's own y from 70 down, else the pointer's y when it
// lies in the note area (only when allowed), else the middle of the note area.
float stampAnchorY (const StampPreviewSettings&, const StampPreviewView&, bool usePointer) noexcept;

// The two compound messages: centred bend then note-on at velocity 100; note-off at
// velocity 0 then centred bend. False when the queue refused a message.
bool queueStampSound (PianoRollProcessorLink&, int note, int channel);
bool queueStampRelease (PianoRollProcessorLink&, int note, int channel);

// All-notes-off (controller 123) and a centred bend on every member channel 2..15.
void queueMemberChannelsSilence (PianoRollProcessorLink&);

// Releases every (note, channel) pair of the preview lists in order (channel 16 for a note
// without one) and empties both lists.
void releaseStampPreviewLists (StampPreviewState&, PianoRollProcessorLink&);

// Starts the hold or Shift+Space preview on the chord under the anchor: plain or arpeggiated,
// sets chordPreviewActive. Returns the timer period the piano roll should run at (16 ms for the
// arpeggio, 33 ms plain), or 0 when the anchor's row lies outside 0..127 and nothing sounds.
int startStampPreview (StampPreviewState&, const StampPreviewSettings&, const StampPreviewView&,
                       PianoRollProcessorLink&, double nowMs, juce::Random&, bool usePointer);

// Ends every sound of the preview: the lists, the arpeggio note, the play-along entry and the
// bass, then all-notes-off and a centred bend on channels 2..15.
void stopStampSound (StampPreviewState&, PianoRollProcessorLink&);

// A space tap that finds something sounding: the lists and the bass released, every flag
// down, then the member channels silenced. The arpeggio note and the play-along entry are left
// to the next tick.
void stopStampTap (StampPreviewState&, PianoRollProcessorLink&);

// The timer's part, in order: hold decision, space release, arpeggio step, play-along, idle
// release and tool change. Without a link only the tool change runs (its state reset, no MIDI).
// Returns true when something changed that the piano roll should repaint.
bool stampPreviewTick (StampPreviewState&, const StampPreviewSettings&, const StampPreviewView&,
                       PianoRollProcessorLink*, const KeyStateProvider&, double nowMs, bool stampToolCurrent,
                       juce::Random&);

// The sounding chord follows the pointer to another row: note-offs with centred bends for the
// sounding notes, then the chord rebuilt on the row, chord notes on channels 2, 3, 4 ... and
// the bass on the next channel (at most 15). Nothing unless a preview or play-along chord
// sounds and the row differs. Returns true when it re-voiced.
bool revoiceStampPreview (StampPreviewState&, const StampPreviewSettings&, const StampPreviewView&,
                          PianoRollProcessorLink*, float pointerY);

// The wheel chose another chord, family or inversion while a preview or play-along chord
// sounds: note-offs (without centred bends) for the sounding notes, then the new chord voiced
// as revoiceStampPreview voices it, on the row under the stamp's anchor (settings.cursorY).
// Returns true when it re-voiced.
bool revoiceStampPreviewForNewChord (StampPreviewState&, const StampPreviewSettings&, const StampPreviewView&,
                                     PianoRollProcessorLink*);

// Whether the preview keeps the piano roll's timer running.
bool stampPreviewKeepsTimerRunning (const StampPreviewState&) noexcept;

// Escape: the processor silences everything itself, so every sounding note is forgotten
// without a message.
void forgetStampPreview (StampPreviewState&) noexcept;

// Losing the keyboard focus: the lists and the bass released, every flag down, then the member
// channels silenced.
void releaseStampPreviewOnFocusLost (StampPreviewState&, PianoRollProcessorLink*);

