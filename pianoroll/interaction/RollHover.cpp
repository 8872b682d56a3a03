/*
 * Turns one pointer position, with the tool and modifiers, into a cursor, texts, a guide and
 * highlights, without touching the roll itself. `decideHover` runs its tests in a fixed order and
 * stops at the first that decides, so the order is the priority: controls and panels, ruler,
 * selection handles, then the tool. The helpers that return bool report whether they decided, and
 * those that return nothing always finish the job. `view` and `selection` in the inputs are
 * dereferenced without a check, so both must be set. The functions at the end pick cursors for key
 * changes and gestures from plain flags.
 */
#include "pianoroll/interaction/RollHover.h"

#include "pianoroll/interaction/HeaderAndRuler.h"

#include <cmath>

namespace
{
// The order matters: `decideHover` and `releaseCursor` test ranges of these values, such as
// `selectTool` to `perform`, and the incoming tool is a plain int.
enum Tool { pencil, point, selectTool, cut, brush, stamp, perform, camera };

constexpr float rulerTop = (float) PianoRollLayout::playbackBarHeight;        // 44
constexpr float rulerBottom = (float) PianoRollLayout::headerHeight;          // 70
constexpr float keyboardRight = (float) PianoRollLayout::keyboardWidth;       // 40
constexpr float laneTabBar = (float) PianoRollLayout::laneTabBarHeight;       // 34
constexpr float laneToggleRight = 104.0f; // left of this the lane's tab bar opens or collapses it

bool inside (juce::Rectangle<float> r, juce::Point<float> p) noexcept
{
    return ! r.isEmpty() && r.contains (p);
}

// Steps 1 to 3 of a move: the toolbar, the header and the buttons and panels over the roll.
// True when they decided.
bool hoverOverControls (const HoverInputs& in, HoverDecision& d)
{
    const auto p = in.position;
    const float w = (float) in.view->width;

    // Setting the text does not end the search; the tests further down still choose the cursor.
    if (const int icon = toolIconAt (in.view->width, p.x, p.y); icon >= 0)
        d.hoverText = toolDescription (in.texts, icon);

    // The icons' strip is measured from the right edge: at a width of 1000 it spans x 736 to 994.
    // It is kept out of the header test below, which would otherwise give it the normal cursor.
    const bool inToolbarStrip = p.x >= w - 264.0f && p.x <= w - 6.0f && p.y < 40.0f;
    if (d.hoverText.isEmpty() && p.y >= 0.0f && p.y < rulerTop && ! inToolbarStrip)
    {
        d.cursor = RollCursor::normal;
        for (const auto& [control, bounds] : in.panels.headerControls)
            if (control != HeaderControl::none && inside (bounds, p))
            {
                d.hoverText = headerControlTooltip (control, in.panels.spaceBarDAW, in.view->tripletGrid);
                d.cursor = RollCursor::pointingHand;
                break;
            }
        return true;
    }

    if (p.x >= w - 264.0f && p.x <= w - 5.0f && p.y >= 5.0f && p.y <= 39.0f)
    {
        d.cursor = RollCursor::pointingHand;
        return true;
    }

    for (const auto& button : in.panels.buttons)
        if (inside (button, p))
        {
            d.cursor = RollCursor::pointingHand;
            return true;
        }

    // The help card decides only inside its own rectangle; outside it the search goes on.
    if (in.panels.helpShown && inside (in.panels.helpCard, p))
    {
        d.cursor = in.panels.overHelpControl ? RollCursor::pointingHand : RollCursor::normal;
        return true;
    }

    // Unlike the help card, open preferences decide for every position that gets this far, so
    // nothing of the roll beneath reacts. The camera settings do the same.
    if (in.panels.preferencesShown)
    {
        d.cursor = inside (in.panels.customizeShortcuts, p) ? RollCursor::pointingHand : RollCursor::normal;
        d.repaint = true;
        return true;
    }

    if (in.panels.cameraSettingsShown)
    {
        d.cursor = RollCursor::normal;
        d.repaint = true;
        return true;
    }

    // The eye is tested before its row, so the pointing hand wins where the two overlap.
    for (const auto& [eye, row] : in.panels.linkRows)
    {
        if (inside (eye, p))
        {
            d.cursor = RollCursor::pointingHand;
            return true;
        }
        if (inside (row, p))
        {
            d.cursor = RollCursor::draggingHand;
            return true;
        }
    }
    return false;
}

// The guide drawn across the roll for the point and cut tools.
void showCrosshair (HoverDecision& d, float x, float y)
{
    d.crosshairVisible = true;
    d.crosshairX = x;
    d.crosshairY = y;
    d.repaint = true;
}

// Asks for a repaint only if the guide was showing, and keeps a repaint already asked for.
void hideCrosshair (const HoverInputs& in, HoverDecision& d)
{
    d.crosshairVisible = false;
    d.repaint = d.repaint || in.crosshairVisible;
}

// Goes from pixel to beat, onto the grid and back to a pixel. The `false` means that no modifier
// frees the grid here.
float snappedX (const RollViewValues& v, float x)
{
    return v.beatToX (v.snapBeat (v.xToBeat (x), false));
}

float rowCentreUnder (const RollViewValues& v, float y)
{
    return v.rowCentre (v.yToNote (y));
}

void hoverPointTool (const HoverInputs& in, HoverDecision& d)
{
    const auto& v = *in.view;
    const auto p = in.position;
    d.cursor = RollCursor::point;

    const int marker = appendMarkerAt (v.geometry(), in.notes, p.x, p.y);
    // Stored even when it is -1: an empty optional would leave the previous marker highlighted.
    d.appendMarkerNoteId = marker;
    if (marker >= 0)
        d.cursor = RollCursor::crosshair;
    else if (hitTestNote (v.geometry(), in.notes, *in.selection, p.x, p.y, false, false) >= 0)
        d.cursor = RollCursor::grab;

    if (! in.ctrl && ! in.alt)
    {
        d.crosshairVisible = false;
        return;
    }
    // Ctrl puts x on the grid and Alt puts y on the row's centre. With only one held, the other
    // coordinate follows the pointer.
    showCrosshair (d, in.ctrl ? snappedX (v, p.x) : p.x, in.alt ? rowCentreUnder (v, p.y) : p.y);
}

// The select, cut, brush, stamp and perform tools.
void hoverOtherTool (const HoverInputs& in, HoverDecision& d)
{
    const auto& v = *in.view;
    const auto p = in.position;
    // Must come before the switch, because the cut case may turn the guide on again.
    hideCrosshair (in, d);

    // A lambda, so that the cut and perform tools skip the hit test.
    auto noteUnder = [&] { return hitTestNote (v.geometry(), in.notes, *in.selection, p.x, p.y, false, false); };

    switch (in.tool)
    {
        case selectTool:
        {
            // Only a note that is already selected shows the grab; over an unselected one the tool
            // keeps its own cursor.
            const int id = noteUnder();
            d.cursor = id >= 0 && in.selection->selectedNoteIds.count (id) != 0 ? RollCursor::grab : RollCursor::select;
            break;
        }
        case cut:
            d.cursor = RollCursor::cut;
            // With no modifier the guide has a snapped x and the pointer's y. Shift puts y on the
            // row's centre and Alt frees x, but Alt without Shift shows no guide at all.
            if (! in.alt || in.shift)
                showCrosshair (d, in.alt ? p.x : snappedX (v, p.x), in.shift ? rowCentreUnder (v, p.y) : p.y);
            break;
        case brush: d.cursor = noteUnder() >= 0 ? RollCursor::grab : RollCursor::brush; break;
        case stamp: d.cursor = noteUnder() >= 0 ? RollCursor::grab : RollCursor::stamp; break;
        default: d.cursor = RollCursor::perform; break;
    }
}

// The lane strip, with the pencil and the camera. True when it decided.
bool hoverLane (const HoverInputs& in, HoverDecision& d)
{
    const auto& lane = in.lane;
    const auto p = in.position;

    // A collapsed lane reacts only on its toggle: with `top` at 600, that is y from 600 to below
    // 634 and x below 104.
    if (! lane.expanded)
    {
        if (p.y >= lane.top && p.y < lane.top + laneTabBar && p.x < laneToggleRight)
        {
            d.cursor = RollCursor::pointingHand;
            d.repaint = true;
            return true;
        }
        return false;
    }

    // The resize zone reaches almost 5 px to both sides of the edge. It is tested before the tab
    // bar and so takes the bar's uppermost pixels.
    if (std::abs (p.y - lane.top) < 5.0f)
    {
        d.cursor = RollCursor::upDownResize;
        return true;
    }

    // Comes before the tab bar and the lane's body, so the ruler's hint wins wherever the row
    // overlaps them. Kind 0 never gets it.
    if (lane.kind != 0 && lane.noteFocused && inside (lane.headerRow, p))
    {
        d.cursor = RollCursor::pointingHand;
        d.modeText = laneRulerHint();
        d.repaint = true;
        return true;
    }

    if (p.y >= lane.top && p.y < lane.top + laneTabBar)
    {
        bool onTab = p.x < laneToggleRight;
        for (const auto& tab : lane.tabs)
            onTab = onTab || inside (tab, p);
        // Between and beyond the tabs the bar decides nothing, and the caller goes on with the
        // tool.
        if (! onTab)
            return false;
        d.cursor = RollCursor::pointingHand;
        d.repaint = true;
        return true;
    }

    if (p.y >= lane.top + laneTabBar)
    {
        // The lane's points are placed by clicking, so the tool's own cursor shows over them.
        d.cursor = toolCursorKind (in.tool);
        d.modeText = laneHint (lane.kind, lane.noteFocused, lane.selectedPoints);
        d.repaint = true;
        return true;
    }
    return false;
}

// A single hit test supplies the highlighted point, the handle's hover state, the hint and the
// cursor, so the four cannot disagree.
void hoverPencil (const HoverInputs& in, HoverDecision& d)
{
    using Kind = PointerHits::Hover;
    const auto hover = PointerHits::pencilHover (in.notes, *in.view, *in.selection, in.playStartMarker,
                                                 in.position.x, in.position.y);
    d.hoveredPoint = hover.point;
    d.curveExtendHandleHover = hover.kind == Kind::curveEnd;
    d.modeText = pencilHoverHint (hover.kind, in.texts.keyText);

    switch (hover.kind)
    {
        case Kind::endZone:
        case Kind::noteStart: d.cursor = RollCursor::trim; break;
        case Kind::nothing: d.cursor = RollCursor::pencil; break;
        case Kind::curveEnd:
        case Kind::pitchPoint:
        case Kind::startMarker:
        case Kind::segment:
        case Kind::note: d.cursor = RollCursor::grab; break;
    }
}
} // namespace

RollCursor toolCursorKind (int tool) noexcept
{
    switch (tool)
    {
        case point: return RollCursor::point;
        case selectTool: return RollCursor::select;
        case cut: return RollCursor::cut;
        case brush: return RollCursor::brush;
        case stamp: return RollCursor::stamp;
        case perform: return RollCursor::perform;
        case camera: return RollCursor::crosshair;
        default: return RollCursor::pencil;
    }
}

int appendMarkerAt (const RollGeometry& g, NoteSequence notes, float x, float y)
{
    for (const auto& n : notes)
    {
        // Needed before `back()` below, which is undefined on an empty list.
        if (n.pitchPoints.empty())
            continue;
        const auto px = notePixels (g, n);
        const auto& last = n.pitchPoints.back();
        const float lastX = px.xOf (last.time), lastY = px.yOf (last.value);
        // With the last point at (200, 300) and rows 20 px high, the marker covers x 208 to 228
        // and y 286 to 314.
        if (x >= lastX + 8.0f && x <= lastX + 28.0f && std::abs (y - lastY) <= 0.7f * px.rowHeight)
            return n.id;
    }
    return -1;
}

HoverDecision decideHover (const HoverInputs& in)
{
    // Starts with `keep` and empty optionals, so whatever a stage does not set stays as the roll
    // has it.
    HoverDecision d;
    if (hoverOverControls (in, d))
        return d;

    // The ruler: the loop end's tooltip, and a pointing hand over the whole band (the press
    // sets the start marker or the loop there), but the grab over the marker's handle.
    const auto p = in.position;
    const bool inRuler = p.y >= rulerTop && p.y < rulerBottom;
    // Assigned on both outcomes, since the empty string is what clears an earlier "Loop End". With
    // the loop end at x 400 the tooltip shows from 388 to 412.
    d.tooltip = inRuler && std::abs (p.x - in.view->beatToX (in.timelineLengthBeats)) <= 12.0f ? juce::String ("Loop End")
                                                                                                 : juce::String();
    if (inRuler && p.x >= keyboardRight)
    {
        if (in.crosshairVisible)
            hideCrosshair (in, d);
        // Only the pencil shows the grab on the marker's handle; with other tools it is ruler like
        // the rest.
        const bool onMarker = in.tool == pencil && isOverPlayheadHandle (in.view->geometry(), in.playStartMarker, p.x, p.y);
        d.cursor = onMarker ? RollCursor::grab : RollCursor::pointingHand;
        return d;
    }

    // Handles go before the tools, so a handle wins over a note beneath it. With the pencil they
    // count only while the selection box is visible.
    if ((in.tool == selectTool || (in.tool == pencil && in.selectionBoxVisible))
        && hitTestSelectionHandle (in.view->geometry(), in.notes, *in.selection, p.x, p.y) >= 0)
    {
        d.cursor = RollCursor::pointingHand;
        d.repaint = true;
        return d;
    }

    if (in.tool == point)
    {
        hoverPointTool (in, d);
        return d;
    }
    // These tools and the point tool return before the lane is tested, so their cursors also apply
    // over the lane strip.
    if (in.tool >= selectTool && in.tool <= perform)
    {
        hoverOtherTool (in, d);
        return d;
    }

    // The pencil and the camera show no guide.
    if (in.crosshairVisible)
        hideCrosshair (in, d);

    // The lane goes before the camera and the pencil, which would otherwise claim the whole strip.
    if (hoverLane (in, d))
        return d;

    if (in.tool == camera)
    {
        d.cursor = RollCursor::crosshair;
        return d;
    }

    // Also reached by a tool value outside the enum, which then behaves as the pencil.
    hoverPencil (in, d);
    return d;
}

// For the point tool this can only hide the guide, once both Ctrl and Alt are up; showing it is
// left to `decideHover`. Tools other than point and pencil get `keep`.
ModifierDecision decideModifierChange (int tool, bool crosshairVisible, bool ctrl, bool alt) noexcept
{
    ModifierDecision d;
    if (tool == point)
        d.hideCrosshair = crosshairVisible && ! ctrl && ! alt;
    else if (tool == pencil)
        d.cursor = ctrl ? RollCursor::select : RollCursor::pencil;
    return d;
}

// Several flags may be set at once and the first match wins: a pan during a note move shows the
// dragging hand, not the move cursor.
RollCursor gestureCursor (const GestureCursorState& s) noexcept
{
    if (s.panning || s.curveExtend)
        return RollCursor::draggingHand;
    if (s.erasing || s.ghostPainting)
        return RollCursor::erase;
    if (s.segmentHold)
        return RollCursor::crosshair;
    if (s.holdGrabbed || s.pointMove || s.cameraDrag)
        return RollCursor::grab;
    if (s.trim)
        return RollCursor::trim;
    if (s.selectionMove || s.newNote || s.noteMove)
        return RollCursor::move;
    // With any other tool a box selection leaves the cursor alone.
    if (s.marquee && (s.tool == pencil || s.tool == brush || s.tool == stamp))
        return RollCursor::select;
    return RollCursor::keep;
}

RollCursor releaseCursor (const GestureCursorState& s) noexcept
{
    if (s.ghostPainting)
        return toolCursorKind (s.tool);
    // The camera lies outside this range, so a pan made with it ends on the pencil's cursor, while
    // a camera drag below ends on the crosshair.
    if (s.panning)
        return s.tool >= point && s.tool <= perform ? toolCursorKind (s.tool) : RollCursor::pencil;
    if (s.selectionMove)
        return RollCursor::select;
    if (s.noteMove || s.newNote || s.pointMove || s.trim || s.cameraDrag)
        return toolCursorKind (s.tool);
    // Curve extending, erasing, a held segment, a completed hold and a box selection end here when
    // no flag tested above is set.
    return RollCursor::keep;
}
