/*
 * Turns wheel, pinch and double-click input into changes of the roll's view or of a note's pitch
 * points. The zooms read what lies under the pointer, set the limited zoom and then solve for the
 * scroll that puts it back there, as far as the scroll limits allow. The double click tries its
 * targets in a fixed order, from the band above the notes through curve segments and points to an
 * insertion. Store edits take their undo snapshot before the change.
 */
#include "pianoroll/interaction/WheelAndClicks.h"

#include "pianoroll/interaction/RollHitTesting.h"

#include <cmath>

double wheelAmount (double v, bool smooth, float trackpadSpeed) noexcept
{
    if (! smooth)
        return v;
    const double a = std::abs (v);
    // At speed 1, an input of 0.1 gives (1.5 + 1) x 0.1 = 0.25 and 0.5 gives 4.25.
    return (v < 0.0 ? -1.0 : 1.0) * (15.0 * a + 1.0) * a * (double) trackpadSpeed;
}

namespace
{
void zoomHorizontally (RollViewValues& view, float x, float newZoom,
                       const std::function<int (const RollViewValues&)>& timelineBeats)
{
    // Read under the old zoom; once horizontalZoom changes, the same x means another beat.
    const double b0 = view.xToBeat (x);
    view.horizontalZoom = juce::jlimit (1.0f, 32.0f, newZoom);
    // The callback sees the new zoom, and the visible span below must use the total it returns.
    if (timelineBeats)
        view.totalBeats = timelineBeats (view);
    const double f = juce::jlimit (0.0, 1.0, (double) (x - 40.0f) / (double) (view.width - 40));
    const double visible = view.totalBeats / (double) view.horizontalZoom;
    // With 64 beats at zoom 4, 16 are visible; a pointer halfway across (f = 0.5) over beat 20
    // gives scrollBeat 12.
    view.scrollBeat = (float) juce::jlimit (0.0, std::max (0.0, view.totalBeats - visible), b0 - f * visible);
}

void zoomVertically (RollViewValues& view, float y, float newZoom)
{
    const int n = view.yToNote (y);
    view.verticalZoom = juce::jlimit (0.5f, 8.0f, newZoom);
    const double visible = 128.0 / view.verticalZoom;
    // Row 0 is note 127. With 64 rows visible and the pointer halfway down, note 60 gives 67 - 32
    // = row 35.
    const double row = 127.0 - n - (double) (y - 70.0f) / (double) (view.height - 70) * visible;
    // At zoom 0.5 there are 256 visible rows, so the upper limit would be -128 without the max.
    view.scrollRow = (float) juce::jlimit (0.0, std::max (0.0, 128.0 - visible), row);
}
} // namespace

bool applyWheel (RollViewValues& view, const WheelInput& in, float trackpadSpeed,
                 const std::function<int (const RollViewValues&)>& timelineBeats)
{
    const float dx = in.deltaX, dy = in.deltaY;
    if (std::abs (dx) < wheelDeadZone && std::abs (dy) < wheelDeadZone)
        return false;

    if (in.ctrl || in.alt)
    {
        // The stronger axis drives the zoom, the horizontal one with its sign turned; d = 1
        // multiplies the zoom by 1.3.
        const float d = std::abs (dx) >= std::abs (dy) ? -dx : dy;
        if (std::abs (d) < wheelDeadZone)
            return false;
        if (in.ctrl)
            zoomHorizontally (view, in.position.x, view.horizontalZoom * (1.0f + 0.3f * d), timelineBeats);
        else
            zoomVertically (view, in.position.y, view.verticalZoom * (1.0f + 0.3f * d));
        return true;
    }

    if (std::abs (dx) > wheelDeadZone)
    {
        // A step is 6% of the visible beats: 0.96 of a beat per wheel unit when 16 are visible.
        const double visible = view.totalBeats / (double) view.horizontalZoom;
        view.scrollBeat = (float) juce::jlimit (0.0, std::max (0.0, view.totalBeats - visible),
                                                view.scrollBeat - visible * 0.06 * wheelAmount (dx, in.smooth, trackpadSpeed));
    }
    if (std::abs (dy) > wheelDeadZone)
    {
        const double rows = 128.0 / view.verticalZoom;
        const double k = std::abs (dx) > wheelDeadZone ? 0.12 : 0.1;
        view.scrollRow = (float) juce::jlimit (0.0, std::max (0.0, 128.0 - rows),
                                               view.scrollRow - rows * k * wheelAmount (dy, in.smooth, trackpadSpeed));
    }
    return true;
}

void applyPinch (RollViewValues& view, juce::Point<float> position, float factor)
{
    // A NaN would pass through jlimit and remain in the zoom.
    if (! std::isfinite (factor) || factor <= 0.0f)
        return;
    // The timeline is not recomputed for a pinch.
    zoomHorizontally (view, position.x, view.horizontalZoom * factor, {});
    zoomVertically (view, position.y, view.verticalZoom * factor);
}

bool SegmentClickTracker::press (const PianoRollClock& clock, juce::Point<float> position)
{
    const double now = clock.nowMs();
    // The armed flag keeps a first press from matching the initial time and position; three quick
    // presses give false, true, false.
    const bool isDouble = armed && now - lastMs < 400.0 && position.getDistanceFrom (lastPosition) < 20.0f;
    armed = ! isDouble;
    lastMs = now;
    lastPosition = position;
    return isDouble;
}

DoubleClickResult handleDoubleClick (DoubleClickContext& c, const PointerEvent& e)
{
    const float x = e.position.x, y = e.position.y;
    const auto& view = c.view;

    if (y >= 44.0f && y < 70.0f && x >= 40.0f)
    {
        if (! c.loopRangeActive)
            return {};
        c.loopRangeActive = false;
        c.loopRangeStart = c.loopRangeEnd = 0.0;
        return { DoubleClickResult::clearedLoopRange, -1 };
    }
    if (x < 40.0f || y < 70.0f)
        return {};

    // When Alt misses every segment, the event goes on as an ordinary double click, but a point
    // added then is not snapped to the beat grid.
    if (e.isAlt())
    {
        const auto seg = hitTestCurveSegment (view.geometry(), c.notes, x, y);
        if (seg.first >= 0)
        {
            c.store.pushUndoSnapshot();
            c.store.setPitchPointHandle (seg.first, seg.second, false, 0.0, 0.0);
            c.store.setPitchPointHandle (seg.first, seg.second + 1, true, 0.0, 0.0);
            return { DoubleClickResult::straightenedSegment, seg.first };
        }
    }

    int id = hitTestNote (view.geometry(), c.notes, c.selection, x, y, false, false);
    // A near miss counts for the selected note only: eight spots 4 px around the pointer are
    // tried.
    if (id < 0 && c.selection.selectedNoteId >= 0)
        for (float ox : { -4.0f, 0.0f, 4.0f })
            for (float oy : { -4.0f, 0.0f, 4.0f })
                if ((ox != 0.0f || oy != 0.0f) && id < 0
                    && hitTestNote (view.geometry(), c.notes, c.selection, x + ox, y + oy, false, false) == c.selection.selectedNoteId)
                    id = c.selection.selectedNoteId;
    if (id < 0)
        return {};

    const auto point = hitTestPitchPoint (view.geometry(), c.notes, c.selection, x, y);
    if (point.first >= 0)
    {
        // The keys must be collected while the index still names this point.
        const auto gone = pitchPointKeys (c.store, { point });
        c.store.pushUndoSnapshot();
        c.store.deletePitchPoint (point.first, point.second);
        for (const auto& key : gone)
            c.selection.selectedPointKeys.erase (key);
        return { DoubleClickResult::deletedPoint, point.first };
    }

    const auto* note = findNoteIn (c.notes, id);
    if (note == nullptr || ! c.selection.isNoteSelected (id) || c.pressedUnselectedNote)
        return {};

    c.selection.selectedNoteId = id;
    const float noteX = view.beatToX (note->startBeat);
    const float noteW = view.pixelsPerBeat() * (float) note->lengthBeats;
    double t = clampUnit ((double) ((x - noteX) / noteW));
    // For a note at beat 4 of length 2, t = 0.3 is beat 4.6; snapped to 4.5 it becomes 0.25.
    if (! e.isAlt())
        t = clampUnit ((view.snapBeat (note->startBeat + t * note->lengthBeats, false) - note->startBeat) / note->lengthBeats);
    // Ctrl takes the pitch from the pointer's height; otherwise the point starts on the existing
    // curve and then snaps to the scale.
    double value = e.isCtrl() ? view.deltaYToSemitones (y - view.rowCentre (note->noteNumber))
                              : note->pitchOffsetAtBeat (note->startBeat + t * note->lengthBeats);
    if (! e.isCtrl())
        value = view.snapOffsetToScale (value, note->noteNumber);

    c.store.pushUndoSnapshot();
    if (c.insertPitchPoint)
        c.insertPitchPoint (id, t, value);
    return { DoubleClickResult::addedPoint, id };
}
