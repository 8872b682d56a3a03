/*
 * Draws the time value chips and converts a shape preset's stored coordinate pairs into the points
 * its button icon is drawn from.
 */
#include "generators/ChipPainting.h"

#include "editor/Fonts.h"
#include "generators/DialogFrame.h"

void paintTimeChip (juce::Graphics& g, juce::Rectangle<float> r, bool selected, const juce::String& text)
{
    // The selected fill has alpha 0x40, about a quarter opaque, so what lies behind the chip shows
    // through the green.
    g.setColour (juce::Colour (selected ? 0x4022c55eu : DialogColours::slate800));
    g.fillRoundedRectangle (r, 5.0f);
    g.setColour (juce::Colour (selected ? DialogColours::green : DialogColours::slate700));
    g.drawRoundedRectangle (r, 5.0f, selected ? 1.5f : 1.0f);
    g.setColour (juce::Colour (selected ? DialogColours::green : DialogColours::greyText));
    g.setFont (selected ? getBoldFont (12.0f) : getRegularFont (12.0f));
    g.drawText (text, r.toNearestInt(), juce::Justification::centred);
}

std::vector<juce::Point<float>> shapeIconPoints (const ShapePreset& preset)
{
    std::vector<juce::Point<float>> icon;
    for (const auto& [x, y] : preset.icon)
        icon.emplace_back (x, y);
    return icon;
}
