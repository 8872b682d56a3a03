#include "tests/transforms/WavePartGestures.h"

#include "engine/Curves.h"
#include "tests/support/NoteEquality.h"
#include "tests/support/SelectedPoints.h"

#include <cmath>
#include <tuple>
#include <utility>

// "Edit LFO..." on a reversed region: the dialog shows the region's shape and envelopes as they
// play (mirrored in time within the region), what is drawn there plays as drawn, in the preview
// and once applied, and applied unchanged it keeps its settings bit for bit.
namespace
{
using namespace entrypoints;

// A note on beats 1..13 whose curve (a lane curve or the pitch curve) has plain points at these
// note times; the LFO lies over points 1 and 2.
const double pointTimes[] = { 0.0, 0.11, 0.83, 1.0 };
const double laneValues[] = { 0.35, 0.42, 0.55, 0.5 };
const double pitchValues[] = { 0.0, 0.6, 1.3, 0.0 };

int noteWithCurve (EntryWorld& w, Curve c)
{
    PointList curve;
    for (size_t i = 0; i < std::size (pointTimes); ++i)
        curve.push_back (pt (pointTimes[i], c == Curve::pitch ? pitchValues[i] : laneValues[i]));
    return noteWithPoints (w, c, 1.0, 12.0, curve);
}

// The LFO depth on each curve: 2.3 of the dialog's -6..+6 scale on a lane, 0.9 semitone on the
// pitch curve.
double depthOn (Curve c) { return c == Curve::pitch ? 0.9 : 2.3; }

// One unit of the dialog's depth on the curve's own scale.
double unitOf (Curve c) { return c == Curve::pitch ? 1.0 : 1.0 / 12.0; }

// What the dialog's canvases are drawn to before Apply (a list left empty: the dialog's own).
struct Drawn
{
    double cycles = 6.3;
    PointList shape, depth, speed;
};

// The LFO dialog over points 1 and 2 of the curve as a user opens it ("Add LFO..." of the lane's
// point popup, Ctrl+L over two selected pitch points), its canvases drawn as asked; Apply.
void layDrawnLfo (EntryWorld& w, int id, Curve c, const Drawn& drawn)
{
    focus (w, id, laneFor (c));
    const auto note = stored (w, id);
    if (c == Curve::pitch)
    {
        selectPitchPoints (w.roll->selection, w.roll->noteStore, { { id, 1 }, { id, 2 } });
        ASSERT_TRUE (w.key ('l', ctrl));
    }
    else
    {
        selectLanePoints (w.roll->lane, w.roll->noteStore, id, { 1, 2 });
        w.rightClick (lanePointPlace (w, note, pointsOf (note, c)[1]));
        ASSERT_TRUE (w.choose (4)) << "the point popup offers Add LFO...";
    }
    drainMessages();
    auto* dialog = shown<LFODialog> (w);
    ASSERT_NE (dialog, nullptr);
    dialog->depthSlider.setValue (depthOn (c), juce::sendNotificationSync);
    dialog->cyclesSlider.setValue (drawn.cycles, juce::sendNotificationSync);
    if (! drawn.shape.empty())
        dialog->shapeCanvas.setPoints (drawn.shape);
    if (! drawn.depth.empty())
        dialog->depthEnvCanvas.setPoints (drawn.depth);
    if (! drawn.speed.empty())
        dialog->speedCanvas.setPoints (drawn.speed);
    press (dialog->applyButton);
    drainMessages();
    ASSERT_EQ (shown<LFODialog> (w), nullptr) << "Apply closed the dialog";
}

// "Flip Horizontal (Reverse)" over the note and a partner after it: the note's region runs
// backwards.
void reverse (EntryWorld& w, int id, int partner, Curve c)
{
    ASSERT_TRUE (reverseNotesOnTheRoll (w, id, partner));
    const auto note = stored (w, id);
    const bool reversed = c == Curve::pitch ? note.pitchLfos.front().reversed : note.exprLfos.front().reversed;
    ASSERT_TRUE (reversed) << "Reverse left the region running backwards";
}

// The region on the curve, as the generator sees it (an expression region's lists are its own).
PitchLfoRegion regionOf (const NoteData& n, Curve c)
{
    if (c == Curve::pitch)
        return n.pitchLfos.front();
    for (const auto& r : n.exprLfos)
        if (r.type == kindOf (c))
            return ExpressionLfo::asLfoRegion (r);
    ADD_FAILURE() << "no region on the curve";
    return {};
}

// The note with no region: the curve the wave rides (its points beneath the region are plain,
// so it is the straight line an expression region rides too).
NoteData beneath (NoteData n)
{
    n.pitchLfos.clear();
    n.exprLfos.clear();
    return n;
}

double beatAt (const NoteData& n, const PitchLfoRegion& r, double u)
{
    return n.startBeat + n.lengthBeats * (r.t0 + (r.t1 - r.t0) * u);
}

// The times of the wave's own points: the region's generated points, or where a preview is shown
// in their place, the curve's points within the region.
std::vector<double> wavePointTimes (const NoteData& n, Curve c, const PitchLfoRegion& r)
{
    const PointList* wave = nullptr;
    if (c == Curve::pitch)
        wave = &n.pitchLfos.front().generatedPoints;
    for (const auto& e : n.exprLfos)
        if (c != Curve::pitch && e.type == kindOf (c))
            wave = &e.generatedPoints;
    std::vector<double> times;
    for (const auto& p : wave != nullptr && ! wave->empty() ? *wave : pointsOf (n, c))
        if (p.time > r.t0 && p.time < r.t1)
            times.push_back (p.time);
    return times;
}

// At each of its points the wave lies off the curve beneath by its depth times its envelope there
// times the shape's value, and every half cycle one of them is a peak of the shape (1): within a
// little more than half a cycle about each of these region positions, the largest of those over
// the depth times the envelope the dialog shows there is 1 where the envelope shown is the one
// that plays.
void expectSwingsAsShown (const NoteData& playing, const NoteData& base, Curve c, const PitchLfoRegion& r, const PointList& shownEnvelope,
                          std::initializer_list<double> positions, const char* what)
{
    const double halfWidth = 0.3 / r.cycles;
    const auto times = wavePointTimes (playing, c, r);
    for (const double u : positions)
    {
        double largest = 0.0, at = u;
        for (const double t : times)
        {
            const double v = (t - r.t0) / (r.t1 - r.t0);
            if (std::abs (v - u) > halfWidth)
                continue;
            const double beat = playing.startBeat + playing.lengthBeats * t;
            const double swing = std::abs (plays (playing, c, beat) - plays (base, c, beat)) / unitOf (c);
            const double ofShown = swing / (r.depth * evaluateCurve (shownEnvelope, v));
            if (ofShown > largest)
                std::tie (largest, at) = std::pair { ofShown, v };
        }
        EXPECT_NEAR (largest, 1.0, 1.0e-3) << what << ": the swing near " << u << " of the region over the envelope shown (largest at " << at
                                           << ", where the envelope shows " << evaluateCurve (shownEnvelope, at) << ")";
    }
}

// How often the wave crosses the curve beneath between region positions `from` and `to`.
int crossingsBetween (const NoteData& playing, const NoteData& base, Curve c, const PitchLfoRegion& r, double from, double to)
{
    int crossings = 0;
    double last = 0.0;
    for (int k = 0; k <= 4000; ++k)
    {
        const double beat = beatAt (playing, r, from + (to - from) * k / 4000.0);
        const double away = plays (playing, c, beat) - plays (base, c, beat);
        if (std::abs (away) < 1.0e-9)
            continue;
        if (last != 0.0 && (away > 0.0) != (last > 0.0))
            ++crossings;
        last = away;
    }
    return crossings;
}

// The crossings a wave of `cycles` at this shown speed makes there: two a cycle.
double crossingsOfSpeed (const PointList& shownSpeed, double cycles, double from, double to)
{
    double phase = 0.0;
    constexpr int steps = 2000;
    for (int k = 0; k < steps; ++k)
        phase += evaluateCurve (shownSpeed, from + (to - from) * (k + 0.5) / steps) * (to - from) / steps;
    return 2.0 * cycles * phase;
}

// The note without the points its regions generated.
NoteData withoutGeneratedPoints (NoteData n)
{
    for (auto& r : n.pitchLfos)
        r.generatedPoints.clear();
    for (auto& r : n.exprLfos)
        r.generatedPoints.clear();
    return n;
}

// What the note plays at every 50th of a beat over the region.
std::vector<double> playedOver (const NoteData& n, Curve c, const PitchLfoRegion& r)
{
    std::vector<double> values;
    for (double beat = beatAt (n, r, 0.0); beat <= beatAt (n, r, 1.0); beat += 0.02)
        values.push_back (plays (n, c, beat));
    return values;
}

//==============================================================================
// The LFO (6.3 cycles, its depth envelope drawn rising from .15 to 1) laid and the note reversed:
// "Edit LFO..." shows the envelope and the shape as the region plays them, mirrored in time, and
// the swing the region plays near a tenth and nine tenths of it is the envelope shown there.
struct ShownCase
{
    const char* name;
    Curve curve;
};

const ShownCase shownCases[] = {
    { "Pressure", Curve::pressure },
    { "Pan", Curve::pan },
    { "Pitch", Curve::pitch },
};

class AReversedRegionInTheDialog : public ::testing::TestWithParam<const ShownCase*>
{
};

TEST_P (AReversedRegionInTheDialog, ShowsItsEnvelopeAndShapeAsTheyPlay)
{
    const auto c = GetParam()->curve;
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = noteWithCurve (w, c);
    const int partner = w.add (makeNote (72, 13.0, 1.0));
    layDrawnLfo (w, id, c, { 6.3, {}, { pt (0.0, 0.15), pt (1.0, 1.0) }, {} });
    if (HasFatalFailure())
        return;
    reverse (w, id, partner, c);
    if (HasFatalFailure())
        return;
    const auto reversed = stored (w, id);
    const auto region = regionOf (reversed, c);

    ASSERT_TRUE (openEditLfo (w, id, c));
    auto* dialog = shown<LFODialog> (w);
    const auto& shownDepth = dialog->depthEnvCanvas.points;
    const auto& shownShape = dialog->shapeCanvas.points;
    for (const double u : { 0.1, 0.37, 0.9 })
    {
        EXPECT_NEAR (evaluateCurve (shownDepth, u), evaluateCurve (region.depthPoints, 1.0 - u), 1.0e-12) << "the envelope shown at " << u;
        EXPECT_NEAR (evaluateCurve (shownShape, u), evaluateCurve (region.shapePoints, 1.0 - u), 1.0e-12) << "the shape shown at " << u;
    }
    expectSwingsAsShown (reversed, beneath (reversed), c, region, shownDepth, { 0.1, 0.9 }, "the reversed region");
    press (dialog->cancelButton);
    drainMessages();
}

INSTANTIATE_TEST_SUITE_P (Table, AReversedRegionInTheDialog, ::testing::ValuesIn (pointersTo (shownCases)),
                          [] (const ::testing::TestParamInfo<const ShownCase*>& info) { return std::string (info.param->name); });

//==============================================================================
// Drawn in the dialog opened by "Edit LFO..." on a region (reversed, or as laid for comparison),
// and Apply: the preview plays what is drawn, as it shows, and Apply keeps what the preview
// played. Drawn with the canvas's own mouse: a dip pressed into the depth envelope at .31 and
// dragged to .26 low, the speed's end dragged low (the wave slows towards the region's end), or
// the saw chosen for the shape.
enum class Draw
{
    depthDip,
    speedFalling,
    sawShape
};

struct DrawnCase
{
    const char* name;
    Curve curve;
    Draw draw;
    bool reversed;
};

const DrawnCase drawnCases[] = {
    { "PressureDepthDip", Curve::pressure, Draw::depthDip, true },
    { "PitchDepthDip", Curve::pitch, Draw::depthDip, true },
    { "PanSpeedFalling", Curve::pan, Draw::speedFalling, true },
    { "PitchSpeedFalling", Curve::pitch, Draw::speedFalling, true },
    { "SlideSawShape", Curve::slide, Draw::sawShape, true },
    { "PressureDepthDipNotReversed", Curve::pressure, Draw::depthDip, false },
    { "PanSpeedFallingNotReversed", Curve::pan, Draw::speedFalling, false },
};

juce::MouseEvent canvasMouse (WaveformCanvas& canvas, juce::Point<float> at, juce::Point<float> down, bool pressed)
{
    const auto now = juce::Time::getCurrentTime();
    const auto mods = pressed ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, juce::MouseInputSource::defaultPressure,
                             0.0f, 0.0f, 0.0f, 0.0f, &canvas, &canvas, now, down, now, 1, at != down);
}

// A left press at `from` on the canvas, dragged to `to` in three moves, released there.
void dragOnCanvas (WaveformCanvas& canvas, juce::Point<float> from, juce::Point<float> to)
{
    canvas.mouseDown (canvasMouse (canvas, from, from, true));
    for (int step = 1; step <= 3; ++step)
        canvas.mouseDrag (canvasMouse (canvas, from + (to - from) * ((float) step / 3.0f), from, true));
    canvas.mouseUp (canvasMouse (canvas, to, from, false));
}

class DrawnOnARegion : public ::testing::TestWithParam<const DrawnCase*>
{
};

TEST_P (DrawnOnARegion, PlaysAsDrawnInThePreviewAndOnceApplied)
{
    const auto& d = *GetParam();
    const auto c = d.curve;
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = noteWithCurve (w, c);
    const int partner = w.add (makeNote (72, 13.0, 1.0));
    // A rising envelope, so a dip drawn in a mirrored place shows; 9.3 cycles for the speed.
    const bool speed = d.draw == Draw::speedFalling;
    layDrawnLfo (w, id, c, { speed ? 9.3 : 6.3, {}, speed ? PointList {} : PointList { pt (0.0, 0.4), pt (1.0, 0.9) }, {} });
    if (HasFatalFailure())
        return;
    if (d.reversed)
    {
        reverse (w, id, partner, c);
        if (HasFatalFailure())
            return;
    }
    const auto before = stored (w, id);

    ASSERT_TRUE (openEditLfo (w, id, c));
    auto* dialog = shown<LFODialog> (w);
    ASSERT_GT (dialog->depthEnvCanvas.getWidth(), 0) << "the dialog is laid out";
    switch (d.draw)
    {
        case Draw::depthDip:
        {
            auto& canvas = dialog->depthEnvCanvas;
            const auto size = canvas.points.size();
            dragOnCanvas (canvas, canvas.pointPosition (pt (0.31, 0.7)), canvas.pointPosition (pt (0.26, 0.08)));
            ASSERT_EQ (canvas.points.size(), size + 1) << "a point was drawn";
            break;
        }
        case Draw::speedFalling:
        {
            auto& canvas = dialog->speedCanvas;
            dragOnCanvas (canvas, canvas.pointPosition (canvas.points.back()), canvas.pointPosition (pt (1.0, 0.15)));
            ASSERT_LT (canvas.points.back().value, 0.3) << "the speed's end was dragged";
            break;
        }
        case Draw::sawShape:
            press (dialog->shapeIconButtons[2]);
            break;
    }
    drainMessages();

    // The preview in the store plays what the dialog shows.
    const auto preview = stored (w, id);
    const auto region = dialog->currentRegion();
    const auto base = beneath (before);
    switch (d.draw)
    {
        case Draw::depthDip:
            expectSwingsAsShown (preview, base, c, region, dialog->depthEnvCanvas.points, { 0.12, 0.26, 0.74, 0.88 }, "the preview");
            break;
        case Draw::speedFalling:
            for (const auto& [from, to] : { std::pair { 0.0, 0.25 }, std::pair { 0.75, 1.0 } })
                EXPECT_NEAR (crossingsBetween (preview, base, c, region, from, to), crossingsOfSpeed (dialog->speedCanvas.points, region.cycles, from, to), 1.0)
                    << "the crossings of the curve beneath from " << from << " to " << to << " of the region";
            break;
        case Draw::sawShape:
        {
            // The last whole cycle of the region (no speed envelope: each cycle as long) is the
            // shape shown, at its depth times the envelope shown.
            const double cycle = 1.0 / region.cycles;
            for (const double at : { 0.13, 0.31, 0.47, 0.69, 0.86 })
            {
                const double u = 1.0 - cycle + at * cycle;
                const double beat = beatAt (preview, region, u);
                // Between two of the shape's points the wave is straight, the envelope's product
                // with the shape bent: they differ by a hundredth of the depth or so.
                const double swing = (plays (preview, c, beat) - plays (base, c, beat)) / unitOf (c);
                const double expected = evaluateCurve (dialog->depthEnvCanvas.points, u) * evaluateCurve (dialog->shapeCanvas.points, at);
                EXPECT_NEAR (swing / region.depth, expected, 0.015) << "at " << at << " of the last cycle";
            }
            break;
        }
    }

    press (dialog->applyButton);
    drainMessages();
    const auto applied = stored (w, id);
    const auto kept = regionOf (applied, c);
    EXPECT_EQ (kept.reversed, d.reversed) << "the region still runs as it did";

    // Apply keeps what the preview played. Not between the wave's ends and its first and last
    // points: the preview joins the wave to the curve there, the region holds its end values.
    const auto wave = wavePointTimes (applied, c, kept);
    ASSERT_GE (wave.size(), 4u);
    for (double t = wave[1]; t <= wave[wave.size() - 2]; t += 0.02 / applied.lengthBeats)
    {
        const double beat = applied.startBeat + applied.lengthBeats * t;
        EXPECT_NEAR (plays (applied, c, beat), plays (preview, c, beat), 1.0e-9) << "Apply kept what the preview played, at beat " << beat;
    }
}

INSTANTIATE_TEST_SUITE_P (Table, DrawnOnARegion, ::testing::ValuesIn (pointersTo (drawnCases)),
                          [] (const ::testing::TestParamInfo<const DrawnCase*>& info) { return std::string (info.param->name); });

//==============================================================================
// "Edit LFO..." applied as it opens on a reversed region leaves the note bit for bit as it was,
// a part of a cut region reversed too. The shape, the depth envelope and the speed hold points at
// times that 1 - (1 - t) does not give back.
struct UnchangedCase
{
    const char* name;
    Curve curve;
    double cutBeat; // 0: never cut; else the cut tool (with Alt) through it, the note it leaves on the right reversed
};

const UnchangedCase unchangedCases[] = {
    { "Pressure", Curve::pressure, 0.0 },
    { "Pitch", Curve::pitch, 0.0 },
    { "PanPartOfACut", Curve::pan, 6.37 },
    { "PitchPartOfACut", Curve::pitch, 7.31 },
};

class AReversedRegionAppliedUnchanged : public ::testing::TestWithParam<const UnchangedCase*>
{
};

TEST_P (AReversedRegionAppliedUnchanged, StaysBitForBitWhatItWas)
{
    const auto& u = *GetParam();
    const auto c = u.curve;
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = noteWithCurve (w, c);
    const int partner = w.add (makeNote (72, 13.0, 1.0));
    const PointList shape { pt (0.0, 0.0, 0.0, 0.0, 0.07, 0.3), pt (0.3, 0.8, -0.07, 0.1, 0.09, -0.1), pt (0.62, -0.55), pt (1.0, 0.0) };
    layDrawnLfo (w, id, c, { 4.7, shape, { pt (0.0, 0.15), pt (0.1, 0.35), pt (0.37, 0.6), pt (1.0, 1.0) }, { pt (0.0, 1.0), pt (0.3, 1.6), pt (1.0, 1.2) } });
    if (HasFatalFailure())
        return;

    int target = id;
    if (u.cutBeat > 0.0)
    {
        const auto whole = stored (w, id);
        const float row = w.roll->noteToY (whole.noteNumber);
        cutDownThrough (w, u.cutBeat, w.roll->noteToY (whole.noteNumber + 4) - 15.0f, row + w.roll->getRowHeight() + 15.0f, altHeld);
        const auto left = noteStartingAt (w, whole.startBeat);
        ASSERT_TRUE (left.has_value() && left->lengthBeats < whole.lengthBeats) << "the note was cut";
        const auto right = noteStartingAt (w, left->startBeat + left->lengthBeats);
        ASSERT_TRUE (right.has_value());
        ASSERT_TRUE (partOf (*right, c).has_value()) << "the note on the right holds a part of the region";
        target = right->id;
    }
    reverse (w, target, partner, c);
    if (HasFatalFailure())
        return;
    const auto before = stored (w, target);

    // Reverse ran the points it generated backwards; laid again they differ from those in the
    // last digits, and play the same. Everything else stays bit for bit, and from then on all of it.
    ASSERT_TRUE (editLfoUnchanged (w, target, c));
    const auto once = stored (w, target);
    EXPECT_TRUE (sameNote (withoutGeneratedPoints (once), withoutGeneratedPoints (before)));
    const auto region = regionOf (before, c);
    const auto playedBefore = playedOver (before, c, region);
    const auto playedOnce = playedOver (once, c, region);
    ASSERT_EQ (playedOnce.size(), playedBefore.size());
    for (size_t i = 0; i < playedOnce.size(); ++i)
        EXPECT_NEAR (playedOnce[i], playedBefore[i], 1.0e-9) << "at beat " << beatAt (before, region, 0.0) + 0.02 * (double) i;

    ASSERT_TRUE (editLfoUnchanged (w, target, c));
    EXPECT_TRUE (sameNote (stored (w, target), once)) << "applied unchanged again";
}

INSTANTIATE_TEST_SUITE_P (Table, AReversedRegionAppliedUnchanged, ::testing::ValuesIn (pointersTo (unchangedCases)),
                          [] (const ::testing::TestParamInfo<const UnchangedCase*>& info) { return std::string (info.param->name); });
} // namespace
