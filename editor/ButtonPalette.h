#pragma once

#include <juce_graphics/juce_graphics.h>

// Colours of a bevelled button: the face is a vertical gradient from faceTop to faceBottom
// over the bevel edge, outlined in outline (or outlineHighlighted) with its label in text
// (or textHighlighted).
struct ButtonPalette
{
    juce::Colour faceTop;
    juce::Colour faceBottom;
    juce::Colour bevelEdge;
    juce::Colour outline;
    juce::Colour outlineHighlighted;
    juce::Colour text;
    juce::Colour textHighlighted;
};

ButtonPalette makeGreenButtonPalette();
ButtonPalette makeRedButtonPalette();
