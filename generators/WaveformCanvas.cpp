/*
 * Draws and edits a list of curve points on a small canvas. A press in mouseDown decides what is
 * being moved and records it in selectedIndex, dragMode and dragging; mouseDrag then passes each
 * step to dragPoint or dragHandle, and mouseUp clears the gesture state. Painting and hit testing
 * share the same position functions, so what is drawn is what can be grabbed. Edits reach the
 * owner through changed. The code relies on points being in time order, with the first and last as
 * fixed ends.
 */
#include "generators/WaveformCanvas.h"

#include "engine/Curves.h"
#include "generators/WaveformShapes.h"

#include <algorithm>
#include <cmath>

namespace
{
// The hit radii are in pixels, whereas innerPointGap is a fraction of the time axis.
constexpr float pointHitRadius = 10.0f;
constexpr float deleteHitRadius = 12.0f;
constexpr float handleHitRadius = 8.0f;
constexpr double innerPointGap = 0.005;

void sortByTime (PointList& points)
{
    std::stable_sort (points.begin(), points.end(),
                      [] (const PitchPoint& a, const PitchPoint& b) { return a.time < b.time; });
}

void clearHandles (PitchPoint& p)
{
    // Only the four offsets are reset; handlesBroken keeps its value.
    p.handleInX = p.handleInY = p.handleOutX = p.handleOutY = 0.0;
}

double roundHalfAway (double x)
{
    return std::round (x);
}
} // namespace

WaveformCanvas::WaveformCanvas()
{
    setPoints (makeSineShape());
}

void WaveformCanvas::changed()
{
    // onChange runs synchronously, in the middle of the edit. It must not call setPoints each
    // time, since setPoints ends here again and would recurse without end.
    repaint();
    if (onChange)
        onChange();
}

void WaveformCanvas::setPoints (PointList newPoints)
{
    points = std::move (newPoints);
    // The index belongs to the old list, so the selection is dropped and a drag still in progress
    // is ignored until the next press.
    selectedIndex = -1;
    dragging = false;
    changed();
}

void WaveformCanvas::flipHorizontally()
{
    for (auto& p : points)
    {
        // Mirroring time also swaps the roles of the two handles: an in handle at (-0.1, 0.3)
        // becomes an out handle at (0.1, 0.3). X changes sign, Y does not.
        p.time = 1.0 - p.time;
        const double oldInX = p.handleInX;
        p.handleInX = -p.handleOutX;
        p.handleOutX = -oldInX;
        std::swap (p.handleInY, p.handleOutY);
    }
    sortByTime (points);
    // The points now stand in a different order, so the old index would select another one.
    selectedIndex = -1;
    changed();
}

float WaveformCanvas::timeToX (double time) const
{
    return (float) ((double) getWidth() * time);
}

float WaveformCanvas::valueToY (double value) const
{
    // Values fill 90 percent of the height with a 5 percent margin above and below. At height 100
    // and range -1 to 1, the value 1 lands at y = 5, 0 at 50 and -1 at 95. maxValue must differ
    // from minValue, as the range is a divisor.
    const double h = (double) getHeight();
    return (float) (h - 0.9 * h * (value - minValue) / range() - 0.05 * h);
}

double WaveformCanvas::yToValue (float y) const
{
    // Inverse of valueToY. A y inside the margins gives a value outside the range, so callers
    // clamp the result.
    const double h = (double) getHeight();
    return ((h - 0.05 * h - (double) y) / (0.9 * h)) * range() + minValue;
}

juce::Point<float> WaveformCanvas::pointPosition (const PitchPoint& p) const
{
    return { timeToX (p.time), valueToY (p.value) };
}

juce::Point<float> WaveformCanvas::outHandleEnd (const PitchPoint& p) const
{
    // Handles are offsets from their point: X is a fraction of the width, Y is in value units and
    // uses the scale of valueToY. Y is subtracted because screen coordinates grow downwards.
    const auto pos = pointPosition (p);
    return { pos.x + (float) (getWidth() * p.handleOutX),
             pos.y - (float) (p.handleOutY * 0.9 * getHeight() / range()) };
}

juce::Point<float> WaveformCanvas::inHandleEnd (const PitchPoint& p) const
{
    const auto pos = pointPosition (p);
    return { pos.x + (float) (getWidth() * p.handleInX),
             pos.y - (float) (p.handleInY * 0.9 * getHeight() / range()) };
}

// --- Painting ------------------------------------------------------------------------------

void WaveformCanvas::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (juce::Colour (0xff0f172a));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);

    paintGrid (g, w, h);

    // The curve is sampled once per pixel column. Dividing by n - 1 puts the first sample at time
    // 0 and the last at exactly 1, and is why fewer than two columns draw no curve.
    const int n = (int) w;
    if (n >= 2)
    {
        juce::Path curve;
        for (int k = 0; k < n; ++k)
        {
            const auto y = valueToY (evaluateCurve (points, (double) k / (double) (n - 1)));
            if (k == 0)
                curve.startNewSubPath ((float) k, y);
            else
                curve.lineTo ((float) k, y);
        }
        g.setColour (curveColour);
        g.strokePath (curve, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    paintPoints (g);

    g.setColour (juce::Colour (0xff334155));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 4.0f, 1.0f);

    // Drawn last so that it stays on top. It also stores the rectangle that mouseDown tests.
    paintPadlock (g);
}

void WaveformCanvas::paintGrid (juce::Graphics& g, float w, float h) const
{
    const int n = gridColumns;
    for (int i = 1; i < n; ++i)
    {
        float alpha;
        if (n / 2 > 0 && i == n / 2)
            alpha = 0.14f;
        else if (n / 4 > 0 && i % (n / 4) == 0)
            alpha = 0.1f;
        else
            alpha = (i % 2 != 0) ? 0.035f : 0.06f;
        g.setColour (juce::Colours::white.withAlpha (alpha));
        g.fillRect ((float) (int) ((float) i * w / (float) n), 0.0f, 1.0f, h);
    }

    const int m = juce::jmax (gridRows, 1);
    for (int j = 1; j < m; ++j)
    {
        float alpha;
        if (m / 2 > 0 && j == m / 2)
            alpha = 0.14f;
        else if (m / 4 >= 2 && j % (m / 4) == 0)
            alpha = 0.1f;
        else
            alpha = (j % 2 != 0) ? 0.04f : 0.06f;
        g.setColour (juce::Colours::white.withAlpha (alpha));
        // Uses the same margins as valueToY, so the lines lie where Shift snaps a dragged value.
        g.fillRect (0.0f, (float) (int) (h - 0.9f * h * (float) j / (float) m - 0.05f * h), w, 1.0f);
    }
}

void WaveformCanvas::paintPoints (juce::Graphics& g) const
{
    for (int i = 0; i < (int) points.size(); ++i)
    {
        const auto& p = points[(size_t) i];
        const auto pos = pointPosition (p);
        if (i == selectedIndex)
        {
            // Handles are shown only for the selected point, the only one whose handles a press
            // can take hold of. They go under the point's dot.
            if (p.hasHandles())
            {
                g.setColour (juce::Colour (0x80ffffff));
                for (auto end : { inHandleEnd (p), outHandleEnd (p) })
                {
                    g.drawLine ({ pos, end }, 1.0f);
                    g.fillEllipse (end.x - 3.0f, end.y - 3.0f, 6.0f, 6.0f);
                }
            }
            g.setColour (juce::Colours::white);
            g.fillEllipse (pos.x - 4.0f, pos.y - 4.0f, 8.0f, 8.0f);
        }
        else
        {
            g.setColour (curveColour);
            g.fillEllipse (pos.x - 3.0f, pos.y - 3.0f, 6.0f, 6.0f);
        }
    }
}

void WaveformCanvas::paintPadlock (juce::Graphics& g)
{
    if (points.empty())
        return;

    const auto first = pointPosition (points.front());
    // The box starts 18 pixels above the first point and ends 2 above it. Clicks are tested
    // against the last painted place, so it follows a moved point only after the next paint.
    padlockBounds = { first.x, first.y - 18.0f, 16.0f, 16.0f };

    const juce::Colour colour (endsLocked ? 0xccfbbf24 : 0xcc64748b);
    g.setColour (colour);
    g.fillRoundedRectangle (first.x + 4.0f, first.y - 12.0f, 8.0f, 7.0f, 1.5f);

    // When unlocked, the shackle sits 2 pixels to the right and 1 up, so it looks open.
    const auto centre = endsLocked ? juce::Point<float> (first.x + 8.0f, first.y - 12.0f)
                                   : juce::Point<float> (first.x + 10.0f, first.y - 13.0f);
    juce::Path shackle;
    shackle.addCentredArc (centre.x, centre.y, 3.0f, 4.0f, 0.0f, 0.0f, juce::MathConstants<float>::pi, true);
    g.strokePath (shackle, juce::PathStrokeType (1.5f));
}

// --- Mouse ---------------------------------------------------------------------------------

void WaveformCanvas::mouseDown (const juce::MouseEvent& e)
{
    const auto mouse = e.position;
    const auto& mods = e.mods;

    // The tests run in a fixed order: handle gesture, deletion, handles of the selected point,
    // padlock, points, and last adding a point. Where targets overlap, the earlier test wins.
    if (mods.isMiddleButtonDown() || (mods.isLeftButtonDown() && mods.isAltDown()))
    {
        for (int i = 0; i < (int) points.size(); ++i)
        {
            if (pointPosition (points[(size_t) i]).getDistanceFrom (mouse) > pointHitRadius)
                continue;

            selectedIndex = i;
            dragging = true;
            // A drag from here pulls the out handle, and the in handle mirrors it unless the pair
            // is broken. If the mouse never moves, mouseUp removes the handles instead, so a plain
            // click makes a corner.
            dragMode = outHandle;
            handleGesture = true;
            handleGestureMoved = false;
            axisDecided = false;
            dragStart = mouse;
            auto& p = points[(size_t) i];
            // The tiny offsets give a corner point handles to start from. The owner is not told
            // until the drag or the release changes something.
            if (! p.hasHandles())
            {
                p.handleInX = -0.001;
                p.handleOutX = 0.001;
            }
            repaint();
            return;
        }
        // A miss ends here, so Alt-click on an empty spot does not add a point.
        return;
    }

    if (mods.isRightButtonDown() && points.size() > 2)
    {
        // The loop leaves out the first and last index, so the end points can't be deleted.
        for (int i = (int) points.size() - 2; i >= 1; --i)
        {
            if (pointPosition (points[(size_t) i]).getDistanceFrom (mouse) <= deleteHitRadius)
            {
                points.erase (points.begin() + i);
                selectedIndex = -1;
                changed();
                return;
            }
        }
        return;
    }

    // Handles come before points because a short handle ends within its own point's hit radius and
    // could not be grabbed otherwise. The out handle is tested first and wins when both ends
    // coincide.
    if (hasSelection() && points[(size_t) selectedIndex].hasHandles())
    {
        const auto& p = points[(size_t) selectedIndex];
        int mode = point;
        if (outHandleEnd (p).getDistanceFrom (mouse) <= handleHitRadius)
            mode = outHandle;
        else if (inHandleEnd (p).getDistanceFrom (mouse) <= handleHitRadius)
            mode = inHandle;

        if (mode != point)
        {
            dragMode = mode;
            dragging = true;
            dragStart = mouse;
            axisDecided = false;
            // Not a click gesture: releasing without movement must leave the handles as they are.
            handleGesture = false;
            handleGestureMoved = false;
            return;
        }
    }

    // The rectangle is empty until the first paint. The test precedes the points because the box
    // reaches into the first point's hit radius.
    if (mods.isLeftButtonDown() && ! padlockBounds.isEmpty() && padlockBounds.contains (mouse))
    {
        endsLocked = ! endsLocked;
        // Locking copies the first value to the last point at once; unlocking leaves both values
        // alone.
        if (endsLocked && points.size() >= 2)
            points.back().value = points.front().value;
        changed();
        return;
    }

    dragMode = point;
    // Searched from the end, so of overlapping points the one drawn on top is taken.
    for (int i = (int) points.size() - 1; i >= 0; --i)
    {
        if (pointPosition (points[(size_t) i]).getDistanceFrom (mouse) <= pointHitRadius)
        {
            selectedIndex = i;
            dragging = true;
            repaint();
            return;
        }
    }

    // Another button can pick up a point above, but only the left one adds a point.
    if (! mods.isLeftButtonDown())
        return;

    const double w = (double) getWidth();
    // Keeping the time within 0.01 to 0.99 stops a new point from displacing ends that lie at 0
    // and 1. The value is clamped because a click in the margin lies outside the range.
    const double t = juce::jlimit (0.01, 0.99, (double) mouse.x / w);
    const double v = juce::jlimit (minValue, maxValue, yToValue (mouse.y));
    PitchPoint added;
    added.time = t;
    added.value = v;
    points.push_back (added);
    sortByTime (points);
    selectedIndex = -1;
    // Sorting may have moved the new point, so its index is looked up again by time. With dragging
    // set, the same press can go on to move it.
    for (int i = 0; i < (int) points.size(); ++i)
    {
        if (std::abs (points[(size_t) i].time - t) <= 0.001)
        {
            selectedIndex = i;
            break;
        }
    }
    dragging = true;
    changed();
}

void WaveformCanvas::dragHandle (const juce::MouseEvent& e, PitchPoint& p)
{
    const auto mouse = e.getPosition().toFloat();
    const auto pos = pointPosition (p);
    const double w = (double) getWidth();
    const double h = (double) getHeight();

    // Pixels become value units with up as positive: at height 100 and range 2, 9 pixels up give 9
    // * 2 / 90 = 0.2.
    double dv = (double) (pos.y - mouse.y) * range() / (0.9 * h);
    const double dt = (double) (mouse.x - pos.x) / w;

    bool verticalLock = false;
    if (e.mods.isShiftDown())
    {
        // Shift locks the handle to one axis. The axis is chosen once the mouse is more than 4
        // pixels from the press point in either direction and then holds until Shift is let go; a
        // tie counts as horizontal.
        if (! axisDecided)
        {
            const float dx = std::abs (mouse.x - dragStart.x);
            const float dy = std::abs (mouse.y - dragStart.y);
            if (dx > 4.0f || dy > 4.0f)
            {
                axisDecided = true;
                axisHorizontal = dx >= dy;
            }
        }
        if (axisDecided)
        {
            if (axisHorizontal)
                dv = 0.0;
            else
                verticalLock = true;
        }
    }
    else
    {
        axisDecided = false;
    }

    // Alt separates the two handles, and they stay separate after it is released. A gesture that
    // began on the point is excluded, because Alt may be held just to start it.
    if (e.mods.isAltDown() && ! handleGesture)
        p.handlesBroken = true;

    if (dragMode == outHandle)
    {
        // The out handle can't point back in time nor reach further than a quarter of the width.
        // The mirrored handle reuses the clamped X: out (0.1, 0.2) sets in (-0.1, -0.2).
        p.handleOutX = juce::jlimit (0.0, 0.25, dt);
        p.handleOutY = dv;
        if (! p.handlesBroken)
        {
            p.handleInX = -p.handleOutX;
            p.handleInY = -dv;
        }
    }
    else
    {
        p.handleInX = juce::jlimit (-0.25, 0.0, dt);
        p.handleInY = dv;
        if (! p.handlesBroken)
        {
            p.handleOutX = -p.handleInX;
            p.handleOutY = -dv;
        }
    }

    // Overrides the X values set above, so both handles stand almost upright while each keeps to
    // its own side of the point.
    if (verticalLock)
    {
        p.handleInX = -0.001;
        p.handleOutX = 0.001;
    }

    // Tells mouseUp that this was a drag, so the handles are kept.
    handleGestureMoved = true;
}

void WaveformCanvas::dragPoint (const juce::MouseEvent& e)
{
    const auto mouse = e.getPosition();
    double f = (double) mouse.x / (double) getWidth();
    double v = juce::jlimit (minValue, maxValue, yToValue ((float) mouse.y));

    if (e.mods.isShiftDown())
    {
        // A grid setting below 2 counts as one cell, leaving just the two limits to snap to. With
        // 16 rows over -1 to 1 the step is 0.125, so 0.3 is 10.4 steps above the bottom and snaps
        // to 0.25.
        const int rows = gridRows < 2 ? 1 : gridRows;
        const int columns = gridColumns < 2 ? 1 : gridColumns;
        const double s = range() / rows;
        v = juce::jlimit (minValue, maxValue, minValue + roundHalfAway ((v - minValue) / s) * s);
        f = juce::jlimit (0.0, 1.0, roundHalfAway (f * columns) / columns);
    }

    const int last = (int) points.size() - 1;
    auto& p = points[(size_t) selectedIndex];
    // End points move in value only, which keeps the time span of the curve. With the padlock
    // closed the opposite end follows.
    if (selectedIndex == 0 || selectedIndex == last)
    {
        p.value = v;
        if (endsLocked)
            points[(size_t) (selectedIndex == 0 ? last : 0)].value = v;
        return;
    }

    // An inner point stops 0.005 short of its neighbours: between 0.2 and 0.4 it can move from
    // 0.205 to 0.395. The order can't change, so no sort is needed and selectedIndex stays valid
    // during the drag. This limit applies after snapping and may take the point off the grid.
    const double lower = points[(size_t) selectedIndex - 1].time + innerPointGap;
    const double upper = points[(size_t) selectedIndex + 1].time - innerPointGap;
    p.time = juce::jmax (lower, juce::jmin (f, upper));
    p.value = v;
}

void WaveformCanvas::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || ! hasSelection())
        return;

    if (dragMode == point)
        dragPoint (e);
    else
        dragHandle (e, points[(size_t) selectedIndex]);

    changed();
    // The selection is checked again because onChange may have called setPoints, which clears it.
    if (onPointDragged && hasSelection())
    {
        const auto& p = points[(size_t) selectedIndex];
        onPointDragged (selectedIndex, p.time, p.value);
    }
}

void WaveformCanvas::mouseUp (const juce::MouseEvent&)
{
    // Must be worked out before the flags it reads are reset below.
    const bool cornerClick = handleGesture && ! handleGestureMoved && hasSelection();
    dragging = false;
    dragMode = point;
    handleGesture = false;
    handleGestureMoved = false;
    axisDecided = false;

    if (cornerClick)
    {
        clearHandles (points[(size_t) selectedIndex]);
        changed();
    }
}

void WaveformCanvas::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! hasSelection())
        return;

    auto& p = points[(size_t) selectedIndex];
    if (p.hasHandles())
    {
        clearHandles (p);
    }
    else
    {
        // Level handles of equal length on both sides make the curve pass smoothly and flat
        // through the point.
        p.handleInX = -0.08;
        p.handleInY = 0.0;
        p.handleOutX = 0.08;
        p.handleOutY = 0.0;
    }
    changed();
}
