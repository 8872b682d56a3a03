#pragma once

#include "generators/RampShapes.h"

#include <juce_gui_basics/juce_gui_basics.h>

// One chip of a row of time values: drawn like an option pill with a 12-point label.
void paintTimeChip (juce::Graphics& g, juce::Rectangle<float> r, bool selected, const juce::String& text);

// A rectangle holds a point when left and top are inside and right and bottom outside.
inline bool containsPoint (juce::Rectangle<float> r, juce::Point<float> p) noexcept
{
    return p.x >= r.getX() && p.y >= r.getY() && p.x < r.getRight() && p.y < r.getBottom();
}

// The polyline of a ready-made shape for its button.
std::vector<juce::Point<float>> shapeIconPoints (const ShapePreset& preset);
