/*
 * Drives the LFO dialog through its sliders, labels, canvases, buttons and files, and checks what
 * it shows and what it sends out. A change to a control makes the dialog generate a point list and
 * hand it to onPreview, which the fixture records; many tests clear that record and then look at
 * the newest list. The dialog must first be opened and its start-up previews drained from the
 * message loop, or they would be mistaken for answers to the test's own changes. The preset folder
 * on disk is shared by the tests, so it is emptied before and after each one.
 */
#include "engine/Curves.h"
#include "engine/LfoGenerator.h"
#include "generators/LFODialog.h"
#include "generators/LfoFiles.h"
#include "generators/LfoPresets.h"
#include "generators/WaveformShapes.h"

#include "generators/DialogTestSupport.h"
#include "support/MessagePump.h"
#include "generators/PointAssertions.h"
#include "support/Points.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace dialogtest;

namespace
{
// Holds one dialog and a record of each callback it makes. Tests reach straight into the dialog's
// public controls instead of going through windows or file choosers.
struct LfoDialogFixture : ::testing::Test
{
    std::unique_ptr<LFODialog> dialog;
    // Lists in the order they were sent, so back() is the result of the latest change.
    std::vector<PointList> previews;
    int applies = 0, cancels = 0;
    juce::StringArray problems;

    void SetUp() override
    {
        // Emptied before the dialog exists, so that leftover presets cannot take the user ids from
        // 100 upwards that the tests rely on.
        clearPresetFolder();
        dialog = std::make_unique<LFODialog>();
        dialog->setSize (340, 440);
        dialog->onFileProblem = [this] (const juce::String& title, const juce::String& message) {
            problems.add (title + ": " + message);
        };
    }

    void TearDown() override
    {
        // The dialog is declared before the lists its callbacks write to, so the destructors alone
        // would destroy it after them. Resetting it here ends it while they still exist.
        dialog.reset();
        clearPresetFolder();
    }

    static void clearPresetFolder()
    {
        // Folders are included because one test creates a directory with a preset's extension.
        for (const auto& f : getLfoPresetFolder().findChildFiles (juce::File::findFilesAndDirectories, false))
            f.deleteRecursively();
    }

    // The owner's side of opening a pitch LFO: range, a first silent generation, the note's
    // length and tempo, then the callbacks.
    void open (double t0 = 0.25, double p0 = 0.0, double t1 = 0.75, double p1 = 2.0)
    {
        // The range is set while onPreview is still empty, so the generation it causes reaches
        // nobody. The callbacks come last for that reason.
        dialog->setRange (t0, p0, t1, p1);
        dialog->noteLengthBeats = 4.0;
        dialog->bpm = 120.0;
        dialog->updateSpeedLabel (1.0);
        dialog->onPreview = [this] (PointList points) { previews.push_back (std::move (points)); };
        dialog->onApply = [this] { ++applies; };
        dialog->onCancel = [this] { ++cancels; };
    }

    void openAndSettle()
    {
        open();
        // Opening leads to at least two previews from the message loop. Waiting for both, pumping
        // a little longer and then clearing leaves an empty record, so a later preview belongs to
        // the test's own action.
        ASSERT_TRUE (pumpUntil ([this] { return previews.size() >= 2; }));
        pumpMessages (20);
        previews.clear();
    }
};

// Gives the last line that is not empty, or an empty string when the log is missing or has no
// lines.
juce::String lastTraceLine()
{
    const auto file = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                          .getChildFile ("Kestrelune")
                          .getChildFile ("lfo_trace.log");
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    lines.removeEmptyStrings();
    return lines.isEmpty() ? juce::String() : lines[lines.size() - 1];
}

TEST_F (LfoDialogFixture, NewDialogSendsItsFirstPreviewFromTheMessageLoop)
{
    EXPECT_EQ (dialog->depthValueLabel.getText(), "2.0") << "at once";
    // The counter is static and carries on from dialogs built earlier in the same process, so the
    // expected call number is taken relative to it.
    const int callsBefore = LFODialog::traceCallCount;
    open();
    EXPECT_TRUE (previews.empty()) << "the opener's own generation sends nothing";
    EXPECT_EQ (dialog->cyclesValueLabel.getText(), "4.0");
    // The log is checked only while the call number is at most 20, because the result depends on
    // how many generations earlier tests have used up.
    if (callsBefore + 1 <= 20)
    {
        EXPECT_TRUE (lastTraceLine().startsWith ("generateAndPreview #" + juce::String (callsBefore + 1) + " t0=0.25 t1=0.75 p0=0 p1=2 cy=4 dp=2 shape=5"))
            << lastTraceLine();
        // The traced generation is the opener's own, which ran before onPreview was set.
        EXPECT_TRUE (lastTraceLine().endsWith ("hasCb=0")) << lastTraceLine();
    }

    ASSERT_TRUE (pumpUntil ([this] { return ! previews.empty(); }));
    EXPECT_EQ (dialog->cyclesValueLabel.getText(), "4.0");
    EXPECT_EQ (dialog->depthValueLabel.getText(), "2.0");

    // Sine, 4 cycles, depth 2 over 0.25..0.75 on the line 0 -> 2.
    PitchLfoRegion expected;
    // Rebuilds by hand the region the dialog should have assembled from its defaults, so the
    // preview can be compared with the generator's own output for it.
    expected.t0 = 0.25;
    expected.t1 = 0.75;
    expected.p1 = 2.0;
    expected.cycles = 4.0;
    expected.depth = 2.0;
    expected.shapePoints = makeSineShape();
    expected.depthPoints = makeFlatShape();
    expected.speedPoints = makeFlatShape();
    const auto& first = previews.front();
    ASSERT_EQ (first.size(), 17u) << "five points for the first cycle, four for each further";
    expectSamePoints (first, generateLfoPoints (expected, {}));
    // The first peak, at a sixteenth of the stretch: the line's 2 x 0.0625 plus the depth.
    EXPECT_NEAR (first[1].value, 2.0 * 0.0625 + 2.0, 1e-9);
    // The stretch is 0.5 x 4 = 2 beats, which last one second at 120 bpm, so 4 cycles make 4 Hz
    // and 2 cycles per beat.
    EXPECT_EQ (dialog->speedLabel.getText(), "4.00 Hz  (2.00 cy/beat)") << "half a 4-beat note at 120 bpm";
}

TEST_F (LfoDialogFixture, SlowerSpeedCurveShowsTheCyclesDrawn)
{
    openAndSettle();
    // A flat speed of 0.5 halves the 4 cycles of the slider to 2 drawn ones.
    dialog->speedCanvas.setPoints ({ pt (0, 0.5), pt (1, 0.5) });
    EXPECT_EQ (dialog->cyclesValueLabel.getText(), "2.0");
    ASSERT_FALSE (previews.empty());
    EXPECT_EQ (previews.back().size(), 17u) << "two cycles sampled eight times each, plus one";

    // The label counts the cycles drawn, so a number typed into it is the number drawn: at half
    // speed the slider goes to twice the typed value.
    dialog->cyclesValueLabel.setText ("3", juce::sendNotificationSync);
    EXPECT_EQ (dialog->cyclesValueLabel.getText(), "3.0");
    // 3 drawn cycles / 0.5 = 6 on the slider.
    EXPECT_DOUBLE_EQ (dialog->cyclesSlider.getValue(), 6.0);
    ASSERT_FALSE (previews.empty());
    EXPECT_EQ (previews.back().size(), 25u) << "three cycles sampled eight times each, plus one";

    // A count the slider cannot reach at this speed changes nothing.
    dialog->cyclesValueLabel.setText ("40", juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (dialog->cyclesSlider.getValue(), 6.0);
    EXPECT_EQ (dialog->cyclesValueLabel.getText(), "40");
}

// One text typed into a value label. Rejected texts expect the value the dialog opens with: 4 for
// cycles, 2 for depth.
struct TypedCase
{
    bool cycles;
    const char* text;
    double expected; // the slider's value afterwards
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TypedCase. Without it a failing case would be printed as raw bytes.
void PrintTo (const TypedCase& c, std::ostream* os)
{
    *os << (c.cycles ? "cycles " : "depth ") << c.text;
}

// Adds only the parameter interface, because the fixture already derives from Test; TestWithParam
// would bring in a second Test base.
class LfoTypedValues : public LfoDialogFixture, public ::testing::WithParamInterface<TypedCase>
{
};

TEST_P (LfoTypedValues, OnlyNumbersInRangeReachTheSlider)
{
    openAndSettle();
    const auto c = GetParam();
    auto& label = c.cycles ? dialog->cyclesValueLabel : dialog->depthValueLabel;
    auto& slider = c.cycles ? dialog->cyclesSlider : dialog->depthSlider;
    label.setText (c.text, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (slider.getValue(), c.expected) << c.text;
}

// Text without a number reads as 0. For cycles that is below the range and is refused, so "abc"
// leaves 4; for depth 0 is allowed, so "x" moves the slider to 0. A leading number is enough, as
// in "7 cycles", and the upper limits 64 and 12 are themselves accepted.
INSTANTIATE_TEST_SUITE_P (
    Texts, LfoTypedValues,
    ::testing::Values (TypedCase { true, "12.5", 12.5 }, TypedCase { true, "64", 64.0 }, TypedCase { true, "64.1", 4.0 },
                       TypedCase { true, "0.05", 4.0 }, TypedCase { true, "abc", 4.0 }, TypedCase { true, "7 cycles", 7.0 },
                       TypedCase { false, "0", 0.0 }, TypedCase { false, "12", 12.0 }, TypedCase { false, "13", 2.0 },
                       TypedCase { false, "-1", 2.0 }, TypedCase { false, "x", 0.0 }));

TEST_F (LfoDialogFixture, DepthZeroSendsAnEmptyPreview)
{
    openAndSettle();
    dialog->depthValueLabel.setText ("0", juce::sendNotificationSync);
    ASSERT_FALSE (previews.empty());
    // With no depth the preview is still sent, but as an empty list rather than a flat row of
    // points.
    EXPECT_TRUE (previews.back().empty());
}

TEST_F (LfoDialogFixture, DepthSetsTheShapeGridRows)
{
    openAndSettle();
    // Rows are twice the depth rounded to whole semitones, and at least 2: 2.6 rounds to 3 and
    // gives 6, while 1.4 and 0 both end at 2.
    for (auto [depth, rows] : { std::pair { 1.4, 2 }, { 2.6, 6 }, { 12.0, 24 }, { 0.0, 2 }, { 5.0, 10 } })
    {
        dialog->depthSlider.setValue (depth, juce::sendNotificationSync);
        EXPECT_EQ (dialog->shapeCanvas.gridRows, rows) << depth;
        EXPECT_EQ (dialog->depthValueLabel.getText(), juce::String (depth, 1));
    }
}

TEST_F (LfoDialogFixture, SpeedReadOutFollowsTheSelectedOrDraggedSpeedPoint)
{
    openAndSettle();
    // The whole note is now the stretch: 4 beats or 2 seconds, so 4 cycles read as 2 Hz and 1
    // cycle per beat at factor 1.
    dialog->setRange (0.0, 0.0, 1.0, 0.0);
    dialog->speedCanvas.setPoints ({ pt (0, 0.5), pt (1, 1.0) });
    EXPECT_EQ (dialog->speedLabel.getText(), "2.00 Hz  (1.00 cy/beat)") << "no point selected: factor 1";

    auto& canvas = dialog->speedCanvas;
    // The position is taken before the drag moves the point, since the drag event also needs to
    // know where the press began.
    const auto first = canvas.pointPosition (canvas.points[0]);
    canvas.mouseDown (mouseAt (canvas, first));
    canvas.mouseDrag (mouseAt (canvas, { first.x, (float) canvas.valueToY (0.25) }, leftButton, first));
    // 4 cycles over a 4-beat stretch at 120 bpm: 2 Hz and 1 cycle per beat at full speed.
    const double v = canvas.points[0].value;
    EXPECT_NEAR (v, 0.25, 0.02);
    EXPECT_EQ (dialog->speedLabel.getText(), juce::String (2 * v, 2) + " Hz  (" + juce::String (v, 2) + " cy/beat)")
        << "while dragged";
    canvas.mouseUp (mouseAt (canvas, first, {}));

    // The drag has ended but the point stays selected, so its value still scales the read-out.
    // Twice the cycles doubles both numbers.
    dialog->cyclesSlider.setValue (8.0, juce::sendNotificationSync);
    EXPECT_EQ (dialog->speedLabel.getText(), juce::String (4 * v, 2) + " Hz  (" + juce::String (2 * v, 2) + " cy/beat)")
        << "the selected point's value";

    // A factor of 0 has its own short text, without the cycles per beat.
    dialog->updateSpeedLabel (0.0);
    EXPECT_EQ (dialog->speedLabel.getText(), "0 Hz");
}

TEST_F (LfoDialogFixture, ShapeIconsLoadTheirShapes)
{
    openAndSettle();
    const PointList expected[] = { makeSineShape(), makeTriangleShape(), makeSawShape(), makeSquareShape() };
    // The sine, icon 0, is selected when the dialog opens, so it comes last; that way each click
    // has to change the selection.
    for (int k : { 2, 3, 1, 0 })
    {
        previews.clear();
        dialog->shapeIconButtons[(size_t) k].onClick();
        expectSamePoints (dialog->shapeCanvas.points, expected[k]);
        EXPECT_EQ (dialog->selectedShapeIcon, k);
        // Exactly one button may be marked, so the three others are checked as well.
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ (dialog->shapeIconButtons[(size_t) j].selected, j == k);
        EXPECT_FALSE (previews.empty());
    }
}

TEST_F (LfoDialogFixture, FlipsMirrorTheShape)
{
    openAndSettle();
    const auto sine = dialog->shapeCanvas.points;
    dialog->flipVButton.onClick();
    // A flipped shape is no longer one of the icons' shapes, and -1 stands for no selection.
    EXPECT_EQ (dialog->selectedShapeIcon, -1);
    ASSERT_EQ (dialog->shapeCanvas.points.size(), sine.size());
    for (size_t i = 0; i < sine.size(); ++i)
    {
        // A vertical flip negates values and the handles' vertical parts and leaves their
        // horizontal parts alone.
        EXPECT_EQ (dialog->shapeCanvas.points[i].value, -sine[i].value);
        EXPECT_EQ (dialog->shapeCanvas.points[i].handleOutY, -sine[i].handleOutY);
        EXPECT_EQ (dialog->shapeCanvas.points[i].handleInX, sine[i].handleInX);
    }
    EXPECT_FALSE (previews.empty());

    // The second vertical flip undoes the first, and two horizontal flips undo each other, so the
    // sine must come back whole, handles included.
    dialog->flipVButton.onClick();
    dialog->flipHButton.onClick();
    dialog->flipHButton.onClick();
    expectSamePoints (dialog->shapeCanvas.points, sine);
}

// The step presets hold single-precision constants widened to double, exactly as the table gives
// them, and each step's level is its depth times that constant: 7 x 2/7 and 12 x 7/12 are whole
// semitones to within a float's rounding, not exactly.
TEST_F (LfoDialogFixture, StepPresetsHoldTheirSinglePrecisionConstants)
{
    openAndSettle();
    // Both ends of the line are at 0, so the generated values hold nothing but the shape times the
    // depth.
    dialog->setRange (0.0, 0.0, 1.0, 0.0);

    // The widened float is not the same number as the double literal: (double) 0.24f differs from
    // 0.24, and the comparisons below are exact.
    const auto f = [] (float v) { return (double) v; };
    struct Case
    {
        int id;
        double depth;
        std::vector<std::pair<double, double>> shape; // (time, value)
    };
    const Case cases[] = {
        { 7, 7.0, { { 0, 0 }, { f (0.24f), 0 }, { f (0.26f), f (2.0f / 7.0f) }, { f (0.49f), f (2.0f / 7.0f) },
                    { f (0.51f), f (4.0f / 7.0f) }, { f (0.74f), f (4.0f / 7.0f) }, { f (0.76f), 1 }, { 1, 1 } } },
        { 8, 12.0, { { 0, 0 }, { 0.25, f (1.0f / 3.0f) }, { 0.5, f (7.0f / 12.0f) }, { 0.75, 1 }, { 1, 1 } } },
        { 9, 3.0, { { 0, 0 }, { f (0.15f), f (0.8f) }, { f (0.35f), 1 }, { f (0.65f), 1 }, { f (0.85f), f (0.3f) }, { 1, 0 } } },
        { 10, 12.0, { { 0, 1 }, { f (0.24f), 1 }, { f (0.26f), f (7.0f / 12.0f) }, { f (0.49f), f (7.0f / 12.0f) },
                      { f (0.51f), f (1.0f / 3.0f) }, { f (0.74f), f (1.0f / 3.0f) }, { f (0.76f), 0 }, { 1, 0 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("preset " + juce::String (c.id));
        previews.clear();
        dialog->presetBox.setSelectedId (c.id, juce::sendNotificationSync);

        const auto& shape = dialog->shapeCanvas.points;
        ASSERT_EQ (shape.size(), c.shape.size());
        for (size_t i = 0; i < shape.size(); ++i)
        {
            EXPECT_EQ (shape[i].time, c.shape[i].first) << "point " << i;
            EXPECT_EQ (shape[i].value, c.shape[i].second) << "point " << i;
        }
        EXPECT_EQ (dialog->depthSlider.getValue(), c.depth);

        // One cycle over the whole note, flat line at 0, full depth: every point is depth x value.
        ASSERT_FALSE (previews.empty());
        const auto& points = previews.back();
        ASSERT_EQ (points.size(), c.shape.size());
        // The product is formed in double from the widened constant, so it can be compared exactly
        // even where it is not a whole semitone.
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_EQ (points[i].value, c.depth * c.shape[i].second) << "point " << i;
    }
}

TEST_F (LfoDialogFixture, BuiltInPresetsSetShapeLockSlidersAndEnvelopes)
{
    openAndSettle();
    // Bends the depth envelope first; a flat one afterwards shows that the preset has reset it.
    dialog->depthEnvCanvas.setPoints ({ pt (0, 0.2), pt (1, 0.9) });
    dialog->presetBox.setSelectedId (5, juce::sendNotificationSync); // "Trill"
    expectSamePoints (dialog->shapeCanvas.points, makeSquareShape());
    EXPECT_TRUE (dialog->shapeCanvas.endsLocked);
    EXPECT_EQ (dialog->cyclesSlider.getValue(), 8.0);
    EXPECT_EQ (dialog->depthSlider.getValue(), 1.0);
    expectSamePoints (dialog->depthEnvCanvas.points, makeFlatShape());
    EXPECT_EQ (dialog->selectedShapeIcon, 3);
    EXPECT_EQ (dialog->presetBox.getText(), "Trill");

    dialog->presetBox.setSelectedId (6, juce::sendNotificationSync); // "Ramp Up (7st)"
    EXPECT_EQ (dialog->selectedShapeIcon, 3) << "the icon selection stays";
    // Locking belongs to the preset: the one before locked the ends, this one must release them,
    // since its shape starts at -1.
    EXPECT_FALSE (dialog->shapeCanvas.endsLocked);
    EXPECT_EQ (dialog->depthSlider.getValue(), 7.0);
    ASSERT_EQ (dialog->shapeCanvas.points.size(), 2u);
    EXPECT_EQ (dialog->shapeCanvas.points[0].value, -1.0);

    dialog->presetBox.setSelectedId (2, juce::sendNotificationSync); // "Slide Down (7st)"
    EXPECT_EQ (dialog->shapeCanvas.points[1].time, (double) 0.48f) << "single-precision constant";
}

TEST_F (LfoDialogFixture, RandomShapeStaysInRangeAndResetsTheRest)
{
    openAndSettle();
    // The shape and the number of cycles are random, so the rules are checked over several rounds.
    for (int round = 0; round < 12; ++round)
    {
        // Picks an icon and slows the speed curve anew each round, so that both resets have
        // something to undo.
        dialog->shapeIconButtons[1].onClick();
        dialog->speedCanvas.setPoints ({ pt (0, 0.3), pt (1, 0.3) });
        previews.clear();
        dialog->applyPreset (lfoRandomPresetId);
        const auto& shape = dialog->shapeCanvas.points;
        ASSERT_GE (shape.size(), 2u);
        EXPECT_EQ (shape.front().time, 0.0);
        EXPECT_EQ (shape.back().time, 1.0);
        for (const auto& p : shape)
            EXPECT_LE (std::abs (p.value), 1.0);
        EXPECT_TRUE (dialog->shapeCanvas.endsLocked);
        EXPECT_EQ (dialog->selectedShapeIcon, -1);
        const double cycles = dialog->cyclesSlider.getValue();
        // Whole cycles from 1 to 8; the tolerance allows for rounding in the slider's value.
        EXPECT_TRUE (cycles >= 1.0 && cycles <= 8.0 && std::abs (cycles - std::round (cycles)) < 1e-9) << cycles;
        EXPECT_EQ (dialog->depthSlider.getValue(), 2.0);
        expectSamePoints (dialog->speedCanvas.points, makeFlatShape());
        EXPECT_FALSE (previews.empty());
    }
}

TEST_F (LfoDialogFixture, LoadRegionFillsTheControlsWithOneGeneration)
{
    openAndSettle();
    PitchLfoRegion r;
    r.t0 = 0.1;
    r.t1 = 0.6;
    r.p0 = 1.0;
    r.p1 = -1.0;
    r.cycles = 2.5;
    r.depth = 3.0;
    r.tied = false;
    r.perp = true;
    // The depth and speed lists stay empty. An empty depth list leaves the dialog's envelope as it
    // was, which is compared below.
    r.shapePoints = makeTriangleShape();
    const auto depthBefore = dialog->depthEnvCanvas.points;
    dialog->loadRegion (r);
    // Several controls change during a load, yet their changes must not each send a preview.
    ASSERT_EQ (previews.size(), 1u) << "loading regenerates once";
    EXPECT_DOUBLE_EQ (dialog->cyclesSlider.getValue(), 2.5);
    EXPECT_EQ (dialog->depthValueLabel.getText(), "3.0");
    EXPECT_EQ (dialog->shapeCanvas.gridRows, 6);
    // The region's tied flag arrives as the locking of the shape's ends.
    EXPECT_FALSE (dialog->shapeCanvas.endsLocked);
    EXPECT_TRUE (dialog->perp);
    expectSamePoints (dialog->depthEnvCanvas.points, depthBefore);
    EXPECT_EQ (dialog->selectedShapeIcon, 0) << "the icon selection is not touched";

    // The region read back must carry the loaded range and flags, and generating from it must give
    // the preview that was sent.
    const auto region = dialog->currentRegion();
    EXPECT_EQ (region.t0, 0.1);
    EXPECT_EQ (region.p1, -1.0);
    EXPECT_FALSE (region.tied);
    expectSamePoints (previews.back(), generateLfoPoints (region, {}));

    // An empty shape loads the sine.
    r.shapePoints.clear();
    dialog->loadRegion (r);
    expectSamePoints (dialog->shapeCanvas.points, makeSineShape());
}

// A region whose depth lies beyond the slider's range loads as the slider
// holds it: the label and the shape's grid show what the slider shows, and the region the dialog
// gives has that depth.
TEST_F (LfoDialogFixture, LoadRegionShowsADepthBeyondTheSliderAsTheSliderHoldsIt)
{
    openAndSettle();
    struct Loaded
    {
        double depth;
        double shown;
        int rows;
    };
    // Depths are held to 0..12 and the rows follow the held value: 731.4 becomes 12 with 24 rows,
    // -3.7 becomes 0 with the minimum of 2, and 7.3 is kept, rounding to 7 and giving 14.
    for (const auto& c : { Loaded { 1.0e300, 12.0, 24 }, Loaded { 731.4, 12.0, 24 }, Loaded { -3.7, 0.0, 2 }, Loaded { 7.3, 7.3, 14 } })
    {
        PitchLfoRegion r;
        r.t0 = 0.1;
        r.t1 = 0.6;
        r.cycles = 2.3;
        r.depth = c.depth;
        r.shapePoints = makeTriangleShape();
        dialog->loadRegion (r);
        EXPECT_DOUBLE_EQ (dialog->depthSlider.getValue(), c.shown) << c.depth;
        EXPECT_EQ (dialog->depthValueLabel.getText(), juce::String (c.shown, 1)) << c.depth;
        EXPECT_EQ (dialog->shapeCanvas.gridRows, c.rows) << c.depth;
        EXPECT_DOUBLE_EQ (dialog->currentRegion().depth, c.shown) << c.depth;
    }
}

// A region that runs backwards plays its shape's cycle mirrored: the dialog shows it so, files
// take what it shows, the flips act on what it shows, and whatever the canvas shows is what the
// region it gives plays (its own list mirrored back).
TEST_F (LfoDialogFixture, OnAReversedRegionFilesAndFlipsTakeTheShapeAsShown)
{
    openAndSettle();
    const auto folder = getLfoPresetFolder();
    PitchLfoRegion r;
    r.t0 = 0.17;
    r.t1 = 0.71;
    r.cycles = 3.4;
    r.depth = 1.3;
    r.reversed = true;
    // The shape is uneven in time and has handles on one point, so a list that was not mirrored,
    // or was mirrored without its handles, would give different values.
    r.shapePoints = { pt (0.0, 0.0), pt (0.3, 0.8, -0.07, 0.1, 0.09, -0.1), pt (0.62, -0.55), pt (1.0, 0.0) };
    const auto stored = r.shapePoints;
    dialog->loadRegion (r);

    // Compares curves instead of points: the region's list at 1 - c must equal the canvas at c.
    // For c = 0.13 the region is read at 0.87.
    const auto playsAsShown = [this] (const char* after)
    {
        const auto region = dialog->currentRegion();
        EXPECT_TRUE (region.reversed) << after;
        for (const double c : { 0.13, 0.41, 0.77 })
            EXPECT_NEAR (evaluateCurve (region.shapePoints, 1.0 - c), evaluateCurve (dialog->shapeCanvas.points, c), 1.0e-12)
                << after << ", at " << c << " of the cycle";
    };
    for (const double c : { 0.13, 0.41, 0.77 })
        EXPECT_NEAR (evaluateCurve (dialog->shapeCanvas.points, c), evaluateCurve (stored, 1.0 - c), 1.0e-12) << "shown at " << c;
    playsAsShown ("loaded");

    // Both files can share a name because each save adds its own extension.
    dialog->exportWaveformTo (folder.getChildFile ("backwards"));
    dialog->savePresetTo (folder.getChildFile ("backwards"));
    const auto shown = dialog->shapeCanvas.points;
    expectSamePoints (readWaveformFile (folder.getChildFile ("backwards.kqwav")).points, shown);
    expectSamePoints (readLfoPresetFile (folder.getChildFile ("backwards.kqlfop")).shape, shown);

    // The canvas already shows the stored list mirrored, so flipping it brings back the stored
    // one, while the region's own list becomes the mirrored one.
    dialog->flipHButton.onClick();
    for (const double c : { 0.13, 0.41, 0.77 })
        EXPECT_NEAR (evaluateCurve (dialog->shapeCanvas.points, c), evaluateCurve (stored, c), 1.0e-12) << "flipped, at " << c;
    playsAsShown ("flipped");
    // Imported and built-in shapes also land on the canvas as they are, and must be mirrored on
    // the way into the region.
    dialog->importWaveformFrom (folder.getChildFile ("backwards.kqwav"));
    playsAsShown ("the exported shape imported");
    dialog->shapeIconButtons[2].onClick();
    playsAsShown ("the saw chosen");
}

TEST_F (LfoDialogFixture, BaseCurveAndRangeReachTheGenerator)
{
    openAndSettle();
    dialog->setBaseCurve ([] (double t) { return 5.0 * t; });
    EXPECT_TRUE (previews.empty()) << "setting the base curve does not regenerate";
    // Setting the range is what regenerates. The base curve 5t runs from 0 to 5 like the line
    // given here, so the last point must be at time 1 with value 5.
    dialog->setRange (0.0, 0.0, 1.0, 5.0);
    ASSERT_EQ (previews.size(), 1u);
    const auto& points = previews.back();
    ASSERT_FALSE (points.empty());
    EXPECT_NEAR (points.back().time, 1.0, 1e-12);
    EXPECT_NEAR (points.back().value, 5.0, 1e-9);
}

TEST_F (LfoDialogFixture, ButtonsCallTheOwner)
{
    openAndSettle();
    dialog->applyButton.onClick();
    dialog->cancelButton.onClick();
    EXPECT_EQ (applies, 1);
    EXPECT_EQ (cancels, 1);
    // Without an owner's callback the button must do nothing rather than call an empty function.
    dialog->onApply = nullptr;
    dialog->applyButton.onClick();
    EXPECT_EQ (applies, 1);
}

TEST_F (LfoDialogFixture, SavedPresetsJoinTheMenuAndLoadBack)
{
    openAndSettle();
    const auto folder = getLfoPresetFolder();
    dialog->shapeIconButtons[2].onClick();
    dialog->cyclesSlider.setValue (6.5, juce::sendNotificationSync);
    dialog->depthSlider.setValue (3.2, juce::sendNotificationSync);
    dialog->savePresetTo (folder.getChildFile ("wobble"));
    EXPECT_TRUE (folder.getChildFile ("wobble.kqlfop").existsAsFile());
    // User presets are numbered from 100, clear of the built-in ids, and nextUserPresetId is the
    // one after the last in use.
    EXPECT_EQ (dialog->presetBox.getItemText (dialog->presetBox.indexOfItemId (100)), "wobble");
    EXPECT_EQ (dialog->nextUserPresetId, 101);

    // A different extension is replaced, not added to.
    dialog->savePresetTo (folder.getChildFile ("second.txt"));
    EXPECT_TRUE (folder.getChildFile ("second.kqlfop").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("second.txt").exists());
    EXPECT_EQ (dialog->nextUserPresetId, 102);

    // Saved elsewhere: written, but not listed.
    const auto elsewhere = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("elsewhere.kqlfop");
    dialog->savePresetTo (elsewhere);
    EXPECT_TRUE (elsewhere.existsAsFile());
    EXPECT_EQ (dialog->nextUserPresetId, 102);
    elsewhere.deleteFile();

    // With two user presets either may hold 100, depending on the order they were listed in, so
    // the item's text decides which id belongs to "wobble".
    const int wobbleId = dialog->presetBox.getItemId (dialog->presetBox.getNumItems() - 1) == 100
                             ? 100
                             : (dialog->presetBox.getItemText (dialog->presetBox.indexOfItemId (100)) == "wobble" ? 100 : 101);
    dialog->presetBox.setSelectedId (3, juce::sendNotificationSync); // "Vibrato" changes everything
    ASSERT_EQ (dialog->cyclesSlider.getValue(), 4.0);
    previews.clear();
    dialog->presetBox.setSelectedId (wobbleId, juce::sendNotificationSync);
    EXPECT_EQ (dialog->cyclesSlider.getValue(), 6.5);
    EXPECT_DOUBLE_EQ (dialog->depthSlider.getValue(), 3.2);
    expectSamePoints (dialog->shapeCanvas.points, makeSawShape());
    EXPECT_FALSE (previews.empty());
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");

    // A new save keeps the chosen item selected.
    dialog->savePresetTo (folder.getChildFile ("third"));
    EXPECT_EQ (dialog->presetBox.getSelectedId(), wobbleId);
}

TEST_F (LfoDialogFixture, BrokenPresetChangesNothingAndSaysSo)
{
    openAndSettle();
    const auto folder = getLfoPresetFolder();
    // The first text lacks its closing brace and does not parse. The second parses, but its times
    // run backwards from 0.5 to 0.1. Both name 9 cycles, which must not reach the slider when the
    // shape is refused.
    ASSERT_TRUE (folder.getChildFile ("broken.kqlfop").replaceWithText ("{\"cycles\": 9, \"shape\": [{\"t\": 2}]"));
    ASSERT_TRUE (folder.getChildFile ("hostile.kqlfop").replaceWithText ("{\"cycles\": 9, \"shape\": [{\"t\": 0.5, \"v\": 1e308}, {\"t\": 0.1}]}"));
    dialog->refreshPresetMenu();
    const auto before = dialog->currentRegion();

    for (int id : { 100, 101 })
    {
        previews.clear();
        problems.clear();
        dialog->presetBox.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (problems.size(), 1) << id;
        EXPECT_TRUE (problems[0].startsWith ("Load LFO Preset: Couldn't load")) << problems[0];
        EXPECT_EQ (dialog->cyclesSlider.getValue(), before.cycles);
        expectSamePoints (dialog->shapeCanvas.points, before.shapePoints);
        // Choosing an item ends in one generation even when the load has failed, here from the
        // unchanged controls.
        EXPECT_EQ (previews.size(), 1u) << "the dialog still regenerates";
    }
}

TEST_F (LfoDialogFixture, PresetWithOnlyCyclesKeepsTheShape)
{
    openAndSettle();
    ASSERT_TRUE (getLfoPresetFolder().getChildFile ("eight.kqlfop").replaceWithText ("{\"cycles\": 8}"));
    dialog->refreshPresetMenu();
    dialog->shapeIconButtons[3].onClick();
    previews.clear();
    dialog->presetBox.setSelectedId (100, juce::sendNotificationSync);
    EXPECT_EQ (dialog->cyclesSlider.getValue(), 8.0);
    // A missing depth loads as 0 instead of keeping the slider's value, whereas a missing shape
    // keeps the canvas.
    EXPECT_EQ (dialog->depthSlider.getValue(), 0.0);
    expectSamePoints (dialog->shapeCanvas.points, makeSquareShape());
    ASSERT_FALSE (previews.empty());
    EXPECT_TRUE (previews.back().empty()) << "depth 0";
}

TEST_F (LfoDialogFixture, WaveformExportAndImport)
{
    openAndSettle();
    const auto folder = getLfoPresetFolder();
    // Uses handles and a set flag on the first point, so the round trip covers more than times and
    // values.
    const PointList shape { pt (0, 0.5, 0, 0, 0.05, 0.2, true), pt (0.4, -0.25), pt (1, 0.5, -0.1, 0, 0, 0) };
    dialog->shapeCanvas.setPoints (shape);
    dialog->exportWaveformTo (folder.getChildFile ("mine.txt"));
    ASSERT_TRUE (folder.getChildFile ("mine.kqwav").existsAsFile());

    // Replaces the shape and selects an icon, so the import has both to change.
    dialog->shapeIconButtons[1].onClick();
    previews.clear();
    dialog->importWaveformFrom (folder.getChildFile ("mine.kqwav"));
    expectSamePoints (dialog->shapeCanvas.points, shape);
    EXPECT_EQ (dialog->selectedShapeIcon, -1);
    EXPECT_FALSE (previews.empty());

    // Version 2 imports the same way.
    ASSERT_TRUE (folder.getChildFile ("v2.kqwav").replaceWithText ("{\"points\": [{\"t\": 0, \"v\": 1}, {\"t\": 1, \"v\": -1}], \"version\": 2}"));
    dialog->importWaveformFrom (folder.getChildFile ("v2.kqwav"));
    ASSERT_EQ (dialog->shapeCanvas.points.size(), 2u);
    EXPECT_EQ (dialog->shapeCanvas.points[1].value, -1.0);
    EXPECT_TRUE (problems.isEmpty());
}

TEST_F (LfoDialogFixture, BadWaveformChangesNothingAndSaysSo)
{
    openAndSettle();
    const auto folder = getLfoPresetFolder();
    const auto before = dialog->shapeCanvas.points;
    // In turn: text that is no JSON, an empty list, times running backwards, and a number too
    // large for a double.
    for (auto text : { "not json", "{\"points\": []}", "{\"points\": [{\"t\": 0.9}, {\"t\": 0.1}]}",
                       "{\"points\": [{\"t\": 0, \"v\": 1e999}]}" })
    {
        ASSERT_TRUE (folder.getChildFile ("bad.kqwav").replaceWithText (text));
        problems.clear();
        dialog->importWaveformFrom (folder.getChildFile ("bad.kqwav"));
        EXPECT_EQ (problems.size(), 1) << text;
        expectSamePoints (dialog->shapeCanvas.points, before);
        // A successful import clears the icon selection, so an untouched 0 shows that the refusal
        // came before any change.
        EXPECT_EQ (dialog->selectedShapeIcon, 0);
    }

    problems.clear();
    dialog->importWaveformFrom (folder.getChildFile ("missing.kqwav"));
    dialog->importWaveformFrom (folder);
    EXPECT_TRUE (problems.isEmpty()) << "nothing chosen that could be read: nothing to say";
}

TEST_F (LfoDialogFixture, FailedSavesAreReported)
{
    openAndSettle();
    // A plain file cannot act as a folder, so saving beneath it fails without depending on access
    // rights.
    const auto blocker = getLfoPresetFolder().getChildFile ("plain-file");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    dialog->savePresetTo (blocker.getChildFile ("p"));
    dialog->exportWaveformTo (blocker.getChildFile ("w"));
    ASSERT_EQ (problems.size(), 2);
    EXPECT_TRUE (problems[0].startsWith ("Save LFO Preset:"));
    EXPECT_TRUE (problems[1].startsWith ("Export Waveform:"));
}

TEST_F (LfoDialogFixture, MenuListsBuiltInsRandomAndUserPresets)
{
    const auto folder = getLfoPresetFolder();
    // Hidden files (an interrupted save's temporary file) and folders are not presets.
    for (auto name : { "b.kqlfop", "a.kqlfop", ".kqlfop", ".b_temp1234.kqlfop" })
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("{}"));
    ASSERT_TRUE (folder.getChildFile ("sub.kqlfop").createDirectory().wasOk());
    dialog->refreshPresetMenu();

    EXPECT_EQ (dialog->presetBox.getItemText (dialog->presetBox.indexOfItemId (11)), lfoRandomPresetName());
    // Two of the files count, so ids 100 and 101 are taken.
    EXPECT_EQ (dialog->nextUserPresetId, 102);
    juce::StringArray userItems;
    for (int id = 100; id < 102; ++id)
        if (dialog->presetBox.indexOfItemId (id) >= 0)
            userItems.add (dialog->presetBox.getItemText (dialog->presetBox.indexOfItemId (id)));
    // The order in which the folder is listed is not fixed, so the names are sorted before they
    // are compared.
    userItems.sort (false);
    EXPECT_EQ (userItems.joinIntoString (","), "a,b");
    EXPECT_EQ (dialog->presetBox.getNumItems(), 11 + 2);
    // Rebuilding the menu when nothing was chosen leaves nothing chosen.
    EXPECT_EQ (dialog->presetBox.getText(), "");
}

TEST_F (LfoDialogFixture, LayoutAndPaint)
{
    EXPECT_EQ (dialog->presetBox.getBounds(), juce::Rectangle<int> (8, 40, 264, 22));
    // Six columns share the width left after 73 pixels of margins and gaps: (340 - 73) / 6 is 44
    // in whole pixels, so the fourth icon starts at 50 + 3 x 47 = 191.
    const int c = (340 - 73) / 6;
    EXPECT_EQ (dialog->shapeIconButtons[3].getBounds(), juce::Rectangle<int> (50 + 3 * (c + 3), 65, c, 22));
    EXPECT_EQ (dialog->exportButton.getBounds(), juce::Rectangle<int> (5 * c + 65, 65, c, 22));
    EXPECT_EQ (dialog->depthEnvCanvas.getBounds(), juce::Rectangle<int> (8, 329, 324, 45));
    EXPECT_EQ (dialog->cancelButton.getBounds(), juce::Rectangle<int> (256, 384, 80, 28));
    EXPECT_EQ (dialog->flipLabel.getName(), "flipLabel");

    const auto image = paintToImage (*dialog);
    // The dividers: rows 188 and 190 greener than the panel around them.
    for (int y : { 188, 190, 283, 378 })
        EXPECT_GT (image.getPixelAt (170, y).getGreen(), image.getPixelAt (170, y + 1).getGreen()) << y;
    // A blank or single-coloured image would pass no layout check by accident here: more than 20
    // colours means that the controls were really drawn.
    EXPECT_GT (distinctColours (image), 20);
}
} // namespace
