#include "pianoroll/interaction/PitchCurveDrags.h"

#include "engine/Curves.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double minLength = 1.0 / 64.0;

void scaleHandleX (PitchPoint& p, double factor)
{
    p.handleInX *= factor;
    p.handleOutX *= factor;
}
} // namespace

int auditionBendValue (double semitones) noexcept
{
    return juce::jlimit (0, 16383, 8192 + (int) std::round (semitones * 8192.0 / 48.0));
}

// An LFO dialog open on the note puts its saved points back at Apply: the handles a drag changed
// on the points that stand for them go into them, or the drag's edit would be lost.
static void keepHandlesInLfoDialog (const CurveDragContext& c, int noteId)
{
    if (c.lfoDialog == nullptr || ! c.lfoDialog->isOpenOn (noteId))
        return;
    const auto now = c.store.findNote (noteId);
    if (now == nullptr)
        return;
    auto& lfo = *c.lfoDialog;
    lfo.followTiming (*now);
    for (int i = 0; i < (int) now->pitchPoints.size(); ++i)
    {
        const int s = lfo.savedIndexOf (i);
        if (s < 0)
            continue;
        const auto& q = now->pitchPoints[(size_t) i];
        auto& saved = lfo.savedPoints[(size_t) s];
        saved.handleInX = q.handleInX;
        saved.handleInY = q.handleInY;
        saved.handleOutX = q.handleOutX;
        saved.handleOutY = q.handleOutY;
        saved.handlesBroken = q.handlesBroken;
    }
}

void CurveDragContext::followUpLfos (int noteId) const
{
    if (lfoDialog != nullptr && lfoDialog->isOpenOn (noteId))
    {
        if (const auto now = store.findNote (noteId))
            lfoDialog->followTiming (*now);
        lfoDialog->refresh();
    }
}

void CurveDragContext::followLfoDialog (int noteId, const std::vector<std::pair<int, PitchPoint>>& moved) const
{
    if (lfoDialog == nullptr || ! lfoDialog->isOpenOn (noteId))
        return;
    const auto now = store.findNote (noteId);
    if (now == nullptr)
        return;
    bool rangeMoved = lfoDialog->followTiming (*now);
    for (const auto& [index, p] : moved)
        rangeMoved = lfoDialog->followMovedPoint (index, p.time, p.value) || rangeMoved;
    if (rangeMoved)
        lfoDialog->refresh();
}

void CurveDragContext::auditionBend (double semitones) const
{
    if (link != nullptr && dragPreviewNote != nullptr && *dragPreviewNote >= 0)
        link->queueUiMidiMessage (juce::MidiMessage::pitchWheel (16, auditionBendValue (semitones)));
}

//==============================================================================
void PointMoveDrag::press (const NoteList& notes, int id, int index, juce::Point<float> pos,
                           const std::set<std::pair<int, int>>& selectedPoints, bool pointTool)
{
    active = true;
    reshaped = false;
    noteId = id;
    pointIndex = index;
    pressPos = pos;
    notesAtPress.clear();
    pointsAtPress.clear();

    if (const auto* n = findNoteIn (notes, id))
        pressNote = *n;
    else
        active = false;

    for (const auto& [nid, pi] : selectedPoints)
    {
        const auto* n = findNoteIn (notes, nid);
        if (n == nullptr || pi < 0 || pi >= (int) n->pitchPoints.size())
            continue;
        notesAtPress[nid] = *n;
        pointsAtPress[{ nid, pi }] = { n->pitchPoints[(size_t) pi].time, n->pitchPoints[(size_t) pi].value };
    }
    groupMove = pointTool && selectedPoints.size() > 1;
}

void PointMoveDrag::drag (const CurveDragContext& c, const PointerEvent& e)
{
    if (! active || pointIndex < 0 || pointIndex >= (int) pressNote.pitchPoints.size())
        return;

    const auto& view = c.view;
    const double S = pressNote.startBeat, L = pressNote.lengthBeats;
    const int k = pressNote.noteNumber;
    const auto& pressed = pressNote.pitchPoints[(size_t) pointIndex];

    // Back where it pressed (within half a pixel), the drag gives the notes as it pressed them,
    // whatever its steps made of them: a point of a step is its partner's side again, not a
    // neighbour's distance off it.
    if (e.position.getDistanceFrom (pressPos) < 0.5f)
    {
        if (groupMove)
            for (const auto& [id, note] : notesAtPress)
                c.store.writeAsPressed (note);
        else
            c.store.writeAsPressed (pressNote);
        reshaped = false;
        if (c.lfoDialog != nullptr)
            if (const int lfoNote = c.lfoDialog->noteId; lfoNote >= 0 && (lfoNote == noteId || (groupMove && notesAtPress.count (lfoNote) != 0)))
                c.followLfoDialog (lfoNote, movedOn (c.store, lfoNote));
        return;
    }

    double t = (double) (e.position.x - view.beatToX (S)) / ((double) view.pixelsPerBeat() * L);
    if (! e.isAlt())
        t = (view.snapBeat (S + t * L, false) - S) / L;

    double v = pressed.value + view.deltaYToSemitones (e.position.y - pressPos.y);
    if (! e.isCtrl())
        v = std::round (v);
    v = juce::jlimit ((double) -k, (double) (127 - k), v);
    if (! e.isCtrl())
        v = view.snapOffsetToScale (v, k);

    if (groupMove)
        dragGroup (c, e, v);
    else
        dragSingle (c, t, v);

    if (c.dragPreviewPitch != nullptr && c.dragPreviewNote != nullptr && *c.dragPreviewNote >= 0)
    {
        c.auditionBend (v);
        *c.dragPreviewPitch = (int) std::round (v) + k;
    }

    // An open LFO dialog on the note keeps its range on the points it spans, as the window shows
    // them: moved alone or in a group, or carried by the note's new length.
    if (c.lfoDialog != nullptr)
        if (const int lfoNote = c.lfoDialog->noteId; lfoNote >= 0 && (lfoNote == noteId || (groupMove && notesAtPress.count (lfoNote) != 0)))
            c.followLfoDialog (lfoNote, movedOn (c.store, lfoNote));
}

std::vector<std::pair<int, PitchPoint>> PointMoveDrag::movedOn (const NoteStore& store, int id) const
{
    const auto now = store.findNote (id);
    if (now == nullptr || now->pitchPoints.empty() || (! groupMove && id != noteId))
        return {};
    const auto& points = now->pitchPoints;
    const int count = (int) points.size();
    std::vector<std::pair<int, PitchPoint>> moved;
    if (groupMove)
    {
        for (const auto& entry : pointsAtPress)
            if (entry.first.first == id && entry.first.second < count)
                moved.push_back ({ entry.first.second, points[(size_t) entry.first.second] });
    }
    else if (pointIndex == (int) pressNote.pitchPoints.size() - 1)
    {
        moved.push_back ({ pointIndex, points.back() }); // the note's end followed it
    }
    else if (pointIndex == 0)
    {
        moved.push_back ({ pointIndex, points.front() }); // so did its start
    }
    else if (pointIndex < count)
    {
        moved.push_back ({ pointIndex, points[(size_t) pointIndex] });
    }
    return moved;
}

void PointMoveDrag::restorePressShape (const CurveDragContext& c)
{
    if (! reshaped)
        return;
    c.store.trimNote (pressNote, pressNote.startBeat, pressNote.lengthBeats);
    c.store.setPitchPoints (noteId, pressNote.pitchPoints);
    reshaped = false;
}

void PointMoveDrag::dragSingle (const CurveDragContext& c, double t, double v)
{
    const double S = pressNote.startBeat, L = pressNote.lengthBeats;
    const auto& points = pressNote.pitchPoints;
    const int count = (int) points.size();
    const int i = pointIndex;

    // An edge moved by its point: the trim to the new edge (which takes the point there when it
    // goes out), then the point's move to its height.
    const auto toHeight = [&c, this] (bool first, double value)
    {
        const auto now = c.store.findNote (noteId);
        if (now == nullptr || now->pitchPoints.empty())
            return;
        const int at = first ? 0 : (int) now->pitchPoints.size() - 1;
        if (now->pitchPoints[(size_t) at].value != value)
            c.store.setPitchPointPosition (noteId, at, first ? 0.0 : 1.0, value);
    };

    if (i == count - 1)
    {
        const double newLength = t > 1.0 ? std::max (S + minLength, S + t * L) - S : std::max (minLength, t * L);
        c.store.resizeNote (pressNote, newLength, EdgeTakes::itsPitchPoint);
        toHeight (false, v);
        reshaped = true;
        return;
    }

    if (i == 0 && (t < 0.0 || t > 0.01))
    {
        double newStart, newLength;
        if (t < 0.0)
        {
            newStart = std::max (0.0, S + t * L);
            newLength = std::max (minLength, S + L - newStart);
        }
        else
        {
            newLength = std::max (minLength, S + L - (S + t * L));
            newStart = S + L - newLength;
        }
        c.store.trimNote (pressNote, newStart, newLength, EdgeTakes::itsPitchPoint);
        toHeight (true, v);
        reshaped = true;
        return;
    }

    restorePressShape (c);
    // A point that stands for one of an open LFO dialog's range ends may go past the preview's
    // points beside it.
    const auto* lfo = c.lfoDialog;
    const int standsFor = lfo != nullptr && lfo->isOpenOn (noteId) ? lfo->savedIndexOf (i) : -1;
    const bool boundsLfo = standsFor >= 0 && (standsFor == lfo->fromPoint || standsFor == lfo->toPoint);
    if (boundsLfo)
        c.store.setPitchPointPosition (noteId, i, t, v);
    else
        c.store.movePitchPoint (noteId, i, t, v);
}

void PointMoveDrag::dragGroup (const CurveDragContext& c, const PointerEvent& e, double v)
{
    const auto& view = c.view;
    const double S0 = pressNote.startBeat, L0 = pressNote.lengthBeats;
    const double pressedBeat = S0 + L0 * pressNote.pitchPoints[(size_t) pointIndex].time;
    const double deltaBeats = view.deltaSnapped (pressedBeat, (double) (e.position.x - pressPos.x) / view.pixelsPerBeat(), e.isAlt());
    const double deltaValue = v - pressNote.pitchPoints[(size_t) pointIndex].value;

    for (const auto& [id, note] : notesAtPress)
    {
        const double S = note.startBeat, L = note.lengthBeats;
        const int k = note.noteNumber;
        auto valueOf = [&] (double pressValue)
        {
            const double moved = pressValue + deltaValue;
            return e.isCtrl() ? moved : view.snapOffsetToScale (moved, k);
        };

        const bool hasPointZero = pointsAtPress.count ({ id, 0 }) > 0;
        if (hasPointZero && deltaBeats < -0.001)
        {
            const double newStart = std::max (0.0, S + deltaBeats);
            const double newLength = std::max (minLength, L + S - newStart);
            c.store.trimNote (note, newStart, newLength);
            for (size_t j = 0; j < note.pitchPoints.size(); ++j)
            {
                const auto& p = note.pitchPoints[j];
                const auto found = pointsAtPress.find ({ id, (int) j });
                if (found != pointsAtPress.end())
                {
                    const double time = j == 0 ? 0.0 : juce::jlimit (0.0, 1.0, (L * found->second.first + S + deltaBeats - newStart) / newLength);
                    c.store.setPitchPointPosition (id, (int) j, time, valueOf (found->second.second));
                }
                else
                {
                    c.store.setPitchPointPosition (id, (int) j, juce::jlimit (0.0, 1.0, (L * p.time + S - newStart) / newLength), p.value);
                }
            }
        }
        else
        {
            c.store.trimNote (note, S, L);
            for (const auto& [key, tv] : pointsAtPress)
                if (key.first == id)
                    c.store.setPitchPointPosition (id, key.second, juce::jlimit (0.0, 1.0, tv.first + deltaBeats / L), valueOf (tv.second));
        }
    }
}

//==============================================================================
void SegmentBendDrag::drag (const CurveDragContext& c, const PointerEvent& e)
{
    if (! active)
        return;
    const auto found = c.store.findNote (note);
    if (found == nullptr || segment < 0 || segment + 1 >= (int) found->pitchPoints.size())
        return;
    if (! atPress.has_value())
        atPress = *found;
    if (e.position.getDistanceFrom (pressPos) < 0.5f)
    {
        // Back at the press: the note as pressed, bent nowhere.
        c.store.writeAsPressed (*atPress);
        bent = false;
        keepHandlesInLfoDialog (c, note);
        return;
    }
    const auto n = *found;
    const auto& p0 = n.pitchPoints[(size_t) segment];
    const auto& p1 = n.pitchPoints[(size_t) segment + 1];
    const double L = p1.time - p0.time;
    if (L < 0.001)
        return;

    if (! bent)
    {
        c.store.setPitchPointHandlesBroken (note, segment, true);
        c.store.setPitchPointHandlesBroken (note, segment + 1, true);
        bent = true;
    }

    const auto& view = c.view;
    const double u = juce::jlimit (0.05, 0.95, ((view.xToBeat (e.position.x) - n.startBeat) / n.lengthBeats - p0.time) / L);
    const double s = view.deltaYToSemitones (e.position.y - view.rowCentre (n.noteNumber));
    c.store.setPitchPointHandles (note, segment, p0.handleInX, p0.handleInY, u * L, s - p0.value);
    c.store.setPitchPointHandles (note, segment + 1, -(1.0 - u) * L, s - p1.value, p1.handleOutX, p1.handleOutY);

    keepHandlesInLfoDialog (c, note);
    c.followUpLfos (note);
}

//==============================================================================
void HandleDrag::press (int noteId, int pointIndex, bool isIn, bool create, juce::Point<float> pos)
{
    active = true;
    note = noteId;
    index = pointIndex;
    inHandle = isIn;
    createHandles = create;
    pressPos = pos;
    notesAtPress.clear();
}

void HandleDrag::drag (const CurveDragContext& c, const PointerEvent& e, const std::set<std::pair<int, int>>& selectedPoints)
{
    if (! active)
        return;
    if (notesAtPress.empty())
    {
        if (const auto pressed = c.store.findNote (note))
            notesAtPress[note] = *pressed;
        for (const auto& [id, i] : selectedPoints)
            if (const auto other = c.store.findNote (id); other != nullptr && notesAtPress.count (id) == 0)
                notesAtPress[id] = *other;
    }
    // Back at the press, and on the point while pulling handles out of it (they come out only
    // once the pointer has left it): the notes as pressed, as one move there gives them.
    const float distance = e.position.getDistanceFrom (pressPos);
    if (distance < 0.5f || (createHandles && distance < 8.0f))
    {
        for (const auto& [id, pressed] : notesAtPress)
            c.store.writeAsPressed (pressed);
        keepHandlesInLfoDialog (c, note);
        return;
    }
    if (createHandles)
        inHandle = pressPos.x > e.position.x;

    const auto found = c.store.findNote (note);
    if (found == nullptr || index < 0 || index >= (int) found->pitchPoints.size())
        return;
    const auto n = *found;
    const auto& p = n.pitchPoints[(size_t) index];
    const auto& view = c.view;
    const double noteWidth = (double) view.pixelsPerBeat() * n.lengthBeats;
    const float px = view.beatToX (n.startBeat) + (float) (noteWidth * p.time);
    const float py = view.rowCentre (n.noteNumber) + view.semitonesToDeltaY (p.value);
    float dx = e.position.x - px, dy = e.position.y - py;
    if (e.isShift())
    {
        if (std::abs (dx) > std::abs (dy))
            dy = 0.0f;
        else
            dx = 0.0f;
    }
    const double hx = dx / noteWidth;
    const double hy = view.deltaYToSemitones (dy);

    auto applyMirrored = [&c, this] (int id, int i)
    {
        return [&c, this, id, i] (double x, double y)
        {
            if (inHandle)
                c.store.setPitchPointHandles (id, i, x, y, -x, -y);
            else
                c.store.setPitchPointHandles (id, i, -x, -y, x, y);
        };
    };

    if (! p.handlesBroken)
    {
        applyMirrored (note, index) (hx, hy);
    }
    else if (e.isCtrl())
    {
        const double oldX = inHandle ? p.handleInX : p.handleOutX;
        const double oldY = inHandle ? p.handleInY : p.handleOutY;
        const double otherX = (inHandle ? p.handleOutX : p.handleInX) - (hx - oldX);
        const double otherY = (inHandle ? p.handleOutY : p.handleInY) - (hy - oldY);
        if (inHandle)
            c.store.setPitchPointHandles (note, index, hx, hy, otherX, otherY);
        else
            c.store.setPitchPointHandles (note, index, otherX, otherY, hx, hy);
    }
    else
    {
        c.store.setPitchPointHandle (note, index, inHandle, hx, hy);
    }

    for (const auto& [id, i] : selectedPoints)
    {
        if (id == note && i == index)
            continue;
        if (p.handlesBroken)
            c.store.setPitchPointHandle (id, i, inHandle, hx, hy);
        else
            applyMirrored (id, i) (hx, hy);
    }
    keepHandlesInLfoDialog (c, note);
    c.followUpLfos (note);
}

//==============================================================================
void SegmentDrag::press (const NoteData& note, int fromPoint, juce::Point<float> pos)
{
    active = fromPoint >= 0 && fromPoint + 1 < (int) note.pitchPoints.size();
    undo.reset();
    atPress = note;
    a = fromPoint;
    b = fromPoint + 1;
    pressPos = pos;
}

void SegmentDrag::takeBack (NoteStore& store)
{
    // The note goes back as it was at the press and the step is withdrawn; an undo would also
    // end an open dialog's preview on the note.
    if (undo.taken)
    {
        store.updateNote (atPress.id, atPress);
        store.withdrawUndoSnapshot (undo.step);
    }
    undo.reset();
}

bool SegmentDrag::drag (const CurveDragContext& c, const PointerEvent& e)
{
    if (! active)
        return false;
    const int id = atPress.id;
    const auto current = c.store.findNote (id);
    const int k = current != nullptr ? current->noteNumber : 60;
    const auto& view = c.view;

    double d = view.deltaYToSemitones (e.position.y - pressPos.y);
    if (! e.isCtrl())
        d = std::round (d);
    const double beats = view.snapBeat ((double) (e.position.x - pressPos.x) / view.pixelsPerBeat(), e.isAlt());
    if (! undo.taken && std::abs (d) < 1.0e-12 && std::abs (beats) < 1.0e-12)
        return false;
    undo.before (c.store);

    const double S = atPress.startBeat, L = atPress.lengthBeats;
    const auto& pts = atPress.pitchPoints;
    const int last = (int) pts.size() - 1;
    const double Ta = std::max (0.0, S + L * pts[(size_t) a].time + beats);
    const double Tb = std::max (0.0, S + L * pts[(size_t) b].time + beats);
    double Va = pts[(size_t) a].value + d, Vb = pts[(size_t) b].value + d;
    if (view.scaleLocked() && ! e.isCtrl())
    {
        Va = view.snapOffsetToScale (Va, k);
        Vb = view.snapOffsetToScale (Vb, k);
        d = Va - pts[(size_t) a].value;
    }

    double start = S, end = S + L;
    if (a == 0) start = std::min (S, Ta);
    if (b == last) end = std::max (end, Tb);
    start = std::min ({ start, Ta, Tb });
    end = std::max ({ end, Ta, Tb });
    for (int i = 0; i <= last; ++i)
    {
        const double beat = S + L * pts[(size_t) i].time;
        start = std::min (start, beat);
        end = std::max (end, beat);
    }
    start = std::max (0.0, start);
    const double newLength = std::max (minLength, end - start);
    // From the note as pressed, whatever the steps before made of it: a region the edge cut short on
    // the way is whole again when the edge comes back. An edge the segment's end point takes out
    // takes that point with it.
    const bool byEndPoints = (a == 0 || start >= S) && (b == last || end <= S + L);
    c.store.trimNote (atPress, start, newLength, byEndPoints ? EdgeTakes::itsPitchPoint : EdgeTakes::nothing);

    // An LFO dialog open on the note previews anew as the drag moves its range: the preview's own
    // points are taken as the note holds them now, never as the press saw them.
    const auto* lfo = c.lfoDialog != nullptr && c.lfoDialog->isOpenOn (id) ? c.lfoDialog : nullptr;
    const bool previewNow = lfo != nullptr && current != nullptr && current->pitchPoints.size() == pts.size();

    // All points at once: moved one by one, a point would be held back by a neighbour that
    // has not moved yet. On the curve as the trim left it (every point at its beat, one the trim
    // put in for a region's end left at its beat included), each pressed point found by its key.
    const auto trimmed = c.store.findNote (id);
    PointList moved = trimmed != nullptr ? trimmed->pitchPoints : pts;
    size_t slot = 0;
    for (int i = 0; i <= last; ++i)
    {
        const auto found = std::find_if (moved.begin() + (std::ptrdiff_t) std::min (slot, moved.size()), moved.end(),
                                         [key = pts[(size_t) i].key] (const PitchPoint& p) { return p.key == key; });
        if (found == moved.end())
            continue;
        slot = (size_t) (found - moved.begin()) + 1;
        auto& p = *found;
        const bool previewPoint = previewNow && i != a && i != b && lfo->isPreviewPoint (id, i);
        if (previewPoint)
        {
            const auto& shown = current->pitchPoints[(size_t) i];
            p = shown;
            p.time = juce::jlimit (0.0, 1.0, (current->startBeat + current->lengthBeats * shown.time - start) / newLength);
            scaleHandleX (p, current->lengthBeats / newLength);
        }
        if (i == a || i == b)
        {
            p.time = newLength > 0.0 ? juce::jlimit (0.0, 1.0, ((i == a ? Ta : Tb) - start) / newLength) : 0.0;
            p.value = i == a ? Va : Vb;
        }
    }
    c.store.setPitchPoints (id, moved);

    if (c.dragPreviewPitch != nullptr && c.dragPreviewNote != nullptr && *c.dragPreviewNote >= 0)
    {
        c.auditionBend (Va);
        *c.dragPreviewPitch = (int) std::round (Va) + k;
    }

    // The range's ends among the segment's points go where the window shows them (the store
    // keeps the curve in time order, so they are named by their place before it).
    c.followLfoDialog (id, { { a, moved[(size_t) a] }, { b, moved[(size_t) b] } });
    return true;
}

bool resetHandlesOnMiddleClick (NoteStore& store, int noteId, int pointIndex, float dragDistance, bool middleReleased)
{
    if (! middleReleased || dragDistance >= 4.0f)
        return false;
    const auto note = store.findNote (noteId);
    if (note == nullptr || pointIndex < 0 || pointIndex >= (int) note->pitchPoints.size()
        || ! note->pitchPoints[(size_t) pointIndex].hasHandles())
        return false;
    store.pushUndoSnapshot();
    store.resetPitchPointHandles (noteId, pointIndex);
    return true;
}
