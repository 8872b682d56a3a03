#include "tests/transforms/WavePartGestures.h"

#include "engine/NoteSplitting.h"

#include <cmath>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>

// The rule every cut and every edit of a region keeps, as one property: over seeded random
// sequences of the roll's own gestures (cuts on the grid and with Alt through regions on bent and
// straight curves, drags of far points and of points under parts away and back and away, "Edit
// LFO..." applied as it opens, Reverse, the host's save and load, Ctrl+Z and Ctrl+Y), after every
// step each region laid again from what it keeps gives back what it plays, and after every cut the
// pieces play what the whole played (away from points the cut's reach drops). The oracles do not
// share the code under test: the note as it was before the cut, played at the same beats, and the
// region laid again by the generator from its own settings.
//
// KESTRELUNE_CUT_STEPS sets the steps of each sequence and KESTRELUNE_CUT_SEEDS how many seeds run
// besides CI's three (many more by hand than in CI).
namespace
{
using namespace entrypoints;

constexpr int fixtureRow = 60;
constexpr int partnerRow = 50;

// What plays is read exactly here (the program's evaluators solve a bend's time within 1e-4 of its
// segment, and can read two cuts of one bend a little apart): within this of a semitone on the
// pitch curve and of the lanes' range. A region laid again reads the curve beneath with those
// evaluators, at its wave's points, so it gives back what it plays within what they stray by too.
constexpr double tolerance = 0.001;

struct Fixture
{
    const char* name;
    Curve curve;
    PointList points;
    int from, to;
    LfoSettings lfo;
};

PointList handled (std::initializer_list<std::pair<double, double>> places, double slope)
{
    PointList curve;
    double sign = 1.0;
    for (const auto& [t, v] : places)
    {
        curve.push_back (pt (t, v, -0.02, -0.02 * slope * sign, 0.02, 0.02 * slope * sign));
        sign = -sign;
    }
    return curve;
}

// Curves with handles on every point, turns and a step beside the region, partial cycles, a
// speed envelope, and a straight one.
const Fixture fixtures[] = {
    { "PitchWithHandles", Curve::pitch,
      handled ({ { 0.0, 0.0 }, { 0.25, 1.0 }, { 0.3, 1.6 }, { 0.35, 1.9 }, { 0.5, 2.5 }, { 0.65, 2.2 }, { 0.7, 1.8 }, { 0.75, 1.5 }, { 1.0, 0.0 } }, 30.0),
      1, 7, { 0.8, 3.7 } },
    { "PitchTurningWithAStep", Curve::pitch,
      { pt (0.0, 0.0), pt (0.2, 0.5), pt (1.0 / 3.0, 1.0), pt (0.4975, 1.6), pt (0.4975, 1.1), pt (0.5417, 0.2), pt (0.85, 0.8), pt (1.0, 0.0) },
      1, 6, { 0.7, 2.7 } },
    { "PressureWithHandlesAndAStep", Curve::pressure,
      { pt (0.0, 0.3), pt (0.2, 0.42, -0.02, -0.05, 0.02, 0.05), pt (0.29, 0.55, -0.03, 0.04, 0.03, -0.04), pt (0.46, 0.47),
        pt (0.46, 0.66), pt (0.57, 0.63, -0.02, 0.05, 0.02, -0.05), pt (0.71, 0.52), pt (0.85, 0.58), pt (1.0, 0.45) },
      1, 7, { 2.3, 2.7 } },
    { "SlideWithARisingSpeed", Curve::slide,
      handled ({ { 0.0, 0.2 }, { 0.15, 0.35 }, { 0.42, 0.7 }, { 0.61, 0.55 }, { 0.88, 0.3 }, { 1.0, 0.4 } }, 2.0), 1, 4,
      { 1.9, 3.3, true } },
    { "PanStraight", Curve::pan, { pt (0.0, 0.5), pt (0.3, 0.5), pt (0.9, 0.5), pt (1.0, 0.5) }, 1, 2, { 2.1, 2.7 } },
};

int stepsPerSequence()
{
    if (const char* steps = std::getenv ("KESTRELUNE_CUT_STEPS"))
        return std::max (1, std::atoi (steps));
    return 60;
}

std::vector<uint32_t> seeds()
{
    std::vector<uint32_t> chosen { 17u, 4242u, 90210u };
    if (const char* more = std::getenv ("KESTRELUNE_CUT_SEEDS"))
        for (int i = 0; i < std::atoi (more); ++i)
            chosen.push_back (1000u + (uint32_t) i);
    return chosen;
}

//==============================================================================
// One sequence: the fixture's note on beats 1..13 with its LFO laid, a partner note to reverse it
// with, and a random source.
class Sequence
{
public:
    Sequence (const Fixture& f, uint32_t seed) : fixture (f), random (seed)
    {
        w.roll->view.horizontalZoom = 4.0f;
        const int id = noteWithPoints (w, f.curve, 1.0, 12.0, f.points, fixtureRow);
        w.add (makeNote (partnerRow, 13.5, 0.5));
        layLfo (w, id, f.curve, f.from, f.to, f.lfo);
    }

    // A step chosen at random; what it was, for the trace.
    std::string step()
    {
        const auto notes = fixtureNotes();
        if (notes.empty())
            return "nothing to work on";
        const auto& note = notes[pick (notes.size())];
        switch (pick (9))
        {
            case 0:
            case 1: return cut (note);
            case 2: return dragAPointOfARegion (note, true, true);
            case 3: return dragAPointOfARegion (note, true, false);
            case 4: return dragAPointOfARegion (note, false, true);
            case 5: return editLfo (note);
            case 6: return reverse (note);
            case 7:
                saveAndLoad (w);
                return "save and load";
            default:
                w.key (random() % 2 == 0 ? 'z' : 'y', ctrl);
                drainMessages();
                return "undo or redo";
        }
    }

    // Each region laid again from what it keeps gives back what it plays.
    void expectRegionsLaidAgainPlayAsTheyDo() const
    {
        for (const auto& note : w.store.getNotes())
        {
            for (const auto& r : note.pitchLfos)
                expectLaidAgainPlays (note, r, [] (const PointList& p, double t) { return exactreading::pitch (p, t); },
                                      pitchReadingUnsure (note, r));
            for (const auto& r : note.exprLfos)
                expectLaidAgainPlays (note, r, [] (const PointList& p, double t) { return exactreading::expression (p, t); }, 0.0);
        }
    }

    EntryWorld w;

private:
    template <typename Region, typename Read>
    static void expectLaidAgainPlays (const NoteData& note, const Region& r, Read&& read, double beneathUnsure)
    {
        // A region the cut's reach left without a span (it lay all within it) plays an instant at
        // most, and has no span to lay a wave over.
        if (! (r.t1 > r.t0))
            return;
        const auto again = laidAgain (note, r);
        for (int k = 0; k <= 120; ++k)
        {
            const double t = r.t0 + (r.t1 - r.t0) * k / 120.0;
            EXPECT_NEAR (read (again, t), read (r.generatedPoints, t), tolerance + beneathUnsure)
                << "note " << note.id << ", region " << r.t0 << ".." << r.t1 << " laid again, at note time " << t;
        }
    }

    // How far the program's reading of the note's pitch curve strays from the curve over a
    // region: twice that, once for each laying.
    static double pitchReadingUnsure (const NoteData& note, const PitchLfoRegion& r)
    {
        double most = 0.0;
        for (int k = 0; k <= 240; ++k)
        {
            const double t = r.t0 + (r.t1 - r.t0) * k / 240.0;
            most = std::max (most, std::abs (evaluatePitchCurve (note.pitchPoints, t) - exactreading::pitch (note.pitchPoints, t)));
        }
        return 2.0 * most;
    }

    double exactlyPlays (const NoteData& n, double beat) const { return entrypoints::exactlyPlays (n, fixture.curve, beat); }

    size_t pick (size_t count) { return count == 0 ? 0 : (size_t) (random() % count); }
    double between (double lo, double hi) { return std::uniform_real_distribution<double> (lo, hi) (random); }

    NoteList fixtureNotes() const
    {
        NoteList notes;
        for (const auto& n : w.store.getNotes())
            if (n.noteNumber == fixtureRow && n.lengthBeats > 0.3)
                notes.push_back (n);
        return notes;
    }

    //==========================================================================
    // The cut tool through a note; every note it cut (another may lie under the same line) is
    // checked against its pieces.
    std::string cut (const NoteData& target)
    {
        const double beat = between (target.startBeat + 0.1, target.startBeat + target.lengthBeats - 0.1);
        const bool withAlt = random() % 2 == 0;
        const auto before = w.store.getNotes();

        const float row = w.roll->noteToY (target.noteNumber);
        cutDownThrough (w, beat, w.roll->noteToY (target.noteNumber + 4) - 15.0f, row + w.roll->getRowHeight() + 15.0f, withAlt ? altHeld : 0);

        const auto after = w.store.getNotes();
        const auto holds = [] (const NoteList& notes, int id)
        { return std::any_of (notes.begin(), notes.end(), [id] (const NoteData& n) { return n.id == id; }); };
        int cutNotes = 0;
        for (const auto& whole : before)
        {
            if (holds (after, whole.id))
                continue;
            const NoteData* left = nullptr;
            const NoteData* right = nullptr;
            for (const auto& n : after)
                if (! holds (before, n.id) && n.startBeat == whole.startBeat && n.lengthBeats < whole.lengthBeats
                    && (left == nullptr || n.id < left->id))
                    left = &n;
            // The store gives a note's two pieces ids in a row, the left one first.
            for (const auto& n : after)
                if (left != nullptr && n.id == left->id + 1)
                    right = &n;
            if (left == nullptr || right == nullptr)
            {
                ADD_FAILURE() << "note " << whole.id << " went without its two pieces";
                continue;
            }
            expectPiecesPlayTheWhole (whole, *left, *right);
            ++cutNotes;
        }
        std::ostringstream what;
        what << (withAlt ? "Alt cut" : "grid cut") << " through note " << target.id << " near beat " << beat << " cut " << cutNotes << " notes";
        return what.str();
    }

    // The pieces play what the whole played, but between the points about the cut where its reach
    // dropped a point of the curve, or left a region's end (and the wave points riding the curve
    // there).
    void expectPiecesPlayTheWhole (const NoteData& whole, const NoteData& left, const NoteData& right) const
    {
        const double cutBeat = right.startBeat;
        const double at = (cutBeat - whole.startBeat) / whole.lengthBeats;
        double skipFrom = cutBeat, skipTo = cutBeat;
        const auto nearTheCut = [at] (double t) { return t != at && std::abs (t - at) <= cutReach; };
        const auto& curve = pointsOf (whole, fixture.curve);
        bool dropped = std::any_of (curve.begin(), curve.end(), [&] (const PitchPoint& p) { return nearTheCut (p.time); });
        for (const auto& r : whole.pitchLfos)
            dropped = dropped || (fixture.curve == Curve::pitch && (nearTheCut (r.t0) || nearTheCut (r.t1)));
        for (const auto& r : whole.exprLfos)
            dropped = dropped || (r.type == kindOf (fixture.curve) && (nearTheCut (r.t0) || nearTheCut (r.t1)));
        if (dropped)
        {
            for (const auto& p : curve)
            {
                const double beat = whole.startBeat + whole.lengthBeats * p.time;
                if (p.time < at - cutReach)
                    skipFrom = std::min (beat, cutBeat);
                if (p.time > at + cutReach && skipTo == cutBeat)
                    skipTo = beat;
            }
            skipFrom = std::min (skipFrom, cutBeat - 0.05);
            skipTo = std::max (skipTo, cutBeat + 0.05);
            // A wave riding the curve there rides what it became, out to its points on either side.
            const auto widen = [&] (const PointList& wave)
            {
                double from = skipFrom, to = skipTo;
                for (const auto& p : wave)
                {
                    const double beat = whole.startBeat + whole.lengthBeats * p.time;
                    if (beat <= skipFrom)
                        from = beat;
                    if (beat >= skipTo && to == skipTo)
                        to = beat;
                }
                skipFrom = std::min (skipFrom, from);
                skipTo = std::max (skipTo, to);
            };
            if (fixture.curve == Curve::pitch)
                for (const auto& r : whole.pitchLfos)
                    widen (r.generatedPoints);
        }

        // Not right at the whole's region ends either: a region ending mid-cycle jumps back to the
        // curve beneath there, and the pieces' own rounding of the beat falls on either side.
        std::vector<double> regionEnds;
        for (const auto& r : whole.pitchLfos)
            if (fixture.curve == Curve::pitch)
                regionEnds.insert (regionEnds.end(), { r.t0, r.t1 });
        for (const auto& r : whole.exprLfos)
            if (r.type == kindOf (fixture.curve))
                regionEnds.insert (regionEnds.end(), { r.t0, r.t1 });
        const auto atARegionEnd = [&] (double beat)
        {
            const double t = (beat - whole.startBeat) / whole.lengthBeats;
            return std::any_of (regionEnds.begin(), regionEnds.end(), [t] (double end) { return std::abs (t - end) < 1.0e-9; });
        };

        std::vector<double> beats;
        for (int k = 0; k <= 300; ++k)
            beats.push_back (whole.startBeat + whole.lengthBeats * k / 300.0);
        for (const double d : { 0.0, 1.0e-6, 0.001, 0.01 })
            for (const double b : { cutBeat - d, cutBeat + d })
                beats.push_back (b);
        for (const double beat : beats)
        {
            if ((dropped && beat >= skipFrom && beat <= skipTo) || atARegionEnd (beat))
                continue;
            const auto& piece = beat < cutBeat ? left : right;
            EXPECT_NEAR (exactlyPlays (piece, beat), exactlyPlays (whole, beat), tolerance)
                << "the pieces of note " << whole.id << " cut at beat " << cutBeat << ", at beat " << beat;
        }
        if (! dropped && ! atARegionEnd (cutBeat))
            EXPECT_NEAR (exactlyPlays (left, cutBeat), exactlyPlays (whole, cutBeat), tolerance)
                << "the left piece's last instant, cut at beat " << cutBeat;
    }

    //==========================================================================
    // A drag of a point a region lies on (its far end, for a part) or of a point under it: away and
    // back to where it was pressed, or away.
    std::string dragAPointOfARegion (const NoteData& note, bool anEnd, bool andBack)
    {
        const auto part = partOf (note, fixture.curve);
        if (! part.has_value())
            return "no region to drag a point of";
        const auto& curve = pointsOf (note, fixture.curve);
        int index = -1;
        if (anEnd)
        {
            const bool cutAtStart = part->waveBefore != 0.0;
            const bool cutAtEnd = part->waveAfter != 0.0;
            if (cutAtStart && cutAtEnd)
                return "a part cut at both ends has no far point";
            const bool startEnd = cutAtEnd || (! cutAtStart && random() % 2 == 0);
            index = indexOfKey (curve, startEnd ? part->key0 : part->key1);
        }
        else
        {
            std::vector<int> under;
            for (int i = 0; i < (int) curve.size(); ++i)
                if (curve[(size_t) i].time > part->t0 && curve[(size_t) i].time < part->t1)
                    under.push_back (i);
            if (! under.empty())
                index = under[pick (under.size())];
        }
        if (index < 0)
            return "no point to drag";

        focus (w, note.id, laneFor (fixture.curve));
        const auto at = placeOf (w, note, fixture.curve, index);
        const float rise = (float) between (-14.0, 14.0);
        const int moves = 1 + (int) pick (4);
        const int mods = fixture.curve == Curve::pitch ? (altHeld | ctrlHeld) : altHeld;
        const auto press = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | mods);
        w.roll->pointerDown (pointer (at.x, at.y, press, at));
        for (int step = 1; step <= moves; ++step)
            w.roll->pointerDrag (pointer (at.x, at.y - rise * (float) step / (float) moves, held, at));
        const float endY = andBack ? at.y : at.y - rise;
        if (andBack)
            for (int step = moves - 1; step >= 0; --step)
                w.roll->pointerDrag (pointer (at.x, at.y - rise * (float) step / (float) moves, held, at));
        w.roll->pointerUp (pointer (at.x, endY, held, at));
        drainMessages();
        std::ostringstream what;
        what << (anEnd ? "its end point" : "a point under it") << " of note " << note.id << " dragged " << rise << " px"
             << (andBack ? " and back" : "") << " in " << moves;
        return what.str();
    }

    std::string editLfo (const NoteData& note)
    {
        const auto part = partOf (note, fixture.curve);
        if (! part.has_value())
            return "no region to edit";
        // A press must find the region's body between its points.
        if ((part->t1 - part->t0) * note.lengthBeats * w.roll->getPixelsPerBeat() < 24.0)
            return "a region too narrow to press";
        const auto done = editLfoUnchanged (w, note.id, fixture.curve);
        EXPECT_TRUE (done) << "Edit LFO... on note " << note.id;
        return "Edit LFO... applied as it opens on note " + std::to_string (note.id);
    }

    // Reversed beside a partner note over the same beats (on another row), so that it stays where
    // it is and never comes to lie over another piece.
    std::string reverse (const NoteData& note)
    {
        const auto notes = w.store.getNotes();
        const auto partner = std::find_if (notes.begin(), notes.end(), [] (const NoteData& n) { return n.noteNumber == partnerRow; });
        if (partner == notes.end())
            return "no partner to reverse with";
        auto beside = *partner;
        beside.startBeat = note.startBeat;
        beside.lengthBeats = note.lengthBeats;
        w.store.updateNote (beside.id, beside);
        const auto done = reverseNotesOnTheRoll (w, note.id, beside.id);
        EXPECT_TRUE (done) << "Reverse of note " << note.id;
        return "Reverse of note " + std::to_string (note.id);
    }

    const Fixture& fixture;
    std::mt19937 random;
};

class CutProperty : public ::testing::TestWithParam<const Fixture*>
{
};

TEST_P (CutProperty, ACutChangesNothingThatPlaysAndARegionLaidAgainPlaysWhatItPlayed)
{
    const auto& fixture = *GetParam();
    for (const uint32_t seed : seeds())
    {
        Sequence s (fixture, seed);
        if (HasFatalFailure())
            return;
        s.expectRegionsLaidAgainPlayAsTheyDo();
        // The steps so far, printed with any failure: the seed and this list replay it.
        std::string trail;
        for (int step = 0; step < stepsPerSequence() && ! HasFailure(); ++step)
        {
            SCOPED_TRACE ("seed " + std::to_string (seed) + ", step " + std::to_string (step) + ", after:" + trail);
            const auto what = s.step();
            SCOPED_TRACE ("this step: " + what);
            s.expectRegionsLaidAgainPlayAsTheyDo();
            trail += "\n  " + std::to_string (step) + ": " + what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Fixtures, CutProperty, ::testing::ValuesIn (pointersTo (fixtures)),
                          [] (const ::testing::TestParamInfo<const Fixture*>& info) { return std::string (info.param->name); });
} // namespace
