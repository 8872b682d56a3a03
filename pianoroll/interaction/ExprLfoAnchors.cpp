/*
 * Edits expression curves and renumbers the LFO anchors in the same step, so each surviving anchor
 * stays on its point. sortCurve, insertPoint and deletePoint change the curve first and then pass
 * the index change to the matching after function, which applies it through remap.
 */
#include "pianoroll/interaction/ExprLfoAnchors.h"

#include <algorithm>
#include <numeric>

namespace ExprLfoAnchors
{
namespace
{
// Only regions of the given kind are touched, as each kind has its own curve. Negative anchors are
// skipped, so a lost anchor stays lost.
template <typename Remap>
void remap (std::vector<ExprLfoRegion>& regions, ExpressionKind kind, Remap&& f)
{
    for (auto& r : regions)
    {
        if (r.type != kind)
            continue;
        if (r.anchorIndex0 >= 0)
            r.anchorIndex0 = f (r.anchorIndex0);
        if (r.anchorIndex1 >= 0)
            r.anchorIndex1 = f (r.anchorIndex1);
    }
}
} // namespace

void afterInsert (std::vector<ExprLfoRegion>& regions, ExpressionKind kind, int index)
{
    // An insert at 2 turns anchors 1, 2, 3 into 1, 3, 4.
    remap (regions, kind, [index] (int a) { return a >= index ? a + 1 : a; });
}

void afterDelete (std::vector<ExprLfoRegion>& regions, ExpressionKind kind, int index)
{
    // Deleting 2 turns anchors 1, 2, 3 into 1, -1, 2.
    remap (regions, kind, [index] (int a) { return a == index ? -1 : (a > index ? a - 1 : a); });
}

void afterReorder (std::vector<ExprLfoRegion>& regions, ExpressionKind kind, const std::vector<int>& newIndexOf)
{
    remap (regions, kind, [&newIndexOf] (int a) { return a < (int) newIndexOf.size() ? newIndexOf[(size_t) a] : -1; });
}

void sortCurve (NoteData& note, ExpressionKind kind)
{
    auto& curve = note.expressionPoints (kind);
    std::vector<int> order (curve.size());
    std::iota (order.begin(), order.end(), 0);
    std::stable_sort (order.begin(), order.end(), [&curve] (int a, int b) { return curve[(size_t) a].time < curve[(size_t) b].time; });

    PointList sorted;
    // The inverse of order, from old index to new. Times 0.5, 0.1, 0.3 give order 1, 2, 0 and
    // newIndexOf 2, 0, 1.
    std::vector<int> newIndexOf (curve.size());
    for (size_t i = 0; i < order.size(); ++i)
    {
        sorted.push_back (curve[(size_t) order[i]]);
        newIndexOf[(size_t) order[i]] = (int) i;
    }
    curve = std::move (sorted);
    afterReorder (note.exprLfos, kind, newIndexOf);
}

int insertPoint (NoteData& note, ExpressionKind kind, double time, double value)
{
    auto& curve = note.expressionPoints (kind);
    // The binary search relies on the curve already being in time order.
    const auto at = std::upper_bound (curve.begin(), curve.end(), time,
                                      [] (double t, const PitchPoint& p) { return t < p.time; });
    // Taken before the insert, which invalidates the iterator.
    const int index = (int) (at - curve.begin());
    PitchPoint p;
    p.time = time;
    p.value = std::clamp (value, 0.0, 1.0);
    curve.insert (at, p);
    note.expressionEdited (kind) = true;
    afterInsert (note.exprLfos, kind, index);
    return index;
}

void deletePoint (NoteData& note, ExpressionKind kind, int index)
{
    auto& curve = note.expressionPoints (kind);
    if (index < 0 || index >= (int) curve.size())
        return;
    curve.erase (curve.begin() + index);
    note.expressionEdited (kind) = true;
    afterDelete (note.exprLfos, kind, index);
}
} // namespace ExprLfoAnchors
