/*
 * Drives the generator dialogs through their public controls and checks the values, labels and
 * callbacks that result. Most fixtures record what a dialog reports, and a test then changes a
 * slider, types into a label or presses a drawn area. Three timings have to be kept apart:
 * synchronous notifications and direct mouse calls take effect at once, starting slider values and
 * triggerClick need the message loop, and some clickable areas exist after a first paint. Expected
 * numbers are worked out by hand from the starting values, so changing a default in a dialog
 * changes the results here.
 */
#include "generators/ChopDialog.h"
#include "generators/JoinSettingsDialog.h"
#include "generators/JustTuning.h"
#include "generators/KeyboardMidiDialog.h"
#include "generators/RampDialog.h"
#include "generators/RhythmDialog.h"
#include "generators/ScaleHighlightDialog.h"
#include "generators/SimplifyDialog.h"
#include "generators/StrumDialog.h"
#include "generators/TuneDialog.h"
#include "generators/UnisonDialog.h"

#include "generators/DialogTestSupport.h"
#include "support/MessagePump.h"
#include "support/Points.h"

#include <gtest/gtest.h>

#include <array>

#include <functional>
#include <memory>

using namespace dialogtest;

namespace
{

// Stands in for a user finishing an edit: the synchronous notification runs the dialog's reaction
// before setText returns, so callers can check the result without pumping.
void typeInto (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::sendNotificationSync);
}

//==============================================================================
struct UnisonFixture : ::testing::Test
{
    UnisonDialog dialog;
    // Holds each preview in order of arrival, so back() is the current state and the size tells
    // whether an action reported anything.
    std::vector<std::vector<NoteData>> previews;

    void SetUp() override
    {
        dialog.setSize (480, 350);
        dialog.sourceNote = makeNote (60, 0, 1);
        // Set before pumping, since the starting values are reported during the pump and would be
        // missed otherwise. If they fail to arrive, the pump gives up after about a second and the
        // test goes on to its own checks.
        dialog.onPreview = [this] (std::vector<NoteData> v) { previews.push_back (std::move (v)); };
        // The starting values of both sliders arrive from the message loop.
        pumpUntil ([this] { return previews.size() >= 2; });
    }

    // Takes the value of a voice's first pitch point as its offset in semitones. There must have
    // been a preview already, and at() throws if a voice has no points.
    std::vector<double> lastFlatOffsets() const
    {
        std::vector<double> offsets;
        for (const auto& n : previews.back())
            offsets.push_back (n.pitchPoints.at (0).value);
        return offsets;
    }
};

TEST_F (UnisonFixture, FirstPreviewArrivesByItselfWithThreeVoicesTwoSemitonesApart)
{
    // Stops here if the loop delivered nothing, because the helper below reads the last preview.
    ASSERT_FALSE (previews.empty());
    const auto offsets = lastFlatOffsets();
    ASSERT_EQ (offsets.size(), 3u);
    // The detune of 2 is the distance from the centre to the outermost voice, not the gap between
    // the two outer ones.
    EXPECT_DOUBLE_EQ (offsets[0], -2.0);
    EXPECT_DOUBLE_EQ (offsets[1], 0.0);
    EXPECT_DOUBLE_EQ (offsets[2], 2.0);
    EXPECT_EQ (dialog.voicesValueLabel.getText(), "3");
    EXPECT_EQ (dialog.detuneValueLabel.getText(), "2.00 st");
}

TEST_F (UnisonFixture, UnitSwitchConvertsBothWaysAndTheShownUnitChangesNothing)
{
    dialog.detuneSlider.setValue (2.37, juce::sendNotificationSync);

    dialog.centsButton.triggerClick();
    // triggerClick posts a message and does not click at once, so the loop has to run before the
    // result can be seen.
    pumpMessages (20);
    EXPECT_EQ (dialog.detuneSlider.getValue(), 237.0);
    EXPECT_EQ (dialog.detuneValueLabel.getText(), "237 c");
    // Previews stay in semitones whichever unit is shown: 237 cents is still 2.37.
    EXPECT_NEAR (lastFlatOffsets().back(), 2.37, 1e-9);

    // Clicking the unit already shown must not convert again, which would turn 237 into 23700, nor
    // send a preview.
    const auto previewsBefore = previews.size();
    dialog.centsButton.triggerClick();
    pumpMessages (20);
    EXPECT_EQ (dialog.detuneSlider.getValue(), 237.0);
    EXPECT_EQ (previews.size(), previewsBefore);

    dialog.semitonesButton.triggerClick();
    pumpMessages (20);
    EXPECT_NEAR (dialog.detuneSlider.getValue(), 2.37, 1e-9);
    EXPECT_EQ (dialog.detuneValueLabel.getText(), "2.37 st");

    // A large value goes there and back, 12 semitones to 1200 cents and again to 12.00, to show
    // that neither unit's range cuts it off. setUnit acts at once, so no pumping is needed.
    dialog.detuneSlider.setValue (12.0, juce::sendNotificationSync);
    dialog.setUnit (true);
    EXPECT_EQ (dialog.detuneSlider.getValue(), 1200.0);
    dialog.setUnit (false);
    EXPECT_EQ (dialog.detuneValueLabel.getText(), "12.00 st");
}

TEST_F (UnisonFixture, TypedVoiceCountsOutsideTwoToNineAreIgnored)
{
    typeInto (dialog.voicesValueLabel, "5");
    EXPECT_EQ (previews.back().size(), 5u);
    // Covers a number above the range, a text that is no number, and one below the range. The
    // slider has to stay at the 5 accepted before.
    for (const char* text : { "12", "x", "1" })
    {
        typeInto (dialog.voicesValueLabel, text);
        EXPECT_EQ (dialog.voicesSlider.getValue(), 5.0) << text;
    }
}

TEST_F (UnisonFixture, ZeroDetuneStillPreviewsAnEmptyListAndButtonsCallBack)
{
    dialog.detuneSlider.setValue (0.0, juce::sendNotificationSync);
    // The earlier preview held three voices, so an empty last entry proves that the callback did
    // run for zero detune. An owner can use that call to clear the preview it shows.
    EXPECT_TRUE (previews.back().empty());

    int applied = 0, cancelled = 0;
    dialog.onApply = [&] { ++applied; };
    dialog.onCancel = [&] { ++cancelled; };
    clickAt (dialog.applyButton, { 10, 10 });
    clickAt (dialog.cancelButton, { 10, 10 });
    EXPECT_EQ (applied, 1);
    EXPECT_EQ (cancelled, 1);
}

//==============================================================================
struct RampFixture : ::testing::Test
{
    RampDialog dialog;
    std::vector<std::vector<PitchPoint>> previews;

    void SetUp() override
    {
        dialog.setSize (480, 475);
        dialog.rampTime = 0.5; // the starting slider value replaces what the owner set
        dialog.onPreview = [this] (std::vector<PitchPoint> p) { previews.push_back (std::move (p)); };
        pumpUntil ([this] { return previews.size() >= 2; });
    }

    // The dialog reacts on the press, so no release is sent. The area must have been laid out
    // before its centre is taken.
    void press (juce::Rectangle<float> r) { dialog.mouseDown (mouseAt (dialog, r.getCentre())); }
};

TEST_F (RampFixture, OpensAtSevenSemitonesOverOneBeat)
{
    EXPECT_EQ (dialog.rampTime, 1.0);
    EXPECT_EQ (dialog.depthValueLabel.getText(), "7.0");
    // Two rows per semitone of depth: 7 gives 14 here, and 12 gives 24 further down.
    EXPECT_EQ (dialog.shapeCanvas.gridRows, 14);
    // One beat shown as 500ms corresponds to 120 beats per minute.
    EXPECT_EQ (dialog.timeValueLabel.getText(), "500ms");
    ASSERT_EQ (previews.size(), 2u);

    // Preset 1 on a 4-beat note: a rise from 3.5 below over the first quarter.
    const auto& points = previews.back();
    ASSERT_EQ (points.size(), 2u);
    EXPECT_DOUBLE_EQ (points[0].value, -3.5);
    EXPECT_DOUBLE_EQ (points[1].time, 0.25);
    EXPECT_DOUBLE_EQ (points[1].value, 0.0);
}

TEST_F (RampFixture, TypedDepthsOutsideTheRangeChangeNothing)
{
    // Refused input must neither move the slider nor send a preview, so the count is compared as
    // well as the value.
    const auto count = previews.size();
    typeInto (dialog.depthValueLabel, "60");
    typeInto (dialog.depthValueLabel, "abc");
    EXPECT_EQ (dialog.depthSlider.getValue(), 7.0);
    EXPECT_EQ (previews.size(), count);

    typeInto (dialog.depthValueLabel, "12");
    EXPECT_EQ (dialog.depthSlider.getValue(), 12.0);
    EXPECT_EQ (dialog.shapeCanvas.gridRows, 24);
    // The curve starts half the depth below the note: 12 / 2 = 6, just as the opening depth of 7
    // gave -3.5.
    EXPECT_DOUBLE_EQ (previews.back().front().value, -6.0);
}

TEST_F (RampFixture, SnapModeRoundsTheTimeAndChipsSetIt)
{
    dialog.resized();
    // 0.375 lies halfway between 0.25 and 0.5, and switching to snap mode takes it to the lower
    // one. It is written to the field directly, so the slider is not involved.
    dialog.rampTime = 0.375;
    press (dialog.modeToggle);
    EXPECT_FALSE (dialog.freeTime);
    EXPECT_EQ (dialog.rampTime, 0.25);
    EXPECT_FALSE (dialog.timeSlider.isVisible());
    // An empty row would make the click position below meaningless.
    ASSERT_FALSE (dialog.timeChipRow.isEmpty());

    // The last chip ("2") sits at the right end of the row.
    dialog.mouseDown (mouseAt (dialog, { dialog.timeChipRow.getRight() - 5.0f, dialog.timeChipRow.getCentreY() }));
    EXPECT_EQ (dialog.rampTime, 2.0);
    // Two beats of 500 ms; from a full second on, the label changes from milliseconds to seconds.
    EXPECT_EQ (dialog.timeValueLabel.getText(), "1.0s");

    press (dialog.modeToggle);
    EXPECT_TRUE (dialog.freeTime);
    // Going back to free mode has to bring the slider up to the time chosen with the chip.
    EXPECT_EQ (dialog.timeSlider.getValue(), 2.0);
}

TEST_F (RampFixture, EndMirrorsTheShapeAndTogglesCallBackWithoutChangingThePreview)
{
    dialog.resized();
    press (dialog.endPill);
    ASSERT_TRUE (dialog.atEnd);
    ASSERT_EQ (dialog.shapeCanvas.points.size(), 2u);
    // The canvas holds the shape in units of its own, from 0 to -1, while the preview holds
    // semitones.
    EXPECT_DOUBLE_EQ (dialog.shapeCanvas.points[0].value, 0.0);
    EXPECT_DOUBLE_EQ (dialog.shapeCanvas.points[1].value, -1.0);
    // The ramp takes a quarter of the note, so at the end it starts at 1 - 0.25 = 0.75.
    EXPECT_DOUBLE_EQ (previews.back()[0].time, 0.75);

    const auto count = previews.size();
    // A second press on the selected pill must not mirror the shape back or send another preview.
    press (dialog.endPill); // already selected
    EXPECT_TRUE (dialog.atEnd);
    EXPECT_EQ (previews.size(), count);

    const auto before = previews.back();
    press (dialog.randOnPill);
    EXPECT_TRUE (dialog.randomDepth);
    ASSERT_EQ (previews.back().size(), before.size());
    // Random depth is a setting for the owner to apply; the preview keeps showing the plain depth.
    EXPECT_EQ (previews.back()[0].value, before[0].value);

    const int oldSeed = dialog.seed;
    press (dialog.newSeedButton);
    press (dialog.newSeedButton);
    EXPECT_NE (dialog.seed, oldSeed);

    press (dialog.extendOnPill);
    EXPECT_TRUE (dialog.extendMidi);
}

//==============================================================================
struct StrumFixture : ::testing::Test
{
    StrumDialog dialog;
    int previews = 0;

    void SetUp() override
    {
        dialog.setSize (480, 400);
        dialog.onPreview = [this] { ++previews; };
        // Waits for the first report caused by the starting slider value, so that later counts
        // begin from a settled state.
        pumpUntil ([this] { return previews >= 1; });
    }
};

TEST_F (StrumFixture, SliderStartSetsNoChipAndChipsHighlightAgain)
{
    EXPECT_GE (previews, 1);
    // The starting amount comes in through the slider's own callback, which marks it as not chosen
    // by a chip.
    EXPECT_TRUE (dialog.amountFromSlider);
    // At 500 ms a beat, an eighth of a beat is 62.5 ms, shown rounded up.
    EXPECT_EQ (dialog.amountValueLabel.getText(), "63ms");

    dialog.mouseDown (mouseAt (dialog, dialog.chipBounds (3).getCentre()));
    EXPECT_EQ (dialog.amount, 0.25);
    // The chip also moves the slider, and that move must not count as a slider change, or the flag
    // would flip back and the chip would lose its highlight.
    EXPECT_FALSE (dialog.amountFromSlider);
    EXPECT_EQ (dialog.amountSlider.getValue(), 0.25);
    EXPECT_EQ (dialog.amountValueLabel.getText(), "125ms");

    dialog.amountSlider.setValue (0.5, juce::sendNotificationSync);
    EXPECT_TRUE (dialog.amountFromSlider);
}

TEST_F (StrumFixture, PillsSetDirectionEndModeAndRandomDrawsANewSeedEachTime)
{
    const int before = previews;
    dialog.mouseDown (mouseAt (dialog, dialog.downPill.getCentre()));
    EXPECT_EQ (dialog.direction, strumDown);
    dialog.mouseDown (mouseAt (dialog, dialog.extendPill.getCentre()));
    EXPECT_EQ (dialog.endMode, strumExtend);
    // Exactly one preview per press.
    EXPECT_EQ (previews, before + 2);

    dialog.mouseDown (mouseAt (dialog, dialog.randomPill.getCentre()));
    // Random is already selected when it is pressed again, yet the second press has to draw
    // another seed, unlike a pill that ignores a repeated press.
    const int first = dialog.seed;
    dialog.mouseDown (mouseAt (dialog, dialog.randomPill.getCentre()));
    EXPECT_EQ (dialog.direction, strumRandom);
    EXPECT_NE (dialog.seed, first);

    // At 60 beats per minute a beat lasts one second, so the label reading 1.0s means that this
    // chip stands for one beat.
    dialog.bpm = 60.0;
    dialog.mouseDown (mouseAt (dialog, dialog.chipBounds (5).getCentre()));
    EXPECT_EQ (dialog.amountValueLabel.getText(), "1.0s");
}

//==============================================================================
TEST (ChopDialogTest, PreviewsEqualSlicesAndTypedCountsInRange)
{
    ChopDialog dialog;
    dialog.setSize (480, 520);
    std::vector<std::vector<double>> previews;
    dialog.onPreview = [&] (std::vector<double> p) { previews.push_back (std::move (p)); };

    // Called directly, so the test has a preview to look at without running the message loop.
    dialog.generateAndPreview();
    // The list holds the edges of the slices including both ends: four slices give five positions,
    // the middle one at 0.5, and twelve give thirteen.
    ASSERT_EQ (previews.back().size(), 5u);
    EXPECT_NEAR (previews.back()[2], 0.5, 1e-9);

    typeInto (dialog.slicesValueLabel, "12");
    EXPECT_EQ (dialog.sliceCount(), 12);
    EXPECT_EQ (previews.back().size(), 13u);

    const auto count = previews.size();
    // Too many, too few and no number at all; the previous twelve slices have to survive all
    // three.
    for (const char* text : { "100", "1", "abc" })
        typeInto (dialog.slicesValueLabel, text);
    EXPECT_EQ (previews.size(), count);
    EXPECT_EQ (dialog.slicePositions.size(), 13u);

    dialog.gapSlider.setValue (37.0, juce::sendNotificationSync);
    EXPECT_EQ (dialog.gapValueLabel.getText(), "37%");
    // The slider counts in per cent, the fraction from 0 to 1.
    EXPECT_DOUBLE_EQ (dialog.gapFraction(), 0.37);

    EXPECT_TRUE (dialog.followCurveToggle.getToggleState());
}

// Each of the three buttons calls its own callback, once, and no other.
TEST (ChopDialogTest, EachButtonCallsItsOwnCallback)
{
    ChopDialog dialog;
    dialog.setSize (480, 520);
    int saved = 0, baked = 0, cancelled = 0;
    dialog.onSave = [&] { ++saved; };
    dialog.onBake = [&] { ++baked; };
    dialog.onCancel = [&] { ++cancelled; };

    // The counters are not reset between rows, so the expected numbers add up from row to row and
    // the order of the rows matters.
    const struct
    {
        const char* name;
        // A reference into the dialog above, so the table must not outlive it.
        juce::Component& button;
        std::array<int, 3> expected; // saved, baked, cancelled after the click
    } rows[] = {
        { "Save", dialog.saveButton, { 1, 0, 0 } },
        { "Bake", dialog.bakeButton, { 1, 1, 0 } },
        { "Cancel", dialog.cancelButton, { 1, 1, 1 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        clickAt (row.button, { 5, 5 });
        EXPECT_EQ (saved, row.expected[0]);
        EXPECT_EQ (baked, row.expected[1]);
        EXPECT_EQ (cancelled, row.expected[2]);
    }
}

//==============================================================================
struct RhythmFixture : ::testing::Test
{
    RhythmDialog dialog;
    int previews = 0;

    void SetUp() override
    {
        dialog.setSize (380, 520);
        dialog.onPreview = [this] { ++previews; };
        // The picture is dropped; what counts is the paint, after which the row areas used by the
        // tests are in place.
        juce::ignoreUnused (paintToImage (dialog));
    }
};

TEST_F (RhythmFixture, OpensOnStraight8thsAndRowsSelectPatterns)
{
    const auto pieces = dialog.gatePieces (0.0, 2.0);
    // Two beats hold four eighth notes, the second of which starts at beat 0.5.
    ASSERT_EQ (pieces.size(), 4u);
    EXPECT_NEAR (pieces[1].first, 0.5, 1e-12);
    EXPECT_NEAR (pieces[1].second, 0.86, 1e-12);

    dialog.mouseDown (mouseAt (dialog, dialog.presetRowBounds[2].getCentre().toFloat()));
    EXPECT_EQ (dialog.selectedPreset, 2);
    EXPECT_EQ (previews, 1);

    // Below the last row: neither a selection nor a drag.
    const auto below = dialog.presetRowBounds.back().getBottom() + 3;
    dialog.mouseDown (mouseAt (dialog, { 100.0f, (float) below }));
    EXPECT_EQ (dialog.selectedPreset, 2);
    EXPECT_EQ (previews, 1);

    dialog.gapSlider.setValue (50.0, juce::sendNotificationSync);
    EXPECT_EQ (dialog.gapValueLabel.getText(), "50%");
    // The earlier row click gave the first preview and the slider gives the second; the click
    // below the list added none.
    EXPECT_EQ (previews, 2);
    EXPECT_NEAR (dialog.gatePieces (0.0, 4.0)[0].second, 0.425, 1e-12);
}

TEST_F (RhythmFixture, ImportedMidiFileBecomesTheSelectedPattern)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // 2400 ticks at 480 per quarter make 5 beats. The pattern below comes out as 8 beats long, the
    // next multiple of four.
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 480 * 5);
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (track);

    const auto midi = juce::File::createTempFile (".mid");
    {
        juce::FileOutputStream out (midi);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (file.writeTo (out));
    }

    ASSERT_TRUE (dialog.importMidiFile (midi));
    // Twelve patterns are there from the start, so the imported one is number 13 with index 12.
    EXPECT_EQ (dialog.presets.size(), 13u);
    EXPECT_EQ (dialog.selectedPreset, 12);
    EXPECT_EQ (dialog.presets.back().lengthBeats, 8.0);
    EXPECT_EQ (previews, 1);

    // The longer list pushes the preview box down; the Gap row and the buttons move below it and
    // stay inside the dialog.
    juce::ignoreUnused (paintToImage (dialog));
    const auto preview = dialog.patternPreviewBounds.toNearestInt();
    // The casts give the list one common element type, as the members are of different classes.
    for (juce::Component* c : { (juce::Component*) &dialog.gapCaption, (juce::Component*) &dialog.gapSlider,
                                (juce::Component*) &dialog.gapValueLabel, (juce::Component*) &dialog.applyButton,
                                (juce::Component*) &dialog.cancelButton })
    {
        EXPECT_GE (c->getY(), preview.getBottom()) << c->getName();
        EXPECT_LE (c->getBottom(), dialog.getHeight()) << c->getName();
    }
    EXPECT_GE (dialog.applyButton.getY(), dialog.gapSlider.getBottom());

    const auto garbage = juce::File::createTempFile (".mid");
    ASSERT_TRUE (garbage.replaceWithText ("not midi"));
    // A file that cannot be read as MIDI must leave the pattern list alone and send no preview.
    EXPECT_FALSE (dialog.importMidiFile (garbage));
    EXPECT_EQ (dialog.presets.size(), 13u);
    EXPECT_EQ (previews, 1);
    midi.deleteFile();
    garbage.deleteFile();
}

//==============================================================================
struct ScaleFixture : ::testing::Test
{
    ScaleHighlightDialog dialog;
    int changes = 0, dones = 0;

    void SetUp() override
    {
        dialog.setSize (340, 380);
        dialog.onChange = [this] { ++changes; };
        dialog.onDone = [this] { ++dones; };
    }

    // The dialog acts on the press, so a release is not needed.
    void click (float x, float y) { dialog.mouseDown (mouseAt (dialog, { x, y })); }
};

TEST_F (ScaleFixture, OnKeepsTheRowOnAndOffTurnsItOff)
{
    // Centres of the two halves of a switch and of the first row: On at x = 155, Off at x = 209, y
    // = 63.
    const float onX = 20 + 110 + 25, offX = 20 + 164 + 25, rowY = 48 + 15;
    click (onX, rowY);
    EXPECT_TRUE (dialog.enabled);
    click (onX, rowY);
    EXPECT_TRUE (dialog.enabled);
    click (offX, rowY);
    EXPECT_FALSE (dialog.enabled);
    // Three presses give three reports, including the second On, which altered nothing.
    EXPECT_EQ (changes, 3);

    // Predictor and lock rows behave alike.
    click (onX, rowY);
    // Pressed twice to show that On sets the state and does not toggle it.
    click (onX, 226 + 15);
    click (onX, 226 + 15);
    EXPECT_TRUE (dialog.predictor);
    click (offX, 264 + 15);
    EXPECT_FALSE (dialog.lockToScale);
    click (onX, 264 + 15);
    EXPECT_TRUE (dialog.lockToScale);
}

TEST_F (ScaleFixture, GridsAreHiddenAndInactiveWhileOffAndDoneNeedsAPaint)
{
    dialog.rootNote = 4;
    // With the highlight off, a press on a grid button must not get through to the root note.
    click (ScaleHighlightDialog::rootButtonBounds (9, 340).getCentreX(), 120);
    EXPECT_EQ (dialog.rootNote, 4);
    EXPECT_EQ (changes, 0);

    // The point 170,350 lies inside the area Done gets later, but that area is filled in by
    // painting and is still empty.
    click (170, 380 - 30); // where Done will be
    EXPECT_EQ (dones, 0);
    juce::ignoreUnused (paintToImage (dialog));
    // Centred, 340 / 2 - 50 = 120, with its top 50 above the bottom edge, 380 - 50 = 330.
    EXPECT_EQ (dialog.doneButtonBounds, juce::Rectangle<float> (120, 330, 100, 34));
    click (170, 340);
    EXPECT_EQ (dones, 1);

    dialog.enabled = true;
    // The grid areas are worked out from the index and the dialog's width alone, so no new paint
    // is needed after switching the highlight on.
    const auto root = ScaleHighlightDialog::rootButtonBounds (9, 340);
    EXPECT_FLOAT_EQ (root.getWidth(), 23.0f);
    click (root.getCentreX(), root.getCentreY());
    EXPECT_EQ (dialog.rootNote, 9);
    const auto scale = ScaleHighlightDialog::scaleButtonBounds (7, 340);
    EXPECT_FLOAT_EQ (scale.getWidth(), 48.0f);
    click (scale.getCentreX(), scale.getCentreY());
    EXPECT_EQ (dialog.scaleIndex, 7);
}

//==============================================================================
struct JoinFixture : ::testing::Test
{
    // Declared before the dialog, which writes through this address, so that it is destroyed after
    // it.
    double length = 0.5;
    JoinSettingsDialog dialog { &length };

    void SetUp() override
    {
        dialog.setBounds (0, 0, 420, 300);
        dialog.resized();
    }

    void click (juce::Rectangle<float> r) { dialog.mouseDown (mouseAt (dialog, r.getCentre())); }
};

TEST_F (JoinFixture, GridSetsTheLengthAndRandomizeShowsTheRangeRows)
{
    // The fixture asked for 300; the dialog sets its own height, 252 with the length grid and 248
    // with the range rows.
    EXPECT_EQ (dialog.getHeight(), 252);
    EXPECT_FALSE (dialog.joinButton.isEnabled());

    click (dialog.lengthButtonBounds (3));
    EXPECT_EQ (length, 0.25);

    click (dialog.onToggle);
    EXPECT_TRUE (dialog.randomize);
    EXPECT_EQ (dialog.getHeight(), 248);
    EXPECT_EQ (dialog.randomMin, 0.01);
    EXPECT_EQ (dialog.randomMax, 1.0);

    // Where the grid was, nothing happens now.
    click (dialog.lengthButtonBounds (6));
    // Still the value chosen before: the hidden grid takes no presses while the range rows are
    // shown.
    EXPECT_EQ (length, 0.25);

    click (dialog.rangeButtonBounds (3, dialog.minRowY));       // Min 1/4
    click (dialog.rangeButtonBounds (2, dialog.maxRowY));       // Max 1/8 pulls Min down
    // Min may not exceed Max, and the row pressed last wins. Min at index 3 followed by Max at 2
    // brings Min down to 2; Min at 6 then lifts Max to 6, where both stand for 2.0.
    EXPECT_EQ (dialog.randomMinIndex, 2);
    EXPECT_EQ (dialog.randomMaxIndex, 2);
    click (dialog.rangeButtonBounds (6, dialog.minRowY));       // Min 2 pushes Max up
    EXPECT_EQ (dialog.randomMaxIndex, 6);
    EXPECT_EQ (dialog.randomMin, 2.0);
    EXPECT_EQ (dialog.randomMax, 2.0);

    click (dialog.offToggle);
    EXPECT_FALSE (dialog.randomize);
    EXPECT_EQ (dialog.getHeight(), 252);

    int joins = 0, dones = 0;
    dialog.onJoin = [&] { ++joins; };
    dialog.onDone = [&] { ++dones; };
    clickAt (dialog.doneButton, { 5, 5 });
    EXPECT_EQ (dones, 1);
    dialog.joinEnabled = true;
    // The button takes over the joinEnabled field during layout, so setting the field alone is not
    // enough.
    dialog.resized();
    EXPECT_TRUE (dialog.joinButton.isEnabled());
    clickAt (dialog.joinButton, { 5, 5 });
    EXPECT_EQ (joins, 1);
}

//==============================================================================
TEST (TuneDialogTest, GuessesRootAndScaleAndListsCorrections)
{
    TuneDialog dialog;
    dialog.setSize (320, 300);
    dialog.setNotes ({ makeNote (60, 0, 1), makeNote (57, 0, 1), makeNote (64, 0, 1) });
    // The notes went in as 60, 57, 64, so finding 57 in front shows that the dialog sorts them by
    // pitch.
    EXPECT_EQ (dialog.notes.front().noteNumber, 57);
    // 57 modulo 12 is 9, which is A; together with C and E the notes form an A minor chord.
    EXPECT_EQ (dialog.chosenRoot(), 9);
    EXPECT_EQ (dialog.chosenScale(), justMinor);
    EXPECT_EQ (dialog.detectedLabel.getText(), "Detected: A minor");
    // The octave in the name is the note number divided by 12: 57 gives A4 and 60 gives C5. The
    // root itself needs no correction.
    EXPECT_TRUE (dialog.noteList.getText().startsWith ("A4   no change\n"));

    dialog.scaleBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (dialog.chosenScale(), pythagorean);
    // A Pythagorean minor third has the ratio 32/27, about 294.1 cents, against 300 in equal
    // temperament, hence -5.9.
    EXPECT_TRUE (dialog.noteList.getText().contains ("C5   -5.9"));

    int applied = 0;
    dialog.onApply = [&] { ++applied; };
    dialog.applyButton.triggerClick();
    pumpMessages (20);
    EXPECT_EQ (applied, 1);
}

//==============================================================================
struct KeyboardFixture : ::testing::Test
{
    bool enabled = false;
    int octave = 3;
    std::map<int, int> held { { 'Q', 48 } };
    KeyboardMidiDialog dialog;

    void SetUp() override
    {
        dialog.setSize (370, 390);
        // The dialog works on the owner's variables through pointers, so a test can change the
        // state by assigning to them.
        dialog.enabledFlag = &enabled;
        dialog.octave = &octave;
        dialog.heldKeys = &held;
    }

    void press (juce::Rectangle<float> r) { dialog.mouseDown (mouseAt (dialog, r.getCentre())); }
};

TEST_F (KeyboardFixture, CallbacksAskForTheNewStateAndOctave)
{
    std::vector<bool> toggles;
    std::vector<int> octaves;
    int closes = 0;
    dialog.onToggle = [&] (bool on) { toggles.push_back (on); };
    dialog.onOctaveChange = [&] (int o) { octaves.push_back (o); };
    dialog.onClose = [&] { ++closes; };

    dialog.mouseDown (mouseAt (dialog, { 100, 300 })); // before any paint: nothing there yet
    EXPECT_TRUE (toggles.empty());

    juce::ignoreUnused (paintToImage (dialog));
    press (dialog.toggleArea);
    // The callback receives the state that is wanted, the opposite of the current false.
    EXPECT_EQ (toggles, (std::vector<bool> { true }));

    octave = 0;
    press (dialog.octaveDownArea); // already at the lowest
    press (dialog.octaveUpArea);
    octave = 8;
    press (dialog.octaveUpArea); // already at the highest
    press (dialog.octaveDownArea);
    // Four presses but two requests, since those at the limits 0 and 8 are dropped. The extra
    // parentheses keep the macro from splitting the list at its comma.
    EXPECT_EQ (octaves, (std::vector<int> { 1, 7 }));

    press (dialog.closeArea);
    EXPECT_EQ (closes, 1);
}

TEST_F (KeyboardFixture, HeldKeysLightOnlyWhileEnabled)
{
    // A key slot is (370 - 47) / 10 = 32.3 wide, so the sampled area is 32 - 8 = 24 by 9, or 216
    // pixels.
    const float k = (370.0f - 47.0f) / 10.0f;
    const juce::Rectangle<int> qKey (14, 121, (int) k - 8, 9); // upper white row, first slot, below its texts
    const auto off = paintToImage (dialog);
    // The flag is read while painting, so changing the variable between two paints is enough.
    enabled = true;
    const auto on = paintToImage (dialog);
    // Switched off, all 216 pixels have the plain key colour; switched on, none may keep it.
    EXPECT_EQ (countPixels (off, qKey, juce::Colour (0xff252545), 8), qKey.getWidth() * qKey.getHeight());
    EXPECT_EQ (countPixels (on, qKey, juce::Colour (0xff252545), 8), 0);
}

//==============================================================================
struct StripCase
{
    const char* name;
    // Rows 0 to stripHeight - 1 take part in dragging.
    int stripHeight;
    std::function<std::unique_ptr<juce::Component>()> make;
};

class DragStrips : public ::testing::TestWithParam<StripCase> {};

TEST_P (DragStrips, OnlyPressesInTheStripMoveTheDialog)
{
    juce::Component parent;
    parent.setSize (1200, 900);
    auto dialog = GetParam().make();
    dialog->setBounds (100, 100, 300, 200);
    parent.addAndMakeVisible (*dialog);

    const float strip = (float) GetParam().stripHeight;
    // Row number stripHeight is the first one below the strip, so this drag must have no effect.
    dragFromTo (*dialog, { 5, strip }, { 45, strip + 30 });
    EXPECT_EQ (dialog->getPosition(), juce::Point<int> (100, 100)) << GetParam().name;

    // One row higher the same drag is accepted and moves the dialog by its full distance: 100 + 40
    // and 100 + 30.
    dragFromTo (*dialog, { 5, strip - 1 }, { 45, strip + 29 });
    EXPECT_EQ (dialog->getPosition(), juce::Point<int> (140, 130)) << GetParam().name;
}

// At namespace scope so that it outlives the dialogs made from it, and so that the factory below
// can use it without a capture.
double joinLength = 0.5;

INSTANTIATE_TEST_SUITE_P (
    Table, DragStrips,
    ::testing::Values (StripCase { "Unison", 44, [] { return std::make_unique<UnisonDialog>(); } },
                       StripCase { "Ramp", 40, [] { return std::make_unique<RampDialog>(); } },
                       StripCase { "Strum", 40, [] { return std::make_unique<StrumDialog>(); } },
                       StripCase { "Chop", 52, [] { return std::make_unique<ChopDialog>(); } },
                       StripCase { "Rhythm", 52, [] { return std::make_unique<RhythmDialog>(); } },
                       StripCase { "Join", 44, [] { return std::make_unique<JoinSettingsDialog> (&joinLength); } },
                       StripCase { "Tune", 28, [] { return std::make_unique<TuneDialog>(); } }),
    [] (const ::testing::TestParamInfo<StripCase>& param) { return std::string (param.param.name); });

//==============================================================================
TEST (SimplifyDialogTest, MaximumCapsTheSliderAndTheStartingValueArrivesByItself)
{
    SimplifyDialog dialog;
    std::vector<int> counts;
    dialog.onPointsChanged = [&] (int n) { counts.push_back (n); };
    dialog.setMaxPoints (5);
    EXPECT_EQ (dialog.pointsSlider.getMaximum(), 5.0);
    // The slider cannot stay above its new maximum, so its starting value is cut to 5.
    EXPECT_EQ (dialog.pointsSlider.getValue(), 5.0);
    // Has to stop the test on failure, as back() on an empty list is undefined.
    ASSERT_TRUE (pumpUntil ([&] { return ! counts.empty(); }));
    EXPECT_EQ (counts.back(), 5);

    dialog.setMaxPoints (100);
    // The maximum is held between 2 and 64 whatever the caller passes: 100 becomes 64, and 1
    // becomes 2.
    EXPECT_EQ (dialog.pointsSlider.getMaximum(), 64.0);
    dialog.setMaxPoints (1);
    EXPECT_EQ (dialog.pointsSlider.getMinimum(), 2.0);
    EXPECT_EQ (dialog.pointsSlider.getMaximum(), 2.0);

    dialog.setSummary (1, 12);
    // The first argument is the number of notes. Exactly one note reads "on 1 note"; other counts,
    // zero included, use "across" and the plural.
    EXPECT_EQ (dialog.summaryLabel.getText(), "12 points on 1 note");
    dialog.setSummary (3, 40);
    EXPECT_EQ (dialog.summaryLabel.getText(), "40 points across 3 notes");
    dialog.setSummary (0, 0);
    EXPECT_EQ (dialog.summaryLabel.getText(), "0 points across 0 notes");
}
} // namespace
