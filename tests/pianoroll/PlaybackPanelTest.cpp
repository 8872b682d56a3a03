/*
 * Tests the playback bar through its three entry points: paint, mouseDown and mouseUp. Painting
 * lays out the controls and stores their bounds in the shared state, and a press is then matched
 * against those bounds, so a paint has to come before a press can hit a control. Presses change
 * the state or the output switch and return an action telling the caller what to do next. The
 * painted result is checked by sampling single pixels.
 */
#include "pianoroll/view/PlaybackPanel.h"
#include "tests/pianoroll/LaneTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Compares red, green and blue within a tolerance and ignores alpha. The 8-bit channels are
// promoted to int before the subtraction, so a negative difference does not wrap around.
bool near (juce::Colour a, juce::Colour b, int tolerance = 4)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

class PlaybackPanelTest : public ::testing::Test
{
protected:
    PlaybackPanelTest()
    {
        view.width = 1000;
        // The view only points at the switch, so a press on the output control flips the fixture's
        // own flag, which the tests can read directly.
        view.outputEnabledSwitch = &output;
        view.palette = LaneTest::palette();
    }

    juce::Image paint()
    {
        // The image is taller than the 44-pixel bar, which leaves room to check that nothing is
        // drawn beneath it.
        juce::Image image (juce::Image::ARGB, view.width, 100, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        PlaybackPanel::paint (g, state, view);
        return image;
    }

    PlaybackPanel::Action press (juce::Rectangle<float> r)
    {
        // Aims at the centre of bounds recorded by an earlier paint, so call paint() first in the
        // test.
        return PlaybackPanel::mouseDown (r.getCentre(), state, view);
    }

    std::atomic<bool> output { true };
    PlaybackPanelState state;
    PlaybackPanelView view;
};

TEST (PlaybackPanelValues, FormattingAndQuarterSteps)
{
    // Whole values lose their decimals and others show two.
    EXPECT_EQ (PlaybackPanel::formatStepValue (2.5), "2.50");
    EXPECT_EQ (PlaybackPanel::formatStepValue (3.0), "3");
    EXPECT_EQ (PlaybackPanel::formatStepValue (1.25), "1.25");
    EXPECT_EQ (PlaybackPanel::formatStepValue (12.0), "12");

    struct Row { double value, down, up; };
    // Steps are relative and do not align to quarters: 1.1 goes up to 1.35. Downwards 0.85 is
    // raised to the minimum 1, and upwards 9999 stays where it is.
    const Row rows[] = { { 1.25, 1.0, 1.5 }, { 1.0, 1.0, 1.25 }, { 1.1, 1.0, 1.35 }, { 7.0, 6.75, 7.25 },
                         { 9999.0, 9998.75, 9999.0 } };
    for (const auto& row : rows)
    {
        EXPECT_DOUBLE_EQ (PlaybackPanel::stepDown (row.value), row.down) << row.value;
        EXPECT_DOUBLE_EQ (PlaybackPanel::stepUp (row.value), row.up) << row.value;
    }
}

TEST_F (PlaybackPanelTest, NothingCanBePressedBeforeTheFirstPaint)
{
    // This is the centre of the grid menu button once it has been laid out, at 8 + 10 and 14 + 8.
    // Before a paint the same position hits nothing.
    EXPECT_EQ (PlaybackPanel::mouseDown ({ 18.0f, 22.0f }, state, view), PlaybackPanel::Action::none);
}

TEST_F (PlaybackPanelTest, LayoutRunsFromTheCentre)
{
    paint();
    // For a width of 1000 this is 190 - 120 = 70, so the start bar value begins at x 168. The
    // later controls are checked relative to the right edge of the one before, so a shift in one
    // carries through the row.
    const float x0 = (1000.0f - 620.0f) / 2.0f - 120.0f;
    EXPECT_EQ (state.gridMenuButtonBounds, juce::Rectangle<float> (8.0f, 14.0f, 20.0f, 16.0f));
    EXPECT_EQ (state.startBarValueBounds, juce::Rectangle<float> (x0 + 98.0f, 0.0f, 24.0f, 44.0f));
    EXPECT_FLOAT_EQ (state.startBarMinusBounds.getX(), x0 + 124.0f);
    EXPECT_FLOAT_EQ (state.startBarPlusBounds.getX(), state.startBarMinusBounds.getRight() + 2.0f);
    EXPECT_FLOAT_EQ (state.startBarMinusBounds.getCentreY(), 22.0f);

    const float loopLabel = state.startBarPlusBounds.getRight() + 4.0f + 21.0f;
    EXPECT_FLOAT_EQ (state.loopCountValueBounds.getX(), loopLabel + 50.0f);
    EXPECT_FLOAT_EQ (state.loopCountMinusBounds.getX(), state.loopCountValueBounds.getX() + 26.0f);

    const float playbackLabel = state.loopCountPlusBounds.getRight() + 4.0f + 21.0f;
    EXPECT_FLOAT_EQ (state.playbackToggleBounds.getX(), playbackLabel + 74.0f);
    const float spaceLabel = state.playbackToggleBounds.getRight() + 6.0f + 21.0f;
    EXPECT_FLOAT_EQ (state.spaceToggleBounds.getX(), spaceLabel + 54.0f);
    EXPECT_LT (state.spaceToggleBounds.getRight(), 1000.0f);
}

TEST_F (PlaybackPanelTest, PressesTable)
{
    using A = PlaybackPanel::Action;
    paint();

    state.loopStartBar = 1.25;
    EXPECT_EQ (press (state.startBarMinusBounds), A::changed);
    EXPECT_DOUBLE_EQ (state.loopStartBar, 1.0);
    // The pressed button is remembered as a number, 1 and 2 for the start bar's minus and plus, 3
    // and 4 for the loop count's, with 0 for none. It stays set until mouseUp so that painting can
    // show it held down.
    EXPECT_EQ (state.pressedStepButton, 1);
    EXPECT_TRUE (PlaybackPanel::mouseUp (state));
    EXPECT_EQ (state.pressedStepButton, 0);
    // At the minimum the value cannot drop further, but the press still reports a change, since
    // the button itself has to be repainted as pressed.
    EXPECT_EQ (press (state.startBarMinusBounds), A::changed);
    EXPECT_DOUBLE_EQ (state.loopStartBar, 1.0);
    PlaybackPanel::mouseUp (state);

    EXPECT_EQ (press (state.startBarPlusBounds), A::changed);
    EXPECT_DOUBLE_EQ (state.loopStartBar, 1.25);
    EXPECT_EQ (state.pressedStepButton, 2);
    PlaybackPanel::mouseUp (state);

    EXPECT_EQ (press (state.loopCountPlusBounds), A::changed);
    EXPECT_EQ (state.pressedStepButton, 4);
    // No release comes in between, so the new press simply replaces button 4 with 3.
    EXPECT_EQ (press (state.loopCountMinusBounds), A::changed);
    EXPECT_EQ (state.pressedStepButton, 3);
    EXPECT_DOUBLE_EQ (state.loopCount, 1.0);
    EXPECT_TRUE (PlaybackPanel::mouseUp (state));
    // The first release already cleared the button, and with nothing held mouseUp reports that
    // there is nothing to repaint.
    EXPECT_FALSE (PlaybackPanel::mouseUp (state));

    EXPECT_EQ (press (state.startBarValueBounds), A::startBarPrompt);
    EXPECT_EQ (press (state.loopCountValueBounds), A::loopCountPrompt);
    EXPECT_EQ (press (state.gridMenuButtonBounds), A::toolsMenu);

    // Two presses flip the switch off and on again, leaving it as the fixture set it.
    EXPECT_EQ (press (state.playbackToggleBounds), A::changed);
    EXPECT_FALSE (output.load());
    EXPECT_EQ (press (state.playbackToggleBounds), A::changed);
    EXPECT_TRUE (output.load());

    EXPECT_EQ (press (state.spaceToggleBounds), A::changed);
    EXPECT_TRUE (state.spaceBarDAW);

    // A point inside the bar but to the right of the last control is not a hit.
    EXPECT_EQ (PlaybackPanel::mouseDown ({ 980.0f, 22.0f }, state, view), A::none);

    // Without a processor the output switch does nothing but still asks for a repaint.
    view.outputEnabledSwitch = nullptr;
    EXPECT_EQ (press (state.playbackToggleBounds), A::changed);
}

TEST_F (PlaybackPanelTest, PaintsTheBarAndThePressedStepButton)
{
    const auto p = LaneTest::palette();
    auto image = paint();

    EXPECT_TRUE (near (image.getPixelAt (2, 22), p.background.darker (0.15f)));
    // Rows 0 and 43 are the first and last of the 44-pixel bar, and both carry the border colour.
    EXPECT_TRUE (near (image.getPixelAt (500, 0), juce::Colour (0xff3a4555u)));
    EXPECT_TRUE (near (image.getPixelAt (500, 43), juce::Colour (0xff3a4555u)));
    EXPECT_TRUE (near (image.getPixelAt (18, 16), juce::Colour (0xff1a2235u)));
    EXPECT_TRUE (near (image.getPixelAt (500, 60), juce::Colours::black)); // below the bar

    const auto minus = state.startBarMinusBounds;
    const auto idle = image.getPixelAt ((int) minus.getX() + 3, (int) minus.getY() + 3);

    // The state is set directly instead of pressing, so the start value stays the same and the
    // button's look is what differs between the two samples.
    state.pressedStepButton = 1;
    image = paint();
    const auto pressed = image.getPixelAt ((int) minus.getX() + 3, (int) minus.getY() + 3);
    // The wider tolerance demands a clearly visible difference, not a rounding change of a few
    // levels.
    EXPECT_FALSE (near (idle, pressed, 20));

    // The output icon shows the switch's state.
    const auto toggle = state.playbackToggleBounds;
    const auto onPixel = image.getPixelAt ((int) toggle.getX() + 4, (int) toggle.getCentreY() + 1);
    output = false;
    image = paint();
    const auto offPixel = image.getPixelAt ((int) toggle.getX() + 4, (int) toggle.getCentreY() + 1);
    EXPECT_FALSE (near (onPixel, offPixel, 20));
}
} // namespace
