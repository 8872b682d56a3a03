#pragma once

#include "pianoroll/view/PianoRollGeometry.h"

#include "engine/NoteData.h"

#include <juce_graphics/juce_graphics.h>

#include <utility>

// The camera path's points on screen: a point's time (beats) runs across, its value (rows) up
// from the note area's vertical centre; a handle's offsets are beats and rows from its point.
juce::Point<float> cameraPointPosition (const RollGeometry& g, const PitchPoint& p) noexcept;

// Where the in-handle (side 0) or the out-handle (side 1) of `p` ends on screen.
juce::Point<float> cameraHandlePosition (const RollGeometry& g, const PitchPoint& p, int side) noexcept;

// The handle offsets (beats, rows) that put a handle of `p` under `pointer`. With Shift the
// smaller of the two screen offsets from the point is dropped (the horizontal one on a tie), so
// the handle keeps to one axis.
std::pair<double, double> cameraHandleOffsetsAt (const RollGeometry& g, const PitchPoint& p,
                                                 juce::Point<float> pointer, bool shift) noexcept;

// The point tool on the camera path: a press on a handle grabs it (the point's handles break, so
// the other side stays put); a press on a point with handles straightens it; a press on a plain
// point pulls a mirrored pair of handles out of it once the pointer is far enough away. The path
// is view state: nothing here takes an undo step.
class CameraHandleDrag
{
public:
    static constexpr float grabRadius = 10.0f;     // px around a point or a handle's end
    static constexpr float pullOutDistance = 8.0f; // px the pointer travels before new handles appear

    // True when the press landed on the path (a handle, or a point) and was taken.
    bool press (PointList& path, const RollGeometry& g, juce::Point<float> position);

    // Moves the grabbed handle to the pointer. True when the path changed.
    bool drag (PointList& path, const RollGeometry& g, juce::Point<float> pointer, bool shift);

    bool isActive() const noexcept { return active; }
    int pointIndex() const noexcept { return active ? index : -1; }
    void end() noexcept { *this = {}; }

    // The grabbed handle's side (0 in, 1 out), and whether the press pulls a new pair out of a
    // straight point.
    int grabbedSide = 0;
    bool createHandles = false;

private:
    bool active = false;
    int index = -1;
    juce::Point<float> pressPos;
    bool pulledOut = false;      // a new pair has left the point: it follows from now on
};
