/*
 * Compares notes and their parts field by field with plain ==, so no tolerance applies and a NaN
 * makes a record differ even from itself. Comparing two notes descends into their point lists,
 * regions and chop settings through the header's vector template, which calls the overloads here
 * for each element and finds lists of unequal length different.
 */
#include "engine/NoteEquality.h"

namespace Exactly
{
namespace
{
// Covers what both region types share; the callers add their own end values. pointKey0 and
// pointKey1 are left out, so regions whose ends name different points can still be equal.
template <typename Region>
bool sameLfoShape (const Region& a, const Region& b)
{
    return a.key == b.key && a.t0 == b.t0 && a.t1 == b.t1 && a.cycles == b.cycles && a.depth == b.depth
        && a.tied == b.tied && a.perp == b.perp && a.waveBefore == b.waveBefore && a.waveAfter == b.waveAfter
        && same (a.waveBase, b.waveBase) && a.waveAtStart == b.waveAtStart && a.waveAtEnd == b.waveAtEnd
        && a.waveNoteScale == b.waveNoteScale
        && a.reversed == b.reversed
        && same (a.shapePoints, b.shapePoints)
        && same (a.depthPoints, b.depthPoints) && same (a.speedPoints, b.speedPoints)
        && same (a.generatedPoints, b.generatedPoints);
}
} // namespace

bool same (const PitchPoint& a, const PitchPoint& b) noexcept
{
    return a.time == b.time && a.value == b.value && a.handleInX == b.handleInX && a.handleInY == b.handleInY
        && a.handleOutX == b.handleOutX && a.handleOutY == b.handleOutY && a.handlesBroken == b.handlesBroken;
}

// Toggling only handlesBroken on a point leaves this true, while same on the two lists turns
// false.
bool samePoints (const PointList& a, const PointList& b) noexcept
{
    return std::equal (a.begin(), a.end(), b.begin(), b.end(), [] (const PitchPoint& p, const PitchPoint& q)
                       {
                           return p.time == q.time && p.value == q.value && p.handleInX == q.handleInX && p.handleInY == q.handleInY
                               && p.handleOutX == q.handleOutX && p.handleOutY == q.handleOutY;
                       });
}

bool same (const PitchLfoRegion& a, const PitchLfoRegion& b)
{
    return a.p0 == b.p0 && a.p1 == b.p1 && sameLfoShape (a, b);
}

bool same (const ExprLfoRegion& a, const ExprLfoRegion& b)
{
    // The anchor indices count, so two regions alike but for an anchor at 2 and at 3 differ.
    return a.type == b.type && a.v0 == b.v0 && a.v1 == b.v1 && a.anchorIndex0 == b.anchorIndex0
        && a.anchorIndex1 == b.anchorIndex1 && sameLfoShape (a, b);
}

bool same (const ChopSettings& a, const ChopSettings& b)
{
    // A gap computed as 0.1 + 0.2 differs from a literal 0.3. The slice positions go through the
    // overload for doubles.
    return a.slices == b.slices && a.gap == b.gap && a.followCurve == b.followCurve && same (a.speedPoints, b.speedPoints)
        && same (a.velocityPoints, b.velocityPoints) && same (a.gapPoints, b.gapPoints)
        && same (a.slicePositions, b.slicePositions);
}

bool same (const NoteData& a, const NoteData& b)
{
    // Plain fields come first, so a differing id or start settles the answer before a list is
    // walked.
    return a.id == b.id && a.noteNumber == b.noteNumber && a.startBeat == b.startBeat && a.lengthBeats == b.lengthBeats
        && a.velocity == b.velocity && a.releaseVelocity == b.releaseVelocity && a.pressureEdited == b.pressureEdited
        && a.slideEdited == b.slideEdited && a.panEdited == b.panEdited && a.ghosted == b.ghosted
        && a.customColour == b.customColour && a.colourA == b.colourA && a.colourB == b.colourB
        && a.lineWidth == b.lineWidth && a.customPointColour == b.customPointColour && a.pointColour == b.pointColour
        && a.chopEnabled == b.chopEnabled && same (a.pitchPoints, b.pitchPoints) && same (a.pressurePoints, b.pressurePoints)
        && same (a.slidePoints, b.slidePoints) && same (a.panPoints, b.panPoints) && same (a.pitchLfos, b.pitchLfos)
        && same (a.exprLfos, b.exprLfos) && same (a.chop, b.chop);
}
} // namespace Exactly
