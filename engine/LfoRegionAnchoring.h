#pragma once

#include "engine/NoteData.h"

#include <vector>

// A note's LFO regions lie over stretches of their curves, each end on the point it was placed on
// (an expression region also names those points by index, for the saved document). Whatever
// changes a curve's points (a point put in or deleted, a drag past a neighbour, the list replaced
// by a dialog or a paste, the note retimed by a trim, a strum or a stretch), the regions stay on
// their points. The note store runs this on every note it changes (an edit, a preview's step, a
// preview taken back), so no gesture has to remember it.

// Where a note lies in time: its curves' times are fractions of it.
struct NoteSpan
{
    double start = 0.0;
    double length = 1.0;
};

// Where each point of `before` (one curve of a note lying at `spanBefore`) went in `after` (the
// same curve once changed, the note at `spanAfter`): its index there, or -1 for a point that is
// gone. A point is found again at the same beat or, when the note was moved or stretched, at the
// same place in the note, with the same value; the points left over on both sides moved, and
// pair up in order when there are as many on each side.
std::vector<int> whereThePointsWent (const PointList& before, NoteSpan spanBefore, const PointList& after, NoteSpan spanAfter);

// The regions `note` holds just as `before` held them (the change left them alone; regions it
// wrote itself are its own) follow their points from `before`'s curves to `note`'s. A change made
// from another version of the note (a preview works from the note as the document keeps it) names
// it in `madeFrom`: regions held as it holds them follow from its curves.
void keepLfoRegionsOnTheirPoints (const NoteData& before, NoteData& note, const NoteData* madeFrom = nullptr);

// `regions`, lying on `from`'s curves, carried onto `to`'s: each end follows the point it lay on;
// an end whose point is gone goes to the nearest point within 0.05 of note time, else stays where
// it was, never spreading to a farther point; an end that lay on no point stays where it was (at
// its beat when the note was retimed). A region whose ends would meet or cross keeps its span. End values and generated
// points are worked out again only where the region or the curve under it changed; a pitch
// region shown without its points (an LFO edit hides the one it works on) stays so.
void followLfoRegions (std::vector<PitchLfoRegion>& regions, const NoteData& from, const NoteData& to);
void followLfoRegions (std::vector<ExprLfoRegion>& regions, const NoteData& from, const NoteData& to);

// The point of `curve` that a region's end at note time `t` lies on: `hint` when that point is
// there, else the one at `t` within rounding; -1 when there is none.
int pointUnderRegionEnd (const PointList& curve, double t, int hint = -1) noexcept;

// Every region of the note without a key, or with the key of an earlier region of the same
// note, gets a new one.
void keyLfoRegions (NoteData& note);
