#include "tests/transforms/RegionGestures.h"

#include <algorithm>
#include <cmath>
#include <set>

// A cut keys only the points it makes: each piece keeps the keys of the points it kept from the
// note, so whatever named them still does; the points the cut makes (each piece's edge, the points
// a bend's division puts in) get keys of their own, and no key stands twice in a curve.
namespace
{
using namespace entrypoints;

const PointList* curvesOf (const NoteData& n, size_t i)
{
    const PointList* curves[] = { &n.pitchPoints, &n.pressurePoints, &n.slidePoints, &n.panPoints };
    return curves[i];
}

// Every point of the note's curves has a key, none twice in one curve.
::testing::AssertionResult everyPointKeyedOnce (const NoteData& n)
{
    for (size_t c = 0; c < 4; ++c)
    {
        std::set<uint32_t> seen;
        for (const auto& p : *curvesOf (n, c))
            if (p.key == 0 || ! seen.insert (p.key).second)
                return ::testing::AssertionFailure() << "curve " << c << ": the point at " << p.time << " has key " << p.key
                                                     << (p.key == 0 ? " (none)" : " (twice)");
    }
    return ::testing::AssertionSuccess();
}

// The key of the piece's point at beat `beat` on curve `c`, 0 for none there.
uint32_t keyAtBeat (const NoteData& piece, size_t c, double beat)
{
    const double t = (beat - piece.startBeat) / piece.lengthBeats;
    for (const auto& p : *curvesOf (piece, c))
        if (std::abs (p.time - t) <= 1.0e-9)
            return p.key;
    return 0;
}

TEST (ACutOnTheRoll, KeysOnlyThePointsItMakes)
{
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    auto n = makeNote (60, 1.0, 12.0);
    // A bend from .2 to .7 whose handles reach past each other in time: the cut's division of it
    // puts points in beside the cut.
    n.pitchPoints = { pt (0.0, 0.0), pt (0.2, 1.0, 0.0, 0.0, 0.47, 0.3), pt (0.7, -2.0, -0.46, -0.8, 0.0, 0.0), pt (1.0, 0.4) };
    n.pressurePoints = { pt (0.0, 0.3), pt (0.25, 0.4), pt (0.45, 0.8), pt (0.75, 0.6), pt (1.0, 0.5) };
    n.pressureEdited = true;
    const auto whole = *w.store.findNote (w.add (n));

    cutDownThrough (w, whole, 6.23, juce::ModifierKeys::altModifier);
    auto pieces = w.store.getNotes();
    ASSERT_EQ (pieces.size(), 2u);
    std::sort (pieces.begin(), pieces.end(), [] (const NoteData& a, const NoteData& b) { return a.startBeat < b.startBeat; });
    const auto& left = pieces[0];
    const auto& right = pieces[1];
    ASSERT_GT (left.pitchPoints.size() + right.pitchPoints.size(), 6u) << "the bend's division put points in";

    EXPECT_TRUE (everyPointKeyedOnce (left));
    EXPECT_TRUE (everyPointKeyedOnce (right));
    // The note's points away from the cut, each in the piece that kept it, by its key.
    for (size_t c = 0; c < 2; ++c)
        for (const auto& p : *curvesOf (whole, c))
        {
            const double beat = whole.startBeat + p.time * whole.lengthBeats;
            const auto& piece = beat < right.startBeat ? left : right;
            EXPECT_EQ (keyAtBeat (piece, c, beat), p.key) << "curve " << c << ", the point at beat " << beat;
        }
}
} // namespace
