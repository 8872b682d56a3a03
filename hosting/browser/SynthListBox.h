#pragma once

#include "hosting/CatalogTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>

// The rows of one tier panel: each plug-in's name, a "?" badge coloured by the words of its
// notes, and "WORK IN PROGRESS" beside the product's own synth. A click on the badge asks for
// the entry's MPE guide; a click elsewhere on the row chooses the entry. No row stays selected.
class SynthListBox : public juce::Component,
                     public juce::SettableTooltipClient
{
public:
    std::function<void (const juce::File&)> onSelect;
    std::function<void (const juce::String& name, const juce::String& guideText)> onShowGuide;

    juce::Array<PluginEntry> entries;
    juce::Colour accentColour { 0xff22c55e };
    float rowHeight = 28.0f;
    float nameFontSize = 13.0f;
    int hoveredRow = -1;
    std::map<int, juce::Rectangle<float>> guideAreas; // each row's "?" as last painted

    // The row under a y position, -1 for none.
    int rowAt (int y) const;
    // The entry of a row; the default entry (unknown tier, empty strings) outside the list.
    PluginEntry entryAt (int row) const;
    // Top of a row.
    float rowTop (int row) const { return 2.0f + (float) row * (rowHeight + 2.0f); }

    // The badge's colour for an entry's notes: slate when empty, sky for an effect, red for no
    // MPE, green when ready, amber otherwise.
    static juce::Colour keywordColour (const juce::String& notes);
    // The text of the guide a row's "?" opens: its notes, or the generic advice without notes.
    static juce::String guideTextFor (const PluginEntry& entry);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
};
