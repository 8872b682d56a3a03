#include "MouseTestSupport.h"

#include "pianoroll/interaction/ExprLfoAnchors.h"

#include <gtest/gtest.h>

namespace
{
// A slide curve with points at 0, 0.2, 0.5, 0.8 and 1, and an LFO anchored on the points at
// 0.2 and 0.8; a pressure LFO anchored on indices 1 and 3 of its own curve.
NoteData anchoredNote()
{
    NoteData n;
    for (double t : { 0.0, 0.2, 0.5, 0.8, 1.0 })
    {
        PitchPoint p;
        p.time = t;
        p.value = t;
        n.slidePoints.push_back (p);
        n.pressurePoints.push_back (p);
    }
    ExprLfoRegion slide;
    slide.type = ExpressionKind::slide;
    slide.anchorIndex0 = 1;
    slide.anchorIndex1 = 3;
    ExprLfoRegion pressure = slide;
    pressure.type = ExpressionKind::pressure;
    n.exprLfos = { slide, pressure };
    return n;
}

double anchoredTime (const NoteData& n, int region, bool second)
{
    const int index = second ? n.exprLfos[(size_t) region].anchorIndex1 : n.exprLfos[(size_t) region].anchorIndex0;
    return index < 0 ? -1.0 : n.slidePoints[(size_t) index].time;
}

TEST (ExprLfoAnchors, FollowTheirPointsWhenPointsAreInsertedDeletedOrResorted)
{
    struct Row
    {
        const char* change;
        std::function<void (NoteData&)> apply;
        double first, second; // the times the slide LFO is anchored to afterwards (-1: lost)
    };
    const Row rows[] = {
        { "insert before both", [] (NoteData& n) { EXPECT_EQ (ExprLfoAnchors::insertPoint (n, ExpressionKind::slide, 0.1, 0.5), 1); }, 0.2, 0.8 },
        { "insert between", [] (NoteData& n) { ExprLfoAnchors::insertPoint (n, ExpressionKind::slide, 0.6, 0.5); }, 0.2, 0.8 },
        { "insert after both", [] (NoteData& n) { ExprLfoAnchors::insertPoint (n, ExpressionKind::slide, 0.9, 0.5); }, 0.2, 0.8 },
        { "delete before both", [] (NoteData& n) { ExprLfoAnchors::deletePoint (n, ExpressionKind::slide, 0); }, 0.2, 0.8 },
        { "delete an anchor", [] (NoteData& n) { ExprLfoAnchors::deletePoint (n, ExpressionKind::slide, 3); }, 0.2, -1.0 },
        { "re-sort after a drag", [] (NoteData& n)
          {
              n.slidePoints[1].time = 0.9; // the first anchor dragged past two points
              ExprLfoAnchors::sortCurve (n, ExpressionKind::slide);
          },
          0.9, 0.8 },
    };
    for (const auto& r : rows)
    {
        auto n = anchoredNote();
        r.apply (n);
        EXPECT_DOUBLE_EQ (anchoredTime (n, 0, false), r.first) << r.change;
        EXPECT_DOUBLE_EQ (anchoredTime (n, 0, true), r.second) << r.change;
        // The pressure LFO's anchors belong to another curve and stay.
        EXPECT_EQ (n.exprLfos[1].anchorIndex0, 1) << r.change;
        EXPECT_EQ (n.exprLfos[1].anchorIndex1, 3) << r.change;
    }
}
} // namespace
