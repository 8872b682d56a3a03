#pragma once

#include "engine/NoteData.h"

#include <vector>

// A note's LFO regions lie over stretches of their curves, each end on the point it was placed on,
// named by the point's key. (An expression region also numbers those points for the saved document:
// derived from the keys where a region is laid, and turned into keys where a document is taken in;
// nothing else reads the numbers.) Every point of
// a stored note carries a key of its own, so whatever changes a curve's points (a point put in or
// deleted, a drag past a neighbour, the list replaced by a dialog, the note retimed by a trim), each
// region stays on its own points, never on a neighbour that happens to have the same value. A
// change that leaves a curve's points where they lie in the note (a move, a stretch, a copy, a new
// velocity) leaves that curve's regions exactly as they were. The note store runs this on every
// note it changes (an edit, a preview's step, a preview taken back), so no gesture has to remember it.

// Where each point of `before` went in `after` (the same curve once changed): its index there, or
// -1 for a point that is gone, found by the key each point carries. Of two points with one key (a
// point copied), the one still where the point was is the point. A list written anew without any
// keys pairs up in order when it has as many points; one whose points carry keys of their own
// (keyAsNewPoints) pairs with nothing.
std::vector<int> whereThePointsWent (const PointList& before, const PointList& after);

// Keys no point has had yet, for points a writer puts into a curve as points of their own (a
// paste): whatever they replace, they take over no point's identity.
void keyAsNewPoints (PointList& points);
// One such key, for a point a writer makes (a cut's own point at its edge).
uint32_t newPointKey() noexcept;

// Keys for the points of `note`'s curves, once changed from `before`: a point that is one of
// `before`'s keeps its key, a point with a key from elsewhere keeps it while no other point of its
// curve has it, and every other point (a new one, the second copy of a point) gets a new key. A
// curve whose points all lie where `before`'s do takes their keys.
void keyPointsFrom (const NoteData& before, NoteData& note);

// New keys for every point of the note's curves: a note the store takes in shares none with the
// note it may have been copied from. Its regions' ends go with their points to the new keys.
void keyPointsAnew (NoteData& note);

// What a change did to a note's curves, as the code that makes it says (or does not).
enum class CurveChangeKind
{
    unsaid,  // the points, paired by key, tell whether they kept their beats or their places
    trim,    // a trim or a resize: every point kept its beat, and so does an end on no point
    move,    // a move or a stretch: every point kept its place in the note
    resample // the curves were laid anew (a simplified curve): each region stays as the writer,
             // which laid it again on the new curve, left it
};

// The regions `note` holds just as `before` held them (the change left them alone; regions it
// wrote itself are its own) follow their points from `before`'s curves to `note`'s. A change made
// from another version of the note (a preview works from the note as the document keeps it, a
// trim from the note as the press found it) names it in `madeFrom`: regions held as it holds them
// follow from its curves.
void keepLfoRegionsOnTheirPoints (const NoteData& before, NoteData& note, const NoteData* madeFrom = nullptr,
                                  CurveChangeKind kind = CurveChangeKind::unsaid);

// `regions`, lying on `from`'s curves, carried onto `to`'s: each end follows the point it lies on,
// named by its key; an end whose point is gone goes to the nearest point within 0.05 of note
// time, else stays where it was, never spreading to a farther point; an end that lay on no point
// stays where it was (at its beat when the curve's points kept their beats, as through a trim). A
// region whose ends would meet or cross keeps its span. A region keeps what it stored (end
// values, wave) unless its span moved or the curve under it changed; then its end values are its
// end points' own. An expression part's end at a cut of its wave lies on its own point or on
// none: once that point is gone it stays where it is, on no point, keeping its value (the whole's
// centre line there, which no other point holds). Its anchors follow their points to their new
// indices, as its keys name them. A pitch region shown without its points (an LFO edit hides the
// one it works on) stays so.
void followLfoRegions (std::vector<PitchLfoRegion>& regions, const NoteData& from, const NoteData& to);
void followLfoRegions (std::vector<ExprLfoRegion>& regions, const NoteData& from, const NoteData& to);

// Each region end of the note names the point it lies on: its own while that point still lies
// at the end; else (a region made or loaded without them) the point an expression region's
// document numbers when it lies there, else of the points at the end's time the one whose value
// is the end's stored value, else the first of them; no point (0) when none lies there. Runs after
// the points have their keys.
void keyRegionEnds (NoteData& note);

// The point of `curve` that a region's end at note time `t` lies on: the one with `key` when it
// lies there, else the one at `t` within rounding; -1 when there is none.
int pointUnderRegionEnd (const PointList& curve, double t, uint32_t key);
// The same for end 0 or 1 of an expression region lying on `curve`, but that a part's end at a cut
// of its wave lies on its own point or on none, never on another point that stands at its time.
int pointUnderRegionEnd (const PointList& curve, const ExprLfoRegion& region, int end);

// The numbers a document gives the ends of the note's expression regions on the `kind` curve,
// from their keys: each the index of the point its key names at its time, -1 for none.
void numberRegionEnds (NoteData& note, ExpressionKind kind);

// Every region of the note without a key, or with the key of an earlier region of the same
// note, gets a new one.
void keyLfoRegions (NoteData& note);
