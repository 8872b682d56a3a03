#pragma once

#include "pianoroll/interaction/PianoRollClock.h"
#include "pianoroll/interaction/PointerEvent.h"
#include "pianoroll/interaction/RollViewValues.h"

#include "engine/NoteStore.h"

#include <functional>

// The wheel, the pinch and the double-click of the note area.
struct WheelInput
{
    juce::Point<float> position;
    float deltaX = 0.0f, deltaY = 0.0f;
    bool smooth = false; // a trackpad
    bool ctrl = false, alt = false, shift = false;
};

// Movements smaller than this are noise (trackpads send them at rest).
constexpr float wheelDeadZone = 0.001f;

// A trackpad's movement, accelerated: sign(v) x (15|v| + 1) x |v| x speed; a wheel's is v.
double wheelAmount (double v, bool smooth, float trackpadSpeed) noexcept;

// Ctrl zooms horizontally and Alt vertically about the pointer; otherwise the view scrolls.
// `timelineBeats` recomputes the timeline for a zoom (the piano roll's computeTotalBeats).
// False when nothing changed (the caller then does not repaint).
bool applyWheel (RollViewValues& view, const WheelInput& in, float trackpadSpeed,
                 const std::function<int (const RollViewValues&)>& timelineBeats);

// A pinch zooms both ways about the pointer by `factor`.
void applyPinch (RollViewValues& view, juce::Point<float> position, float factor);

// Two presses on a curve segment within 400 ms and 20 px, timed on the monotonic clock (the
// wall clock can jump).
class SegmentClickTracker
{
public:
    // True when this press completes a double click (which then starts afresh).
    bool press (const PianoRollClock& clock, juce::Point<float> position);

private:
    double lastMs = 0.0;
    bool armed = false;
    juce::Point<float> lastPosition;
};

// The note-area double click: straightens an Alt-clicked segment, deletes a pitch point, or adds
// one to the selected note. Each edit is one undo step. `insertPitchPoint` adds a point the way
// the piano roll's point insertion does (anchoring a first point at the ends).
struct DoubleClickResult
{
    enum Kind { nothing, clearedLoopRange, straightenedSegment, deletedPoint, addedPoint };
    Kind kind = nothing;
    int noteId = -1;
};

struct DoubleClickContext
{
    NoteStore& store;
    const NoteList& notes;
    const RollViewValues& view;
    EditSelection& selection;
    bool pressedUnselectedNote = false;
    bool& loopRangeActive;
    double& loopRangeStart;
    double& loopRangeEnd;
    std::function<void (int noteId, double time, double value)> insertPitchPoint;
};

DoubleClickResult handleDoubleClick (DoubleClickContext& c, const PointerEvent& e);
