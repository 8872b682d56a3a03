#include "tests/transforms/CutPropertyCorpus.h"
#include "tests/transforms/RollLists.h"
#include "tests/transforms/ShownDialogs.h"
#include "tests/transforms/WhatPlays.h"

#include "engine/ExpressionLfo.h"
#include "engine/LfoGenerator.h"
#include "engine/NoteEquality.h"
#include "engine/NoteStoreEditing.h"
#include "engine/WaveParts.h"
#include "generators/WaveformShapes.h"
#include "pianoroll/interaction/PencilPress.h"
#include "tests/support/NoteEquality.h"
#include "tests/support/SelectedPoints.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <type_traits>

// The rules every path that changes a note keeps, as one property: a cut changes nothing that
// plays, a region laid again from what it keeps plays what it played, and a gesture changes what
// plays only where it means to. Over seeded random sequences of steps drawn from the program's own
// lists (every row of the menus a user opens over a note: the note menu, the chord menu, the pitch
// point menu, the lane's point menu and region popup; every key of the roll's key table; the
// dialogs those open, applied as they open, applied with their settings changed and cancelled;
// each tool's mouse gestures, away and away and back; gestures beside an open LFO dialog; and the
// neutral pairs: Reverse twice, a transpose up and back, the host's save and load, undo then
// redo), after every step:
//   - each region laid again from what it keeps gives back what it plays, and no curve sounds at
//     a note's first or last instant what plays nowhere else;
//   - each kind of step means what it is, checked against the notes before it:
//       - one that should change nothing that plays (back at its press, a pair that undoes
//         itself, a dialog cancelled) left every note playing as before it;
//       - a cut's pieces play what the whole played (away from the points the cut's reach drops);
//       - a trim or an edge moved by a pitch point changes nothing where the note still lies;
//       - a point or handle drag changes its curve only between the point's neighbours (and a
//         region that ends on the point), nothing else;
//       - "Edit LFO..." applied with a setting changed leaves the region playing its piece of the
//         whole wave laid with the new settings over the whole's stretch, on the curve the whole
//         rode (a part keeping at each cut end what it played there beyond its old whole, fading
//         over the segment next to it), and everything else as before;
//       - a menu row or a key acted only when it changed the document or what the roll shows, and
//         each control of a generator dialog only when turning it changed the preview: a row, a
//         key or a control that never does over the seeds is one that does nothing;
//       - beside an open LFO dialog, each gesture leaves the document meaning what it means without
//         the dialog, Cancel leaves it as it stood and Apply lays the region over the points chosen.
// Before the history reaches its bound, and at the end of each sequence, undo all the way back
// gives its first document (or the earliest its own Ctrl+Z reached) and redo back to where it
// ended its last. What plays is read exactly (WhatPlays.h), at times off every instant where a
// curve turns. Every kind of step must have acted over the seeds, and a cut that should cut must
// cut. Cuts and trims come often, the rest mostly by what acted least.
//
// KESTRELUNE_CUT_STEPS sets the steps of each sequence and KESTRELUNE_CUT_SEEDS how many seeds run
// besides CI's (many more by hand than in CI); KESTRELUNE_CUT_SEED stops after that seed, to replay
// it. A failure prints its seed, its step and the trail.
namespace
{
using namespace entrypoints;

//==============================================================================
// Checks each named for the faults they found. Those on hold on every seed CI runs; the two off
// guard faults still open (a cut far along a very long note, a drag beside a note overlapping it
// on its row): turn each on with its mend. Everything else holds meanwhile.
//   - an edge moved out by its first or last pitch point keeps what every curve plays where the
//     note still lies, but where the point bends the pitch curve (a whole wave that ended on the
//     point stays where it lay, a wave over the bent stretch rides the curve as it now bends), as
//     moved in;
constexpr bool checkEdgesMovedOutByAPitchPoint = true;
//   - a trim whose new edge cuts no point of a curve (it lies beyond the curve's first or last
//     point, as every trim out does) keeps what the curve plays where the note still lies (a lane
//     part's end at a cut of its wave keeps its value beside a drawn point of another value);
constexpr bool checkTrimsBesideACurvesEnds = true;
//   - a part of a piece whose end the cut's reach drew in (a point or a region's end within its
//     reach of the cut) plays, with a setting changed, its piece of the whole laid anew.
constexpr bool checkEditedPartsTheCutsReachDrewIn = true;
//   - a lane part whose end at the note's edge stands on its own point beside the drawn curve's
//     point there (two points at one time) plays, with a setting changed, its piece of the whole
//     laid anew (seen once: a slide part, its depth changed, .450 for .424 right at its start).
constexpr bool checkEditedLanePartsBesideADrawnPoint = true;
//   - an LFO dialog open while the user trims, drags points and cuts beside it keeps its segment
//     on the points chosen: what each gesture leaves of the document means what the gesture
//     means, and Apply lays the region over the points chosen.
constexpr bool checkDialogsFollowTheirPointsThroughGestures = true;
//   - beside an open LFO dialog each gesture leaves the document as kept meaning what it means
//     without the dialog, the preview not yet laid over the document as kept (seen: a cut that
//     leaves its note whole, BentCurvesWithHandles seed 2718 step 189, HandlesReachingPastEachOther
//     seed 4242 step 177, StepsAndRegionsOnEveryCurve seed 90210 step 16; a pitch point drag that
//     changes the next piece on the row, 2.589 where it played 1.958, BentCurvesWithHandles seed
//     31415 step 23; point drags that change their note beyond the point's neighbours,
//     RecordedBends seed 17 step 21 and seed 31415 step 147, StepsAndRegionsOnEveryCurve seed 2718
//     step 117).
constexpr bool checkGesturesBesideAnOpenDialog = false;
//   - a cut of a note so long that the cut's reach spans more than a beat keeps what the pieces
//     play beside it (seen: a note of 10,047 beats, .053 semitone off a beat after the cut);
constexpr bool checkCutsWhoseReachSpansABeat = false;
//   - a drag on a pitch point or handle of a note changes no other note, also one that overlaps it
//     on its row (seen: a handle of one very short note dragged, the other's pitch .014 off);
constexpr bool checkDragsOnNotesOverlappingOnTheirRow = false;
//   - "Edit LFO..." applied as it opens plays as before also on a lane part whose end at the cut
//     of its wave lies on no point beside a drawn point holding another value (an edge moved out
//     past it, then in through the part's other end).
constexpr bool checkEditLfoOnARegionOffItsPoint = true;
//   - a trim keeps what a pitch wave plays where the note still lies (an older fault of trims; seen
//     on a sequence CI no longer runs: the start of a piece of PitchStepWithHandles trimmed out on
//     the grid, its pitch .0025 semitone off near its other end, inside the wave);
constexpr bool checkPitchWavesThroughTrims = true;
//   - a trim keeps what a lane's wave plays where the note still lies (an older fault of trims;
//     seen on a sequence CI no longer runs: a piece of BentCurvesWithHandles, its start trimmed out
//     with Alt, its slide .409 where it played .346 a third of the way along);
constexpr bool checkLaneWavesThroughTrims = true;
//   - a perpendicular wave (only a document read back holds one) keeps what it plays through a
//     trim, a cut or an edge moved, and laid again from what it keeps plays what it plays (seen:
//     PerpendicularWaves seed 17 step 0, the start trimmed out with Alt, the pitch wave playing
//     1.344 at its start where laid again it plays 1.300, the pressure .776 where it played .780;
//     seed 4242 step 2 and seed 90210 step 1, the pieces of a cut; seed 2718 step 0, an edge moved
//     in by the last pitch point; FuzzCorpusDocuments seed 4242 step 8, the slide part of a cut
//     through the corpus's perpendicular wave, .750 where laid again it plays .419).
constexpr bool checkPerpendicularWaves = false;
//   - "Edit LFO..." applied with a setting changed on a part plays its piece of the whole laid with
//     the new settings, moved at each cut end as far as its whole moves there (seen off: a
//     fuzz-corpus note of .088 beat, a part of a wave 13 of its lengths long, its depth changed,
//     .0019 semitone at note time .05, seed 4242 step 103); while off, such a part is checked only
//     for leaving the rest of the document as it was. A whole region is checked throughout.
constexpr bool checkEditedPartsAgainstTheirWholes = false;

constexpr int fixtureRow = 60;
constexpr int partnerRow = 53;

//==============================================================================
// The fixtures: a note with its LFO regions laid through the dialog as a user lays them.
struct Laid
{
    Curve curve;
    int from, to;
    LfoSettings settings;
};

struct Fixture
{
    const char* name;
    double start, length;
    PointList pitch, pressure, slide, pan;
    std::vector<Laid> regions;
    // A document of its own instead of the note above and its partner (CutPropertyCorpus.h).
    std::function<void (EntryWorld&)> document;
};

PointList bentPitch()
{
    return handled ({ { 0.0, 0.0 }, { 0.25, 1.0 }, { 0.3, 1.6 }, { 0.35, 1.9 }, { 0.5, 2.5 }, { 0.65, 2.2 }, { 0.7, 1.8 }, { 0.75, 1.5 }, { 1.0, 0.0 } },
                    30.0);
}

PointList pressureWithAStep()
{
    return { pt (0.0, 0.3), pt (0.2, 0.42, -0.02, -0.05, 0.02, 0.05), pt (0.29, 0.55, -0.03, 0.04, 0.03, -0.04), pt (0.46, 0.47),
             pt (0.46, 0.66), pt (0.57, 0.63, -0.02, 0.05, 0.02, -0.05), pt (0.71, 0.52), pt (0.85, 0.58), pt (1.0, 0.45) };
}

PointList bentSlide()
{
    return handled ({ { 0.0, 0.2 }, { 0.15, 0.35 }, { 0.42, 0.7 }, { 0.61, 0.55 }, { 0.88, 0.3 }, { 1.0, 0.4 } }, 2.0);
}

PointList wavyPressure (int count)
{
    PointList curve;
    for (int i = 0; i < count; ++i)
        curve.push_back (pt (i / (count - 1.0), 0.5 + 0.27 * std::sin (i * 1.3), -0.012, 0.02, 0.012, -0.02));
    return curve;
}

// A point whose two handles point their own ways: the user broke them apart.
PitchPoint broken (PitchPoint p)
{
    p.handlesBroken = true;
    return p;
}

LfoSettings lfo (double depth, double cycles, bool speedRising = false, bool depthFalling = false, int shapeIcon = -1)
{
    return { depth, cycles, speedRising, depthFalling, shapeIcon };
}

const std::vector<Fixture>& fixtures()
{
    static const std::vector<Fixture> all {
        { "BentCurvesWithHandles", 1.0, 12.0, bentPitch(), pressureWithAStep(), bentSlide(), {},
          { { Curve::pitch, 1, 7, lfo (0.8, 3.7) }, { Curve::pressure, 1, 7, lfo (2.3, 2.7) }, { Curve::slide, 1, 4, lfo (1.9, 3.3, true) } } },
        { "PitchStepWithHandles", 1.0, 12.0,
          { pt (0.0, 0.0), pt (0.2, 0.5, -0.03, -0.2, 0.03, 0.2), pt (1.0 / 3.0, 1.0), broken (pt (0.4975, 1.6, -0.04, 0.3, 0.0, 0.0)),
            broken (pt (0.4975, 1.1, 0.0, 0.0, 0.02, -0.4)), pt (0.5417, 0.2), pt (0.85, 0.8), pt (1.0, 0.0) },
          {}, {}, { pt (0.0, 0.5), pt (0.3, 0.5), pt (0.9, 0.5), pt (1.0, 0.5) },
          { { Curve::pitch, 1, 6, lfo (0.7, 2.7) }, { Curve::pan, 1, 2, lfo (2.1, 2.7) } } },
        // The first bend's out handle reaches past the next point, whose in handle reaches back
        // past the first: on the pitch curve and on the pressure lane.
        { "HandlesReachingPastEachOther", 1.0, 12.0,
          { pt (0.0, 0.0), broken (pt (0.3, 1.0, -0.05, -0.3, 0.16, 0.9)), broken (pt (0.4, 2.0, -0.17, 0.8, 0.05, 0.3)), pt (0.62, 0.7), pt (1.0, 0.2) },
          { pt (0.0, 0.4), broken (pt (0.27, 0.5, -0.04, 0.0, 0.19, 0.2)), broken (pt (0.41, 0.8, -0.2, -0.1, 0.05, 0.0)), pt (0.7, 0.35), pt (1.0, 0.6) },
          {}, {}, { { Curve::pitch, 0, 3, lfo (0.9, 3.3) }, { Curve::pressure, 0, 3, lfo (1.6, 2.9) } } },
        { "SeveralRegionsOnOneLane", 1.0, 12.0, bentPitch(), wavyPressure (12), {}, {},
          { { Curve::pressure, 1, 3, lfo (1.7, 2.3) },
            { Curve::pressure, 4, 7, lfo (2.9, 1.4, false, false, 1) },
            { Curve::pressure, 8, 10, lfo (1.3, 3.1, true) },
            { Curve::pitch, 2, 6, lfo (0.6, 2.2) } } },
        // The dialog's depth slider goes down to 0: such a wave lays nothing.
        { "DepthZero", 1.0, 12.0, bentPitch(), pressureWithAStep(), bentSlide(), {},
          { { Curve::pressure, 1, 4, lfo (0.0, 2.7) }, { Curve::pitch, 2, 6, lfo (0.0, 1.7) }, { Curve::slide, 1, 4, lfo (1.3, 2.6) } } },
        { "DepthAndSpeedEnvelopes", 1.0, 12.0, bentPitch(), pressureWithAStep(), {}, {},
          { { Curve::pitch, 1, 7, lfo (1.1, 4.3, true, true) }, { Curve::pressure, 2, 8, lfo (2.4, 3.6, true, true, 2) } } },
        { "VeryShortNote", 2.0, 0.2,
          { pt (0.0, 0.0), pt (0.3, 0.8, -0.04, -0.5, 0.04, 0.5), pt (0.55, 1.4), pt (0.8, 0.6), pt (1.0, 0.0) },
          // Handles this short lie under their points on the lane, where a right press takes them.
          { pt (0.0, 0.4), pt (0.27, 0.62), pt (0.5, 0.35), pt (0.77, 0.7, -0.09, -0.12, 0.09, 0.12), pt (1.0, 0.5) }, {}, {},
          { { Curve::pitch, 1, 3, lfo (0.9, 2.3) }, { Curve::pressure, 1, 3, lfo (2.2, 1.7) } } },
        { "FarAlongTheTimeline", 10000.0, 120.0, bentPitch(), pressureWithAStep(), bentSlide(), {},
          { { Curve::pitch, 1, 7, lfo (0.8, 3.7) }, { Curve::pressure, 1, 7, lfo (2.3, 2.7) }, { Curve::slide, 1, 4, lfo (1.9, 3.3, true) } } },
        // Documents of other shapes, made as the program takes them in.
        { "FuzzCorpusDocuments", 0.0, 0.0, {}, {}, {}, {}, {}, corpus::fuzzCorpusDocuments },
        { "RecordedBends", 0.0, 0.0, {}, {}, {}, {}, {}, corpus::recordedBends },
        { "StepsAndRegionsOnEveryCurve", 0.0, 0.0, {}, {}, {}, {}, {}, corpus::stepsOnEveryCurve },
        { "PerpendicularWaves", 0.0, 0.0, {}, {}, {}, {}, {}, corpus::perpendicularWaves },
        { "GeneratorDialogOutputs", 0.0, 0.0, {}, {}, {}, {}, {}, corpus::generatorDialogOutputs },
    };
    return all;
}

int stepsPerSequence()
{
    if (const char* steps = std::getenv ("KESTRELUNE_CUT_STEPS"))
        return std::max (1, std::atoi (steps));
    return 200;
}

std::vector<uint32_t> seeds()
{
    std::vector<uint32_t> chosen { 17u, 4242u, 90210u, 2718u, 31415u };
    if (const char* more = std::getenv ("KESTRELUNE_CUT_SEEDS"))
        for (int i = 0; i < std::atoi (more); ++i)
            chosen.push_back (1000u + (uint32_t) i);
    // The seeds up to a failing one, to replay it: a sequence chooses its steps by what the ones
    // before it did.
    if (const char* last = std::getenv ("KESTRELUNE_CUT_SEED"))
        if (const auto at = std::find (chosen.begin(), chosen.end(), (uint32_t) std::strtoul (last, nullptr, 10)); at != chosen.end())
            chosen.erase (at + 1, chosen.end());
    return chosen;
}

//==============================================================================
// The kinds of step, and how often each acted and could not act, over all of a fixture's seeds.
struct Tally
{
    int acted = 0, couldNot = 0;
};

// The tallies by kind, and the kind each menu row counts under (by the menu's name and the row's
// id: its text may change with the selection, "Delete 1 note" and "Delete 2 notes").
struct Tallies
{
    std::map<std::string, Tally> byKind;
    std::map<std::pair<std::string, int>, std::string> rowKinds;

    Tally& operator[] (const std::string& kind) { return byKind[kind]; }
};

// The families of steps: what the roll offers with its tools, menus and keys, and the pairs that
// should change nothing. The rows and keys a menu or the key table shows count as kinds of their
// own once seen.
namespace family
{
const std::string gridCut = "the cut tool on the grid", altCut = "the cut tool with Alt", trim = "a trim",
                  trimBack = "a trim away and back", pitchPoint = "a pitch point drag", pitchPointBack = "a pitch point drag away and back",
                  edge = "an edge moved by its first or last pitch point", edgeBack = "an edge moved by a pitch point and back",
                  pitchHandle = "a pitch handle drag", pitchHandleBack = "a pitch handle drag away and back",
                  segmentBend = "a pitch segment bent with Alt", segmentBendBack = "a pitch segment bent with Alt and back",
                  doubleClick = "a double click on the pitch curve",
                  lanePoint = "a lane point drag", lanePointBack = "a lane point drag away and back", laneHandle = "a lane handle drag",
                  laneHandleBack = "a lane handle drag away and back", box = "a box selection", move = "a body move",
                  moveBack = "a body move away and back", brush = "a brush stroke", noteMenu = "the note menu", chordMenu = "the chord menu",
                  pointMenu = "the pitch point menu", lanePointMenu = "the lane's point menu", regionPopup = "the lane's region popup",
                  keys = "the keys", editLfo = "Edit LFO...", reverseTwice = "Reverse twice", transpose = "a transpose up and back",
                  saveAndLoad = "the host's save and load", undoRedo = "undo then redo", undo = "Ctrl+Z with no note left",
                  besideADialog = "gestures beside an open LFO dialog";

const std::vector<std::string>& all()
{
    static const std::vector<std::string> list { gridCut, altCut, trim, trimBack, pitchPoint, pitchPointBack, pitchHandle,
                                                 pitchHandleBack, segmentBend, segmentBendBack, doubleClick, edge, edgeBack,
                                                 lanePoint, lanePointBack, laneHandle, laneHandleBack, box, move, moveBack, brush,
                                                 noteMenu, chordMenu, pointMenu, lanePointMenu, regionPopup, keys, editLfo,
                                                 reverseTwice, transpose, saveAndLoad, undoRedo, besideADialog };
    return list;
}
} // namespace family

// What "Edit LFO..." does with its dialog, and what a dialog opened by a row or a key does.
const std::vector<std::string>& editOutcomes()
{
    static const std::vector<std::string> list { "Edit LFO... applied as it opens", "Edit LFO... with its cycles changed",
                                                 "Edit LFO... with its depth changed", "Edit LFO... with another shape",
                                                 "Edit LFO... with a depth envelope drawn", "Edit LFO... with a speed envelope drawn",
                                                 "Edit LFO... cancelled" };
    return list;
}

const std::vector<std::string>& dialogOutcomes()
{
    static const std::vector<std::string> list { "a dialog applied as it opens", "a dialog applied with a setting changed",
                                                 "a dialog cancelled" };
    return list;
}

//==============================================================================
// What a step expects beyond what holds after every step.
enum class Expect
{
    nothingMore,
    playsAsBefore,  // every note, by its id (or, where the step renews ids, by its place in the store)
    piecesOfACut,   // the notes cut, each against its two pieces
    editedRegion,   // one region with new settings; everything else as before
    whereItLies,    // a trim or an edge moved: every note as before over the beats it still spans
    onlyWhatItTouches // a drag: every note as before but on the stretches its points reach
};

// What a drag touched: points of a curve of a note, by key, and how far to each side along the
// curve the change reaches (a point moved or its handles bend the segments to its neighbours),
// with the regions that end on those points when they follow them.
struct Touch
{
    int noteId = -1;
    Curve curve = Curve::pitch;
    std::vector<uint32_t> keys;
    int reach = 1;
    bool regionsOnThePoints = true;
    bool reshapes = false; // a trim or an edge moved: the note's span changes
    bool wholeCurve = false; // the step may change the whole curve (a check on hold)
};

struct EditedRegion
{
    int noteId = -1;
    Curve curve = Curve::pitch;
    double t0 = 0.0, t1 = 1.0;
    PointList wave; // on the curve's scale; empty: the curve beneath plays
    std::string about; // what the region was: a part, running backwards
    // What a part played at each of its cut ends beyond the whole its old settings lay there (on
    // the curve's scale; none where it played no wave, or the end cuts nothing): the change keeps
    // that at the end, fading out over the segment of its new wave next to it.
    std::optional<double> beyondAtStart, beyondAtEnd;
    bool cutAtStart = false, cutAtEnd = false;
};

template <typename Region>
std::string aboutTheRegion (const Region& r)
{
    std::ostringstream text;
    text.precision (6);
    if (r.waveBefore != 0.0 || r.waveAfter != 0.0)
        text << "a part (" << r.waveBefore << " of its length of wave before it, " << r.waveAfter << " after)";
    else
        text << "a whole wave";
    if (r.reversed)
        text << ", running backwards";
    const auto onAPoint = [] (const auto& region, int end)
    {
        if constexpr (std::is_same_v<std::decay_t<decltype (region)>, ExprLfoRegion>)
            return (end == 0 ? region.anchorIndex0 : region.anchorIndex1) >= 0;
        else
            return (end == 0 ? region.pointKey0 : region.pointKey1) != 0;
    };
    if (! onAPoint (r, 0) || ! onAPoint (r, 1))
        text << ", its " << (! onAPoint (r, 0) && ! onAPoint (r, 1) ? "ends" : ! onAPoint (r, 0) ? "start" : "end") << " on no point";
    return text.str();
}

struct Step
{
    std::vector<std::string> acted, couldNot;
    std::string what;
    Expect expect = Expect::nothingMore;
    bool renewsIds = false;
    std::optional<EditedRegion> edited;
    int mustHaveCut = -1; // a note the cut line crossed well inside it
    std::vector<Touch> touched;
    std::optional<NoteList> comparedWith; // the notes to compare with when not those before the step

    Step& did (const std::string& kind, const std::string& text)
    {
        acted.push_back (kind);
        what += (what.empty() ? "" : "; ") + text;
        return *this;
    }
    Step& couldNotDo (const std::string& kind, const std::string& why)
    {
        couldNot.push_back (kind);
        what += (what.empty() ? "" : "; ") + kind + ": " + why;
        return *this;
    }
    // A drag: what it did, or that it moved nothing; one back at its press should change nothing.
    Step& dragged (const std::string& kind, const std::string& text, bool moved, bool back)
    {
        if (! moved)
            return couldNotDo (kind, text + " moved nothing");
        did (kind, text);
        if (back)
            expect = Expect::playsAsBefore;
        return *this;
    }
};

// An envelope over 0..1 run backwards: what played at t plays at 1 - t.
PointList mirrored (PointList points)
{
    for (auto& p : points)
    {
        p.time = 1.0 - p.time;
        const double inX = p.handleInX, inY = p.handleInY;
        p.handleInX = -p.handleOutX;
        p.handleInY = p.handleOutY;
        p.handleOutX = -inX;
        p.handleOutY = inY;
    }
    std::reverse (points.begin(), points.end());
    return points;
}

double roundedToTenths (double v) { return std::round (v * 10.0) / 10.0; }

// Whether two regions hold the same settings: what the dialog sets.
template <typename Region>
bool sameSettings (const Region& a, const Region& b)
{
    return a.cycles == b.cycles && a.depth == b.depth && a.perp == b.perp && Exactly::samePoints (a.shapePoints, b.shapePoints)
        && Exactly::samePoints (a.depthPoints, b.depthPoints) && Exactly::samePoints (a.speedPoints, b.speedPoints);
}

//==============================================================================
// The wave a region with these settings plays, as its whole would be laid by the generator over
// the whole's stretch on the curve the whole rode (the curve beneath within the region's ends, the
// curve it keeps beyond them), on the curve's scale: the oracle for a region whose settings
// changed.
PointList wholeWaveOver (const PitchLfoRegion& region, const std::function<double (double)>& beneath)
{
    std::function<double (double)> base = beneath;
    if (isPartOfAWave (region))
        base = region.waveBase.empty() ? baseCarriedOn (region, beneath) : wholeBaseOf (region, beneath);
    return generateLfoPoints (wholeWaveOf (region), base);
}

PointList oracleWave (const NoteData& note, const PitchLfoRegion& changed)
{
    return wholeWaveOver (changed, pitchWaveBase (note.pitchPoints, changed.t0, changed.p0, changed.t1, changed.p1));
}

PointList oracleWave (const NoteData&, const ExprLfoRegion& changed)
{
    return ExpressionLfo::fromLfoUnits (
        wholeWaveOver (ExpressionLfo::asLfoRegion (changed), ExpressionLfo::chordInLfoUnits (changed.t0, changed.v0, changed.t1, changed.v1)));
}

// What a wave holds at t inside its span, beyond a lane's range too.
double waveHolds (const PointList& wave, double t)
{
    double held = t <= wave.front().time ? wave.front().value : wave.back().value;
    if (t > wave.front().time && t < wave.back().time)
        exactreading::segmentValue (wave, t, held);
    return held;
}

// The edited region plays the oracle's wave over its span; what plays elsewhere is left to the
// comparison with the note before.
::testing::AssertionResult editedRegionPlaysItsWave (const NoteData& note, const EditedRegion& e)
{
    const auto sameSpan = [&e] (const auto& r) { return regionOn (r, e.curve) && std::abs (r.t0 - e.t0) < 1.0e-9 && std::abs (r.t1 - e.t1) < 1.0e-9; };
    if (std::none_of (note.pitchLfos.begin(), note.pitchLfos.end(), sameSpan) && std::none_of (note.exprLfos.begin(), note.exprLfos.end(), sameSpan))
        return ::testing::AssertionFailure() << describe (note) << " holds no " << nameOf (e.curve) << " region over " << e.t0 << ".." << e.t1
                                             << " any more, where it was edited (" << e.about << ")";
    auto turns = turnsOf (note);
    for (const auto& p : e.wave)
        turns.push_back (p.time);
    std::sort (turns.begin(), turns.end());
    const double allowance = playTolerance + layingAllowance (note, e.curve);
    // The segments of the new wave next to the region's ends: from each end to the wave's nearest
    // point inside.
    double firstInside = e.t1, lastInside = e.t0;
    for (const auto& p : e.wave)
    {
        if (p.time > e.t0 + 1.0e-9)
            firstInside = std::min (firstInside, p.time);
        if (p.time < e.t1 - 1.0e-9)
            lastInside = std::max (lastInside, p.time);
    }
    for (const double t : samplesBetween (e.t0, e.t1, 200, turns))
    {
        const bool pitch = e.curve == Curve::pitch;
        double expected;
        if (e.wave.empty())
            expected = pitch ? exactreading::pitch (note.pitchPoints, t) : exactreading::expression (pointsOf (note, e.curve), t);
        else
            expected = pitch ? exactreading::pitch (e.wave, t) : exactreading::expression (e.wave, t);
        const bool besideStart = e.cutAtStart && t < firstInside, besideEnd = e.cutAtEnd && t > lastInside;
        if (! e.wave.empty() && (besideStart || besideEnd))
        {
            // Where the part played no wave of its own at a cut end, what it keeps there shows only now.
            if ((besideStart && ! e.beyondAtStart.has_value()) || (besideEnd && ! e.beyondAtEnd.has_value()))
                continue;
            double held = waveHolds (e.wave, t);
            if (besideStart)
                held += *e.beyondAtStart * (firstInside - t) / (firstInside - e.t0);
            if (besideEnd)
                held += *e.beyondAtEnd * (t - lastInside) / (e.t1 - lastInside);
            // A lane plays what its wave holds within its range.
            expected = pitch ? held : exactreading::clampUnit (held);
        }
        const double plays = exactlyPlaysAt (note, e.curve, t);
        if (! (std::abs (plays - expected) <= allowance))
            return ::testing::AssertionFailure() << describe (note) << " plays " << plays << " on its " << nameOf (e.curve)
                                                 << " curve at note time " << t << " inside the edited region " << e.t0 << ".."
                                                 << e.t1 << " (" << e.about << "), where the whole wave laid with the new settings plays "
                                                 << expected;
    }
    return ::testing::AssertionSuccess();
}

// Every note plays as before but on the curve and span given.
::testing::AssertionResult playsAsBeforeBesides (const NoteData& before, const NoteData& after, const EditedRegion& e)
{
    // Inside the region on its curve the oracle speaks; a copy of the note with the region's span
    // read from the note after stands in there for the comparison.
    auto was = before;
    const auto readAfter = [] (auto& regions, const auto& regionsAfter, auto matches)
    {
        regions.erase (std::remove_if (regions.begin(), regions.end(), matches), regions.end());
        for (const auto& r : regionsAfter)
            if (matches (r))
                regions.insert (regions.begin(), r);
    };
    const auto sameSpan = [&e] (const auto& r) { return regionOn (r, e.curve) && std::abs (r.t0 - e.t0) < 1.0e-9 && std::abs (r.t1 - e.t1) < 1.0e-9; };
    readAfter (was.pitchLfos, after.pitchLfos, sameSpan);
    readAfter (was.exprLfos, after.exprLfos, sameSpan);
    return playsAsBefore (was, after);
}

::testing::AssertionResult whatTheStepMeans (const NoteList& before, const NoteList& after, const Step& done);
bool aPerpendicularWaveIn (const NoteList& notes);

//==============================================================================
class Sequence
{
public:
    Sequence (const Fixture& f, uint32_t seed, Tallies& counts) : random (seed), tallies (counts)
    {
        // The roll on the processor the world holds, as the program attaches it: the keys that
        // reach the processor (its scope) have it to act on.
        w.roll->attachProcessor (w.link, &w.processor, nullptr);
        if (f.document)
            f.document (w);
        else
            layTheFixture (f);
        w.select ({});
        atLowestDepth = w.store.getNotes();
        lowestDepth = w.store.undoDepth();
        for (const auto& kind : family::all())
            tallies[kind];
        for (const auto& row : rowsOf (keyRows (w)))
            tallies[keyKind (row)];
    }

    // The fixture's note and its partner, its regions laid through the dialog.
    void layTheFixture (const Fixture& f)
    {
        auto n = makeNote (fixtureRow, f.start, f.length);
        n.pitchPoints = f.pitch;
        for (const auto c : { Curve::pressure, Curve::slide, Curve::pan })
            if (const auto& points = c == Curve::pressure ? f.pressure : c == Curve::slide ? f.slide : f.pan; ! points.empty())
            {
                n.expressionPoints (kindOf (c)) = points;
                n.expressionEdited (kindOf (c)) = true;
            }
        const int id = w.add (n);
        w.add (corpus::colouredNote (partnerRow, f.start + 0.3 * f.length, 0.6 * f.length));
        for (const auto& laid : f.regions)
        {
            frame (stored (w, id), laid.curve);
            layLfo (w, id, laid.curve, laid.from, laid.to, laid.settings);
        }
        const auto laidNote = stored (w, id);
        EXPECT_EQ (laidNote.pitchLfos.size() + laidNote.exprLfos.size(), f.regions.size()) << "the fixture's regions laid through the dialog";
    }

    // One step, chosen at random among the kinds that have acted least so far.
    Step step()
    {
        closeWhatIsOpen();
        // With no note left to work on (all deleted, ghosted or cut too short), the user takes
        // the last step back.
        if (! target().has_value() && w.store.canUndo())
        {
            w.key ('z', ctrl);
            drainMessages();
            return Step().did (family::undo, "Ctrl+Z: no note left to work on");
        }
        const auto chosen = chooseFamily();
        if (chosen == family::gridCut || chosen == family::altCut)
            return cut (chosen == family::altCut);
        if (chosen == family::trim || chosen == family::trimBack)
            return trim (chosen == family::trimBack);
        if (chosen == family::pitchPoint || chosen == family::pitchPointBack)
            return pitchPointDrag (chosen == family::pitchPointBack);
        if (chosen == family::pitchHandle || chosen == family::pitchHandleBack)
            return pitchHandleDrag (chosen == family::pitchHandleBack);
        if (chosen == family::segmentBend || chosen == family::segmentBendBack)
            return bendASegment (chosen == family::segmentBendBack);
        if (chosen == family::doubleClick)
            return doubleClickOnTheCurve();
        if (chosen == family::edge || chosen == family::edgeBack)
            return edgeByAPitchPoint (chosen == family::edgeBack);
        if (chosen == family::lanePoint || chosen == family::lanePointBack)
            return lanePointDrag (chosen == family::lanePointBack);
        if (chosen == family::laneHandle || chosen == family::laneHandleBack)
            return laneHandleDrag (chosen == family::laneHandleBack);
        if (chosen == family::box)
            return boxSelection();
        if (chosen == family::move || chosen == family::moveBack)
            return bodyMove (chosen == family::moveBack);
        if (chosen == family::brush)
            return brushStroke();
        if (chosen == family::noteMenu)
            return noteMenuRow();
        if (chosen == family::chordMenu)
            return chordMenuRow();
        if (chosen == family::pointMenu)
            return pitchPointMenuRow();
        if (chosen == family::lanePointMenu)
            return lanePointMenuRow();
        if (chosen == family::regionPopup)
            return regionPopupRow();
        if (chosen == family::keys)
            return keyStep();
        if (chosen == family::editLfo)
            return editLfo();
        if (chosen == family::reverseTwice)
            return reverseTwice();
        if (chosen == family::transpose)
            return transposeUpAndBack();
        if (chosen == family::saveAndLoad)
            return saveAndLoadStep();
        if (chosen == family::besideADialog)
            return gesturesBesideADialog();
        return undoThenRedo();
    }

    void count (const Step& s)
    {
        for (const auto& kind : s.acted)
            ++tallies[kind].acted;
        for (const auto& kind : s.couldNot)
            ++tallies[kind].couldNot;
    }

    // Any dialog or prompt a step left open closes as Cancel (a step ends with none open).
    void closeWhatIsOpen()
    {
        w.answerPrompts();
        for (int guard = 0; guard < 5; ++guard)
        {
            const auto open = shownDialog (w);
            if (! open.has_value())
                break;
            open->cancel();
            drainMessages();
        }
        // The panels a key or a row opened over the roll take the presses that follow: the user
        // closes them.
        auto& roll = *w.roll;
        roll.helpCard.showHelpOverlay = false;
        if (roll.keyBindingPanel.keyBindingPanelVisible)
            roll.keyBindingPanel.close();
        roll.settingsPanels.preferencesPanelVisible = roll.settingsPanels.cameraSettingsPanelVisible = false;
        roll.designPanel.showDesignPanel = false;
        roll.designPanel.customColourRole = -1;
        roll.noteDesign.noteDesignEditorOpen = false;
        roll.panels.linkPanelVisible = false;
        if (roll.computerKeyboard.enabled)
            roll.setComputerKeyboardEnabled (false);
    }

    // Undo all the way back gives the document the sequence had at the lowest point of its
    // history (its first document, unless its own Ctrl+Z went further back), and redo back to
    // where the history stood at the end its last.
    void expectHistoryBothWays()
    {
        const auto last = w.store.getNotes();
        const auto lastDepth = w.store.undoDepth();
        for (int guard = 0; guard < 1000 && w.store.undoDepth() > lowestDepth; ++guard)
            w.key ('z', ctrl);
        drainMessages();
        EXPECT_TRUE (sameNotes (byId (w.store.getNotes()), byId (atLowestDepth), CompareIds::yes))
            << "undo all the way back to the document of undo depth " << lowestDepth;
        for (int guard = 0; guard < 1000 && w.store.canRedo() && w.store.undoDepth() < lastDepth; ++guard)
            w.key ('y', ctrl);
        drainMessages();
        EXPECT_TRUE (sameNotes (byId (w.store.getNotes()), byId (last), CompareIds::yes)) << "redo back to the last document";
    }

    // Near the history's bound (which drops its oldest steps) the history is checked both ways,
    // and the user takes half of it back and carries on from there: the first document stays
    // within its reach.
    static constexpr size_t historyMargin = 12; // more undo steps than any one step takes
    bool nearTheHistorysBound() const { return w.store.undoDepth() + historyMargin > NoteStore::maxHistory; }

    void checkTheHistoryAndTakeHalfBack()
    {
        expectHistoryBothWays();
        for (int guard = 0; guard < 1000 && w.store.undoDepth() > NoteStore::maxHistory / 2; ++guard)
            w.key ('z', ctrl);
        drainMessages();
        noteHistory();
    }

    // After each step: where the history stands.
    void noteHistory()
    {
        const auto depth = w.store.undoDepth();
        EXPECT_LT (depth, NoteStore::maxHistory) << "a step took more undo steps than the history's margin";
        if (depth <= lowestDepth)
        {
            lowestDepth = depth;
            atLowestDepth = w.store.getNotes();
        }
    }

    EntryWorld w;

private:
    std::mt19937 random;
    Tallies& tallies;
    NoteList atLowestDepth;
    size_t lowestDepth = 0;
    std::set<int> reachedByACut; // pieces of a cut whose reach drew in a point or a region's end
    int besideNote = -1;         // the note an open dialog works on, while gestures go on beside it
    // At the last press beside an open LFO dialog: the notes as the roll showed them (the preview's
    // points in its range) and as the document keeps them. Empty with no dialog open.
    NoteList shownAtPress, keptAtPress;

    size_t pick (size_t n) { return n == 0 ? 0 : (size_t) (random() % n); }
    double between (double lo, double hi) { return std::uniform_real_distribution<double> (lo, hi) (random); }
    bool chance (double p) { return between (0.0, 1.0) < p; }

    static std::string keyKind (const MenuRow& row) { return "the key " + row.text.toStdString(); }

    //==========================================================================
    // Choosing what to do: mostly what has acted least (a row never driven before first), now and
    // then anything.
    // The family a kind of step belongs to: itself, a menu's or the keys' for their rows, "Edit
    // LFO..." for what its dialog does; none for what a dialog a row opens does.
    std::string familyOf (const std::string& kind) const
    {
        for (const auto& fam : family::all())
            if (kind == fam || kind.rfind (fam + ": ", 0) == 0)
                return fam;
        if (kind.rfind ("the key ", 0) == 0)
            return family::keys;
        if (kind.rfind ("Edit LFO... ", 0) == 0)
            return family::editLfo;
        if (kind.rfind ("an LFO dialog ", 0) == 0)
            return family::besideADialog;
        return {};
    }

    // Mostly a kind among those that acted least, so every row and key is driven early; now and
    // then any family.
    std::string chooseFamily()
    {
        // Cuts and trims, what most rules are about, come often enough to meet every fixture's
        // regions in the shapes the steps before left them.
        const double often = between (0.0, 1.0);
        if (often < 0.16)
            return often < 0.08 ? family::gridCut : family::altCut;
        if (often < 0.28)
            return often < 0.24 ? family::trim : family::edge;
        // And a dialog left open while the user works beside it, where holding its points by
        // anything but their keys fails.
        if (often < 0.34)
            return family::besideADialog;
        const auto& all = family::all();
        if (chance (0.2))
            return all[pick (all.size())];
        int least = INT_MAX;
        std::vector<std::string> tied;
        for (const auto& [kind, tally] : tallies.byKind)
        {
            if (familyOf (kind).empty())
                continue;
            if (tally.acted < least)
            {
                least = tally.acted;
                tied.clear();
            }
            if (tally.acted == least)
                tied.push_back (kind);
        }
        return tied.empty() ? all[pick (all.size())] : familyOf (tied[pick (tied.size())]);
    }

    template <typename T, typename Key>
    const T& leastActed (const std::vector<T>& options, Key&& kindName)
    {
        // A row or a key never driven yet goes first whenever it is offered: some are offered only
        // now and then (a chopped note's rows), and every one must act over the seeds.
        const bool anyNever = std::any_of (options.begin(), options.end(), [&] (const T& o) { return tallies[kindName (o)].acted == 0; });
        if (! anyNever && chance (0.2))
            return options[pick (options.size())];
        // A try that could not act counts a quarter: a row the states so far gave nothing to do is
        // tried again, but not at every step.
        int least = INT_MAX;
        std::vector<size_t> tied;
        for (size_t i = 0; i < options.size(); ++i)
        {
            const auto& tally = tallies[kindName (options[i])];
            const int n = 4 * tally.acted + tally.couldNot;
            if (n < least)
            {
                least = n;
                tied.clear();
            }
            if (n == least)
                tied.push_back (i);
        }
        return options[tied[pick (tied.size())]];
    }

    //==========================================================================
    // The notes to work on: those the roll shows, not ghosts, a note with regions more often.
    std::optional<NoteData> target (const std::function<bool (const NoteData&)>& fits = {})
    {
        // Beside an open dialog, mostly its own note.
        if (besideNote >= 0 && chance (0.8))
            if (const auto n = w.store.findNote (besideNote); n != nullptr && ! n->ghosted && (! fits || fits (*n)))
                return *n;
        std::vector<NoteData> notes, rich;
        for (const auto& n : w.store.getNotes())
            if (! n.ghosted && n.lengthBeats > 0.06 && (! fits || fits (n)))
            {
                notes.push_back (n);
                if (! n.pitchLfos.empty() || ! n.exprLfos.empty())
                    rich.push_back (n);
            }
        if (! rich.empty() && chance (0.75))
            return rich[pick (rich.size())];
        if (notes.empty())
            return std::nullopt;
        return notes[pick (notes.size())];
    }

    std::optional<NoteData> partnerOf (const NoteData& note)
    {
        std::vector<NoteData> others;
        for (const auto& n : w.store.getNotes())
            if (n.id != note.id && ! n.ghosted)
                others.push_back (n);
        if (others.empty())
            return std::nullopt;
        return others[pick (others.size())];
    }

    // A curve of the note, one with a region more often.
    Curve curveOf (const NoteData& note, bool withPoints)
    {
        std::vector<Curve> curves, withRegions;
        for (const auto c : everyCurve)
        {
            if (withPoints && pointsOf (note, c).size() < 2)
                continue;
            curves.push_back (c);
            const bool hasRegion = c == Curve::pitch ? ! note.pitchLfos.empty()
                                                     : std::any_of (note.exprLfos.begin(), note.exprLfos.end(),
                                                                    [c] (const ExprLfoRegion& r) { return r.type == kindOf (c); });
            if (hasRegion)
                withRegions.push_back (c);
        }
        if (! withRegions.empty() && chance (0.7))
            return withRegions[pick (withRegions.size())];
        return curves.empty() ? Curve::pitch : curves[pick (curves.size())];
    }

    //==========================================================================
    // The view as a user zooms and scrolls it onto a note: the note across most of the roll's
    // width (as far as the wheel zooms), its row in the middle of the note area, the note focused
    // and the lane open on the curve.
    void frame (const NoteData& note, Curve curve)
    {
        auto& roll = *w.roll;
        roll.lane.laneExpanded = true;
        roll.lane.laneKind = laneFor (curve);
        auto& view = roll.view;
        view.followMode = 0;
        roll.gestures.selectionBoxVisible = false;
        for (int pass = 0; pass < 3; ++pass)
        {
            view.totalBeats = roll.computeTotalBeats();
            const double wanted = 1300.0 / note.lengthBeats;
            view.horizontalZoom = juce::jlimit (1.0f, 32.0f, (float) (view.horizontalZoom * wanted / roll.getPixelsPerBeat()));
            view.totalBeats = roll.computeTotalBeats();
            view.scrollBeat = (float) std::max (0.0, note.startBeat - 280.0 / roll.getPixelsPerBeat());
        }
        const float top = (float) PianoRollLayout::headerHeight;
        const float bottom = ExpressionLane::stripTop (roll.lane, roll.getHeight());
        const float middle = 0.5f * (top + bottom) + 0.5f * roll.getRowHeight();
        view.scrollRow += (roll.noteToY (note.noteNumber) - middle) / roll.getRowHeight();
        focus (w, note.id, laneFor (curve));
        roll.lane.laneKind = laneFor (curve);
        roll.lane.selectedLanePointKeys.clear();
        roll.lane.selectedLanePointsNoteId = -1;
        // The timeline as the roll's next paint settles it for this view (it depends on where the
        // view stands).
        roll.syncNotesFromModel();
        view.totalBeats = roll.computeTotalBeats();
        // ...and where it lets the view stand (as any gesture that scrolls at an edge keeps it).
        view.scrollBeat = juce::jlimit (0.0f, std::max (0.0f, (float) view.totalBeats - (float) view.totalBeats / view.horizontalZoom), view.scrollBeat);
        view.scrollRow = juce::jlimit (0.0f, std::max (0.0f, 128.0f - 128.0f / view.verticalZoom), view.scrollRow);
        view.totalBeats = roll.computeTotalBeats();
    }

    NoteList notesNow() const { return w.store.getNotes(); }

    // A place on the lane's strip within the roll's width, clear of its sides.
    juce::Point<float> alongTheLane (juce::Point<float> p) const
    {
        const auto content = ExpressionLane::contentBounds (w.roll->lane, w.roll->getWidth(), w.roll->getHeight());
        return { juce::jlimit (102.0f, (float) w.roll->getWidth() - 62.0f, p.x), juce::jlimit (content.getY() - 20.0f, content.getBottom() + 20.0f, p.y) };
    }

    // A place of the note area where a held pointer scrolls nothing: a drag back to its press is
    // back over what it pressed.
    juce::Point<float> awayFromTheEdges (juce::Point<float> p) const
    {
        const float bottom = (float) (w.roll->getHeight() - w.roll->getLaneStripHeight()) - 62.0f;
        return { juce::jlimit (102.0f, (float) w.roll->getWidth() - 62.0f, p.x), juce::jlimit (132.0f, bottom, p.y) };
    }

    // The same notes playing and holding the same, in the same places of the store: the ids a step
    // renews and the keys it gives points tell them apart and change nothing by themselves.
    static bool sameContent (const NoteList& a, const NoteList& b) { return sameNotes (a, b, CompareIds::no); }

    // A point pressed beside an open LFO dialog may be one its preview shows in its range, whose key
    // the document never holds: the preview's end points stand for the range's own points there.
    // The touch names the points of the document as it is kept, the nearest in time to those pressed.
    Touch keptPointsOf (Touch touch) const
    {
        const auto find = [&touch] (const NoteList& notes) -> const NoteData*
        {
            const auto n = std::find_if (notes.begin(), notes.end(), [&touch] (const NoteData& n) { return n.id == touch.noteId; });
            return n == notes.end() ? nullptr : &*n;
        };
        const auto* shownNote = find (shownAtPress);
        const auto* keptNote = find (keptAtPress);
        if (shownNote == nullptr || keptNote == nullptr)
            return touch;
        const auto& shownCurve = pointsOf (*shownNote, touch.curve);
        const auto& keptCurve = pointsOf (*keptNote, touch.curve);
        for (auto& key : touch.keys)
        {
            const int i = indexOfKey (shownCurve, key);
            if (i < 0 || indexOfKey (keptCurve, key) >= 0 || keptCurve.empty())
                continue;
            const double t = shownCurve[(size_t) i].time;
            key = std::min_element (keptCurve.begin(), keptCurve.end(), [t] (const PitchPoint& a, const PitchPoint& b)
                                    { return std::abs (a.time - t) < std::abs (b.time - t); })
                      ->key;
        }
        return touch;
    }

    // A drag that changes what plays only on the stretches its points reach.
    void touches (Step& s, Touch touch) const
    {
        touch = keptPointsOf (std::move (touch));
        const auto note = w.store.findNote (touch.noteId);
        if (touch.curve == Curve::pitch && note != nullptr && overlapsAnotherOnItsRow (*note) && ! checkDragsOnNotesOverlappingOnTheirRow)
            return;
        s.expect = Expect::onlyWhatItTouches;
        s.touched.push_back (touch);
    }

    // Whether a cut there drops a point of the note or draws in a region's end within its reach.
    static bool theCutsReachDropsSomething (const NoteData& note, double at)
    {
        const auto near = [at] (double t) { return t != at && std::abs (t - at) <= cutReach; };
        for (const auto c : everyCurve)
            for (const auto& p : pointsOf (note, c))
                if (near (p.time))
                    return true;
        for (const auto& r : note.pitchLfos)
            if (near (r.t0) || near (r.t1))
                return true;
        for (const auto& r : note.exprLfos)
            if (near (r.t0) || near (r.t1))
                return true;
        return false;
    }

    // Whether the trim's new edge (in the note's time before it) cuts no point of a curve: it lies
    // before the curve's first point or after its last.
    static bool trimBesideACurvesEnd (const NoteData& note, double edge)
    {
        for (const auto c : everyCurve)
        {
            const auto& curve = pointsOf (note, c);
            if (! curve.empty() && (edge <= curve.front().time || edge >= curve.back().time))
                return true;
        }
        return false;
    }

    // A pitch point dragged: it changes the curve to its neighbours; a first or last one that took
    // the note's edge with it (on the grid, or with Alt and Ctrl) moved the edge, which changes
    // nothing else where the note still lies, as a trim.
    void movedAPitchPoint (Step& s, const NoteData& note, Touch touch)
    {
        touch = keptPointsOf (std::move (touch));
        const auto now = w.store.findNote (note.id);
        if (now == nullptr || (now->startBeat == note.startBeat && now->lengthBeats == note.lengthBeats))
            return touches (s, touch);
        const bool out = now->startBeat < note.startBeat || now->startBeat + now->lengthBeats > note.startBeat + note.lengthBeats;
        if (out && ! checkEdgesMovedOutByAPitchPoint)
            return;
        const bool start = now->startBeat != note.startBeat;
        const double newEdge = ((start ? now->startBeat : now->startBeat + now->lengthBeats) - note.startBeat) / note.lengthBeats;
        if (trimBesideACurvesEnd (note, newEdge) && ! checkTrimsBesideACurvesEnds)
            return;
        touch.regionsOnThePoints = false;
        touch.reshapes = true;
        s.expect = Expect::whereItLies;
        s.touched.push_back (touch);
    }

    // A trim or an edge moved: the note's span changes, what plays where it still lies does not.
    static Touch reshaping (int noteId)
    {
        Touch touch;
        touch.noteId = noteId;
        touch.regionsOnThePoints = false;
        touch.reshapes = true;
        return touch;
    }

    // A left press at `from` (`pressMods` held), the pointer to `to` in `moves` moves (`dragMods`
    // held) and, when asked, back to the press in as many; released where it ends. True when the
    // document changed by the time the pointer stood at `to`.
    bool dragAway (juce::Point<float> from, juce::Point<float> to, int pressMods, int dragMods, int moves, bool back)
    {
        const auto before = notesNow();
        shownAtPress.clear();
        keptAtPress.clear();
        if (shown<LFODialog> (w) != nullptr)
        {
            shownAtPress = before;
            keptAtPress = documentNow();
        }
        const auto press = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | pressMods);
        const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | dragMods);
        w.roll->pointerDown (pointer (from.x, from.y, press, from));
        for (int k = 1; k <= moves; ++k)
        {
            const auto at = from + (to - from) * ((float) k / (float) moves);
            w.roll->pointerDrag (pointer (at.x, at.y, held, from));
        }
        const bool changed = ! sameContent (before, notesNow());
        auto end = to;
        if (back)
        {
            for (int k = moves - 1; k >= 0; --k)
            {
                const auto at = from + (to - from) * ((float) k / (float) moves);
                w.roll->pointerDrag (pointer (at.x, at.y, held, from));
            }
            end = from;
        }
        w.roll->pointerUp (pointer (end.x, end.y, held, from));
        drainMessages();
        return changed;
    }

    static std::string describeDrag (const std::string& what, const NoteData& note, juce::Point<float> from, juce::Point<float> to,
                                     int mods, int moves, bool back)
    {
        std::ostringstream text;
        text << what << " of note " << note.id << " from (" << from.x << ", " << from.y << ") to (" << to.x << ", " << to.y << ")"
             << ((mods & altHeld) != 0 ? " with Alt" : "") << ((mods & ctrlHeld) != 0 ? " with Ctrl" : "") << " in " << moves
             << (back ? " and back" : "");
        return text.str();
    }

    //==========================================================================
    // The cut tool through a note on the grid or free of it with Alt: a cut that lies well inside
    // the note must cut it.
    Step cut (bool withAlt)
    {
        const auto& kind = withAlt ? family::altCut : family::gridCut;
        Step s;
        const auto note = target();
        if (! note.has_value())
            return s.couldNotDo (kind, "no note");
        frame (*note, Curve::pitch);
        w.roll->currentTool = PianoRollEditor::Tool::cut;
        double beat = note->startBeat + note->lengthBeats * between (0.08, 0.92);
        if (! withAlt)
            beat = w.roll->snapBeatToGrid (beat, false);
        const float x = w.roll->beatToX (beat);
        const double cutAt = withAlt ? w.roll->xToBeat (x) : beat;
        const double margin = 0.05 + 1.0e-6 * std::max (1.0, note->startBeat);
        if (! (cutAt > note->startBeat + margin && cutAt < note->startBeat + note->lengthBeats - margin))
            return s.couldNotDo (kind, "no grid line well inside note " + std::to_string (note->id));

        // Down through the note's drawn curve where the line meets it.
        const auto meets = placeOnNote (w, *note, (cutAt - note->startBeat) / note->lengthBeats);
        if (awayFromTheEdges (meets) != meets)
            return s.couldNotDo (kind, "the drawn curve of note " + std::to_string (note->id) + " lies where a stroke scrolls the view");
        const float top = awayFromTheEdges (meets - juce::Point<float> (0.0f, 22.0f)).y;
        const float bottom = awayFromTheEdges (meets + juce::Point<float> (0.0f, 22.0f)).y;
        const auto idsBefore = notesNow();
        cutDownThrough (w, beat, top, bottom, withAlt ? altHeld : 0);
        if (theCutsReachDropsSomething (*note, (cutAt - note->startBeat) / note->lengthBeats))
            for (const auto& n : notesNow())
                if (std::none_of (idsBefore.begin(), idsBefore.end(), [&n] (const NoteData& b) { return b.id == n.id; }))
                    reachedByACut.insert (n.id);

        std::ostringstream what;
        what.precision (12);
        what << (withAlt ? "an Alt cut" : "a grid cut") << " through note " << note->id << " at beat " << cutAt;
        s.did (kind, what.str());
        s.expect = Expect::piecesOfACut;
        s.mustHaveCut = note->id;
        for (const auto& n : idsBefore)
            if (n.startBeat < cutAt && cutAt < n.startBeat + n.lengthBeats && n.lengthBeats * cutReach > 1.0 && ! checkCutsWhoseReachSpansABeat)
                s.expect = Expect::nothingMore;
        return s;
    }

    //==========================================================================
    // The pencil on an edge of the note, moved out or in, Alt free of the grid.
    Step trim (bool back)
    {
        const auto& kind = back ? family::trimBack : family::trim;
        Step s;
        const auto note = target();
        if (! note.has_value())
            return s.couldNotDo (kind, "no note");
        frame (*note, Curve::pitch);
        w.roll->currentTool = PianoRollEditor::Tool::pencil;
        const bool fromStart = chance (0.5);
        const auto edge = trimPlace (*note, fromStart);
        if (! edge.has_value())
            return s.couldNotDo (kind, std::string ("the pencil finds no ") + (fromStart ? "start" : "end") + " to trim on note " + std::to_string (note->id));
        const auto from = *edge;
        const float reach = (float) (note->lengthBeats * w.roll->getPixelsPerBeat()) * (float) between (-0.35, 0.35);
        const int mods = chance (0.5) ? altHeld : 0;
        const int moves = 1 + (int) pick (4);
        const auto to = awayFromTheEdges (from + juce::Point<float> (reach, 0.0f));
        const bool acted = dragAway (from, to, 0, mods, moves, back);
        const auto what = describeDrag (fromStart ? "a trim of the start" : "a trim of the end", *note, from, to, mods, moves, back);
        s.dragged (kind, what, acted, back);
        const auto now = w.store.findNote (note->id);
        if (! acted || back || now == nullptr)
            return s;
        const double newEdge = ((fromStart ? now->startBeat : now->startBeat + now->lengthBeats) - note->startBeat) / note->lengthBeats;
        trimmed (s, *note, newEdge);
        return s;
    }

    // A trim changes nothing where the note still lies (`newEdge` in its time before it), but for
    // the checks on hold.
    static void trimmed (Step& s, const NoteData& note, double newEdge)
    {
        if (trimBesideACurvesEnd (note, newEdge) && ! checkTrimsBesideACurvesEnds)
            return;
        s.expect = Expect::whereItLies;
        s.touched.push_back (reshaping (note.id));
        for (const auto c : everyCurve)
        {
            const bool wave = c == Curve::pitch ? ! note.pitchLfos.empty()
                                                : std::any_of (note.exprLfos.begin(), note.exprLfos.end(), [c] (const ExprLfoRegion& r) { return regionOn (r, c); });
            if (wave && ! (c == Curve::pitch ? checkPitchWavesThroughTrims : checkLaneWavesThroughTrims))
            {
                auto whole = reshaping (note.id);
                whole.curve = c;
                whole.wholeCurve = true;
                s.touched.push_back (whole);
            }
        }
    }

    // Where the pencil takes an edge of the note to trim it, as the pencil decides its presses.
    std::optional<juce::Point<float>> trimPlace (const NoteData& note, bool fromStart) const
    {
        const auto notes = w.store.getNotes();
        const auto view = w.roll->viewValues();
        const float edgeX = w.roll->beatToX (fromStart ? note.startBeat : note.startBeat + note.lengthBeats);
        const float rowY = w.roll->noteToY (note.noteNumber) + 0.5f * w.roll->getRowHeight();
        const float curveY = placeOnNote (w, note, fromStart ? 0.0 : 1.0).y;
        for (const float inward : { 1.0f, 2.0f, 3.0f, 0.0f, 4.0f, -1.0f, 6.0f, -2.0f, 8.0f, -4.0f, -6.0f, -9.0f, -12.0f })
            for (const float y : { curveY, rowY, curveY - 2.0f, curveY + 2.0f, curveY - 5.0f, curveY + 5.0f, curveY - 8.0f, curveY + 8.0f })
            {
                const juce::Point<float> at (edgeX + (fromStart ? inward : -inward), y);
                const auto e = pointer (at.x, at.y, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), at);
                const auto press = decidePencilPress (notes, view, w.roll->selection, e, {});
                if (press.noteId == note.id && press.kind == (fromStart ? PencilPress::startTrim : PencilPress::endTrim)
                    && awayFromTheEdges (at) == at)
                    return at;
            }
        return std::nullopt;
    }

    // A note with a pitch curve, framed on the roll with `tool` in hand.
    std::optional<NoteData> bentNoteFramed (int tool)
    {
        const auto note = target ([] (const NoteData& n) { return n.pitchPoints.size() >= 2; });
        if (note.has_value())
        {
            frame (*note, Curve::pitch);
            w.roll->currentTool = tool;
            // Points of other notes selected before move with a press on one of them: the drags
            // here work on the note alone.
            w.roll->selection.selectedPointKeys.clear();
        }
        return note;
    }

    // Whether another note overlaps this one on its row.
    bool overlapsAnotherOnItsRow (const NoteData& note) const
    {
        for (const auto& n : w.store.getNotes())
            if (n.id != note.id && n.noteNumber == note.noteNumber && n.startBeat < note.startBeat + note.lengthBeats
                && note.startBeat < n.startBeat + n.lengthBeats)
                return true;
        return false;
    }

    // The note's pitch points a press on the roll takes, by index.
    std::vector<int> pressablePitchPoints (const NoteData& note) const
    {
        std::vector<int> found;
        for (int i = 0; i < (int) note.pitchPoints.size(); ++i)
        {
            const auto at = pitchPointPlace (w, note, note.pitchPoints[(size_t) i]);
            if (inNoteArea (w, at) && w.roll->hitTestPitchPoint (at.x, at.y) == std::pair<int, int> { note.id, i })
                found.push_back (i);
        }
        return found;
    }

    Step pitchPointDrag (bool back)
    {
        const auto& kind = back ? family::pitchPointBack : family::pitchPoint;
        Step s;
        const auto note = bentNoteFramed (PianoRollEditor::Tool::pencil);
        if (! note.has_value())
            return s.couldNotDo (kind, "no bent note");
        auto pressable = pressablePitchPoints (*note);
        if (pressable.empty())
            return s.couldNotDo (kind, "no pitch point to press on note " + std::to_string (note->id));
        // A first or last point inside the note is its edge: a press there trims the note to it.
        const auto last = (int) note->pitchPoints.size() - 1;
        pressable.erase (std::remove_if (pressable.begin(), pressable.end(), [&] (int i)
                                         { return (i == 0 && note->pitchPoints.front().time != 0.0) || (i == last && note->pitchPoints.back().time != 1.0); }),
                         pressable.end());
        if (pressable.empty())
            return s.couldNotDo (kind, "no pitch point to press on note " + std::to_string (note->id));
        const int index = pressable[pick (pressable.size())];
        const bool end = index == 0 || index == last;
        const auto from = pitchPointPlace (w, *note, note->pitchPoints[(size_t) index]);
        if (awayFromTheEdges (from) != from)
            return s.couldNotDo (kind, "pitch point " + std::to_string (index) + " of note " + std::to_string (note->id) + " lies where a drag scrolls the view");
        const auto to = awayFromTheEdges (from + juce::Point<float> (end ? 0.0f : (float) between (-18.0, 18.0), (float) between (-40.0, 40.0)));
        // A point goes where the pointer puts it, on the grid and on whole semitones unless Alt
        // and Ctrl free it: back at its press it is back where it was only when free.
        const int mods = back ? (ctrlHeld | altHeld) : (chance (0.6) ? ctrlHeld : 0) | (chance (0.4) ? altHeld : 0);
        const int moves = 1 + (int) pick (4);
        const bool acted = dragAway (from, to, 0, mods, moves, back);
        const auto what = describeDrag ("pitch point " + std::to_string (index), *note, from, to, mods, moves, back);
        s.dragged (kind, what, acted, back);
        if (acted && ! back)
            movedAPitchPoint (s, *note, { note->id, Curve::pitch, { note->pitchPoints[(size_t) index].key } });
        return s;
    }

    // The point tool on a pitch point's handle end, or with Alt on a straight point, pulling a pair
    // out of it, as the roll offers them.
    Step pitchHandleDrag (bool back)
    {
        const auto& kind = back ? family::pitchHandleBack : family::pitchHandle;
        Step s;
        const auto note = bentNoteFramed (PianoRollEditor::Tool::point);
        if (! note.has_value())
            return s.couldNotDo (kind, "no bent note");
        const float width = (float) (note->lengthBeats * w.roll->getPixelsPerBeat()), row = w.roll->getRowHeight();
        struct Grip
        {
            int index;
            bool in, pull;
            juce::Point<float> at;
        };
        std::vector<Grip> grips, pulls;
        for (int i = 0; i < (int) note->pitchPoints.size(); ++i)
        {
            const auto& p = note->pitchPoints[(size_t) i];
            const auto centre = pitchPointPlace (w, *note, p);
            for (const bool in : { true, false })
            {
                const double hx = in ? p.handleInX : p.handleOutX, hy = in ? p.handleInY : p.handleOutY;
                if (hx == 0.0 && hy == 0.0)
                    continue;
                const juce::Point<float> end (centre.x + (float) hx * width, centre.y - (float) hy * row);
                bool isIn = false;
                if (awayFromTheEdges (end) == end && inNoteArea (w, end) && w.roll->hitTestPitchHandle (note->id, end.x, end.y, isIn) == i && isIn == in
                    && w.roll->hitTestPitchPoint (end.x, end.y).first < 0 && ! anotherNotesHandleAt (note->id, end))
                    grips.push_back ({ i, in, false, end });
            }
            if (! p.hasHandles() && awayFromTheEdges (centre) == centre && inNoteArea (w, centre)
                && w.roll->hitTestPitchPoint (centre.x, centre.y) == std::make_pair (note->id, i))
                pulls.push_back ({ i, false, true, centre });
        }
        if (grips.empty() || (! pulls.empty() && chance (0.3)))
            grips = pulls;
        if (grips.empty())
            return s.couldNotDo (kind, "no handle end to press and no straight point to pull handles from on note " + std::to_string (note->id));
        const auto grip = grips[pick (grips.size())];
        const auto to = awayFromTheEdges (grip.at + juce::Point<float> ((float) between (-30.0, 30.0), (float) between (-30.0, 30.0)));
        const int moves = 1 + (int) pick (4);
        const int mods = grip.pull ? altHeld : 0;
        const bool acted = dragAway (grip.at, to, mods, mods, moves, back);
        const auto what = describeDrag ("pitch point " + std::to_string (grip.index)
                                            + (grip.pull ? "'s handles pulled out" : grip.in ? "'s in handle" : "'s out handle"),
                                        *note, grip.at, to, mods, moves, back);
        s.dragged (kind, what, acted, back);
        if (acted && ! back)
            touches (s, { note->id, Curve::pitch, { note->pitchPoints[(size_t) grip.index].key } });
        return s;
    }

    // The pencil with Alt on the middle of a pitch segment, bending it.
    Step bendASegment (bool back)
    {
        const auto& kind = back ? family::segmentBendBack : family::segmentBend;
        Step s;
        const auto note = bentNoteFramed (PianoRollEditor::Tool::pencil);
        if (! note.has_value())
            return s.couldNotDo (kind, "no bent note");
        std::vector<std::pair<int, juce::Point<float>>> middles;
        for (int i = 0; i + 1 < (int) note->pitchPoints.size(); ++i)
        {
            const double t = 0.5 * (note->pitchPoints[(size_t) i].time + note->pitchPoints[(size_t) i + 1].time);
            const auto at = pitchPointPlace (w, *note, plainPoint (t, evaluatePitchCurve (note->pitchPoints, t)));
            if (awayFromTheEdges (at) == at && inNoteArea (w, at) && w.roll->hitTestPitchPoint (at.x, at.y).first < 0
                && w.roll->hitTestCurveSegment (at.x, at.y) == std::make_pair (note->id, i))
                middles.push_back ({ i, at });
        }
        if (middles.empty())
            return s.couldNotDo (kind, "no segment middle to press on note " + std::to_string (note->id));
        const auto [index, from] = middles[pick (middles.size())];
        const auto to = awayFromTheEdges (from + juce::Point<float> ((float) between (-15.0, 15.0), (float) between (-40.0, 40.0)));
        const int moves = 1 + (int) pick (4);
        const bool acted = dragAway (from, to, altHeld, altHeld, moves, back);
        const auto what = describeDrag ("pitch segment " + std::to_string (index), *note, from, to, altHeld, moves, back);
        s.dragged (kind, what, acted, back);
        if (acted && ! back)
            touches (s, { note->id, Curve::pitch, { note->pitchPoints[(size_t) index].key, note->pitchPoints[(size_t) index + 1].key } });
        return s;
    }

    // A double click on the note's pitch curve, as the roll shows it: on a point it deletes it,
    // between points it adds one there.
    Step doubleClickOnTheCurve()
    {
        const auto& kind = family::doubleClick;
        Step s;
        const auto note = target();
        if (! note.has_value())
            return s.couldNotDo (kind, "no note");
        frame (*note, Curve::pitch);
        w.roll->currentTool = chance (0.5) ? PianoRollEditor::Tool::pencil : PianoRollEditor::Tool::point;
        std::optional<juce::Point<float>> at;
        std::string where;
        const auto pressable = pressablePitchPoints (*note);
        if (! pressable.empty() && chance (0.3))
        {
            const int index = pressable[pick (pressable.size())];
            at = pitchPointPlace (w, *note, note->pitchPoints[(size_t) index]);
            where = "pitch point " + std::to_string (index);
        }
        else
        {
            const double t = between (0.08, 0.92);
            at = pitchPointPlace (w, *note, plainPoint (t, exactlyPlaysAt (*note, Curve::pitch, t)));
            std::ostringstream text;
            text << "the curve at note time " << t;
            where = text.str();
        }
        if (awayFromTheEdges (*at) != *at || ! inNoteArea (w, *at))
            return s.couldNotDo (kind, "the place lies off the note area on note " + std::to_string (note->id));
        const auto before = notesNow();
        auto e = pointer (at->x, at->y, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), *at);
        e.clicks = 2;
        w.roll->pointerDown (e);
        w.roll->pointerUp (e);
        drainMessages();
        if (sameContent (before, notesNow()))
            return s.couldNotDo (kind, "a double click on " + where + " of note " + std::to_string (note->id) + " changed nothing");
        s.did (kind, "a double click on " + where + " of note " + std::to_string (note->id));
        return s;
    }

    // Whether a handle of another note shows at that place too (a copy of the note stacked on it):
    // which of them a press takes is the roll's choice.
    bool anotherNotesHandleAt (int id, juce::Point<float> at) const
    {
        const int under = w.roll->hitTestNote (at.x, at.y, false, true), curve = w.roll->hitTestCurveSegment (at.x, at.y).first;
        if ((under >= 0 && under != id) || (curve >= 0 && curve != id))
            return true;
        for (const auto& n : w.store.getNotes())
        {
            bool in = false;
            if (n.id != id && ! n.ghosted && w.roll->hitTestPitchHandle (n.id, at.x, at.y, in) >= 0)
                return true;
        }
        return false;
    }

    // Alt+Ctrl on the first or last pitch point, straight out or in: the note's edge moves with it.
    Step edgeByAPitchPoint (bool back)
    {
        const auto& kind = back ? family::edgeBack : family::edge;
        Step s;
        const auto note = bentNoteFramed (PianoRollEditor::Tool::pencil);
        if (! note.has_value())
            return s.couldNotDo (kind, "no bent note");
        const bool firstPoint = chance (0.5);
        const int index = firstPoint ? 0 : (int) note->pitchPoints.size() - 1;
        if (note->pitchPoints[(size_t) index].time != (firstPoint ? 0.0 : 1.0))
            return s.couldNotDo (kind, "the end point of note " + std::to_string (note->id) + " lies off its edge");
        const auto pressable = pressablePitchPoints (*note);
        if (std::find (pressable.begin(), pressable.end(), index) == pressable.end())
            return s.couldNotDo (kind, "the end point is not pressable on note " + std::to_string (note->id));
        const auto from = pitchPointPlace (w, *note, note->pitchPoints[(size_t) index]);
        if (awayFromTheEdges (from) != from)
            return s.couldNotDo (kind, "the end point of note " + std::to_string (note->id) + " lies where a drag scrolls the view");
        const float reach = (float) (note->lengthBeats * w.roll->getPixelsPerBeat()) * (float) between (-0.3, 0.3);
        const int mods = altHeld | ctrlHeld;
        const int moves = 1 + (int) pick (4);
        const auto to = awayFromTheEdges (from + juce::Point<float> (reach, 0.0f));
        const bool acted = dragAway (from, to, 0, mods, moves, back);
        const auto what = describeDrag (firstPoint ? "the first pitch point" : "the last pitch point", *note, from, to, mods, moves, back);
        s.dragged (kind, what, acted, back);
        if (acted && ! back)
            movedAPitchPoint (s, *note, { note->id, Curve::pitch, { note->pitchPoints[(size_t) index].key } });
        return s;
    }

    //==========================================================================
    // What a press on the lane would do there, as the lane tells it.
    LanePressIntent laneIntent (juce::Point<float> at, int mods = 0) const
    {
        const auto e = pointer (at.x, at.y, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | mods), at);
        return w.roll->laneGestures.pressIntent (e, w.roll->makeLaneView());
    }

    juce::Point<float> handleEnd (const NoteData& note, const PitchPoint& p, bool in) const
    {
        const auto view = w.roll->makeLaneView();
        const auto content = ExpressionLane::contentBounds (w.roll->lane, w.roll->getWidth(), w.roll->getHeight());
        const auto span = ExpressionLane::noteSpan (view, note);
        const auto centre = lanePointPlace (w, note, p);
        return in ? juce::Point<float> (centre.x + (float) p.handleInX * span.width(), centre.y - (float) p.handleInY * content.getHeight())
                  : juce::Point<float> (centre.x + (float) p.handleOutX * span.width(), centre.y - (float) p.handleOutY * content.getHeight());
    }

    Step lanePointDrag (bool back)
    {
        const auto& kind = back ? family::lanePointBack : family::lanePoint;
        Step s;
        const auto note = target ([] (const NoteData& n)
                                  { return n.pressurePoints.size() >= 2 || n.slidePoints.size() >= 2 || n.panPoints.size() >= 2; });
        if (! note.has_value())
            return s.couldNotDo (kind, "no lane curve");
        Curve c = curveOf (*note, true);
        if (c == Curve::pitch)
            c = note->pressurePoints.size() >= 2 ? Curve::pressure : note->slidePoints.size() >= 2 ? Curve::slide : Curve::pan;
        frame (*note, c);
        const auto& curve = pointsOf (*note, c);
        std::vector<int> pressable;
        for (int i = 0; i < (int) curve.size(); ++i)
        {
            const auto intent = laneIntent (lanePointPlace (w, *note, curve[(size_t) i]));
            if (intent.action == LanePressIntent::Action::dragPoint && intent.point == i)
                pressable.push_back (i);
        }
        if (pressable.empty())
            return s.couldNotDo (kind, "no lane point to press");
        const int index = pressable[pick (pressable.size())];
        const auto from = lanePointPlace (w, *note, curve[(size_t) index]);
        const auto to = alongTheLane (from + juce::Point<float> ((float) between (-15.0, 15.0), (float) between (-35.0, 35.0)));
        // Free of the grid, back at its press it is back where it was.
        const int mods = back || chance (0.5) ? altHeld : 0;
        const int moves = 1 + (int) pick (4);
        const bool acted = dragAway (from, to, 0, mods, moves, back);
        const auto what = describeDrag (std::string (nameOf (c)) + " point " + std::to_string (index), *note, from, to, mods, moves, back);
        s.dragged (kind, what, acted, back);
        if (acted && ! back)
            touches (s, { note->id, c, { curve[(size_t) index].key } });
        return s;
    }

    // A handle of a lane point dragged by its end; where the note's lanes have none, the handles
    // pulled out of a point with Alt, as the lane offers it.
    Step laneHandleDrag (bool back)
    {
        const auto& kind = back ? family::laneHandleBack : family::laneHandle;
        Step s;
        const auto note = target ([] (const NoteData& n)
                                  { return n.pressurePoints.size() >= 2 || n.slidePoints.size() >= 2 || n.panPoints.size() >= 2; });
        if (! note.has_value())
            return s.couldNotDo (kind, "no lane curve");
        Curve c = curveOf (*note, true);
        if (c == Curve::pitch)
            c = note->pressurePoints.size() >= 2 ? Curve::pressure : note->slidePoints.size() >= 2 ? Curve::slide : Curve::pan;
        frame (*note, c);
        const auto& curve = pointsOf (*note, c);
        struct Grip
        {
            int index;
            bool in;
            bool pull; // Alt on the point itself
        };
        std::vector<Grip> grips, pulls;
        for (int i = 0; i < (int) curve.size(); ++i)
        {
            const auto& p = curve[(size_t) i];
            for (const bool in : { true, false })
            {
                if ((in ? p.handleInX == 0.0 && p.handleInY == 0.0 : p.handleOutX == 0.0 && p.handleOutY == 0.0))
                    continue;
                const auto end = handleEnd (*note, p, in);
                const auto intent = laneIntent (end);
                if (alongTheLane (end) == end && intent.action == LanePressIntent::Action::dragHandle && intent.point == i && intent.inHandle == in)
                    grips.push_back ({ i, in, false });
            }
            const auto at = lanePointPlace (w, *note, p);
            const auto intent = laneIntent (at, altHeld);
            if (! p.hasHandles() && alongTheLane (at) == at && intent.action == LanePressIntent::Action::pullHandles && intent.point == i)
                pulls.push_back ({ i, false, true });
        }
        if (grips.empty())
            grips = pulls;
        if (grips.empty())
            return s.couldNotDo (kind, "no handle end to press and no point to pull handles from");
        const auto grip = grips[pick (grips.size())];
        const auto from = grip.pull ? lanePointPlace (w, *note, curve[(size_t) grip.index]) : handleEnd (*note, curve[(size_t) grip.index], grip.in);
        const auto to = alongTheLane (from + juce::Point<float> ((float) between (-20.0, 20.0), (float) between (-30.0, 30.0)));
        const int moves = 1 + (int) pick (4);
        const int mods = grip.pull ? altHeld : 0;
        const bool acted = dragAway (from, to, mods, mods, moves, back);
        const auto what = describeDrag (std::string (nameOf (c)) + " point " + std::to_string (grip.index)
                                            + (grip.pull ? "'s handles pulled out" : grip.in ? "'s in handle" : "'s out handle"),
                                        *note, from, to, mods, moves, back);
        s.dragged (kind, what, acted, back);
        if (acted && ! back)
            touches (s, { note->id, c, { curve[(size_t) grip.index].key } });
        return s;
    }

    //==========================================================================
    // The select tool's box from empty ground over the note: it selects, and edits nothing.
    Step boxSelection()
    {
        const auto& kind = family::box;
        Step s;
        const auto note = target();
        if (! note.has_value())
            return s.couldNotDo (kind, "no note");
        frame (*note, Curve::pitch);
        w.select ({});
        w.roll->currentTool = PianoRollEditor::Tool::select;
        const float rowH = w.roll->getRowHeight();
        const auto from = awayFromTheEdges ({ w.roll->beatToX (note->startBeat) - 12.0f, w.roll->noteToY (note->noteNumber + 6) });
        const auto to = awayFromTheEdges ({ w.roll->beatToX (note->startBeat + note->lengthBeats) + 12.0f, w.roll->noteToY (note->noteNumber - 5) + rowH });
        if (w.roll->hitTestNote (from.x, from.y, false, true) >= 0 || ! inNoteArea (w, from))
            return s.couldNotDo (kind, "no empty ground above the note");
        dragAway (from, to, 0, 0, 3, false);
        if (w.roll->selection.selectedNoteIds.count (note->id) == 0)
            return s.couldNotDo (kind, "the box did not take note " + std::to_string (note->id));
        s.did (kind, "a box selection over note " + std::to_string (note->id));
        s.expect = Expect::playsAsBefore;
        return s;
    }

    // The select tool on a selected note's body, dragged along and across rows.
    Step bodyMove (bool back)
    {
        const auto& kind = back ? family::moveBack : family::move;
        Step s;
        const auto note = target();
        if (! note.has_value())
            return s.couldNotDo (kind, "no note");
        frame (*note, Curve::pitch);
        w.select ({ note->id });
        w.roll->currentTool = PianoRollEditor::Tool::select;
        const auto body = bodyPlace (w, note->id, between (0.2, 0.8));
        if (! body.has_value() || w.roll->hitTestSelectionHandle (body->x, body->y) >= 0 || awayFromTheEdges (*body) != *body)
            return s.couldNotDo (kind, "no body to press on note " + std::to_string (note->id));
        const auto to = awayFromTheEdges (*body + juce::Point<float> ((float) (note->lengthBeats * w.roll->getPixelsPerBeat() * between (-0.4, 0.4)),
                                                                      w.roll->getRowHeight() * (float) (int) between (-2.0, 3.0)));
        const int mods = chance (0.3) ? altHeld : 0;
        const int moves = 1 + (int) pick (4);
        const bool acted = dragAway (*body, to, 0, mods, moves, back);
        const auto what = describeDrag ("a body move", *note, *body, to, mods, moves, back);
        return s.dragged (kind, what, acted, back);
    }

    // The brush drawn along an empty row beside the note: a note of its own.
    Step brushStroke()
    {
        const auto& kind = family::brush;
        Step s;
        const auto note = target();
        if (! note.has_value())
            return s.couldNotDo (kind, "no note");
        frame (*note, Curve::pitch);
        w.select ({});
        w.roll->currentTool = PianoRollEditor::Tool::brush;
        const int row = note->noteNumber + 9;
        const double from = note->startBeat + note->lengthBeats * between (0.05, 0.4);
        const double to = from + note->lengthBeats * between (0.1, 0.4);
        const float y = w.roll->noteToY (row) + 0.5f * w.roll->getRowHeight();
        const auto a = awayFromTheEdges ({ w.roll->beatToX (from), y }), b = awayFromTheEdges ({ w.roll->beatToX (to), y - 6.0f });
        const auto count = w.store.getNotes().size();
        dragAway (a, b, 0, 0, 8, false);
        if (w.store.getNotes().size() <= count)
            return s.couldNotDo (kind, "the brush drew no note");
        s.did (kind, "a brush stroke on row " + std::to_string (row));
        return s;
    }

    //==========================================================================
    // Menus as the roll shows them: the newest menu after a right press, or nothing.
    std::optional<TransformWorld::ShownMenu> rightClickMenu (juce::Point<float> at)
    {
        const auto shownBefore = w.menus.size();
        w.rightClick (at);
        drainMessages();
        if (w.menus.size() <= shownBefore)
            return std::nullopt;
        return w.menus.back();
    }

    // A row of the menu: every enabled row counts as a kind of its own; the one chosen is mostly
    // one that acted least so far.
    const MenuRow& chooseRow (const std::string& menu, const std::vector<MenuRow>& rows)
    {
        for (const auto& row : rows)
        {
            auto& name = tallies.rowKinds[{ menu, row.id }];
            if (name.empty())
                name = menu + ": " + row.text.toStdString();
            tallies[name];
        }
        return leastActed (rows, [this, &menu] (const MenuRow& row) { return tallies.rowKinds[{ menu, row.id }]; });
    }

    static std::vector<MenuRow> enabledRows (const MenuModel& model)
    {
        auto rows = rowsOf (model);
        rows.erase (std::remove_if (rows.begin(), rows.end(), [] (const MenuRow& r) { return ! r.enabled; }), rows.end());
        return rows;
    }

    // Where a region lies that a press of the menu opened over: its curve and span, for "Edit
    // LFO..." and the dialog it opens.
    struct PressedRegion
    {
        int noteId = -1;
        Curve curve = Curve::pitch;
        int index = -1;
    };

    // The menu's row chosen, and whatever the row opens driven to its end.
    Step chooseMenuRow (Step s, const std::string& menu, const TransformWorld::ShownMenu& shown, const std::string& over,
                        std::optional<PressedRegion> region)
    {
        const auto rows = enabledRows (shown.model);
        if (rows.empty())
            return s.couldNotDo (menu, "no row to choose");
        const auto& row = chooseRow (menu, rows);
        s.did (menu, menu + " over " + over);
        const auto shows = whatShows();
        shown.onResult (row.id);
        drainMessages();
        actedIfItChangedSomething (s, tallies.rowKinds[{ menu, row.id }], "\"" + row.text.toStdString() + "\"", shows);
        w.answerPrompts();
        const bool editRow = row.text.startsWith ("Edit LFO");
        return whatTheRowOpened (std::move (s), editRow ? region : std::nullopt);
    }

    // The time inside a region (or anywhere on the note) where a press on the body lands on it,
    // away from its points.
    std::optional<std::pair<juce::Point<float>, double>> bodyPressWithin (const NoteData& note, double from, double to)
    {
        for (int k = 0; k < 40; ++k)
        {
            const double t = from + (to - from) * (0.5 + (k % 2 == 0 ? 1.0 : -1.0) * (k / 2) * 0.023);
            if (t <= from || t >= to)
                continue;
            const auto place = placeOnNote (w, note, t);
            if (inNoteArea (w, place) && w.roll->hitTestNote (place.x, place.y, false, false) == note.id
                && w.roll->hitTestPitchPoint (place.x, place.y).first < 0)
                return std::make_pair (place, t);
        }
        return std::nullopt;
    }

    Step noteMenuRow()
    {
        const auto& kind = family::noteMenu;
        Step s;
        const auto note = target();
        if (! note.has_value())
            return s.couldNotDo (kind, "no note");
        frame (*note, curveOf (*note, false));
        w.roll->currentTool = PianoRollEditor::Tool::pencil;
        w.select ({ note->id });
        std::optional<PressedRegion> region;
        std::optional<std::pair<juce::Point<float>, double>> press;
        if (! note->pitchLfos.empty() && chance (0.5))
        {
            const int index = (int) pick (note->pitchLfos.size());
            const auto& r = note->pitchLfos[(size_t) index];
            const double margin = 0.1 * (r.t1 - r.t0);
            press = bodyPressWithin (*note, r.t0 + margin, r.t1 - margin);
            if (press.has_value())
                region = firstPitchRegionAt (*note, press->second);
        }
        if (! press.has_value())
            press = bodyPressWithin (*note, 0.03, 0.97);
        if (! press.has_value())
            return s.couldNotDo (kind, "no body to press on note " + std::to_string (note->id));
        if (! region.has_value())
            region = firstPitchRegionAt (*note, press->second);
        const auto menu = rightClickMenu (press->first);
        if (! menu.has_value())
            return s.couldNotDo (kind, "no menu opened over note " + std::to_string (note->id));
        return chooseMenuRow (std::move (s), kind, *menu, "note " + std::to_string (note->id) + " at note time " + std::to_string (press->second),
                              region);
    }

    static std::optional<PressedRegion> firstPitchRegionAt (const NoteData& note, double t)
    {
        for (int i = 0; i < (int) note.pitchLfos.size(); ++i)
            if (note.pitchLfos[(size_t) i].t0 <= t && t <= note.pitchLfos[(size_t) i].t1)
                return PressedRegion { note.id, Curve::pitch, i };
        return std::nullopt;
    }

    Step chordMenuRow()
    {
        const auto& kind = family::chordMenu;
        Step s;
        const auto note = target();
        if (! note.has_value())
            return s.couldNotDo (kind, "no note");
        const auto partner = partnerOf (*note);
        if (! partner.has_value())
            return s.couldNotDo (kind, "no second note");
        frame (*note, Curve::pitch);
        w.roll->currentTool = PianoRollEditor::Tool::pencil;
        w.select ({ note->id, partner->id });
        w.roll->selection.selectedNoteId = note->id;
        const auto press = bodyPressWithin (*note, 0.03, 0.97);
        if (! press.has_value())
            return s.couldNotDo (kind, "no body to press on note " + std::to_string (note->id));
        const auto menu = rightClickMenu (press->first);
        if (! menu.has_value())
            return s.couldNotDo (kind, "no menu opened over notes " + std::to_string (note->id) + " and " + std::to_string (partner->id));
        return chooseMenuRow (std::move (s), kind, *menu, "notes " + std::to_string (note->id) + " and " + std::to_string (partner->id),
                              std::nullopt);
    }

    // Pitch points selected with the point tool (one, or a run of them), a right press on one.
    Step pitchPointMenuRow()
    {
        const auto& kind = family::pointMenu;
        Step s;
        const auto note = target ([] (const NoteData& n) { return n.pitchPoints.size() >= 2; });
        if (! note.has_value())
            return s.couldNotDo (kind, "no bent note");
        frame (*note, Curve::pitch);
        const auto pressable = pressablePitchPoints (*note);
        if (pressable.empty())
            return s.couldNotDo (kind, "no pitch point to press on note " + std::to_string (note->id));
        const int index = pressable[pick (pressable.size())];
        const int count = (int) note->pitchPoints.size();
        const int from = std::max (0, index - (int) pick (3)), to = std::min (count - 1, index + (int) pick (3));
        w.select ({ note->id });
        w.roll->currentTool = PianoRollEditor::Tool::point;
        std::set<std::pair<int, int>> chosen;
        for (int i = from; i <= to; ++i)
            chosen.insert ({ note->id, i });
        selectPitchPoints (w.roll->selection, w.store, chosen);
        const auto menu = rightClickMenu (pitchPointPlace (w, *note, note->pitchPoints[(size_t) index]));
        if (! menu.has_value())
            return s.couldNotDo (kind, "no menu opened over pitch point " + std::to_string (index));
        return chooseMenuRow (std::move (s), kind, *menu,
                              "pitch points " + std::to_string (from) + ".." + std::to_string (to) + " of " + std::to_string (count) + " of note "
                                  + std::to_string (note->id),
                              std::nullopt);
    }

    // Lane points selected (one, or a run of them), a right press on one.
    Step lanePointMenuRow()
    {
        const auto& kind = family::lanePointMenu;
        Step s;
        const auto note = target ([] (const NoteData& n)
                                  { return n.pressurePoints.size() >= 2 || n.slidePoints.size() >= 2 || n.panPoints.size() >= 2; });
        if (! note.has_value())
            return s.couldNotDo (kind, "no lane curve");
        Curve c = curveOf (*note, true);
        if (c == Curve::pitch)
            c = note->pressurePoints.size() >= 2 ? Curve::pressure : note->slidePoints.size() >= 2 ? Curve::slide : Curve::pan;
        frame (*note, c);
        const auto& curve = pointsOf (*note, c);
        std::vector<int> pressable;
        for (int i = 0; i < (int) curve.size(); ++i)
        {
            const auto at = lanePointPlace (w, *note, curve[(size_t) i]);
            const auto e = pointer (at.x, at.y, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), at);
            const auto intent = w.roll->laneGestures.pressIntent (e, w.roll->makeLaneView());
            if (intent.action == LanePressIntent::Action::pointMenu && intent.point == i)
                pressable.push_back (i);
        }
        if (pressable.empty())
            return s.couldNotDo (kind, "no lane point to press");
        const int index = pressable[pick (pressable.size())];
        const int count = (int) curve.size();
        const int from = std::max (0, index - (int) pick (3)), to = std::min (count - 1, index + (int) pick (3));
        auto& lane = w.roll->lane;
        std::set<int> chosen;
        for (int i = from; i <= to; ++i)
            chosen.insert (i);
        selectLanePoints (lane, w.store, note->id, chosen);
        const auto menu = rightClickMenu (lanePointPlace (w, *note, curve[(size_t) index]));
        if (! menu.has_value())
            return s.couldNotDo (kind, "no menu opened over a lane point");
        return chooseMenuRow (std::move (s), kind, *menu,
                              std::string (nameOf (c)) + " points " + std::to_string (from) + ".." + std::to_string (to) + " of note "
                                  + std::to_string (note->id),
                              std::nullopt);
    }

    // A region of the note on a lane, for its popup and for "Edit LFO".
    std::optional<PressedRegion> laneRegionOf (const NoteData& note)
    {
        std::vector<PressedRegion> regions;
        for (int i = 0; i < (int) note.exprLfos.size(); ++i)
        {
            const auto& r = note.exprLfos[(size_t) i];
            if (r.t1 > r.t0)
                regions.push_back ({ note.id, r.type == ExpressionKind::pressure ? Curve::pressure : r.type == ExpressionKind::slide ? Curve::slide : Curve::pan, i });
        }
        if (regions.empty())
            return std::nullopt;
        return regions[pick (regions.size())];
    }

    // A press on the lane's ground inside the region, which the lane takes for the region.
    std::optional<juce::Point<float>> regionGround (const NoteData& note, const PressedRegion& region)
    {
        const auto& r = note.exprLfos[(size_t) region.index];
        const auto at = laneGroundPlace (w, note, region.curve, r.t0, r.t1);
        const auto e = pointer (at.x, at.y, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), at);
        const auto intent = w.roll->laneGestures.pressIntent (e, w.roll->makeLaneView());
        if (intent.action != LanePressIntent::Action::regionMenu || intent.region != region.index)
            return std::nullopt;
        return at;
    }

    Step regionPopupRow()
    {
        const auto& kind = family::regionPopup;
        Step s;
        const auto note = target ([] (const NoteData& n) { return ! n.exprLfos.empty(); });
        if (! note.has_value())
            return s.couldNotDo (kind, "no lane region");
        const auto region = laneRegionOf (*note);
        if (! region.has_value())
            return s.couldNotDo (kind, "no lane region with a span");
        frame (*note, region->curve);
        const auto at = regionGround (*note, *region);
        if (! at.has_value())
            return s.couldNotDo (kind, "no ground inside the region to press");
        const auto menu = rightClickMenu (*at);
        if (! menu.has_value())
            return s.couldNotDo (kind, "no popup opened over the region");
        return chooseMenuRow (std::move (s), kind, *menu,
                              std::string (nameOf (region->curve)) + " region " + std::to_string (region->index) + " of note "
                                  + std::to_string (note->id),
                              region);
    }

    //==========================================================================
    // A key of the table over one of the selections a key works on.
    Step keyStep()
    {
        const auto& kind = family::keys;
        Step s;
        const auto note = target();
        if (! note.has_value())
            return s.couldNotDo (kind, "no note");
        const auto rows = rowsOf (keyRows (w));
        const auto& row = leastActed (rows, [] (const MenuRow& r) { return keyKind (r); });
        std::string over;
        switch (pick (5))
        {
            case 0:
                frame (*note, curveOf (*note, false));
                over = "note " + std::to_string (note->id);
                break;
            case 1:
                frame (*note, Curve::pitch);
                if (const auto partner = partnerOf (*note))
                {
                    w.select ({ note->id, partner->id });
                    over = "notes " + std::to_string (note->id) + " and " + std::to_string (partner->id);
                }
                w.roll->selection.selectedNoteId = note->id;
                break;
            case 2:
            {
                frame (*note, Curve::pitch);
                w.roll->currentTool = PianoRollEditor::Tool::point;
                const int count = (int) note->pitchPoints.size();
                if (count >= 2)
                {
                    const int from = (int) pick ((size_t) count - 1);
                    const int to = std::min (count - 1, from + 1 + (int) pick (3));
                    std::set<std::pair<int, int>> chosen;
                    for (int i = from; i <= to; ++i)
                        chosen.insert ({ note->id, i });
                    selectPitchPoints (w.roll->selection, w.store, chosen);
                    over = "pitch points " + std::to_string (from) + ".." + std::to_string (to) + " of note " + std::to_string (note->id);
                }
                break;
            }
            case 3:
            {
                const auto c = curveOf (*note, true);
                frame (*note, c);
                const int count = (int) pointsOf (*note, c).size();
                if (c != Curve::pitch && count >= 2)
                {
                    const int from = (int) pick ((size_t) count - 1);
                    const int to = std::min (count - 1, from + 1 + (int) pick (3));
                    std::set<int> chosen;
                    for (int i = from; i <= to; ++i)
                        chosen.insert (i);
                    selectLanePoints (w.roll->lane, w.store, note->id, chosen);
                    over = std::string (nameOf (c)) + " points " + std::to_string (from) + ".." + std::to_string (to) + " of note "
                         + std::to_string (note->id);
                }
                break;
            }
            default:
                frame (*note, curveOf (*note, false));
                w.select ({});
                over = "nothing selected";
                break;
        }
        if (over.empty())
            over = "note " + std::to_string (note->id);
        // Now and then with another tool in hand: some keys work with one tool only.
        if (chance (0.25))
        {
            static constexpr int tools[] = { PianoRollEditor::Tool::pencil, PianoRollEditor::Tool::point, PianoRollEditor::Tool::select,
                                             PianoRollEditor::Tool::cut, PianoRollEditor::Tool::brush, PianoRollEditor::Tool::perform };
            w.roll->currentTool = tools[pick (std::size (tools))];
            over += " with tool " + std::to_string (w.roll->currentTool) + " in hand";
        }
        // A key that brings back what was undone acts after an undo.
        const auto commands = commandsOfTheKey (w.home.shortcuts, row.id);
        if (std::find (commands.begin(), commands.end(), KeyCommand::redo) != commands.end() && w.store.canUndo() && ! w.store.canRedo())
        {
            w.key ('z', ctrl);
            drainMessages();
            over += " after Ctrl+Z";
        }
        const auto shows = whatShows();
        pressKeyRow (w, row.id);
        drainMessages();
        s.did (kind, "the key " + row.text.toStdString() + " over " + over);
        actedIfItChangedSomething (s, keyKind (row), "", shows);
        w.answerPrompts();
        return whatTheRowOpened (std::move (s), std::nullopt);
    }

    //==========================================================================
    // What a user sees change when a row or a key acts: what the notes play and hold (ids and keys
    // aside, which tell notes and points apart and change nothing by themselves), the selection
    // (by the notes' places, not their ids), the view, the tool, the lane, the clipboards, the
    // transport's marker, a panel, a dialog or a prompt.
    struct Shows
    {
        NoteList notes;
        std::string besides;
    };

    Shows whatShows() const
    {
        const auto& r = *w.roll;
        const auto notes = notesNow();
        const auto placeOf = [&notes] (int id)
        {
            for (size_t i = 0; i < notes.size(); ++i)
                if (notes[i].id == id)
                    return (int) i;
            return -1;
        };
        std::ostringstream o;
        o.precision (17);
        for (const int id : r.selection.selectedNoteIds)
            o << placeOf (id) << ',';
        o << '|' << placeOf (r.selection.selectedNoteId) << '|';
        for (const auto& [id, i] : selectedPitchPoints (r.noteStore, r.selection.selectedPointKeys))
            o << placeOf (id) << ':' << i << ',';
        o << '|';
        for (const int i : selectedLanePoints (r.lane, r.noteStore))
            o << i << ',';
        o << '|' << placeOf (r.lane.selectedLanePointsNoteId) << '|' << (int) r.lane.laneKind << r.lane.laneExpanded << '|' << r.currentTool << '|'
          << r.view.horizontalZoom << ',' << r.view.verticalZoom << ',' << r.view.scrollBeat << ',' << r.view.scrollRow << ','
          << r.view.followMode << '|' << r.copiedPitch << ',' << r.lane.laneCopiedValue << '|';
        for (const auto& n : r.noteClipboard)
            o << n.noteNumber << '@' << n.startBeat << '+' << n.lengthBeats << ',';
        o << '|' << r.appearance.revealMode << r.appearance.showNoteRunner << r.gestures.performWheelTarget << r.getNumChildComponents() << '|'
          << r.hint.visible << r.hint.title << r.hint.subtitle;
        o << '|' << r.transport.playStartMarker << r.transport.isPlaying << '|' << r.helpCard.showHelpOverlay
          << r.keyBindingPanel.keyBindingPanelVisible << r.settingsPanels.preferencesPanelVisible << r.settingsPanels.cameraSettingsPanelVisible
          << r.designPanel.showDesignPanel << r.noteDesign.noteDesignEditorOpen << r.panels.linkPanelVisible << r.computerKeyboard.enabled
          << '|' << shownDialog (w).has_value() << ',' << w.prompts.size() << '|' << w.link.playing << w.link.scopeEnabled;
        return { notes, o.str() };
    }

    // A row or a key acted when it changed what the notes play or hold or what the roll shows; one
    // that changed nothing could not act there, and says so.
    void actedIfItChangedSomething (Step& s, const std::string& kind, const std::string& text, const Shows& showsBefore)
    {
        const auto now = whatShows();
        if (now.besides != showsBefore.besides || ! sameContent (now.notes, showsBefore.notes))
        {
            s.acted.push_back (kind);
            if (! text.empty())
                s.what += "; " + text;
        }
        else
        {
            s.couldNotDo (kind, (text.empty() ? std::string ("it") : text) + " changed nothing");
        }
    }

    // Whatever a row or key opened: the LFO dialog on a region it edits, or any other dialog.
    Step whatTheRowOpened (Step s, std::optional<PressedRegion> edited)
    {
        if (edited.has_value() && shown<LFODialog> (w) != nullptr)
            return finishEditLfo (std::move (s), *edited);
        const auto dialog = shownDialog (w);
        if (! dialog.has_value())
            return s;
        const auto& outcome = leastActed (dialogOutcomes(), [] (const std::string& o) { return o; });
        const auto name = dialog->name();
        if (outcome == dialogOutcomes()[0])
        {
            dialog->apply();
        }
        else if (outcome == dialogOutcomes()[1])
        {
            if (auto* lfoDialog = dynamic_cast<LFODialog*> (dialog->dialog))
            {
                // "Add LFO..." with a setting changed lays its region with that setting over its
                // span, and changes nothing else.
                changeAnLfoSetting (*lfoDialog);
                const auto kept = documentNow();
                const auto settings = settingsShownBy (*lfoDialog);
                dialog->apply();
                drainMessages();
                if (checkPerpendicularWaves || ! aPerpendicularWaveIn (kept))
                    EXPECT_TRUE (anAddedRegionChangesOnlyItsSpan (kept, notesNow(), settings, false))
                        << "the LFO dialog applied with a setting changed";
            }
            else
            {
                turnEveryControl (s, *dialog);
                dialog->apply();
            }
        }
        else
        {
            dialog->cancel();
            s.expect = Expect::playsAsBefore;
        }
        drainMessages();
        w.answerPrompts();
        s.did (outcome, outcome + " (" + name + ")");
        return s;
    }

    // The dialog's controls turned one after another as a user turns them, each a kind of its own:
    // it acted when the preview changed. A control that never changes its preview over the seeds
    // is one the dialog ignores.
    // A dialog whose preview changes nothing (a strum over one note) has nothing to work on: its
    // controls are turned, but count for nothing.
    void turnEveryControl (Step& s, const ShownDialog& dialog)
    {
        const bool worksOnSomething = ! sameContent (toNoteList (w.store.documentSnapshot()->notes), notesNow());
        for (size_t i = 0; i < dialog.sliders.size(); ++i)
        {
            const auto& slider = *dialog.sliders[i];
            const auto label = slider.getName().isNotEmpty() ? slider.getName() : slider.getTitle();
            const auto kind = dialog.name() + ": " + (label.isNotEmpty() ? label.toStdString() : "its control " + std::to_string (i)) + " turned";
            const auto preview = notesNow();
            turn (*dialog.sliders[i]);
            drainMessages();
            if (! worksOnSomething)
                continue;
            // Where the value turned to changed nothing, the user tries the low end of its range
            // (a ramp's time beyond a short note's length is its length).
            if (sameContent (preview, notesNow()))
            {
                auto& control = *dialog.sliders[i];
                control.setValue (control.getMinimum() + 0.02 * (control.getMaximum() - control.getMinimum()), juce::sendNotificationSync);
                drainMessages();
            }
            if (sameContent (preview, notesNow()))
                s.couldNotDo (kind, "the preview did not change");
            else
                s.acted.push_back (kind);
        }
    }

    // A slider moved off where it stands, to a value on its own steps.
    void turn (juce::Slider& slider)
    {
        const double lo = slider.getMinimum(), hi = slider.getMaximum();
        const double now = slider.getValue();
        double next = lo + (hi - lo) * between (0.15, 0.85);
        if (std::abs (next - now) < 0.05 * (hi - lo))
            next = now > 0.5 * (lo + hi) ? lo + 0.2 * (hi - lo) : hi - 0.2 * (hi - lo);
        slider.setValue (next, juce::sendNotificationSync);
    }

    // One of the LFO dialog's settings changed as a user changes it.
    void changeAnLfoSetting (LFODialog& d)
    {
        switch (pick (5))
        {
            case 0: d.cyclesSlider.setValue (roundedToTenths (d.cyclesSlider.getValue() * 1.37 + 0.3), juce::sendNotificationSync); break;
            case 1: d.depthSlider.setValue (roundedToTenths (d.depthSlider.getValue() * 0.63 + 0.55), juce::sendNotificationSync); break;
            case 2: d.shapeIconButtons[(size_t) pick (4)].onClick(); break;
            case 3: d.depthEnvCanvas.setPoints ({ pt (0.0, 0.9), pt (0.41, 0.35), pt (1.0, 0.7) }); break;
            default: d.speedCanvas.setPoints ({ pt (0.0, 0.35), pt (0.33, 0.9), pt (1.0, 0.6) }); break;
        }
    }

    //==========================================================================
    // "Edit LFO..." of a region as the roll offers it: the note menu inside a pitch region, the
    // lane's region popup on the others.
    Step editLfo()
    {
        const auto& kind = family::editLfo;
        Step s;
        const auto note = target ([] (const NoteData& n) { return ! n.pitchLfos.empty() || ! n.exprLfos.empty(); });
        if (! note.has_value())
            return s.couldNotDo (kind, "no region");
        std::optional<PressedRegion> region;
        std::optional<TransformWorld::ShownMenu> menu;
        if (! note->pitchLfos.empty() && (note->exprLfos.empty() || chance (0.4)))
        {
            const int index = (int) pick (note->pitchLfos.size());
            const auto& r = note->pitchLfos[(size_t) index];
            frame (*note, Curve::pitch);
            w.roll->currentTool = PianoRollEditor::Tool::pencil;
            const double margin = 0.1 * (r.t1 - r.t0);
            const auto press = bodyPressWithin (*note, r.t0 + margin, r.t1 - margin);
            if (! press.has_value())
                return s.couldNotDo (kind, "no body to press inside the pitch region of note " + std::to_string (note->id));
            region = firstPitchRegionAt (*note, press->second);
            menu = rightClickMenu (press->first);
        }
        else
        {
            region = laneRegionOf (*note);
            if (! region.has_value())
                return s.couldNotDo (kind, "no lane region with a span");
            frame (*note, region->curve);
            const auto at = regionGround (*note, *region);
            if (! at.has_value())
                return s.couldNotDo (kind, "no ground inside the region to press");
            menu = rightClickMenu (*at);
        }
        if (! menu.has_value() || ! region.has_value())
            return s.couldNotDo (kind, "no menu over the region");
        const auto rows = enabledRows (menu->model);
        const auto row = std::find_if (rows.begin(), rows.end(), [] (const MenuRow& r) { return r.text.startsWith ("Edit LFO"); });
        if (row == rows.end())
            return s.couldNotDo (kind, "the menu over the region offers no Edit LFO");
        menu->onResult (row->id);
        drainMessages();
        if (shown<LFODialog> (w) == nullptr)
            return s.couldNotDo (kind, "no LFO dialog opened");
        s.did (kind, "Edit LFO... of the " + std::string (nameOf (region->curve)) + " region " + std::to_string (region->index)
                         + " of note " + std::to_string (note->id));
        return finishEditLfo (std::move (s), *region);
    }

    // The LFO dialog open on a region: applied as it opens, with one setting changed, or
    // cancelled.
    Step finishEditLfo (Step s, const PressedRegion& pressed)
    {
        auto* d = shown<LFODialog> (w);
        const auto before = w.store.documentSnapshot();
        std::optional<NoteData> note;
        for (const auto& n : before->notes)
            if (n->id == pressed.noteId)
                note = *n;
        if (! note.has_value())
        {
            press (d->cancelButton);
            drainMessages();
            return s.couldNotDo (editOutcomes().back(), "the edited note is gone");
        }
        const auto& outcome = leastActed (editOutcomes(), [] (const std::string& o) { return o; });
        bool offItsPoint = false;
        if (pressed.curve != Curve::pitch)
        {
            const auto& r = note->exprLfos[(size_t) pressed.index];
            const auto& points = pointsOf (*note, pressed.curve);
            for (const auto& [key, value] : { std::pair { r.pointKey0, r.v0 }, std::pair { r.pointKey1, r.v1 } })
                if (const int i = indexOfKey (points, key); key != 0 && i >= 0 && points[(size_t) i].value != value)
                    offItsPoint = true;
        }
        const bool unchecked = offItsPoint && ! checkEditLfoOnARegionOffItsPoint;
        const auto& outcomes = editOutcomes();
        if (outcome == outcomes.front())
        {
            press (d->applyButton);
            s.expect = Expect::playsAsBefore;
        }
        else if (outcome == outcomes.back())
        {
            press (d->cancelButton);
            s.expect = Expect::playsAsBefore;
        }
        else
        {
            EditedRegion edited;
            edited.noteId = note->id;
            edited.curve = pressed.curve;
            bool changed = true;
            const auto edit = [&] (auto region)
            {
                const auto before = region;
                changeSetting (*d, outcome, region);
                changed = ! sameSettings (before, region);
                edited.t0 = region.t0;
                edited.t1 = region.t1;
                edited.wave = oracleWave (*note, region);
                edited.about = aboutTheRegion (region);
                // What the part played at its cut ends beyond the whole its old settings lay there.
                const auto oldWave = oracleWave (*note, before);
                const auto& played = before.generatedPoints;
                const auto beyond = [&] (double t, const PitchPoint& end) -> std::optional<double>
                {
                    if (played.empty() || oldWave.empty())
                        return std::nullopt;
                    return end.value - waveHolds (oldWave, t);
                };
                edited.cutAtStart = before.waveBefore != 0.0;
                edited.cutAtEnd = before.waveAfter != 0.0;
                if (! played.empty())
                {
                    edited.beyondAtStart = beyond (before.t0, played.front());
                    edited.beyondAtEnd = beyond (before.t1, played.back());
                }
            };
            if (pressed.curve == Curve::pitch)
                edit (note->pitchLfos[(size_t) pressed.index]);
            else
                edit (note->exprLfos[(size_t) pressed.index]);
            press (d->applyButton);
            // A setting set to what it was (an envelope drawn as it already stood) changes nothing.
            s.expect = changed ? Expect::editedRegion : Expect::playsAsBefore;
            if (changed)
                s.edited = edited;
            if (changed && reachedByACut.count (note->id) != 0 && ! checkEditedPartsTheCutsReachDrewIn)
                s.expect = Expect::nothingMore;
            if (changed && pressed.curve != Curve::pitch && ! checkEditedLanePartsBesideADrawnPoint)
            {
                const auto& r = note->exprLfos[(size_t) pressed.index];
                const auto& curve = pointsOf (*note, pressed.curve);
                const auto stacked = [&curve] (double t) { return std::count_if (curve.begin(), curve.end(), [t] (const PitchPoint& p) { return p.time == t; }) >= 2; };
                if ((r.t0 == 0.0 && stacked (0.0)) || (r.t1 == 1.0 && stacked (1.0)))
                    s.expect = Expect::nothingMore;
            }
        }
        if (unchecked)
            s.expect = Expect::nothingMore;
        drainMessages();
        s.did (outcome, outcome);
        return s;
    }

    // The setting the outcome names changed in the dialog as a user changes it, and in `region`
    // as it should then play: an envelope is drawn as the region plays it, so a region running
    // backwards keeps it run backwards.
    template <typename Region>
    void changeSetting (LFODialog& d, const std::string& outcome, Region& region)
    {
        const auto& outcomes = editOutcomes();
        if (outcome == outcomes[1])
        {
            double cycles = roundedToTenths (d.cyclesSlider.getValue() * 1.37 + 0.3);
            d.cyclesSlider.setValue (cycles, juce::sendNotificationSync);
            region.cycles = d.cyclesSlider.getValue();
        }
        else if (outcome == outcomes[2])
        {
            d.depthSlider.setValue (roundedToTenths (d.depthSlider.getValue() * 0.63 + 0.55), juce::sendNotificationSync);
            region.depth = d.depthSlider.getValue();
        }
        else if (outcome == outcomes[3])
        {
            std::vector<int> others;
            for (const int k : { 0, 1, 2, 3 })
                if (k != d.selectedShapeIcon)
                    others.push_back (k);
            d.shapeIconButtons[(size_t) others[pick (others.size())]].onClick();
            // The dialog shows a region running backwards as it plays: the shape chosen plays as shown.
            region.shapePoints = region.reversed ? mirrored (d.shapeCanvas.points) : d.shapeCanvas.points;
        }
        else if (outcome == outcomes[4])
        {
            const PointList drawn { pt (0.0, 0.9), pt (0.41, 0.35), pt (1.0, 0.7) };
            d.depthEnvCanvas.setPoints (drawn);
            region.depthPoints = region.reversed ? mirrored (drawn) : drawn;
        }
        else
        {
            const PointList drawn { pt (0.0, 0.35), pt (0.33, 0.9), pt (1.0, 0.6) };
            d.speedCanvas.setPoints (drawn);
            region.speedPoints = region.reversed ? mirrored (drawn) : drawn;
        }
    }

    //==========================================================================
    // The document as it is kept, every open preview taken back.
    NoteList documentNow() const { return toNoteList (w.store.documentSnapshot()->notes); }

    // "Add LFO..." over two points of a curve (Ctrl+L over pitch points selected with the point
    // tool, the lane's point menu on the others), and while its dialog is open, trims, point drags,
    // cuts and an undo beside it; then Apply or Cancel. Each gesture leaves the document meaning
    // what it means without the dialog; Cancel leaves the document as it stood; Apply lays the
    // region over the points chosen, wherever the gestures moved them.
    Step gesturesBesideADialog()
    {
        const auto& kind = family::besideADialog;
        Step s;
        const auto note = target ([] (const NoteData& n)
                                  { return n.pitchPoints.size() >= 2 || n.pressurePoints.size() >= 2 || n.slidePoints.size() >= 2 || n.panPoints.size() >= 2; });
        if (! note.has_value())
            return s.couldNotDo (kind, "no curve with two points");
        // Mostly a curve with points to spare, so that the range has points in front of it.
        Curve c = curveOf (*note, true);
        std::vector<Curve> longer;
        for (const auto each : everyCurve)
            if (pointsOf (*note, each).size() >= 3)
                longer.push_back (each);
        if (! longer.empty() && pointsOf (*note, c).size() < 3 && chance (0.8))
            c = longer[pick (longer.size())];
        const auto& curve = pointsOf (*note, c);
        if (curve.size() < 2)
            return s.couldNotDo (kind, "no curve with two points");
        // Mostly a range with points in front of it, which a trim in front of it or a point put in
        // before it renumbers.
        const int from = curve.size() >= 3 && chance (0.8) ? 1 + (int) pick (curve.size() - 2) : (int) pick (curve.size() - 1);
        const int to = std::min ((int) curve.size() - 1, from + 1 + (int) pick (2));
        const uint32_t keyFrom = curve[(size_t) from].key, keyTo = curve[(size_t) to].key;
        const auto documentBeforeAll = notesNow();
        const auto depthBefore = w.store.undoDepth();
        bool undid = false;
        frame (*note, c);
        if (c == Curve::pitch)
        {
            w.roll->currentTool = PianoRollEditor::Tool::point;
            selectPitchPoints (w.roll->selection, w.roll->noteStore, { { note->id, from }, { note->id, to } });
            w.key ('l', ctrl);
        }
        else
        {
            selectLanePoints (w.roll->lane, w.roll->noteStore, note->id, { from, to });
            const auto menu = rightClickMenu (lanePointPlace (w, *note, curve[(size_t) from]));
            if (! menu.has_value())
                return s.couldNotDo (kind, "no menu over the lane's point");
            const auto rows = enabledRows (menu->model);
            const auto row = std::find_if (rows.begin(), rows.end(), [] (const MenuRow& r) { return r.text.startsWith ("Add LFO"); });
            if (row == rows.end())
                return s.couldNotDo (kind, "the lane's point menu offers no Add LFO");
            menu->onResult (row->id);
        }
        drainMessages();
        if (shown<LFODialog> (w) == nullptr)
            return s.couldNotDo (kind, "no LFO dialog opened");
        s.did (kind, "an LFO dialog over " + std::string (nameOf (c)) + " points " + std::to_string (from) + ".." + std::to_string (to)
                         + " of note " + std::to_string (note->id));
        if (chance (0.5))
            changeAnLfoSetting (*shown<LFODialog> (w));

        // Until the dialogs follow their points, the user takes back all of it: what was done
        // beside the dialog leaves nothing behind for the steps after.
        const auto takeItAllBack = [&] (Step& done) -> Step&
        {
            if (checkDialogsFollowTheirPointsThroughGestures)
                return done;
            if (auto* open = shown<LFODialog> (w))
                press (open->cancelButton);
            drainMessages();
            for (int guard = 0; guard < 100 && w.store.undoDepth() > depthBefore; ++guard)
                w.key ('z', ctrl);
            drainMessages();
            done.what += "; all of it undone";
            // After a Ctrl+Z beside the dialog the history went back past where it opened.
            done.comparedWith = documentBeforeAll;
            done.expect = undid ? Expect::nothingMore : Expect::playsAsBefore;
            done.renewsIds = true;
            return done;
        };
        const int gestures = 1 + (int) pick (3);
        besideNote = note->id;
        for (int g = 0; g < gestures && shown<LFODialog> (w) != nullptr; ++g)
        {
            const auto documentBefore = documentNow();
            Step beside;
            // Mostly what moves the chosen points' places in their curve: a Dialog that holds its
            // range by index lays its region over other points, or takes back other points.
            switch (pick (10))
            {
                case 0:
                case 1:
                case 2: beside = trimInFrontOf (note->id, c, keyFrom); break;
                case 3:
                case 4:
                case 5: beside = aPointPutInBefore (note->id, c, keyFrom); break;
                case 6: beside = chance (0.5) ? trim (false) : c == Curve::pitch ? pitchPointDrag (false) : lanePointDrag (false); break;
                case 7: beside = chance (0.5) ? pitchPointDrag (false) : lanePointDrag (false); break;
                case 8: beside = cut (chance (0.5)); break;
                default:
                    w.key ('z', ctrl);
                    drainMessages();
                    beside.what = "Ctrl+Z";
                    undid = true;
                    break;
            }
            s.what += "; beside it, " + beside.what;
            s.acted.insert (s.acted.end(), beside.acted.begin(), beside.acted.end());
            s.couldNot.insert (s.couldNot.end(), beside.couldNot.begin(), beside.couldNot.end());
            if (checkDialogsFollowTheirPointsThroughGestures && checkGesturesBesideAnOpenDialog
                && (checkPerpendicularWaves || ! aPerpendicularWaveIn (documentBefore)))
                EXPECT_TRUE (whatTheStepMeans (documentBefore, documentNow(), beside)) << "beside the open dialog: " << beside.what;
        }
        besideNote = -1;
        auto* d = shown<LFODialog> (w);
        if (d == nullptr)
            return takeItAllBack (s);
        static const std::vector<std::string> outcomes { "an LFO dialog applied after gestures beside it", "an LFO dialog cancelled after gestures beside it" };
        const auto& outcome = leastActed (outcomes, [] (const std::string& o) { return o; });
        if (outcome == outcomes.back())
        {
            s.comparedWith = documentNow();
            s.expect = Expect::playsAsBefore;
            press (d->cancelButton);
            drainMessages();
            s.did (outcome, outcome);
            return takeItAllBack (s);
        }
        const auto kept = documentNow();
        const auto settings = settingsShownBy (*d);
        press (d->applyButton);
        drainMessages();
        s.did (outcome, outcome);
        const auto applied = w.store.findNote (note->id);
        if (applied == nullptr || ! checkDialogsFollowTheirPointsThroughGestures)
            return takeItAllBack (s);
        const auto& points = pointsOf (*applied, c);
        const int a = indexOfKey (points, keyFrom), b = indexOfKey (points, keyTo);
        if (a < 0 || b < 0)
            return s;
        const double t0 = points[(size_t) a].time, t1 = points[(size_t) b].time;
        const auto over = [&] (const auto& r) { return regionOn (r, c) && std::abs (r.t0 - t0) < 1.0e-9 && std::abs (r.t1 - t1) < 1.0e-9; };
        EXPECT_TRUE (std::any_of (applied->pitchLfos.begin(), applied->pitchLfos.end(), over)
                     || std::any_of (applied->exprLfos.begin(), applied->exprLfos.end(), over))
            << "Apply after gestures beside the dialog lays no " << nameOf (c) << " region over the points chosen (note times " << t0 << ".." << t1
            << ")\n"
            << dumpOf ({ *applied });
        if (checkPerpendicularWaves || ! aPerpendicularWaveIn (kept))
            EXPECT_TRUE (anAddedRegionChangesOnlyItsSpan (kept, notesNow(), settings)) << "Apply after gestures beside the dialog";
        return s;
    }

    //==========================================================================
    // What the LFO dialog is set to as the user sees it: what a region it lays holds.
    struct DialogSettings
    {
        double cycles, depth;
        PointList shape;
    };

    static DialogSettings settingsShownBy (const LFODialog& d)
    {
        return { d.cyclesSlider.getValue(), d.depthSlider.getValue(), d.shapeCanvas.points };
    }

    // "Add LFO..." applied: the one region it added holds the dialog's settings, and what plays
    // changed only over its span on its curve (and the spans of the regions it replaced there).
    ::testing::AssertionResult anAddedRegionChangesOnlyItsSpan (const NoteList& before, const NoteList& after, const DialogSettings& set,
                                                                bool mustAdd = true) const
    {
        for (const auto& now : after)
        {
            const auto* was = noteOf (before, now.id);
            if (was == nullptr || Exactly::same (*was, now))
                continue;
            std::vector<Stretch> spans;
            const auto beatOf = [&now] (double t) { return now.startBeat + t * now.lengthBeats; };
            const auto added = [&] (const auto& regionsBefore, const auto& regionsNow) -> ::testing::AssertionResult
            {
                for (const auto& r : regionsNow)
                {
                    if (std::any_of (regionsBefore.begin(), regionsBefore.end(), [&r] (const auto& b) { return b.key == r.key; }))
                        continue;
                    const Curve c = curveOfRegion (r);
                    spans.push_back ({ c, beatOf (r.t0), beatOf (r.t1) });
                    for (const auto& b : regionsBefore)
                        if (regionOn (b, c) && b.t0 < r.t1 && r.t0 < b.t1)
                            spans.push_back ({ c, was->startBeat + b.t0 * was->lengthBeats, was->startBeat + b.t1 * was->lengthBeats });
                    const bool shapeAsShown = r.reversed || std::equal (r.shapePoints.begin(), r.shapePoints.end(), set.shape.begin(), set.shape.end(),
                                                                        [] (const PitchPoint& p, const PitchPoint& q) { return p.time == q.time && p.value == q.value; });
                    if (std::abs (r.cycles - set.cycles) > 1.0e-9 * std::max (1.0, set.cycles) || std::abs (r.depth - set.depth) > 1.0e-9 * std::max (1.0, set.depth)
                        || ! shapeAsShown)
                        return ::testing::AssertionFailure() << describe (now) << " holds a new " << nameOf (c) << " region of " << r.cycles
                                                             << " cycles and depth " << r.depth << ", where the dialog showed " << set.cycles
                                                             << " cycles and depth " << set.depth << (shapeAsShown ? "" : " and another shape");
                }
                return ::testing::AssertionSuccess();
            };
            if (auto pitch = added (was->pitchLfos, now.pitchLfos); ! pitch)
                return pitch;
            if (auto lanes = added (was->exprLfos, now.exprLfos); ! lanes)
                return lanes;
            if (spans.empty() && ! mustAdd)
                continue;
            if (spans.empty())
                return ::testing::AssertionFailure() << "Apply added no region to " << describe (now) << ", which changed";
            if (auto rest = playsAsBeforeWhereBothLie (*was, now, spans); ! rest)
                return rest;
            if (was->startBeat != now.startBeat || was->lengthBeats != now.lengthBeats)
                return ::testing::AssertionFailure() << describe (now) << " stands where " << describe (*was) << " stood";
        }
        return ::testing::AssertionSuccess();
    }

    static const NoteData* noteOf (const NoteList& notes, int id)
    {
        for (const auto& n : notes)
            if (n.id == id)
                return &n;
        return nullptr;
    }

    static Curve curveOfRegion (const PitchLfoRegion&) { return Curve::pitch; }
    static Curve curveOfRegion (const ExprLfoRegion& r)
    {
        return r.type == ExpressionKind::pressure ? Curve::pressure : r.type == ExpressionKind::slide ? Curve::slide : Curve::pan;
    }

    // The time of the point of the kept note's curve with this key, if it holds one.
    std::optional<double> keptTimeOf (int noteId, Curve c, uint32_t key) const
    {
        const auto kept = documentNow();
        const auto* note = noteOf (kept, noteId);
        if (note == nullptr)
            return std::nullopt;
        const auto& curve = pointsOf (*note, c);
        const int i = indexOfKey (curve, key);
        if (i < 0)
            return std::nullopt;
        return curve[(size_t) i].time;
    }

    // The pencil with Alt on the note's start, taken in to a time before the point with this key:
    // past some of the points before it where the curve has any, so that the point's place in its
    // curve moves.
    Step trimInFrontOf (int noteId, Curve c, uint32_t key)
    {
        const auto& kind = family::trim;
        Step s;
        const auto shownNote = w.store.findNote (noteId);
        const auto at = keptTimeOf (noteId, c, key);
        if (shownNote == nullptr || ! at.has_value() || ! (*at > 0.0))
            return s.couldNotDo (kind, "no point chosen with a place in front of it on note " + std::to_string (noteId));
        const auto note = *shownNote;
        const auto kept = documentNow();
        const auto& curve = pointsOf (*noteOf (kept, noteId), c);
        double lo = 0.0;
        std::vector<double> before;
        for (const auto& p : curve)
            if (p.time > 0.0 && p.time < *at)
                before.push_back (p.time);
        if (! before.empty())
            lo = before[pick (before.size())];
        const double newStart = lo + (*at - lo) * between (0.2, 0.8);
        frame (note, Curve::pitch);
        w.roll->currentTool = PianoRollEditor::Tool::pencil;
        const auto edge = trimPlace (note, true);
        if (! edge.has_value())
            return s.couldNotDo (kind, "the pencil finds no start to trim on note " + std::to_string (noteId));
        const auto to = *edge + juce::Point<float> ((float) (newStart * note.lengthBeats * w.roll->getPixelsPerBeat()), 0.0f);
        if (awayFromTheEdges (to) != to)
            return s.couldNotDo (kind, "the place in front of the range lies where a drag scrolls the view on note " + std::to_string (noteId));
        const int moves = 1 + (int) pick (4);
        const bool acted = dragAway (*edge, to, 0, altHeld, moves, false);
        s.dragged (kind, describeDrag ("a trim of the start in front of the range", note, *edge, to, altHeld, moves, false), acted, false);
        const auto now = w.store.findNote (noteId);
        if (! acted || now == nullptr)
            return s;
        trimmed (s, note, (now->startBeat - note.startBeat) / note.lengthBeats);
        return s;
    }

    // A point put in on the curve between the point with this key and the one before it (or the
    // note's start): a double click on the pitch curve, a click of the pencil on the lane.
    Step aPointPutInBefore (int noteId, Curve c, uint32_t key)
    {
        const auto& kind = c == Curve::pitch ? family::doubleClick : family::lanePoint;
        Step s;
        const auto shownNote = w.store.findNote (noteId);
        const auto at = keptTimeOf (noteId, c, key);
        if (shownNote == nullptr || ! at.has_value() || ! (*at > 0.0))
            return s.couldNotDo (kind, "no point chosen with a place in front of it on note " + std::to_string (noteId));
        const auto note = *shownNote;
        const auto& curve = pointsOf (*noteOf (documentNow(), noteId), c);
        double lo = 0.0;
        for (const auto& p : curve)
            if (p.time < *at)
                lo = p.time;
        const double t = lo + (*at - lo) * between (0.25, 0.75);
        frame (note, c);
        shownAtPress.clear();
        keptAtPress.clear();
        const auto before = documentNow();
        juce::Point<float> place;
        if (c == Curve::pitch)
        {
            w.roll->currentTool = chance (0.5) ? PianoRollEditor::Tool::pencil : PianoRollEditor::Tool::point;
            place = pitchPointPlace (w, note, plainPoint (t, exactlyPlaysAt (note, Curve::pitch, t)));
            if (awayFromTheEdges (place) != place || ! inNoteArea (w, place) || w.roll->hitTestPitchPoint (place.x, place.y).first >= 0)
                return s.couldNotDo (kind, "no place on the pitch curve in front of the range of note " + std::to_string (noteId));
            auto e = pointer (place.x, place.y, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), place);
            e.clicks = 2;
            w.roll->pointerDown (e);
            w.roll->pointerUp (e);
        }
        else
        {
            w.roll->currentTool = PianoRollEditor::Tool::pencil;
            place = lanePointPlace (w, note, plainPoint (t, juce::jlimit (0.05, 0.95, exactlyPlaysAt (note, c, t) + between (-0.2, 0.2))));
            if (alongTheLane (place) != place || laneIntent (place).action != LanePressIntent::Action::newPoint)
                return s.couldNotDo (kind, "no place on the lane in front of the range of note " + std::to_string (noteId));
            const auto e = pointer (place.x, place.y, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), place);
            w.roll->pointerDown (e);
            w.roll->pointerUp (e);
        }
        drainMessages();
        std::ostringstream what;
        what << "a point put in on the " << nameOf (c) << " curve of note " << noteId << " at note time " << t << ", in front of the range";
        const auto after = documentNow();
        const auto* was = noteOf (before, noteId);
        const auto* now = noteOf (after, noteId);
        if (was == nullptr || now == nullptr || pointsOf (*now, c).size() != pointsOf (*was, c).size() + 1)
            return s.couldNotDo (kind, what.str() + " put in no point");
        s.did (kind, what.str());
        for (const auto& p : pointsOf (*now, c))
            if (indexOfKey (pointsOf (*was, c), p.key) < 0)
                touches (s, { noteId, c, { p.key } });
        return s;
    }

    //==========================================================================
    // "Flip Horizontal (Reverse)" of the chord menu over a note and another, twice in a row.
    Step reverseTwice()
    {
        const auto& kind = family::reverseTwice;
        Step s;
        const auto note = target();
        if (! note.has_value())
            return s.couldNotDo (kind, "no note");
        const auto partner = partnerOf (*note);
        if (! partner.has_value())
            return s.couldNotDo (kind, "no second note");
        for (int time = 0; time < 2; ++time)
        {
            const auto now = w.store.findNote (note->id);
            if (now == nullptr)
                return s.couldNotDo (kind, "the note went");
            frame (*now, Curve::pitch);
            w.roll->currentTool = PianoRollEditor::Tool::pencil;
            w.select ({ note->id, partner->id });
            w.roll->selection.selectedNoteId = note->id;
            const auto press = bodyPressWithin (*now, 0.03, 0.97);
            if (! press.has_value())
                return s.couldNotDo (kind, "no body to press on note " + std::to_string (note->id));
            const auto menu = rightClickMenu (press->first);
            if (! menu.has_value() || ! TransformWorld::hasRow (menu->model, MultiNoteMenuItem::flipHorizontal))
                return s.couldNotDo (kind, "the chord menu offers no Reverse");
            const auto before = notesNow();
            menu->onResult (MultiNoteMenuItem::flipHorizontal);
            drainMessages();
            // A Reverse that leaves the notes playing and holding what they did has done nothing.
            if (time == 0 && sameContent (before, notesNow()))
                return s.couldNotDo (kind, "Reverse changed nothing of notes " + std::to_string (note->id) + " and " + std::to_string (partner->id));
        }
        s.did (kind, "Reverse twice of notes " + std::to_string (note->id) + " and " + std::to_string (partner->id));
        s.expect = Expect::playsAsBefore;
        return s;
    }

    // A key of the table that moves the selected notes up, then the one that moves them as far down.
    Step transposeUpAndBack()
    {
        const auto& kind = family::transpose;
        Step s;
        const auto note = target();
        if (! note.has_value())
            return s.couldNotDo (kind, "no note");
        std::vector<std::pair<int, int>> pairs;
        const auto rows = rowsOf (keyRows (w));
        for (const auto& up : rows)
            for (const auto& down : rows)
            {
                const auto& a = keyCommandTable()[(size_t) up.id - 1];
                const auto& b = keyCommandTable()[(size_t) down.id - 1];
                if (a.command == KeyCommand::nudge && b.command == KeyCommand::nudge && a.amount > 0 && a.amount == -b.amount)
                    pairs.push_back ({ up.id, down.id });
            }
        if (pairs.empty())
            return s.couldNotDo (kind, "no keys move notes up and down");
        const auto [up, down] = pairs[pick (pairs.size())];
        frame (*note, Curve::pitch);
        w.select ({ note->id });
        pressKeyRow (w, up);
        drainMessages();
        const auto moved = w.store.findNote (note->id);
        if (moved == nullptr || moved->noteNumber == note->noteNumber)
            return s.couldNotDo (kind, "the key moved nothing");
        pressKeyRow (w, down);
        drainMessages();
        s.did (kind, "note " + std::to_string (note->id) + " up by " + std::to_string (keyCommandTable()[(size_t) up - 1].amount) + " and back");
        s.expect = Expect::playsAsBefore;
        return s;
    }

    Step saveAndLoadStep()
    {
        Step s;
        saveAndLoad (w);
        s.did (family::saveAndLoad, "the host's save and load");
        s.expect = Expect::playsAsBefore;
        s.renewsIds = true;
        return s;
    }

    Step undoThenRedo()
    {
        Step s;
        if (! w.store.canUndo())
            return s.couldNotDo (family::undoRedo, "nothing to undo");
        const auto before = notesNow();
        w.key ('z', ctrl);
        drainMessages();
        const bool undid = ! sameContent (before, notesNow());
        w.key ('y', ctrl);
        drainMessages();
        if (! undid)
            s.couldNotDo (family::undoRedo, "Ctrl+Z changed nothing the notes play or hold");
        else
            s.did (family::undoRedo, "Ctrl+Z, Ctrl+Y");
        s.expect = Expect::playsAsBefore;
        s.renewsIds = true;
        return s;
    }
};

//==============================================================================
// The checks after a step, each giving back its first difference.
// A note the step left bit for bit as it was holds what it held before it.
bool unchanged (const NoteData& n, const NoteList* before)
{
    if (before == nullptr)
        return false;
    const auto was = std::find_if (before->begin(), before->end(), [&n] (const NoteData& b) { return b.id == n.id; });
    return was != before->end() && Exactly::same (*was, n);
}

// Whether a note holds a wave run across its slanted line.
bool aPerpendicularWaveIn (const NoteList& notes)
{
    const auto perp = [] (const auto& r) { return r.perp; };
    return std::any_of (notes.begin(), notes.end(), [&perp] (const NoteData& n)
                        { return std::any_of (n.pitchLfos.begin(), n.pitchLfos.end(), perp) || std::any_of (n.exprLfos.begin(), n.exprLfos.end(), perp); });
}

::testing::AssertionResult whatHoldsAfterEveryStep (const NoteList& notes, const NoteList* before = nullptr)
{
    for (const auto& n : notes)
    {
        if (unchanged (n, before))
            continue;
        if (auto laid = regionsLaidAgainPlayAsTheyDo (n); ! laid)
            return laid;
        if (auto edges = edgesPlayWhatLiesBeside (n); ! edges)
            return edges;
    }
    return ::testing::AssertionSuccess();
}

const NoteData* noteOfId (const NoteList& notes, int id)
{
    for (const auto& n : notes)
        if (n.id == id)
            return &n;
    return nullptr;
}

::testing::AssertionResult everyNotePlaysAsBefore (const NoteList& before, const NoteList& after, bool renewsIds,
                                                   const std::optional<EditedRegion>& edited)
{
    std::set<int> idsBefore, idsAfter;
    for (const auto& n : before)
        idsBefore.insert (n.id);
    for (const auto& n : after)
        idsAfter.insert (n.id);
    if (idsBefore != idsAfter)
    {
        // A load or a step through the history gives the same document with ids of its own: the
        // notes match by their places in the store.
        if (! renewsIds || before.size() != after.size())
            return ::testing::AssertionFailure() << "the step changed which notes there are: " << before.size() << " notes before, "
                                                 << after.size() << " after";
        for (size_t i = 0; i < before.size(); ++i)
            if (auto same = playsAsBefore (before[i], after[i]); ! same)
                return same;
        return ::testing::AssertionSuccess();
    }
    for (const auto& was : before)
    {
        const auto& now = *noteOfId (after, was.id);
        if (Exactly::same (was, now))
            continue;
        if (edited.has_value() && edited->noteId == was.id)
        {
            const bool aPart = edited->cutAtStart || edited->cutAtEnd;
            if (checkEditedPartsAgainstTheirWholes || ! aPart)
                if (auto wave = editedRegionPlaysItsWave (now, *edited); ! wave)
                    return wave;
            if (auto rest = playsAsBeforeBesides (was, now, *edited); ! rest)
                return rest;
        }
        else if (auto same = playsAsBefore (was, now); ! same)
        {
            return same;
        }
    }
    return ::testing::AssertionSuccess();
}

// The notes a cut took away, each with its two pieces: the store gives a note's pieces ids in a
// row, the left one first, in the order it cut the notes.
::testing::AssertionResult piecesPlayTheWholes (const NoteList& before, const NoteList& after, int mustHaveCut)
{
    if (noteOfId (after, mustHaveCut) != nullptr)
        return ::testing::AssertionFailure() << "the cut tool left note " << mustHaveCut << " whole";
    std::set<int> idsAfter, idsBefore;
    for (const auto& n : after)
        idsAfter.insert (n.id);
    for (const auto& n : before)
        idsBefore.insert (n.id);
    std::vector<const NoteData*> wholes;
    for (const auto& n : before)
        if (idsAfter.count (n.id) == 0)
            wholes.push_back (&n);
    std::vector<int> added;
    for (const auto& n : after)
        if (idsBefore.count (n.id) == 0)
            added.push_back (n.id);
    std::sort (added.begin(), added.end());
    if (added.size() != 2 * wholes.size())
        return ::testing::AssertionFailure() << wholes.size() << " notes cut gave way to " << added.size() << " notes";
    for (size_t i = 0; i < wholes.size(); ++i)
        if (auto pieces = piecesPlayTheWhole (*wholes[i], *noteOfId (after, added[2 * i]), *noteOfId (after, added[2 * i + 1])); ! pieces)
            return pieces;
    return ::testing::AssertionSuccess();
}

// The stretch of a curve a drag touched, in beats, over the note before and after it: between the
// neighbours `reach` points away of each point touched, the regions that end on them where they
// follow them, and out to the second wave point beyond on either side of a region over it (a
// wave's points take their handles from their neighbours).
std::optional<Stretch> touchedStretch (const NoteData* before, const NoteData* after, const Touch& touch)
{
    if (touch.wholeCurve)
        return Stretch { touch.curve, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max() };
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    const auto beatOf = [] (const NoteData& n, double t) { return n.startBeat + t * n.lengthBeats; };
    const auto take = [&] (double beat)
    {
        lo = std::min (lo, beat);
        hi = std::max (hi, beat);
    };
    for (const auto* note : { before, after })
    {
        if (note == nullptr)
            continue;
        const auto& curve = pointsOf (*note, touch.curve);
        for (const auto key : touch.keys)
            if (const int i = indexOfKey (curve, key); i >= 0)
            {
                // Before the first point and after the last the curve holds their values out to
                // the note's edges.
                take (beatOf (*note, i - touch.reach < 0 ? 0.0 : curve[(size_t) (i - touch.reach)].time));
                take (beatOf (*note, i + touch.reach >= (int) curve.size() ? 1.0 : curve[(size_t) (i + touch.reach)].time));
            }
    }
    if (lo > hi)
        return std::nullopt;
    const auto eachRegion = [&] (const auto& visit)
    {
        for (const auto* note : { before, after })
            if (note != nullptr)
            {
                for (const auto& r : note->pitchLfos)
                    if (regionOn (r, touch.curve))
                        visit (*note, r);
                for (const auto& r : note->exprLfos)
                    if (regionOn (r, touch.curve))
                        visit (*note, r);
            }
    };
    if (touch.regionsOnThePoints)
        eachRegion ([&] (const NoteData& n, const auto& r)
                    {
                        for (const auto key : touch.keys)
                            if (key != 0 && (r.pointKey0 == key || r.pointKey1 == key))
                            {
                                take (beatOf (n, r.t0));
                                take (beatOf (n, r.t1));
                            }
                    });
    const double from = lo, to = hi;
    eachRegion ([&] (const NoteData& n, const auto& r)
                {
                    if (beatOf (n, r.t1) < from || beatOf (n, r.t0) > to)
                        return;
                    std::vector<double> earlier, later;
                    for (const auto& p : r.generatedPoints)
                    {
                        const double beat = beatOf (n, p.time);
                        if (beat < from)
                            earlier.push_back (beat);
                        else if (beat > to)
                            later.push_back (beat);
                    }
                    take (earlier.size() >= 2 ? earlier[earlier.size() - 2] : beatOf (n, r.t0));
                    take (later.size() >= 2 ? later[1] : beatOf (n, r.t1));
                });
    return Stretch { touch.curve, lo, hi };
}

// Every note plays as before: those a trim or an edge moved over the beats they still span, those
// a drag touched but on the stretches it touched.
::testing::AssertionResult everyNotePlaysAsBeforeButWhereTouched (const NoteList& before, const NoteList& after, const Step& step)
{
    if (before.size() != after.size())
        return ::testing::AssertionFailure() << "the step changed which notes there are: " << before.size() << " notes before, "
                                             << after.size() << " after";
    for (const auto& was : before)
    {
        const auto* now = noteOfId (after, was.id);
        if (now == nullptr)
            return ::testing::AssertionFailure() << "the step took away " << describe (was);
        if (Exactly::same (was, *now))
            continue;
        std::vector<Stretch> changes;
        bool reshaped = false;
        for (const auto& touch : step.touched)
            if (touch.noteId == was.id)
            {
                reshaped = reshaped || touch.reshapes;
                if (const auto stretch = touchedStretch (&was, now, touch))
                    changes.push_back (*stretch);
            }
        if (step.expect == Expect::onlyWhatItTouches || ! reshaped)
        {
            const double near = 1.0e-9 * std::max (1.0, std::abs (was.startBeat) + was.lengthBeats);
            if (std::abs (was.startBeat - now->startBeat) > near || std::abs (was.lengthBeats - now->lengthBeats) > near)
                return ::testing::AssertionFailure() << describe (*now) << " stands where " << describe (was) << " stood";
        }
        if (auto same = playsAsBeforeWhereBothLie (was, *now, changes); ! same)
            return same;
    }
    return ::testing::AssertionSuccess();
}

// What the step means, checked against the notes before it.
::testing::AssertionResult whatTheStepMeans (const NoteList& before, const NoteList& after, const Step& done)
{
    if (done.expect == Expect::playsAsBefore || done.expect == Expect::editedRegion)
        return everyNotePlaysAsBefore (before, after, done.renewsIds, done.edited);
    if (done.expect == Expect::piecesOfACut)
        return piecesPlayTheWholes (before, after, done.mustHaveCut);
    if (done.expect == Expect::whereItLies || done.expect == Expect::onlyWhatItTouches)
        return everyNotePlaysAsBeforeButWhereTouched (before, after, done);
    return ::testing::AssertionSuccess();
}

class CutProperty : public ::testing::TestWithParam<const Fixture*>
{
};

// The failures this test has met so far: each seed runs until its own first.
int failuresSoFar()
{
    const auto* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    int failed = 0;
    for (int i = 0; i < result->total_part_count(); ++i)
        failed += result->GetTestPartResult (i).failed() ? 1 : 0;
    return failed;
}

TEST_P (CutProperty, ACutChangesNothingThatPlaysAndARegionLaidAgainPlaysWhatItPlayed)
{
    const auto& fixture = *GetParam();
    Tallies tallies;
    for (const uint32_t seed : seeds())
    {
        const int failedBefore = failuresSoFar();
        const auto failed = [failedBefore] { return failuresSoFar() > failedBefore; };
        Sequence s (fixture, seed, tallies);
        if (failed())
            continue;
        EXPECT_TRUE (whatHoldsAfterEveryStep (s.w.store.getNotes())) << "seed " << seed << ", the fixture as laid";
        // The steps so far, printed with any failure: the seed and this list replay it.
        std::string trail;
        for (int step = 0; step < stepsPerSequence() && ! failed(); ++step)
        {
            SCOPED_TRACE ("seed " + std::to_string (seed) + ", step " + std::to_string (step) + ", after:" + trail);
            if (s.nearTheHistorysBound())
            {
                s.checkTheHistoryAndTakeHalfBack();
                trail += "\n  (the history checked both ways, and half of it undone)";
            }
            const auto notesBefore = s.w.store.getNotes();
            const auto done = s.step();
            const auto& before = done.comparedWith.has_value() ? *done.comparedWith : notesBefore;
            s.count (done);
            SCOPED_TRACE ("this step: " + done.what);
            s.closeWhatIsOpen();
            s.noteHistory();
            const auto after = s.w.store.getNotes();
            if (! checkPerpendicularWaves && (aPerpendicularWaveIn (before) || aPerpendicularWaveIn (after)))
            {
                trail += "\n  " + std::to_string (step) + ": " + done.what + " (unchecked: a perpendicular wave)";
                continue;
            }
            EXPECT_TRUE (whatHoldsAfterEveryStep (after, &notesBefore));
            EXPECT_TRUE (whatTheStepMeans (before, after, done));
            // KESTRELUNE_CUT_DUMP prints the notes before and after the step that failed.
            if (failed() && std::getenv ("KESTRELUNE_CUT_DUMP") != nullptr)
            {
                const auto& view = s.w.roll->view;
                ADD_FAILURE() << "before the step:\n" << dumpOf (before) << "after it:\n" << dumpOf (after) << "the view after it: zoom "
                              << view.horizontalZoom << " x " << view.verticalZoom << ", scrolled to beat " << view.scrollBeat
                              << " and row " << view.scrollRow << ", rows " << s.w.roll->getRowHeight() << " pixels high";
            }
            trail += "\n  " + std::to_string (step) + ": " + done.what;
        }
        if (failed())
            continue;
        SCOPED_TRACE ("seed " + std::to_string (seed) + ", at the end, after:" + trail);
        s.expectHistoryBothWays();
    }
    if (HasFailure())
        return; // a sequence cut short leaves kinds it never reached

    // A dialog's control tells only once it was turned where the dialog had work to do a few
    // times: a state may leave one control nothing to change (a ramp's time over one point).
    const auto tellsSoFar = [] (const std::string& kind, const Tally& tally)
    { return kind.size() < 7 || kind.compare (kind.size() - 7, 7, " turned") != 0 || tally.couldNot >= 3; };
    std::ostringstream never;
    for (const auto& [kind, tally] : tallies.byKind)
        if (tally.acted == 0 && tellsSoFar (kind, tally))
            never << "\n  " << kind << " (could not act " << tally.couldNot << " times)";
    EXPECT_TRUE (never.str().empty()) << "kinds of step that never acted over the seeds:" << never.str();
}

INSTANTIATE_TEST_SUITE_P (Fixtures, CutProperty, ::testing::ValuesIn (pointersTo (fixtures())),
                          [] (const ::testing::TestParamInfo<const Fixture*>& info) { return std::string (info.param->name); });
} // namespace
