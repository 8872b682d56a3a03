#pragma once

#include "engine/NoteData.h"

// What a note cut in two hands to its halves beyond the curves the cut itself places: its LFO
// regions and chop settings, each on the half it falls in and re-timed to that half's own note
// time the way a trim re-times it (a region crossing the cut is cut with it), so that both
// halves play what the whole played. Pure functions of their arguments.

// How a curve is read, which decides how it is divided.
enum class CurveReading
{
    pitch,    // bezier segments; a rise from 0 at time 0 to the first point, the last value held
    held,     // bezier segments; both end values held
    straight  // straight segments whatever the handles; both end values held
};

// Cuts a curve at note time `cut` so that each piece, read over its own side of the cut, gives
// the values the whole gave there: the segment holding the cut is divided exactly (a bezier one
// by de Casteljau), and a point at the cut ends `before` and starts `after`. Times stay the
// whole's. An empty curve gives two empty pieces.
void divideCurveExactly (const PointList& curve, double cut, CurveReading reading, PointList& before, PointList& after);

// Cuts the note's expression curves at note time `cut` (0 < cut < 1) into the halves, each on
// its own side of the cut, so that each plays what the whole played there. A step at the cut
// (points sharing its time) has two sides: the left half ends on its first point, the right half
// starts on its last. A step within the cut's reach on one side only gives the half on that side
// the value it meets there (the left half the step's first point, the right half its last), and
// the other half the curve's value at the cut; so does everything else. A point within the cut's
// reach that an LFO region of a half ends on stays in that half, at its edge (its cut point, when
// that point is the one the cut point took its value from), so the region still lies on it.
void splitExpressionCurves (const NoteData& whole, double cut, NoteData& left, NoteData& right);

// Hands the whole note's pitch and expression LFO regions to the halves, cut at note time `cut`
// (0 < cut < 1). The halves' start, length and expression curves must already be set (anchors
// are looked up in the curves): an expression region's end on a point within the cut's reach
// goes to the cut with its point, so the region lies whole in one half, on that point.
void splitLfoRegions (const NoteData& whole, double cut, NoteData& left, NoteData& right);

// Hands the chop settings (and whether chopping is on) to both halves, whose start and length
// must already be set: the slice boundaries of each side, with the cut as a boundary where
// slices spanned it, and the chop curves divided.
void splitChop (const NoteData& whole, double cut, NoteData& left, NoteData& right);
