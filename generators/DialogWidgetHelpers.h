#pragma once

#include "generators/RampShapes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// One chip of a row of time values: drawn like an option pill with a 12-point label.
void paintTimeChip (juce::Graphics& g, juce::Rectangle<float> r, bool selected, const juce::String& text);

// A rectangle holds a point when left and top are inside and right and bottom outside.
inline bool containsPoint (juce::Rectangle<float> r, juce::Point<float> p) noexcept
{
    return p.x >= r.getX() && p.y >= r.getY() && p.x < r.getRight() && p.y < r.getBottom();
}

// The polyline of a ready-made shape for its button.
std::vector<juce::Point<float>> shapeIconPoints (const ShapePreset& preset);

class WaveformCanvas;
class WaveformIconButton;

// A caption in the regular font, shown on its parent.
void showCaption (juce::Component& parent, juce::Label& label, const juce::String& text, juce::Colour colour, float size);

// A right-aligned green read-out that the user may also type a value into (single or double
// click), edited on slate with green text.
void makeTypedValueLabel (juce::Label& label);

// A horizontal slider without a text box, in the dialogs' slider look, shown on its parent.
void showDialogSlider (juce::Component& parent, juce::Slider& slider, juce::LookAndFeel& look, double minimum,
                       double maximum, double step);

// Shape buttons showing the presets' icons, the first selected; a click calls onSelect with its
// index.
void showShapeButtons (juce::Component& parent, WaveformIconButton* buttons, size_t count,
                       const std::vector<ShapePreset>& presets, const std::function<void (size_t)>& onSelect);

// Loads preset `index` into the canvas (which reports the change) and marks its button alone.
void loadShapePreset (WaveformCanvas& canvas, WaveformIconButton* buttons, size_t count,
                      const std::vector<ShapePreset>& presets, size_t index);
