#pragma once

#include "pianoroll/interaction/StampPreview.h"
#include "pianoroll/view/PianoRollProcessorLink.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The space key: the piano roll's transport key. A press starts or stops playback (through the
// roll's playback callback, or by handing the key to the host's window); before a recording or
// a perform take it runs a one-bar count-in; with the stamp tool it also arms the chord's
// play-along or, with Shift, sounds the chord at once. Message thread only.

// A count-in: one bar click at once, three beat clicks one beat apart, then playback one beat
// after the last click.
struct CountInState
{
    bool active = false;
    int remaining = 0;         // beat clicks still to come
    double startBeat = 0.0;    // where playback starts when it ends
    double nextTickMs = 0.0;   // on the piano roll's clock
    double intervalMs = 500.0;
    bool viaDaw = false;       // ends by handing the space key to the host
};

// What the space key reads of the piano roll, fed by it at each press.
struct SpaceKeyView
{
    int currentTool = 0;         // the piano roll's tool numbers: stamp 5, perform 6
    bool rollPlaying = false;    // the roll's isPlaying mirror
    bool spaceBarDAW = false;    // the space key drives the host
    bool loopRangeActive = false;
    double loopRangeStart = 0.0, loopRangeEnd = 0.0;
    double playStartMarker = 0.0;
    int followMode = 0;          // 0 = off
    double followOffsetBeats = 0.0; // the preferences' follow offset
};

// What the space key does through the piano roll.
struct SpaceKeyHooks
{
    std::function<void (double beat)> playFromBeat; // starts or stops own playback (may be empty)
    std::function<void()> forwardToHost;            // hands a space press and release to the host
};

struct SpaceKeyResult
{
    enum class Hint
    {
        none,
        outputDisabled, // showOutputDisabledHint
        pauseDaw        // showPauseDawHint
    };

    Hint hint = Hint::none;
    bool repaint = false;
    int startTimerMs = 0; // start the piano roll's timer at this period; 0 leaves it
};

// Where playback and the count-in start: the loop range's start when a range with its end
// after its start is set, else the start marker; moved back by the follow offset (not below 0)
// while following.
double spaceKeyStartBeat (const SpaceKeyView&) noexcept;

// The space-key step of the key handling (key code 32, any modifiers); always used. The count-in
// needs the processor for its clicks: without a link it never starts, and the key toggles
// playback at once.
SpaceKeyResult handleSpaceKey (const juce::KeyPress&, const SpaceKeyView&, CountInState&, StampPreviewState&,
                               const StampPreviewSettings&, const StampPreviewView&, PianoRollProcessorLink*,
                               const SpaceKeyHooks&, double nowMs, juce::Random&);

// The timer's count-in step: on its time, a beat click, or at the end playback (or the key
// handed to the host). A count-in whose processor went away ends without playing. True when the
// count-in changed (repaint).
bool countInTick (CountInState&, PianoRollProcessorLink*, double nowMs, const SpaceKeyHooks&);
