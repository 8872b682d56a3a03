/*
 * Drives the arpeggio dialog by calling its button handlers, knobs and mouse methods directly,
 * then checks the notes, labels and state that result. The fixture plays the dialog's owner: it
 * supplies source notes and records what arrives through the preview, apply and cancel callbacks.
 * Two previews come late, from the message loop, so tests that count previews drain those first.
 * Expected notes are either written out by hand or made by calling arpeggiate with the settings
 * the controls should stand for, which puts the mapping from controls to arguments under test.
 */
#include "generators/ArpDialog.h"
#include "generators/Arpeggiator.h"

#include "generators/DialogTestSupport.h"
#include "support/MessagePump.h"
#include "support/Points.h"

#include <gtest/gtest.h>

using namespace dialogtest;

namespace
{
// The three notes share start and length, so the whole chord sounds at each step inside the span
// and the expected order depends on the pattern alone.
NoteList triad (double start, double length)
{
    return { makeNote (60, start, length), makeNote (64, start, length), makeNote (67, start, length) };
}

struct ArpDialogFixture : ::testing::Test
{
    std::unique_ptr<ArpDialog> dialog = std::make_unique<ArpDialog>();
    std::vector<NoteList> previews;
    int applies = 0, cancels = 0;

    // The owner's side of opening: source notes, a first (silent) generation, callbacks.
    void open (NoteList source)
    {
        dialog->setSize (420, 340);
        dialog->sourceNotes = std::move (source);
        // Runs while onPreview is still unset, so this generation leaves no entry in previews.
        // Setting the callback first would break the check that the list is empty before the loop
        // runs.
        dialog->generateAndPreview();
        dialog->onPreview = [this] (NoteList notes) { previews.push_back (std::move (notes)); };
        dialog->onApply = [this] { ++applies; };
        dialog->onCancel = [this] { ++cancels; };
    }

    // Leaves previews empty with nothing pending, so a later count covers only what the test
    // itself triggers. A timeout in the ASSERT leaves this helper but not the calling test.
    void openAndTakeFirstPreviews()
    {
        open (triad (0, 4));
        ASSERT_TRUE (pumpUntil ([this] { return previews.size() >= 2; }));
        // The extra pumping lets a straggler arrive before the list is cleared; otherwise it would
        // be counted as the result of the first click.
        pumpMessages (20);
        previews.clear();
    }
};

TEST_F (ArpDialogFixture, FirstPreviewsArriveFromTheMessageLoop)
{
    open (triad (0, 4));
    EXPECT_TRUE (previews.empty()) << "nothing before the message loop runs";
    EXPECT_EQ (dialog->rateValueLabel.getText(), "1/8");
    EXPECT_EQ (dialog->gateValueLabel.getText(), "80%");

    ASSERT_TRUE (pumpUntil ([this] { return previews.size() >= 2; }));
    // Waiting for two previews would not notice a third, so the loop runs a little longer before
    // the exact count is checked.
    pumpMessages (30);
    ASSERT_EQ (previews.size(), 2u) << "one per knob";
    EXPECT_EQ (previews[0].size(), previews[1].size());

    // 1/8 at 80 %, Up: eight notes at 0, 0.5 .. 3.5 cycling through the triad, 0.4 long.
    const int pitches[] = { 60, 64, 67, 60, 64, 67, 60, 64 };
    ASSERT_EQ (previews[0].size(), 8u);
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_NEAR (previews[0][i].startBeat, 0.5 * (double) i, 1e-9);
        EXPECT_EQ (previews[0][i].noteNumber, pitches[i]);
        EXPECT_NEAR (previews[0][i].lengthBeats, 0.4, 1e-9);
    }
}

// With no callbacks set, the start-up work from the message loop must cope with an empty onPreview
// and leave the defaults alone. Rate 3 is the table index of 1/8, not a length in beats.
TEST_F (ArpDialogFixture, DialogWithoutCallbacksOnlyWritesLabels)
{
    dialog->setSize (420, 340);
    pumpMessages (30);
    EXPECT_EQ (dialog->noteType, 0);
    EXPECT_EQ (dialog->pattern, 0);
    EXPECT_EQ (dialog->seed, 42);
    EXPECT_EQ (dialog->rateKnob.getValue(), 3.0);
    EXPECT_EQ (dialog->gateKnob.getValue(), 80.0);
}

struct KnobCase
{
    double rate;
    double gate;
    const char* rateText;
    const char* gateText;
};

// Found by googletest through argument-dependent lookup, so a failing case is reported by its knob
// values instead of as raw bytes.
void PrintTo (const KnobCase& c, std::ostream* os)
{
    *os << "rate " << c.rate << " gate " << c.gate;
}

class ArpKnobs : public ArpDialogFixture, public ::testing::WithParamInterface<KnobCase>
{
};

TEST_P (ArpKnobs, EachTurnPreviewsWithTheKnobsValues)
{
    openAndTakeFirstPreviews();
    const auto c = GetParam();
    // Synchronous notification runs the knob's listeners before setValue returns, so no pumping is
    // needed. The first call previews the new rate with the old gate; only the preview after the
    // second call holds both values.
    dialog->rateKnob.setValue (c.rate, juce::sendNotificationSync);
    dialog->gateKnob.setValue (c.gate, juce::sendNotificationSync);
    ASSERT_FALSE (previews.empty());
    EXPECT_EQ (dialog->rateValueLabel.getText(), c.rateText);
    EXPECT_EQ (dialog->gateValueLabel.getText(), c.gateText);

    // The rate knob's value is a position in arpRateTable, limited here to 0..6. For rate 2 and
    // gate 50 this gives steps of one beat and a gate of 0.5, so four notes of half a beat over
    // the triad.
    const int index = juce::jlimit (0, 6, (int) c.rate);
    const auto expected = arpeggiate (triad (0, 4), arpRateTable[(size_t) index].stepBeats, 0, c.gate / 100.0, 0, 42);
    const auto& last = previews.back();
    ASSERT_EQ (last.size(), expected.size());
    for (size_t i = 0; i < last.size(); ++i)
    {
        // Exact comparison is intended: both sides should come from the same function with the
        // same arguments, so any difference means the dialog passed something else.
        EXPECT_EQ (last[i].startBeat, expected[i].startBeat);
        EXPECT_EQ (last[i].lengthBeats, expected[i].lengthBeats);
    }
}

// Rates 0 and 6 are the two ends of the index range. Each case differs from the starting values 3
// and 80, since a slider set to the value it already has sends no notification.
INSTANTIATE_TEST_SUITE_P (Values, ArpKnobs,
                          ::testing::Values (KnobCase { 0, 100, "1 Bar", "100%" }, KnobCase { 2, 50, "1/4", "50%" },
                                             KnobCase { 6, 5, "1/64", "5%" }, KnobCase { 4, 33, "1/16", "33%" }));

TEST_F (ArpDialogFixture, TypeAndPatternButtonsPreviewAndHighlight)
{
    openAndTakeFirstPreviews();
    dialog->dotButton.onClick();
    EXPECT_EQ (dialog->noteType, 1);
    ASSERT_EQ (previews.size(), 1u);
    // Dotted 1/8 over four beats: steps of 0.75.
    EXPECT_NEAR (previews.back()[1].startBeat, 0.75, 1e-12);
    EXPECT_EQ (dialog->dotButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff22c55e));
    EXPECT_EQ (dialog->noteButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff334155));

    // The dotted type stays selected here, as type and pattern are separate choices. Down starts
    // from the top of the triad, hence 67.
    dialog->downButton.onClick();
    EXPECT_EQ (dialog->pattern, 1);
    ASSERT_EQ (previews.size(), 2u);
    EXPECT_EQ (previews.back()[0].noteNumber, 67);
    EXPECT_EQ (dialog->seed, 42) << "only Rand draws a seed";
    EXPECT_EQ (dialog->downButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff22c55e));
    EXPECT_EQ (dialog->upButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff334155));

    dialog->tripButton.onClick();
    dialog->upDownButton.onClick();
    EXPECT_EQ (dialog->noteType, 2);
    EXPECT_EQ (dialog->pattern, 2);
    // A triplet step is two thirds of the plain one: 0.5 * 2 / 3 gives a third of a beat.
    EXPECT_NEAR (previews.back()[1].startBeat, 1.0 / 3.0, 1e-12);
}

// Seven pitches over 16 steps make it unlikely that two seeds give the same order. The message
// loop is not run, so the last preview is always the one the click made, and it must match a run
// with the seed the dialog now shows.
TEST_F (ArpDialogFixture, EveryRandClickDrawsANewSeed)
{
    NoteList chord;
    for (int n : { 60, 62, 64, 65, 67, 69, 71 })
        chord.push_back (makeNote (n, 0, 8));
    open (chord);

    std::set<int> seeds;
    for (int i = 0; i < 4; ++i)
    {
        dialog->randButton.onClick();
        seeds.insert (dialog->seed);
        const auto expected = arpeggiate (chord, 0.5, 0, 0.8, 3, dialog->seed);
        ASSERT_EQ (previews.back().size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k)
            EXPECT_EQ (previews.back()[k].noteNumber, expected[k].noteNumber);
    }
    // One repeat among the four draws is tolerated, as a random seed may come up twice.
    EXPECT_GE (seeds.size(), 3u);
    EXPECT_EQ (dialog->pattern, 3);
}

TEST_F (ArpDialogFixture, ApplyAndCancelCallTheOwner)
{
    open (triad (0, 1));
    dialog->applyButton.onClick();
    EXPECT_EQ (applies, 1);
    EXPECT_EQ (cancels, 0);
    dialog->cancelButton.onClick();
    EXPECT_EQ (cancels, 1);

    // Clicking with the callbacks removed must do nothing; calling an empty std::function would
    // throw.
    dialog->onApply = nullptr;
    dialog->onCancel = nullptr;
    dialog->applyButton.onClick();
    dialog->cancelButton.onClick();
    EXPECT_EQ (applies, 1);
}

TEST_F (ArpDialogFixture, LayoutAndDragStrip)
{
    juce::Component roll;
    roll.setSize (1000, 700);
    open ({});
    roll.addAndMakeVisible (*dialog);
    dialog->setBounds (100, 100, 420, 340);
    EXPECT_EQ (dialog->rateKnob.getBounds(), juce::Rectangle<int> (67, 38, 76, 76));
    EXPECT_EQ (dialog->randButton.getBounds(), juce::Rectangle<int> (3 * 78 + 92, 192, 78, 30));
    EXPECT_EQ (dialog->cancelButton.getBounds(), juce::Rectangle<int> (306, 238, 100, 32));

    // Presses at y 34 and then y 20 bracket the lower edge of the drag strip: only the second may
    // move the dialog.
    dialog->mouseDown (mouseAt (*dialog, { 200, 34 }));
    dialog->mouseDrag (mouseAt (*dialog, { 260, 90 }, leftButton, { 200, 34 }));
    EXPECT_EQ (dialog->getPosition(), juce::Point<int> (100, 100)) << "below the strip";

    dialog->mouseDown (mouseAt (*dialog, { 200, 20 }));
    dialog->mouseDrag (mouseAt (*dialog, { 1200, 20 }, leftButton, { 200, 20 }));
    dialog->mouseUp (mouseAt (*dialog, { 1200, 20 }, {}, { 200, 20 }));
    // The pointer travels 1000 to the right, so x goes from 100 to 1100. That is beyond the
    // parent's width of 1000, which shows that dragging is not limited to the parent.
    EXPECT_EQ (dialog->getPosition(), juce::Point<int> (1100, 100));

    dialog->mouseMove (mouseAt (*dialog, { 50, 10 }, {}));
    EXPECT_EQ (dialog->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
    dialog->mouseMove (mouseAt (*dialog, { 50, 200 }, {}));
    EXPECT_EQ (dialog->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}
} // namespace
