/*
 * Turns a snapshot of what lies under a right press into one plan, and computes the selection box
 * and nearest point that such a snapshot needs. The planner is a chain of early returns, so the
 * order of its checks decides which action wins. It reads the scene and changes nothing.
 */
#include "pianoroll/interaction/RightPressPlan.h"

#include <cmath>

RightPressPlan planRightPress (const RightPressScene& s)
{
    RightPressPlan plan;

    // The stamp deletes at the press, with no hold to wait for: its clicks are placements.
    if (s.stampTool && s.rightClickMode == RightClickMode::quickDelete)
    {
        plan.kind = RightPressPlan::deleteAtPress;
        plan.noteId = s.noteUnder;
        return plan;
    }

    // A press on a note's LFO wave counts as a press on the note.
    const int id = s.noteUnder >= 0 ? s.noteUnder : s.lfoWaveNote;
    if (id < 0 && s.ghostUnder >= 0)
    {
        plan.kind = RightPressPlan::ghostPopup;
        plan.noteId = s.ghostUnder;
        return plan;
    }

    if (s.selectedNoteIds.size() >= 2)
    {
        if (s.selectedNoteIds.count (id) != 0 || s.insideSelectionBox)
        {
            plan.kind = RightPressPlan::multiNoteMenu;
            // Between the selected notes no id is hit, so the lowest id of the ordered set stands
            // for the group: 4 when 4 and 9 are selected.
            plan.noteId = s.selectedNoteIds.count (id) != 0 ? id : *s.selectedNoteIds.begin();
            return plan;
        }
    }

    if (s.cutTool)
        return plan; // deselect

    if (s.cameraTool)
    {
        if (s.nearCameraPoint >= 0)
        {
            plan.kind = RightPressPlan::removeCameraPoint;
            plan.cameraPoint = s.nearCameraPoint;
        }
        return plan;
    }

    if (s.pointUnder.first >= 0)
    {
        plan.kind = RightPressPlan::onPoint;
        plan.noteId = s.pointUnder.first;
        plan.pointIndex = s.pointUnder.second;
    }
    else if (id >= 0)
    {
        plan.kind = RightPressPlan::onNote;
        plan.noteId = id;
    }
    else
    {
        plan.kind = RightPressPlan::emptyGround;
        plan.cameraPoint = s.nearCameraPoint;
    }
    return plan;
}

juce::Rectangle<float> rightPressSelectionBox (const RollGeometry& g, const SelectionBounds& b)
{
    // Bounds can be fractional because curves count: a maxPitch of 62.3 takes row 63 and a
    // minPitch of 59.6 takes row 59, whose height is added to reach its lower edge.
    const float top = g.noteToY ((int) std::ceil (b.maxPitch));
    const float bottom = g.noteToY ((int) std::floor (b.minPitch)) + g.rowHeight();
    return juce::Rectangle<float>::leftTopRightBottom (g.beatToX (b.minBeat), top, g.beatToX (b.maxBeat), bottom);
}

int nearestPointWithin (const std::vector<juce::Point<float>>& points, juce::Point<float> at, float radius)
{
    int nearest = -1;
    float best = radius;
    for (int i = 0; i < (int) points.size(); ++i)
        if (const float d = points[(size_t) i].getDistanceFrom (at); d < best)
        {
            best = d;
            nearest = i;
        }
    return nearest;
}
