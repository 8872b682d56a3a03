#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Drawing pieces the built-in synth and sampler panels share.
namespace PanelLook
{
// The colour at opacity a: alpha a x 255 rounded to the nearest whole number, halves to even.
juce::Colour opacity (juce::Colour colour, float a);

// Text in a box, vertically centred, ending in an ellipsis when it does not fit.
void text (juce::Graphics&, const juce::String&, juce::Rectangle<float> box, const juce::Font&,
           juce::Colour, juce::Justification = juce::Justification::centred);

// The dark panel with its faint 4-px grid and its two rounded frames.
void drawBackground (juce::Graphics&, float width, float height);
// The header bar across the top.
void drawHeaderBar (juce::Graphics&, float width);
// The product name in its two colours followed by suffix (" Synth", " Sampler") in grey, from
// x = 20; returns where the title ends.
float drawTitle (juce::Graphics&, const juce::String& suffix);
// Where that title ends, without drawing it.
float titleEnd (const juce::String& suffix);
// A header tab: the selected one green and bold, the other grey.
void drawTab (juce::Graphics&, juce::Rectangle<float> bounds, const juce::String& label, bool selected);
} // namespace PanelLook
