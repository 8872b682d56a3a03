/*
 * Drives the oscilloscope by hand, standing in for the audio thread, the screen and the mouse.
 * Samples go into the processor's ring, painting makes the scope take them in and lay out its
 * buttons, and made-up mouse events go straight to its handlers. Button rectangles come from the
 * last paint, so a test paints after a mode change before it relies on the new layout. Results are
 * read from the scope's own fields.
 */
#include "sound/Oscilloscope.h"

#include "engine/Processor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;

class OscilloscopeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor.setRateAndBufferSizeDetails (44100.0, 512);
        parent.setSize (800, 600);
        parent.addAndMakeVisible (scope);
        scope.setBounds (100, 100, 420, 220);
        paint(); // lays out the buttons
    }

    // What the audio thread does while the feed is on: the output's samples into the ring.
    void feedSine (double hz, int count, float amplitude = 0.8f)
    {
        int write = processor.scopeWriteIndex.load();
        for (int i = 0; i < count; ++i, ++fed)
        {
            // The phase follows fed, which runs on across calls, so consecutive blocks join
            // without a jump. 1470 samples of 440 Hz hold 14.67 periods; starting each block at
            // phase zero would break the wave at every seam.
            processor.scopeBuffer[(size_t) write].store (amplitude * (float) std::sin (2.0 * pi * hz * fed / 44100.0));
            write = (write + 1) % KestreluneAudioProcessor::scopeBufferSize;
        }
        // Stored once, after the samples, so a reader that follows the index finds the whole block
        // written.
        processor.scopeWriteIndex.store (write);
    }

    void paint()
    {
        juce::Image image (juce::Image::ARGB, scope.getWidth(), scope.getHeight(), true);
        juce::Graphics g (image);
        scope.paint (g);
    }

    juce::MouseEvent makeEvent (juce::Point<float> at, juce::Point<float> downAt)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(), 1.0f,
                                 0.0f, 0.0f, 0.0f, 0.0f, &scope, &scope, now, downAt, now, 1, false);
    }

    // The rectangle must be laid out already: an empty one would send the click to its bare corner
    // instead of a button.
    void click (juce::Rectangle<float> area)
    {
        const auto centre = area.getCentre();
        const auto event = makeEvent (centre, centre);
        scope.mouseDown (event);
        scope.mouseUp (event);
    }

    void dragBy (juce::Point<int> offset)
    {
        const juce::Point<float> from (200.0f, 150.0f); // inside the plot, on no button
        const auto make = [this, from] (juce::Point<float> at) { return makeEvent (at, from); };
        scope.mouseDown (make (from));
        scope.mouseDrag (make (from + offset.toFloat()));
        scope.mouseUp (make (from + offset.toFloat()));
    }

    KestreluneAudioProcessor processor;
    juce::Component parent;
    // Declared after the processor and the parent, so it is destroyed before both: it is built on
    // the first and is a child of the second.
    Oscilloscope scope { processor };
    long fed = 0;
};

TEST_F (OscilloscopeTest, AutoModeSettlesOnTheOutputsPitch)
{
    for (int frame = 0; frame < 120; ++frame)
    {
        feedSine (440.0, 1470); // a 33 ms tick's worth
        paint();
    }
    EXPECT_NEAR (scope.smoothedFrequency, 440.0f, 2.0f);

    // Silence: the readout falls away to nothing.
    for (int frame = 0; frame < 120; ++frame)
    {
        feedSine (440.0, 1470, 0.0f);
        paint();
    }
    // The comparison is exact, so the readout has to reach zero; a decay that only came close
    // would fail.
    EXPECT_EQ (scope.smoothedFrequency, 0.0f);
}

TEST_F (OscilloscopeTest, ModeAndWindowButtons)
{
    click (scope.modeButtons[2]);
    EXPECT_EQ (scope.getTriggerMode(), Oscilloscope::snapMode);

    paint(); // Snap shows its window buttons
    click (scope.windowButtons[4]);
    EXPECT_EQ (scope.windowIndex, 4);

    click (scope.modeButtons[3]);
    EXPECT_EQ (scope.getTriggerMode(), Oscilloscope::freeMode);
    paint();
    EXPECT_TRUE (scope.windowButtons[0].isEmpty()); // only Snap has them
}

TEST_F (OscilloscopeTest, SwatchCyclesThroughThePaletteAndBack)
{
    // The first click already selects entry 0, so the default colour is left at once and returns
    // one click after the last entry.
    for (size_t i = 0; i < std::size (Oscilloscope::palette); ++i)
    {
        click (scope.swatch);
        EXPECT_TRUE (scope.useCustomColour);
        EXPECT_EQ (scope.customColour, Oscilloscope::palette[i]);
    }

    click (scope.swatch); // the ninth click
    EXPECT_FALSE (scope.useCustomColour);
}

TEST_F (OscilloscopeTest, LearnTakesTheSelectedNoteOnTheNextTick)
{
    // The pair is note id and note number, with -1 for no selection. The callback captures it by
    // reference, so the assignment further down is what the next tick sees.
    std::pair<int, int> selected { -1, -1 };
    scope.getLearnNote = [&selected] { return selected; };
    scope.getNoteFrequency = [] (int id) { return id == 7 ? 445.0f : 0.0f; };

    click (scope.learnButton);
    EXPECT_TRUE (scope.learning);
    EXPECT_EQ (scope.getTriggerMode(), Oscilloscope::midiMode);

    scope.timerCallback(); // nothing selected: keeps waiting
    EXPECT_TRUE (scope.learning);

    selected = { 7, 57 };
    scope.timerCallback();
    EXPECT_FALSE (scope.learning);
    EXPECT_EQ (scope.midiNoteId, 7);
    EXPECT_EQ (scope.noteNumber, 57);
    // From the note number alone: 57 is an octave below 69, so 440 / 2 = 220 Hz.
    EXPECT_FLOAT_EQ (scope.noteFrequency, 220.0f);
    EXPECT_FLOAT_EQ (scope.liveFrequency, 445.0f); // the note at the playhead, its curve included
    EXPECT_FLOAT_EQ (scope.getMidiReferenceFrequency(), 445.0f);

    // Clicking LEARN while learning stops it.
    click (scope.learnButton);
    // Learning ended with the tick above, so the first click starts it again and this one is the
    // stop.
    click (scope.learnButton);
    EXPECT_FALSE (scope.learning);
}

TEST_F (OscilloscopeTest, FollowedNoteWithoutLearnedNumberPaints)
{
    // The piano roll gave the id and frequency but no note number.
    scope.setMidiNoteId (3);
    scope.setNoteFrequency (440.0f);
    scope.triggerMode = Oscilloscope::midiMode;
    feedSine (440.0, 16384);
    paint();
    EXPECT_EQ (scope.noteNumber, -1);
}

TEST_F (OscilloscopeTest, CloseButtonCallsOnClose)
{
    int closes = 0;
    scope.onClose = [&closes] { ++closes; };
    click (scope.closeButton);
    EXPECT_EQ (closes, 1);
}

TEST_F (OscilloscopeTest, DraggingStopsAtTheParentsEdge)
{
    // At 420 x 220 in an 800 x 600 parent, the top left corner can go no further than (380, 380).
    dragBy ({ 1000, 1000 });
    EXPECT_EQ (scope.getRight(), parent.getWidth());
    EXPECT_EQ (scope.getBottom(), parent.getHeight());

    dragBy ({ -2000, -2000 });
    EXPECT_EQ (scope.getPosition(), juce::Point<int> (0, 0));
}
} // namespace
