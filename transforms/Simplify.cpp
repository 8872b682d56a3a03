/*
 * Works out which curves a simplify command covers and computes their reduced forms. Each of the
 * three scope functions copies the curves and their counts into a SimplifyScope, or returns
 * nothing when there is too little to reduce. simplifiedNotes takes such a scope with a point
 * count and returns changed copies of the notes. There the saved curves only tell which notes
 * belong; the points come from the notes passed in. Pitch regions are taken off before a pitch
 * reduction and laid on the new curve after it.
 */
#include "transforms/Simplify.h"

#include "engine/Curves.h"
#include "engine/LfoGenerator.h"
#include "engine/NoteStoreEditing.h"
#include "generators/CurveSimplify.h"

#include <algorithm>

namespace
{
// The result points into `notes` and lasts no longer than that list; it is null when the id is
// missing.
const NoteData* findIn (const NoteList& notes, int id)
{
    for (const auto& n : notes)
        if (n.id == id)
            return &n;
    return nullptr;
}

// The note without its pitch regions: a pitch curve is simplified as it is drawn, beneath the waves
// that lie over it.
NoteData curveBeneathTheWaves (NoteData note)
{
    note.pitchLfos.clear();
    return note;
}

// Each pitch region over the simplified stretch [from, to] laid again on the curve, where it lies:
// it goes on playing its own wave, riding the curve as it now is.
void layRegionsAgainOn (NoteData& note, double from = 0.0, double to = 1.0)
{
    for (auto& region : note.pitchLfos)
    {
        // A region that only touches an end of the stretch is still laid again: with `from` at
        // 0.25, one ending at 0.25 is, one ending at 0.2 is not.
        if (region.t1 < from || region.t0 > to)
            continue;
        region.p0 = evaluatePitchCurve (note.pitchPoints, region.t0);
        region.p1 = evaluatePitchCurve (note.pitchPoints, region.t1);
        // The points the old keys named may be gone after the reduction, so the region is tied to
        // none.
        region.pointKey0 = region.pointKey1 = 0;
        // p0 and p1 must be set by now, as the wave's base is built from them. A region without
        // generated points stays without.
        if (! region.generatedPoints.empty())
            region.generatedPoints = generateLfoPoints (region, pitchWaveBase (note.pitchPoints, region.t0, region.p0, region.t1, region.p1));
    }
}

// A lane reduced to about `count` points as the user drew it: the points the note's parts hold of
// their own at its edges stay out of the reduction and stay with their parts, at their edges, and
// every point a region's end lies on is kept, so that each region still lies on its points.
PointList simplifiedLane (const NoteData& note, ExpressionKind lane, int count)
{
    const auto& curve = note.expressionPoints (lane);
    const auto own = ownPointsOf (note);
    // Lane and key must both match: the same key in another lane does not make a point the note's
    // own.
    const auto isOwn = [&own, lane] (const PitchPoint& p)
    { return std::any_of (own.begin(), own.end(), [&p, lane] (const OwnPoint& o) { return o.type == lane && o.key == p.key; }); };
    const auto endLiesOn = [&note, lane] (const PitchPoint& p)
    {
        // Key 0 is ruled out first, or a point without a key would match a region whose end keys
        // are 0.
        return p.key != 0 && std::any_of (note.exprLfos.begin(), note.exprLfos.end(), [&p, lane] (const ExprLfoRegion& r)
                                          { return r.type == lane && (r.pointKey0 == p.key || r.pointKey1 == p.key); });
    };

    PointList drawn, ownAtStart, ownAtEnd;
    // Runs parallel to `drawn`: held[i] speaks for drawn[i], so both must be filled together.
    std::vector<bool> held;
    for (const auto& p : curve)
    {
        // Only a time of exactly 0 counts as the start; an own point at any other time goes to the
        // end.
        if (isOwn (p))
        {
            (p.time == 0.0 ? ownAtStart : ownAtEnd).push_back (p);
            continue;
        }
        drawn.push_back (p);
        held.push_back (endLiesOn (p));
    }
    const int ownCount = (int) (ownAtStart.size() + ownAtEnd.size());
    // Own points count towards the total: for 10 with 3 own, the reduction is asked for 7. It is
    // never asked for fewer than 2, so for 3 with 2 own the lane may end up with 4.
    auto reduced = reducePointsToCount (drawn, std::max (2, count - ownCount), held);
    reduced.insert (reduced.begin(), ownAtStart.begin(), ownAtStart.end());
    reduced.insert (reduced.end(), ownAtEnd.begin(), ownAtEnd.end());
    return reduced;
}

void count (SimplifyScope& scope, const PointList& curve)
{
    ++scope.noteCount;
    scope.totalPoints += (int) curve.size();
    scope.maxPoints = std::max (scope.maxPoints, (int) curve.size());
}
} // namespace

int firstSimplifyTarget (int maxPoints) noexcept
{
    // Halves are cut to whole numbers: 9 gives 4, while 3 gives 2 instead of 1.
    return std::max (2, maxPoints / 2);
}

std::optional<SimplifyScope> simplifyPitchScope (const NoteList& notes, const std::set<int>& selectedIds)
{
    SimplifyScope scope;
    scope.kind = SimplifyScope::Kind::pitch;
    // An id met twice counts once, with its first curve. A short curve is let in beside a longer
    // one: curves of 2 and 8 points give a total of 10 and a maximum of 8, but one of 2 points
    // alone gives nothing.
    for (const auto& n : notes)
        if (selectedIds.count (n.id) != 0 && ! n.pitchPoints.empty() && scope.originals.count (n.id) == 0)
        {
            scope.originals[n.id] = n.pitchPoints;
            count (scope, n.pitchPoints);
        }
    if (scope.noteCount == 0 || scope.maxPoints < 3)
        return std::nullopt;
    return scope;
}

std::optional<SimplifyScope> simplifyExpressionScope (const NoteList& notes, const std::set<int>& selectedIds,
                                                      int focusedNoteId, int laneKind)
{
    if (laneKind < 1 || laneKind > 3)
        return std::nullopt;
    SimplifyScope scope;
    scope.kind = SimplifyScope::Kind::expression;
    // laneKind 1 to 3 becomes the enum value 0 to 2, so the order of ExpressionKind must match
    // that of the lanes.
    scope.lane = (ExpressionKind) (laneKind - 1);
    for (const auto& n : notes)
    {
        const auto& curve = n.expressionPoints (scope.lane);
        // Unlike in the pitch scope, each curve needs three points of its own. The focused note
        // joins even when it is not selected.
        if ((selectedIds.count (n.id) != 0 || n.id == focusedNoteId) && curve.size() >= 3 && scope.originals.count (n.id) == 0)
        {
            scope.originals[n.id] = curve;
            count (scope, curve);
        }
    }
    if (scope.noteCount == 0)
        return std::nullopt;
    return scope;
}

std::optional<SimplifyScope> simplifyPointsScope (const NoteList& notes, int noteId,
                                                  const std::set<std::pair<int, int>>& points)
{
    SimplifyScope scope;
    scope.kind = SimplifyScope::Kind::points;
    scope.noteId = noteId;
    for (const auto& [id, index] : points)
        if (id == noteId)
            scope.indices.push_back (index);
    std::sort (scope.indices.begin(), scope.indices.end());
    if (scope.indices.size() < 3)
        return std::nullopt;

    const auto* note = findIn (notes, noteId);
    if (note == nullptr || note->pitchPoints.empty())
        return std::nullopt;
    // Indices past the curve's end name no point: the stretch ends at the last one that does.
    const int last = (int) note->pitchPoints.size() - 1;
    scope.indices.erase (std::remove_if (scope.indices.begin(), scope.indices.end(), [last] (int i) { return i < 0 || i > last; }),
                         scope.indices.end());
    // Counted again after the drop: indices 2, 5, 9 and 14 on a curve of 10 points leave three and
    // go on, while 2, 5 and 14 leave two and give nothing.
    if (scope.indices.size() < 3)
        return std::nullopt;

    scope.firstIndex = scope.indices.front();
    scope.lastIndex = scope.indices.back();
    scope.originals[noteId] = note->pitchPoints;
    scope.noteCount = 1;
    // These count the selected points only, although the saved original is the whole curve.
    scope.totalPoints = scope.maxPoints = (int) scope.indices.size();
    return scope;
}

NoteList simplifiedNotes (const NoteList& notes, const SimplifyScope& scope, int count)
{
    NoteList out;
    for (const auto& note : notes)
    {
        if (scope.originals.count (note.id) == 0)
            continue;
        NoteData result = note;
        switch (scope.kind)
        {
            case SimplifyScope::Kind::pitch:
                result.pitchPoints = simplifyPitchCurve (curveBeneathTheWaves (note), std::min (count, (int) note.pitchPoints.size()));
                sortPointsByTime (result.pitchPoints);
                // Has to follow the assignment and the sort, because the regions' ends are read
                // from the new curve.
                layRegionsAgainOn (result);
                break;
            case SimplifyScope::Kind::expression:
            {
                const auto& curve = note.expressionPoints (scope.lane);
                result.expressionPoints (scope.lane) = simplifiedLane (note, scope.lane, std::min (count, (int) curve.size()));
                sortPointsByTime (result.expressionPoints (scope.lane));
                result.expressionEdited (scope.lane) = true;
                break;
            }
            case SimplifyScope::Kind::points:
                // The continue moves on to the next note, so this one is left out of the result:
                // with 5 points selected, a count of 5 or more has nothing to reduce.
                if (count >= (int) scope.indices.size() || scope.lastIndex >= (int) note.pitchPoints.size())
                    continue;
                result.pitchPoints = simplifySelectedRange (curveBeneathTheWaves (note), note.pitchPoints, scope.indices, scope.firstIndex,
                                                            scope.lastIndex, count);
                sortPointsByTime (result.pitchPoints);
                // The times come from `note`, not `result`, because the indices belong to the
                // curve before its reduction.
                if (scope.firstIndex >= 0 && scope.firstIndex <= scope.lastIndex)
                    layRegionsAgainOn (result, note.pitchPoints[(size_t) scope.firstIndex].time, note.pitchPoints[(size_t) scope.lastIndex].time);
                break;
        }
        out.push_back (std::move (result));
    }
    return out;
}
