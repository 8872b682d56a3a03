#pragma once

#include "engine/NoteData.h"
#include "engine/NoteSequence.h"
#include "pianoroll/view/ExpressionLaneState.h"
#include "pianoroll/view/PanelPalette.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <set>

class NoteStore;

// What the expression lane needs of the piano roll for one frame or one mouse event: its size,
// the beat-to-pixel mapping, the view's copy of the notes, the selection and the skin colours.
// The piano roll fills one from its own members; tests fill one by hand.
struct ExpressionLaneView
{
    int width = 0, height = 0;       // the piano roll's size
    float pixelsPerBeat = 1.0f;
    float scrollBeat = 0.0f;
    int totalBeats = 64;             // this frame's timeline length in whole beats
    bool tripletGrid = false;
    NoteSequence notes; // the view's notes (the roll's snapshot), in store order
    int selectedNoteId = -1;         // the focused note
    const std::set<int>* selectedNoteIds = nullptr;
    const NoteStore* store = nullptr; // where the focused note is looked up (else `notes`)
    double timelineLengthBeats = 16.0;
    bool timelineEndDrag = false;
    PanelPalette palette;

    float beatToX (double beat) const noexcept;
    bool isSelected (int id) const noexcept;
    bool hasSelection() const noexcept;
    // The focused note as the store holds it now, or null.
    SharedNote focusedNote() const;
    // A note by id, from the store when there is one, else from `notes` (which the view's owner
    // keeps alive; the note is not shared then).
    SharedNote findNote (int id) const;
    // The beat rounded to the grid step for the current zoom.
    double snapBeatToGrid (double beat) const noexcept;
};

// Layout, value mappings and hit tests of the expression lane: plain functions of the lane's
// state and the view, shared by its painter and its gesture handlers.
namespace ExpressionLane
{
constexpr float tabBarHeight = 34.0f;
constexpr float headerRowHeight = 18.0f;
constexpr float leftEdge = 40.0f;   // content starts right of the keyboard column
constexpr float controlsStartX = 104.0f; // a press left of this opens or collapses the lane

// Strip height: 34 collapsed; else the content plus the tab bar, plus the header row on the
// curve kinds.
int stripHeight (const ExpressionLaneState&) noexcept;
float stripTop (const ExpressionLaneState&, int height) noexcept;
juce::Rectangle<float> headerBounds (const ExpressionLaneState&, int width, int height) noexcept;
juce::Rectangle<float> contentBounds (const ExpressionLaneState&, int width, int height) noexcept;

// Value mappings over a content rectangle: the bottom eleventh lies below value 0.
double yToValue (float y, juce::Rectangle<float> r) noexcept;
float valueToY (double value, juce::Rectangle<float> r) noexcept;
int yToVelocity (float y, juce::Rectangle<float> r) noexcept;
float velocityToY (double velocity, juce::Rectangle<float> r) noexcept;

// Curve values snap to 5 %, 10 % or 25 % steps by the content's height.
double valueSnapStep (float contentHeight) noexcept;

// The controls of the tab bar, laid out once for the painter and the presses. Tabs run
// "Velocity", "Pan (X)", "Slide (Y)", "Pressure (Z)"; hit boxes are inclusive on every edge.
struct TabBarLayout
{
    float top = 0.0f;
    juce::Rectangle<float> bar, label, arrow;
    std::array<juce::Rectangle<float>, 4> tabs, tabHits;
    std::array<int, 4> tabKinds { ExpressionLaneState::velocity, ExpressionLaneState::pan,
                                  ExpressionLaneState::slide, ExpressionLaneState::pressure };
    std::array<const char*, 4> tabLabels { "Velocity", "Pan (X)", "Slide (Y)", "Pressure (Z)" };
    juce::Rectangle<float> strike, release, snap;          // painted boxes
    juce::Rectangle<float> strikeHit, releaseHit, snapHit; // pressed boxes
};
TabBarLayout layoutTabBar (const ExpressionLaneState&, int width, int height) noexcept;
bool containsInclusive (juce::Rectangle<float> r, juce::Point<float> p) noexcept;

// The velocity a stem shows for the lane's mode.
int laneVelocityOf (const ExpressionLaneState&, const NoteData&) noexcept;

// The first note (store order) that is audible, passes the selection filter and starts within
// 10 px of x; -1 when the lane is collapsed or none does.
int findLaneNoteAtX (const ExpressionLaneState&, const ExpressionLaneView&, float x);

// The note whose velocity stem head lies at (x, y): selected notes first with a generous box,
// then every note once per start beat with a tighter one; -1 when none.
int hitTestVelocityHandle (const ExpressionLaneState&, const ExpressionLaneView&, float x, float y);

// A note's span in pixels.
struct NoteSpan
{
    float startX = 0.0f, endX = 0.0f;
    float width() const noexcept { return endX - startX; }
};
NoteSpan noteSpan (const ExpressionLaneView&, const NoteData&) noexcept;

// Where the point of a note's curve is drawn in the content rectangle.
juce::Point<float> pointCentre (const NoteSpan&, const PitchPoint&, juce::Rectangle<float> content) noexcept;

// Note time of x inside the span, clamped to 0..1; 0 when the span is no wider than minWidth.
double noteTimeAtX (const NoteSpan&, float x, float minWidth) noexcept;

// Note time snapped to the grid through the note's beats.
double snapNoteTime (const ExpressionLaneView&, const NoteData&, double t) noexcept;
} // namespace ExpressionLane

// The pattern length in beats: a manual loop end when one is set and positive; the recorded
// length while the transport plays and a recording runs; 16 without notes; else the latest note
// end rounded up to whole bars.
double timelineLengthBeatsFor (NoteSequence notes, bool loopEndManual, double loopEndBeat,
                               bool transportPlaying, bool recording, double recordingLength) noexcept;
