#pragma once

#include <juce_graphics/juce_graphics.h>

// Colours of a bevelled button: the face is a vertical gradient from faceTop to faceBottom
// over a bevel strip in border, outlined in glow (glowHighlighted under the mouse), with its
// label in text (textHighlighted under the mouse).
struct ButtonPalette
{
    juce::Colour faceTop;
    juce::Colour faceBottom;
    juce::Colour border;
    juce::Colour glow;
    juce::Colour glowHighlighted;
    juce::Colour text;
    juce::Colour textHighlighted;
};

// Signal-tinted palettes: the face mixes the signal colour into the dark slate face.
ButtonPalette makeGreenButtonPalette();
ButtonPalette makeRedButtonPalette();
ButtonPalette makeAmberButtonPalette();
ButtonPalette makeSkyButtonPalette();
ButtonPalette makeSlateButtonPalette();

// The plain dark slate button.
ButtonPalette makeNeutralButtonPalette();
