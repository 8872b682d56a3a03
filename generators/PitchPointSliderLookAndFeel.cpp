/*
 * Draws horizontal sliders as a thin track with a round, shaded thumb, and leaves other styles to
 * the JUCE base class. The thumb is built up in layers, so the order of the drawing calls decides
 * what stays visible.
 */
#include "generators/PitchPointSliderLookAndFeel.h"

void PitchPointSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                    float sliderPos, float minSliderPos, float maxSliderPos,
                                                    juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (style != juce::Slider::LinearHorizontal)
    {
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                          slider);
        return;
    }

    const float cy = (float) y + (float) height / 2.0f;
    const float left = (float) x;

    g.setColour (juce::Colours::white.withAlpha (0.2f));
    g.fillRoundedRectangle (left, cy - 1.0f, (float) width, 2.0f, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.7f));
    g.fillRoundedRectangle (left, cy - 1.0f, sliderPos - left, 2.0f, 1.0f);

    const juce::Colour thumb (slider.isMouseButtonDown() ? heldThumbColour : thumbColour);
    const auto rim = thumb.darker (0.5f);
    const juce::Rectangle<float> ball (sliderPos - 7.0f, cy - 7.0f, 14.0f, 14.0f);

    // The shadow is shifted 1 right and 1.5 down and drawn before the ball, which leaves just its
    // lower right edge showing.
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillEllipse (sliderPos - 6.0f, cy - 5.5f, 14.0f, 14.0f);

    g.setColour (thumb);
    g.fillEllipse (ball);
    g.setColour (rim);
    g.drawEllipse (ball, 1.2f);

    // The second ellipse, shifted by a quarter of its width, covers most of the pale one and
    // leaves a crescent of light at the upper left.
    g.setColour (juce::Colours::white.withAlpha (0.45f));
    g.fillEllipse (sliderPos - 5.39f, cy - 5.39f, 7.7f, 7.7f);
    g.setColour (thumb);
    g.fillEllipse (sliderPos - 5.39f + 1.925f, cy - 5.39f + 1.925f, 7.7f, 7.7f);

    g.setColour (rim.withAlpha (0.7f));
    g.drawEllipse (ball, 1.0f);
}
