/*
 * Turns presses, drags and releases on the expression lane strip into edits of the note store and
 * of the lane's shared state. A press is routed by its height in the strip and either acts at once
 * or arms one of the drag records in `state`; later drag events read the armed record, and the
 * release clears it. For a curve press, `intentOn` decides what is meant and `pressCurve` carries
 * it out. Curve drags build a fresh point list and write it if it differs from the stored one, and
 * their undo snapshot waits for that first difference. The menus opened here are answered later
 * through `pendingMenu`.
 */
#include "pianoroll/view/ExpressionLaneGestures.h"

#include "engine/NoteEquality.h"
#include "engine/NoteStore.h"
#include "engine/NoteStoreEditing.h"
#include "engine/Rounding.h"
#include "pianoroll/interaction/NoteActions.h"
#include "pianoroll/interaction/NoteMenus.h"
#include "pianoroll/interaction/PianoRollClock.h"

#include <algorithm>
#include <numeric>
#include <cmath>

using namespace ExpressionLane;

namespace
{

bool validIndex (const PointList& pts, int index) noexcept
{
    // Neighbour lookups pass -1 and the size itself at the ends of a curve, so both bounds are
    // tested before the index is cast to an unsigned type.
    return index >= 0 && index < (int) pts.size();
}

// The first point whose time and value both lie within `tolerance` of the given ones.
int findPoint (const PointList& pts, double time, double value, double tolerance) noexcept
{
    for (int i = 0; i < (int) pts.size(); ++i)
        if (std::abs (pts[(size_t) i].time - time) <= tolerance && std::abs (pts[(size_t) i].value - value) <= tolerance)
            return i;
    // Callers treat a miss differently: a new point falls back to index 0, a dragged point keeps
    // the index it had.
    return -1;
}

// Sets one handle of a point, and mirrors it on the other side unless the point's handles are
// broken.
void setHandle (PitchPoint& p, bool isIn, double u, double v) noexcept
{
    // The offsets are relative to the point: u is a fraction of the note's width and v a fraction
    // of the content height, positive upwards.
    if (isIn) { p.handleInX = u;  p.handleInY = v; }
    else      { p.handleOutX = u; p.handleOutY = v; }

    // Mirroring keeps the two handles on one straight line through the point. Setting the
    // in-handle to (-0.1, 0.2) makes the out-handle (0.1, -0.2).
    if (! p.handlesBroken)
    {
        if (isIn) { p.handleOutX = -u; p.handleOutY = -v; }
        else      { p.handleInX = -u;  p.handleInY = -v; }
    }
}

// The focused note as the store holds it now: gestures always edit the current curve.
SharedNote focusedNote (const ExpressionLaneView& v, const ExpressionLaneServices& services)
{
    // A negative id means that no note is selected, and the result is then null, which callers
    // have to check.
    return v.selectedNoteId >= 0 ? services.store.findNote (v.selectedNoteId) : nullptr;
}
} // namespace

//==============================================================================
bool ExpressionLaneGestures::isGestureActive() const noexcept
{
    // The range selection and the paste cursor stay in the state after the button is released, so
    // their `dragging` flags are tested here instead of `active`. `mouseUp` reads this before it
    // clears anything.
    return state.laneResizeDrag.active || state.velocityDrag.active || state.lanePointDrag.active
        || state.laneMultiPointDrag.active || state.laneHandleDrag.active || state.laneMarquee.active
        || state.laneSelection.dragging || state.lanePasteCursor.dragging;
}

// Tests the zones in a fixed order: resize edge, above the strip, tab bar, then the body. Each
// later test relies on the earlier ones having returned. A default result means the press was not
// taken.
LaneGestureResult ExpressionLaneGestures::mouseDown (const PointerEvent& e, const ExpressionLaneView& v,
                                                     ExpressionLaneServices& services)
{
    const float top = stripTop (state, v.height);
    const auto pos = e.position;
    // The drags that wait for a first change set this again in `pressCurve`. Adding a point takes
    // its own snapshot and needs the flag off, or the drag that follows would push a second undo
    // step.
    undoAtFirstChange = false;

    // The grip reaches just under 5 px to either side of the top edge, so it has to be tested
    // before presses above the strip are turned away and before the tab bar takes its part.
    if (state.laneExpanded && std::abs (pos.y - top) < 5.0f)
    {
        // The starting y and height are kept because `mouseDrag` works out the height from them,
        // not from the previous event.
        state.laneResizeDrag = { true, pos.y, state.laneHeight };
        LaneGestureResult r;
        r.handled = true;
        r.resizeCursor = true;
        return r;
    }

    if (pos.y < top)
        return {};

    // This comes before the expanded test because the tab bar also answers while the lane is
    // collapsed; a press there is what opens it.
    if (pos.y < top + tabBarHeight)
        return pressTabBar (pos, v);

    if (! state.laneExpanded)
        return {};

    // The velocity lane goes first because it has no header zone: a press just below the tab bar
    // already sets a velocity.
    if (state.laneKind == ExpressionLaneState::velocity)
        return pressVelocity (e, v, services);

    if (pos.y < top + tabBarHeight + headerRowHeight)
        return pressHeader (e, v, services);

    return pressCurve (e, v, services);
}

// Uses up any press on the bar, even one that changes nothing. While expanded, tabs are tested
// first, then the controls of the current kind, and what is left over to the left of the controls
// collapses the lane.
LaneGestureResult ExpressionLaneGestures::pressTabBar (juce::Point<float> pos, const ExpressionLaneView& v)
{
    LaneGestureResult r;
    r.handled = true;

    // A collapsed bar has one action, to open, so the tab and control areas are not tested until
    // the next press.
    if (! state.laneExpanded)
    {
        if (pos.x < controlsStartX)
        {
            state.laneExpanded = true;
            r.repaint = true;
        }
        return r;
    }

    const auto layout = layoutTabBar (state, v.width, v.height);
    for (size_t i = 0; i < 4; ++i)
    {
        if (containsInclusive (layout.tabHits[i], pos))
        {
            state.laneKind = layout.tabKinds[i];
            r.repaint = true;
            return r;
        }
    }

    // The snap toggle belongs to the curve kinds and strike/release to velocity. Hits are tested
    // for the current kind's controls alone, so the other kind's areas do nothing.
    if (state.isCurveKind())
    {
        if (containsInclusive (layout.snapHit, pos))
        {
            state.laneSnap = ! state.laneSnap;
            r.repaint = true;
            return r;
        }
    }
    else
    {
        if (containsInclusive (layout.strikeHit, pos) || containsInclusive (layout.releaseHit, pos))
        {
            // One of the two areas is known to be hit here, so failing the strike test means
            // release. Should both contain the point, strike wins.
            state.velocityLaneMode = containsInclusive (layout.strikeHit, pos) ? ExpressionLaneState::strike
                                                                              : ExpressionLaneState::release;
            r.repaint = true;
            return r;
        }
    }

    // Reached when no tab or control took the press, so choosing a tab does not also collapse the
    // lane.
    if (pos.x < controlsStartX)
    {
        state.laneExpanded = false;
        r.repaint = true;
    }
    return r;
}

// The right button starts a time range and the other buttons place the paste cursor. Both are
// stored with the note's id, so a later drag measures against that note even if the focus changes.
LaneGestureResult ExpressionLaneGestures::pressHeader (const PointerEvent& e, const ExpressionLaneView& v,
                                                       ExpressionLaneServices& services)
{
    LaneGestureResult r;
    r.handled = true;
    r.repaint = true;

    const SharedNote note = focusedNote (v, services);
    if (note == nullptr || e.position.x < leftEdge)
        return r;

    double t = noteTimeAtX (noteSpan (v, *note), e.position.x, 0.0f);
    // Alt gives the free time. The lane's snap toggle is not consulted here, unlike for points.
    if (! e.isAlt())
        t = snapNoteTime (v, *note, t);

    if (e.isRight())
    {
        // Both ends start at the pressed time. The drag moves the second end, and a press without
        // a drag leaves a width of 0, which `mouseUp` discards.
        state.laneSelection = { true, t, t, note->id, true };
    }
    else
    {
        state.lanePasteCursor = { true, t, note->id, true };
        state.laneSelection.active = false;
    }
    return r;
}

// Looks for a note by x first and tries the velocity handles if that finds none. The stroke
// becomes active even with no note under the pointer, so it can begin on empty ground and paint
// the stems it reaches later.
LaneGestureResult ExpressionLaneGestures::pressVelocity (const PointerEvent& e, const ExpressionLaneView& v,
                                                         ExpressionLaneServices& services)
{
    LaneGestureResult r;
    r.handled = true;
    r.repaint = true;

    const auto content = contentBounds (state, v.width, v.height);
    int id = findLaneNoteAtX (state, v, e.position.x);
    if (id < 0)
        id = hitTestVelocityHandle (state, v, e.position.x, e.position.y);

    // Has to come before `setStemVelocity`, which records the note and the snapshot in this
    // record; resetting it afterwards would cost the stroke a second undo step.
    state.velocityDrag = { true, -1, false };

    // A press at the stem's own height changes nothing yet; the drag takes the step if it does.
    if (const SharedNote note = id >= 0 ? services.store.findNote (id) : nullptr)
        r.notesChanged = setStemVelocity (services, id, *note, yToVelocity (e.position.y, content));
    return r;
}

// Writes the strike or release velocity, whichever the lane shows, and returns whether the store
// was changed. The snapshot comes before the first write and covers the whole stroke: if one note
// goes from 80 to 81 and the next from 60 to 70, one undo brings both back.
bool ExpressionLaneGestures::setStemVelocity (ExpressionLaneServices& services, int id, const NoteData& note, int value)
{
    state.velocityDrag.noteId = id;
    const bool release = state.velocityLaneMode == ExpressionLaneState::release;
    // An equal value returns before the snapshot, so a press that changes nothing adds no undo
    // step.
    if ((release ? note.releaseVelocity : note.velocity) == value)
        return false;

    // A stroke that began away from every stem still makes one undo step.
    if (! state.velocityDrag.snapshotTaken)
    {
        services.store.pushUndoSnapshot();
        state.velocityDrag.snapshotTaken = true;
    }
    if (release)
        services.store.setReleaseVelocity (id, value);
    else
        services.store.setVelocity (id, value);
    return true;
}

// Arms the drag without touching the curve. With `createHandles` set, `isIn` is provisional:
// `dragCurve` picks the side from where the pointer lies relative to `press`.
void ExpressionLaneGestures::startHandleDrag (int noteId, int index, bool isIn, bool createHandles,
                                              juce::Point<float> press)
{
    auto& d = state.laneHandleDrag;
    d.active = true;
    d.noteId = noteId;
    d.pointIndex = index;
    d.isIn = isIn;
    d.createHandles = createHandles;
    d.pressPosition = press;
}

double ExpressionLaneGestures::snappedValue (double value, float contentHeight) const noexcept
{
    const double step = valueSnapStep (contentHeight);
    // The limit is needed because rounding can pass the end when the step does not divide 1
    // evenly: with a step of 0.4, a value of 1.0 is 2.5 steps, rounds to 3 and gives 1.2, which
    // becomes 1.0.
    return juce::jlimit (0.0, 1.0, std::round (value / step) * step);
}

void ExpressionLaneGestures::writeCurve (ExpressionLaneServices& services, int noteId, const PointList& pts) const
{
    // Replaces the whole list of the kind the lane shows now, so `laneKind` must stay the same
    // from the press to the end of a drag.
    services.store.setExpressionPoints (noteId, ExpressionLaneState::expressionKindOf (state.laneKind), pts);
}

// Answers what a press here would do without doing it, using the view's note. `pressCurve` runs
// the same decision on the store's note, so a change to the rules in `intentOn` reaches both.
LanePressIntent ExpressionLaneGestures::pressIntent (const PointerEvent& e, const ExpressionLaneView& v) const
{
    const SharedNote note = v.focusedNote();
    return intentOn (e, v, note.get());
}

// Decides by priority, and the first match wins: handles, points, marquee, new point, then the
// right button's regions and segments. It changes no state, and `note` may be null.
LanePressIntent ExpressionLaneGestures::intentOn (const PointerEvent& e, const ExpressionLaneView& v, const NoteData* note) const
{
    using Action = LanePressIntent::Action;
    LanePressIntent intent;
    const float top = stripTop (state, v.height);
    const auto pos = e.position;
    if (! state.laneExpanded || pos.y < top + tabBarHeight)
        return intent;

    if (state.laneKind == ExpressionLaneState::velocity)
    {
        intent.noteId = findLaneNoteAtX (state, v, pos.x);
        if (intent.noteId < 0)
            intent.noteId = hitTestVelocityHandle (state, v, pos.x, pos.y);
        // The action is set even when no note was found; `noteId` is then negative.
        intent.action = Action::paintVelocity;
        return intent;
    }
    if (pos.y < top + tabBarHeight + headerRowHeight)
        return intent;

    const auto content = contentBounds (state, v.width, v.height);
    const auto kind = ExpressionLaneState::expressionKindOf (state.laneKind);
    const bool right = e.isRight();
    // Without a focused note there are no points to test, and a Ctrl press with a button other
    // than the right one can still start a marquee.
    if (note == nullptr)
    {
        if (e.isCtrl() && ! right)
            intent.action = Action::marquee;
        return intent;
    }
    intent.noteId = note->id;
    const auto span = noteSpan (v, *note);
    const auto& pts = note->expressionPoints (kind);

    // A handle end of any point within 10 px, in-handle first, then the nearest point within 10 px.
    for (int k = 0; k < (int) pts.size(); ++k)
    {
        const auto& p = pts[(size_t) k];
        if (! p.hasHandles())
            continue;
        const auto c = pointCentre (span, p, content);
        // Handle offsets become pixels here, and y is subtracted because screen y grows downwards.
        // In a span 200 px wide and content 100 px high, an offset of (0.1, 0.2) from a point at
        // (50, 60) lands at (70, 40).
        const juce::Point<float> in (c.x + (float) p.handleInX * span.width(), c.y - (float) p.handleInY * content.getHeight());
        const juce::Point<float> out (c.x + (float) p.handleOutX * span.width(), c.y - (float) p.handleOutY * content.getHeight());
        // A handle of (0, 0) lies on its point. Without this test it would catch each press meant
        // for the point itself.
        const bool onIn = ! (p.handleInX == 0.0 && p.handleInY == 0.0) && in.getDistanceFrom (pos) < 10.0f;
        const bool onOut = ! (p.handleOutX == 0.0 && p.handleOutY == 0.0) && out.getDistanceFrom (pos) < 10.0f;
        // The first point in time order with a handle in reach is taken, not the nearest one. If
        // both its handles are in reach, the in-handle wins.
        if (onIn || onOut)
        {
            intent.action = Action::dragHandle;
            intent.point = k;
            intent.inHandle = onIn;
            return intent;
        }
    }
    // The limit shrinks to the best distance so far. The comparison is strict, so of two points at
    // the same place the earlier one is taken, and a point exactly 10 px away is missed.
    float best = 10.0f;
    for (int k = 0; k < (int) pts.size(); ++k)
        if (const float d = pointCentre (span, pts[(size_t) k], content).getDistanceFrom (pos); d < best)
        {
            best = d;
            intent.point = k;
        }

    if (intent.point >= 0)
    {
        const bool withHandles = pts[(size_t) intent.point].hasHandles();
        // Alt is tested before the button. On a point with handles it clears them, on one without
        // it pulls new ones; the middle button pulls in both cases.
        if (e.isAlt() && withHandles)
            intent.action = Action::clearHandles;
        else if (e.isAlt() || e.mods.isMiddleButtonDown())
            intent.action = Action::pullHandles;
        else
            intent.action = right ? Action::pointMenu : Action::dragPoint;
        return intent;
    }

    if (e.isCtrl() && ! right)
    {
        intent.action = Action::marquee;
        return intent;
    }
    if (! right)
    {
        // A new point needs a press within the note's own span. The middle button, or a press
        // beside the note, returns with no action chosen but with the note's id filled in.
        if (! e.mods.isMiddleButtonDown() && span.width() > 1.0f && pos.x >= span.startX && pos.x <= span.endX)
        {
            intent.action = Action::newPoint;
            intent.time = noteTimeAtX (span, pos.x, 1.0f);
        }
        return intent;
    }

    // The right button on the curve's ground: a region's menu, a segment's, or the selection goes.
    const double t = noteTimeAtX (span, pos.x, 0.0f);
    // Regions come before segments because a region can cover the same times. Both its ends count
    // as inside, and of overlapping regions the first in the list is taken.
    for (int i = 0; i < (int) note->exprLfos.size(); ++i)
        if (const auto& region = note->exprLfos[(size_t) i]; region.type == kind && region.t0 <= t && t <= region.t1)
        {
            intent.action = Action::regionMenu;
            intent.region = i;
            return intent;
        }
    // Both ends are inclusive, so a time on a shared point belongs to the earlier segment: with
    // points at 0.2, 0.5 and 0.8, a press at 0.5 gives the segment from 0.2 to 0.5.
    for (int k = 0; k + 1 < (int) pts.size(); ++k)
        if (pts[(size_t) k].time <= t && t <= pts[(size_t) k + 1].time)
        {
            intent.action = Action::segmentMenu;
            intent.point = k;
            return intent;
        }
    intent.action = Action::deselect;
    return intent;
}

// Carries out the intent. Moving points or handles merely arms a drag here, while clearing handles
// and adding a point write to the store at once and so push their own snapshot first.
LaneGestureResult ExpressionLaneGestures::pressCurve (const PointerEvent& e, const ExpressionLaneView& v,
                                                      ExpressionLaneServices& services)
{
    using Action = LanePressIntent::Action;
    LaneGestureResult r;
    r.handled = true;
    r.repaint = true;

    const auto content = contentBounds (state, v.width, v.height);
    const auto kind = ExpressionLaneState::expressionKindOf (state.laneKind);
    const auto pos = e.position;
    const SharedNote note = focusedNote (v, services);
    const auto intent = intentOn (e, v, note.get());
    if (note == nullptr)
    {
        if (intent.action == Action::marquee)
            startMarquee (e);
        return r;
    }

    const int noteId = note->id;
    // This refers into the note held above, so the cases below edit a copy and hand that to the
    // store.
    const auto& pts = note->expressionPoints (kind);
    switch (intent.action)
    {
        case Action::dragHandle:
            // These three lines go together: the flag delays the undo step to the first real
            // change, while the copied note and the position let `backAtThePress` restore the note
            // when the pointer returns.
            undoAtFirstChange = true;
            noteAtPress = *note;
            pressPosition = pos;
            startHandleDrag (noteId, intent.point, intent.inHandle, false, pos);
            return r;

        case Action::clearHandles:
        {
            PointList copy = pts;
            auto& p = copy[(size_t) intent.point];
            p.handleInX = p.handleInY = p.handleOutX = p.handleOutY = 0.0;
            // Clearing the broken flag too means that handles pulled later mirror each other
            // again.
            p.handlesBroken = false;
            services.store.pushUndoSnapshot();
            writeCurve (services, noteId, copy);
            r.notesChanged = true;
            return r;
        }

        case Action::pullHandles:
            undoAtFirstChange = true;
            noteAtPress = *note;
            pressPosition = pos;
            // If the point already has handles, the drag takes hold of its out-handle straight
            // away; otherwise it waits until the pointer has moved far enough to create a pair.
            startHandleDrag (noteId, intent.point, false, ! pts[(size_t) intent.point].hasHandles(), pos);
            return r;

        case Action::pointMenu:
        {
            const uint32_t pressedKey = pts[(size_t) intent.point].key;
            // A right press on a selected point keeps the whole selection, so the menu acts on the
            // group. On any other point the selection is replaced by that point.
            if (! (state.selectedLanePointsNoteId == noteId && state.selectedLanePointKeys.count (pressedKey) > 0))
            {
                state.selectedLanePointKeys = { pressedKey };
                state.selectedLanePointsNoteId = noteId;
            }
            LaneMenu menu;
            menu.position = pos;
            menu.rows = buildExpressionPointPopup (note.get(), state.laneKind, selectedCurvePoints (pts, state.selectedLanePointKeys),
                                                   state.laneCopiedValue);
            // Remembers what the menu was opened on for `menuChosen`. The points are kept as keys,
            // which still name them if their order changes; -1 fills the two segment ends, which
            // this menu does not use.
            pendingMenu = { false, noteId, state.laneKind, -1, -1, state.selectedLanePointKeys };
            r.menu = std::move (menu);
            return r;
        }

        case Action::dragPoint:
        {
            undoAtFirstChange = true;
            noteAtPress = *note;
            pressPosition = pos;
            pressedIndex = intent.point;
            const auto& point = pts[(size_t) intent.point];
            // The selected keys belong to one note, so they count as empty when that note is not
            // the pressed one.
            const auto selected = state.selectedLanePointsNoteId == noteId ? selectedCurvePoints (pts, state.selectedLanePointKeys)
                                                                           : std::set<int> {};
            // The group moves when the pressed point is part of a selection of two or more.
            // Pressing an unselected point moves it alone and leaves the selection as it is.
            if (selected.count (intent.point) > 0 && selected.size() > 1)
            {
                auto& d = state.laneMultiPointDrag;
                d.active = true;
                d.noteId = noteId;
                d.originTime = point.time;
                d.originValue = point.value;
                // The indices in `selectionAtPress` refer to this list, so the two have to be
                // stored together.
                d.pointsAtPress = pts;
                d.selectionAtPress = selected;
            }
            else
            {
                state.lanePointDrag = { true, noteId, intent.point };
            }
            return r;
        }

        case Action::marquee:
            startMarquee (e);
            return r;

        case Action::newPoint:
        {
            double value = yToValue (pos.y, content);
            double t = intent.time;
            if (state.laneSnap && ! e.isAlt())
            {
                t = snapNoteTime (v, *note, t);
                value = snappedValue (value, content.getHeight());
            }
            PointList added = pts;
            PitchPoint p;
            p.time = t;
            p.value = value;
            added.push_back (p);
            sortPointsByTime (added);
            // Sorting may have put the new point anywhere, so it is looked up again by its time
            // and value to give the drag the right index.
            const int index = std::max (0, findPoint (added, t, value, 0.001));

            // The snapshot is taken at once because the point exists from the press on. The drag
            // that follows pushes no other, so one undo removes the point together with its move.
            services.store.pushUndoSnapshot();
            writeCurve (services, noteId, added);
            state.lanePointDrag = { true, noteId, index };
            r.notesChanged = true;
            return r;
        }

        case Action::regionMenu:
            if (services.showExprLfoMenu)
                services.showExprLfoMenu (noteId, intent.region, pos);
            r.repaint = false;
            return r;

        case Action::segmentMenu:
        {
            // A segment is named by the indices of the points at its two ends, and the key set
            // stays empty.
            pendingMenu = { true, noteId, state.laneKind, intent.point, intent.point + 1, {} };
            LaneMenu menu;
            menu.rows = buildExpressionSegmentPopup();
            menu.position = pos;
            r.menu = std::move (menu);
            r.repaint = false;
            return r;
        }

        case Action::deselect:
            // With nothing selected there is nothing to clear, so the repaint set above is taken
            // back.
            if (state.selectedLanePointKeys.empty())
            {
                r.repaint = false;
                return r;
            }
            state.selectedLanePointKeys.clear();
            state.selectedLanePointsNoteId = -1;
            return r;

        case Action::paintVelocity:
        case Action::nothing:
            break;
    }
    return r;
}

void ExpressionLaneGestures::startMarquee (const PointerEvent& e)
{
    // Both corners start at the press, and `dragCurve` moves the second one.
    state.laneMarquee = { true, e.position, e.position };
    if (! e.isShift())
    {
        state.selectedLanePointKeys.clear();
        state.selectedLanePointsNoteId = -1;
    }
}

//==============================================================================
LaneGestureResult ExpressionLaneGestures::mouseDrag (const PointerEvent& e, const ExpressionLaneView& v,
                                                     ExpressionLaneServices& services)
{
    LaneGestureResult r;
    const auto pos = e.position;

    if (state.laneResizeDrag.active)
    {
        r.handled = true;
        // Moving up makes the lane taller: pressed at y 500 with a height of 150, a drag to y 470
        // gives 180. The result is held between 60 and 400.
        const int h = juce::jlimit (60, 400, (int) (state.laneResizeDrag.startY - pos.y) + state.laneResizeDrag.startHeight);
        if (h != state.laneHeight)
        {
            state.laneHeight = h;
            r.repaint = true;
        }
        return r;
    }

    if (state.velocityDrag.active)
    {
        r.handled = true;
        r.repaint = true;
        // Searches by x at each event, so one stroke can pass over several notes and set each to
        // the pointer's height. Between stems nothing is written, but the stroke goes on.
        const int id = findLaneNoteAtX (state, v, pos.x);
        const SharedNote note = id >= 0 ? services.store.findNote (id) : nullptr;
        if (note == nullptr)
            return r;

        r.notesChanged = setStemVelocity (services, id, *note, yToVelocity (pos.y, contentBounds (state, v.width, v.height)));
        return r;
    }

    // Shared by the two header drags. If the note has gone from the store, it returns false and
    // leaves `t` as it was, and the callers then ask for no repaint.
    auto noteTime = [&] (int noteId, double& t)
    {
        const SharedNote note = services.store.findNote (noteId);
        if (note == nullptr)
            return false;
        t = noteTimeAtX (noteSpan (v, *note), pos.x, 0.0f);
        if (! e.isAlt())
            t = snapNoteTime (v, *note, t);
        return true;
    };

    if (state.lanePasteCursor.dragging && state.lanePasteCursor.noteId >= 0)
    {
        r.handled = true;
        r.repaint = noteTime (state.lanePasteCursor.noteId, state.lanePasteCursor.time);
        return r;
    }

    if (state.laneSelection.dragging && state.laneSelection.noteId >= 0)
    {
        r.handled = true;
        // The second end moves while the first stays at the press, so `t1` may be smaller than
        // `t0` until `mouseUp` puts them in order.
        r.repaint = noteTime (state.laneSelection.noteId, state.laneSelection.t1);
        return r;
    }

    return dragCurve (e, v, services);
}

LaneGestureResult ExpressionLaneGestures::dragCurve (const PointerEvent& e, const ExpressionLaneView& v,
                                                     ExpressionLaneServices& services)
{
    LaneGestureResult r;
    const auto pos = e.position;
    const auto content = contentBounds (state, v.width, v.height);
    const auto kind = ExpressionLaneState::expressionKindOf (state.laneKind);

    if (state.laneMarquee.active)
    {
        r.handled = true;
        r.repaint = true;
        state.laneMarquee.end = pos;
        const SharedNote note = focusedNote (v, services);
        if (note == nullptr)
            return r;

        // Built from two opposite corners, so the box is valid whichever way the marquee is drawn.
        const auto box = juce::Rectangle<float> (state.laneMarquee.start, state.laneMarquee.end);
        const auto span = noteSpan (v, *note);
        const auto& pts = note->expressionPoints (kind);
        state.selectedLanePointKeys.clear();
        state.selectedLanePointsNoteId = note->id;
        for (const auto& p : pts)
            if (containsInclusive (box, pointCentre (span, p, content)))
                state.selectedLanePointKeys.insert (p.key);
        return r;
    }

    int noteId = -1;
    // Stays empty when the note or the dragged point can no longer be found, and then nothing is
    // written.
    std::optional<PointList> edited;

    // Comes before the moves because these could not restore the start by themselves: a point that
    // lay off the grid at the press would be snapped onto it although the pointer is back.
    if ((state.laneMultiPointDrag.active || state.lanePointDrag.active || state.laneHandleDrag.active) && backAtThePress (e, services))
    {
        r.handled = true;
        r.repaint = true;
        r.notesChanged = true;
        return r;
    }

    if (state.laneMultiPointDrag.active)
    {
        noteId = state.laneMultiPointDrag.noteId;
        edited = movedGroup (e, v, services);
    }
    else if (state.lanePointDrag.active)
    {
        noteId = state.lanePointDrag.noteId;
        edited = movedPoint (e, v, services);
    }
    else if (state.laneHandleDrag.active)
    {
        r.handled = true;
        auto& d = state.laneHandleDrag;
        noteId = d.noteId;
        // New handles are pulled out only once the pointer has left the point; back on it, the
        // drag pulls none, as a single move there would.
        if (d.createHandles)
        {
            if (pos.getDistanceFrom (d.pressPosition) < 8.0f)
            {
                if (noteAtPress.has_value())
                    services.store.writeAsPressed (*noteAtPress);
                return r;
            }
            // Chosen again at each event: left of the press pulls the in-handle, right of it the
            // out-handle, so the side follows the pointer across the point.
            d.isIn = pos.x < d.pressPosition.x;
        }
        edited = movedHandles (e, v, services);
    }
    else
    {
        return r;
    }

    r.handled = true;
    r.repaint = true;
    const SharedNote note = services.store.findNote (noteId);
    // An unchanged curve is neither written nor given an undo step, so a click on a point that
    // does not move it leaves the undo history alone.
    if (edited.has_value() && note != nullptr && ! Exactly::same (*edited, note->expressionPoints (kind)))
    {
        if (undoAtFirstChange)
        {
            // Pushed before the write so that it holds the curve as it was. The returned step is
            // kept for `mouseUp`, which may withdraw it, and the cleared flag puts the rest of the
            // drag into the same step.
            undoStep = services.store.pushUndoSnapshot();
            undoAtFirstChange = false;
        }
        writeCurve (services, noteId, *edited);
        r.notesChanged = true;
    }
    return r;
}

// Shifts the selected points by the pointer's distance from the pressed point's own time and
// value. If that point was at (0.5, 0.4) and the pointer is at (0.6, 0.3), each selected point
// moves by (0.1, -0.1). The grid is not applied to groups.
std::optional<PointList> ExpressionLaneGestures::movedGroup (const PointerEvent& e, const ExpressionLaneView& v,
                                                            ExpressionLaneServices& services)
{
    const auto& d = state.laneMultiPointDrag;
    const SharedNote note = services.store.findNote (d.noteId);
    if (note == nullptr || d.pointsAtPress.empty())
        return std::nullopt;

    const auto content = contentBounds (state, v.width, v.height);
    // The pointer's y is held inside the content area, so a drag beyond the lane counts as one at
    // its edge.
    const double value = yToValue (juce::jlimit (content.getY(), content.getBottom(), e.position.y), content);
    const double t = noteTimeAtX (noteSpan (v, *note), e.position.x, 1.0f);
    const double dt = t - d.originTime;
    const double dv = value - d.originValue;

    // The group moves from where it was at the press, not from the last event's curve: once the
    // store has sorted a moved point past a neighbour, the indices of the last event name other
    // points.
    PointList moved = d.pointsAtPress;
    for (int i : d.selectionAtPress)
    {
        if (! validIndex (moved, i))
            continue;
        // Each point is limited separately, so a group pushed against an edge is squeezed
        // together: 0.95 moved by 0.1 stops at 1.0. The spacing returns when the pointer does,
        // because the next event starts from the press again.
        moved[(size_t) i].time = juce::jlimit (0.0, 1.0, moved[(size_t) i].time + dt);
        moved[(size_t) i].value = juce::jlimit (0.0, 1.0, moved[(size_t) i].value + dv);
    }

    // Sorted here as the store sorts it; the selection names its points by their keys, which go
    // with them.
    std::stable_sort (moved.begin(), moved.end(), pointTimeBefore);
    return moved;
}

// Works from the stored curve, unlike the group move, and so must keep `pointIndex` in step with
// the sorting from one event to the next.
std::optional<PointList> ExpressionLaneGestures::movedPoint (const PointerEvent& e, const ExpressionLaneView& v,
                                                            ExpressionLaneServices& services)
{
    auto& d = state.lanePointDrag;
    const SharedNote note = services.store.findNote (d.noteId);
    const auto kind = ExpressionLaneState::expressionKindOf (state.laneKind);
    if (note == nullptr || ! validIndex (note->expressionPoints (kind), d.pointIndex))
        return std::nullopt;

    const auto content = contentBounds (state, v.width, v.height);
    double value = yToValue (juce::jlimit (content.getY(), content.getBottom(), e.position.y), content);
    double t = noteTimeAtX (noteSpan (v, *note), e.position.x, 1.0f);
    PointList pts = note->expressionPoints (kind);
    // Snapping covers both time and value and needs the toggle on; holding Alt suspends it for as
    // long as it is down.
    if (state.laneSnap && ! e.isAlt())
    {
        t = snapNoteTime (v, *note, t);
        value = snappedValue (value, content.getHeight());
        // Snapped onto a neighbour's time (its partner's, for a point of a step), it takes that
        // time exactly: the two worked out the grid's beat by different sums, and the point must
        // stay on its own side of the other.
        const double rounding = noteTimeRounding (note->startBeat, note->lengthBeats);
        for (const int neighbour : { d.pointIndex - 1, d.pointIndex + 1 })
            if (validIndex (pts, neighbour) && std::abs (pts[(size_t) neighbour].time - t) <= rounding)
                t = pts[(size_t) neighbour].time;
    }

    pts[(size_t) d.pointIndex].time = t;
    pts[(size_t) d.pointIndex].value = value;
    sortPointsByTime (pts);
    // The point keeps being the dragged one after passing a neighbour.
    const int found = findPoint (pts, t, value, 0.0001);
    // If the point is not found at its new place, the old index stays, and the next event checks
    // its range before using it.
    if (found >= 0)
        d.pointIndex = found;
    return pts;
}

// Places the handle's end under the pointer by turning pixels back into fractions, the reverse of
// the conversion in `intentOn`. The two must agree, or a handle could not be grabbed where it was
// dropped.
std::optional<PointList> ExpressionLaneGestures::movedHandles (const PointerEvent& e, const ExpressionLaneView& v,
                                                              ExpressionLaneServices& services) const
{
    const auto& d = state.laneHandleDrag;
    const SharedNote note = services.store.findNote (d.noteId);
    const auto kind = ExpressionLaneState::expressionKindOf (state.laneKind);
    if (note == nullptr || ! validIndex (note->expressionPoints (kind), d.pointIndex))
        return std::nullopt;

    const auto content = contentBounds (state, v.width, v.height);
    const auto span = noteSpan (v, *note);
    PointList pts = note->expressionPoints (kind);
    const auto c = pointCentre (span, pts[(size_t) d.pointIndex], content);
    const double w = span.width();
    // Both sizes are divisors below, so an empty span or content area gives no edit.
    if (w == 0.0 || content.getHeight() <= 0.0f)
        return std::nullopt;

    double u = (double) (e.position.x - c.x) / w;
    double hv = (double) (c.y - e.position.y) / (double) content.getHeight();
    if (e.isShift())
    {
        // Shift turns the handle to the nearest multiple of 45 degrees and keeps its length,
        // measured in fractions of the note and lane, not in pixels. An offset of (0.2, 0.05) is
        // at about 14 degrees, so it becomes about (0.206, 0).
        const double length = std::hypot (u, hv);
        const double quarter = juce::MathConstants<double>::pi / 4.0;
        const double angle = std::round (std::atan2 (hv, u) / quarter) * quarter;
        u = length * std::cos (angle);
        hv = length * std::sin (angle);
    }

    setHandle (pts[(size_t) d.pointIndex], d.isIn, u, hv);
    // When the dragged point is in a selection of two or more, the others get the same offset on
    // the same side. Each mirrors it or not according to its own broken flag.
    const auto selected = state.selectedLanePointsNoteId == d.noteId ? selectedCurvePoints (pts, state.selectedLanePointKeys)
                                                                     : std::set<int> {};
    if (selected.count (d.pointIndex) > 0 && selected.size() > 1)
        for (int i : selected)
            if (i != d.pointIndex && validIndex (pts, i))
                setHandle (pts[(size_t) i], d.isIn, u, hv);
    return pts;
}

//==============================================================================
bool ExpressionLaneGestures::backAtThePress (const PointerEvent& e, ExpressionLaneServices& services)
{
    // Back where it pressed (within half a pixel), a drag gives the note as it pressed it, whatever
    // its steps made of it on the way: its points, their handles and its regions.
    if (! noteAtPress.has_value() || ! (e.position.getDistanceFrom (pressPosition) < 0.5f))
        return false;
    services.store.writeAsPressed (*noteAtPress);
    // Sorting may have moved the dragged point to another index on the way. With the pressed curve
    // restored, the index of the press is the right one again.
    state.lanePointDrag.pointIndex = pressedIndex;
    return true;
}

LaneGestureResult ExpressionLaneGestures::mouseUp (const PointerEvent&, const ExpressionLaneView&,
                                                   ExpressionLaneServices& services)
{
    LaneGestureResult r;
    // Has to be read before the lines below clear the flags it depends on.
    r.handled = isGestureActive();

    state.laneResizeDrag.active = false;
    state.velocityDrag = {};
    state.lanePasteCursor.dragging = false;
    state.laneMarquee.active = false;

    auto& range = state.laneSelection;
    if (range.dragging)
    {
        range.dragging = false;
        r.repaint = true;
        // Times are fractions of the note, so a range narrower than 0.005 of its length counts as
        // a click and is dropped. The selected points then stay as they were.
        if (std::abs (range.t1 - range.t0) < 0.005)
        {
            range.active = false;
        }
        else if (const SharedNote note = services.store.findNote (range.noteId))
        {
            // The range may have been dragged backwards: from 0.7 to 0.3 it still selects the
            // points from 0.3 to 0.7, both ends included.
            const double lo = std::min (range.t0, range.t1);
            const double hi = std::max (range.t0, range.t1);
            const auto& pts = note->expressionPoints (ExpressionLaneState::expressionKindOf (state.laneKind));
            state.selectedLanePointKeys.clear();
            for (const auto& p : pts)
                if (p.time >= lo && p.time <= hi)
                    state.selectedLanePointKeys.insert (p.key);
            state.selectedLanePointsNoteId = note->id;
        }
    }

    const bool dragEnded = state.lanePointDrag.active || state.laneMultiPointDrag.active || state.laneHandleDrag.active;
    // A drag that leaves the note as it pressed it leaves no undo step.
    if (dragEnded)
        services.store.withdrawUndoSnapshotIfUnchanged (undoStep);
    // Must be empty before the next press: adding a point does not set it, and a leftover copy
    // would let `backAtThePress` write an older note over the new point.
    noteAtPress.reset();
    undoStep = nullptr;
    state.lanePointDrag = {};
    state.laneMultiPointDrag = {};
    state.laneHandleDrag = {};

    if (dragEnded)
    {
        // Reported for each point or handle drag that ends, even if the curve is the same as
        // before.
        r.notesChanged = true;
        r.repaint = true;
    }
    return r;
}

// Finishes a menu that `pressCurve` opened, on the note, kind and points remembered at that time,
// whatever the lane shows by now.
LaneGestureResult ExpressionLaneGestures::menuChosen (int itemId, ExpressionLaneServices& services)
{
    LaneGestureResult r;
    const auto menu = pendingMenu;
    // Cleared before anything else, so a menu is answered once and a dismissed one leaves nothing
    // behind for a later call.
    pendingMenu = {};
    if (itemId <= 0 || menu.noteId < 0)
        return r;

    r.handled = true;
    r.repaint = true;
    r.notesChanged = true;
    const auto kind = ExpressionLaneState::expressionKindOf (menu.kind);
    // The third parameter list entry is unnamed because the kind captured here, already converted
    // for the store, is used in its place.
    const auto openLfo = [&services, kind] (int noteId, int, int fromPoint, int toPoint)
    {
        if (services.showExpressionLfoDialog)
            services.showExpressionLfoDialog (noteId, kind, fromPoint, toPoint);
    };

    if (menu.segment)
    {
        // The segment menu has one item that acts, with id 1; other ids change nothing.
        if (itemId == 1)
            openLfo (menu.noteId, menu.kind, menu.fromPoint, menu.toPoint);
        return r;
    }

    SettleCurvePoints settle;
    // Without the service, `settle` is passed on empty. The lambda refers to the local `menu`, so
    // it must not be kept beyond this call.
    if (services.settleCurvePoints)
        settle = [&services, &menu, kind] (const std::set<uint32_t>& keys) { return services.settleCurvePoints (menu.noteId, kind, keys); };
    handleExpressionPointPopupResult (services.store, openLfo, settle, menu.noteId, menu.kind, menu.points, state.laneCopiedValue,
                                      state.selectedLanePointKeys, state.selectedLanePointsNoteId, itemId);
    return r;
}
