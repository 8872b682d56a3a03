/*
 * Places the camera path's points and handles on screen and lets the pointer edit them. The
 * position functions map beats and rows to pixels, and cameraHandleOffsetsAt is their inverse for
 * a handle. CameraHandleDrag uses both: press finds the target and records what the gesture will
 * do, then drag writes new offsets into the same path until end or another press resets it.
 */
#include "pianoroll/interaction/CameraHandles.h"

#include <cmath>

juce::Point<float> cameraPointPosition (const RollGeometry& g, const PitchPoint& p) noexcept
{
    // Minus, because values grow upwards and screen y grows downwards.
    return { g.beatToX (p.time), g.noteArea().getCentreY() - g.rowHeight() * (float) p.value };
}

juce::Point<float> cameraHandlePosition (const RollGeometry& g, const PitchPoint& p, int side) noexcept
{
    const auto at = cameraPointPosition (g, p);
    const double hx = side == 0 ? p.handleInX : p.handleOutX;
    const double hy = side == 0 ? p.handleInY : p.handleOutY;
    return { at.x + g.pixelsPerBeat() * (float) hx, at.y - g.rowHeight() * (float) hy };
}

std::pair<double, double> cameraHandleOffsetsAt (const RollGeometry& g, const PitchPoint& p,
                                                 juce::Point<float> pointer, bool shift) noexcept
{
    const auto at = cameraPointPosition (g, p);
    const float dx = pointer.x - at.x;
    const float dy = pointer.y - at.y;
    // At 40 px per beat and 10 px per row, a pointer 20 px right of the point and 30 px above it
    // gives (0.5, 3).
    double hx = (double) dx / g.pixelsPerBeat();
    double hy = -(double) dy / g.rowHeight();
    if (shift)
    {
        // Compares pixels, not beats with rows, so the axis kept is the one that looks longer on
        // screen.
        if (std::abs (dx) > std::abs (dy))
            hy = 0.0;
        else
            hx = 0.0;
    }
    return { hx, hy };
}

namespace
{
// A handle without offsets lies exactly on its point; skipping it lets a press there reach the
// point itself.
bool sideHasHandle (const PitchPoint& p, int side) noexcept
{
    return side == 0 ? (p.handleInX != 0.0 || p.handleInY != 0.0) : (p.handleOutX != 0.0 || p.handleOutY != 0.0);
}
} // namespace

bool CameraHandleDrag::press (PointList& path, const RollGeometry& g, juce::Point<float> position)
{
    // Clears the last gesture first, so a press that misses leaves the drag inactive.
    end();
    for (int i = 0; i < (int) path.size(); ++i)
    {
        auto& p = path[(size_t) i];
        // Handles are tested before their point, because one shorter than the grab radius would
        // otherwise be out of reach and the press would straighten the point. The first hit in
        // path order wins, not the nearest.
        for (const int side : { 0, 1 })
            if (sideHasHandle (p, side) && cameraHandlePosition (g, p, side).getDistanceFrom (position) <= grabRadius)
            {
                // Grabbed handles move alone from now on.
                p.handlesBroken = true;
                active = true;
                index = i;
                grabbedSide = side;
                return true;
            }

        if (cameraPointPosition (g, p).getDistanceFrom (position) <= grabRadius)
        {
            if (p.hasHandles())
            {
                // Straightening is finished by the press itself. active stays false, so moving the
                // pointer afterwards changes nothing.
                p.handleInX = p.handleInY = p.handleOutX = p.handleOutY = 0.0;
                p.handlesBroken = false;
                return true;
            }
            active = true;
            index = i;
            grabbedSide = 0;
            createHandles = true;
            pressPos = position;
            return true;
        }
    }
    return false;
}

bool CameraHandleDrag::drag (PointList& path, const RollGeometry& g, juce::Point<float> pointer, bool shift)
{
    // The index is checked again because the path may have become shorter since the press.
    if (! active || index < 0 || index >= (int) path.size())
        return false;
    if (createHandles && ! pulledOut)
    {
        if (pointer.getDistanceFrom (pressPos) < pullOutDistance)
            return false;
        // Latched: once pulled out, the handles keep following even when the pointer comes back
        // within 8 px. Until then the path stays untouched, so a plain click alters nothing.
        pulledOut = true;
    }

    auto& p = path[(size_t) index];
    const auto [hx, hy] = cameraHandleOffsetsAt (g, p, pointer, shift);
    // Unbroken handles mirror each other: an in-handle at (0.5, 3) puts the out-handle at (-0.5,
    // -3). A handle grabbed by press was marked broken there, so it takes one of the branches
    // below.
    if (! p.handlesBroken)
    {
        p.handleInX = hx;
        p.handleInY = hy;
        p.handleOutX = -hx;
        p.handleOutY = -hy;
    }
    else if (grabbedSide == 0)
    {
        p.handleInX = hx;
        p.handleInY = hy;
    }
    else
    {
        p.handleOutX = hx;
        p.handleOutY = hy;
    }
    return true;
}
