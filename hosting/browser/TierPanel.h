#pragma once

#include "hosting/browser/SynthListBox.h"

// One compatibility tier's frame in the synth browser: a title in the tier's colour, an
// optional red warning, the entry count, and the rows in a scrollable body.
class TierPanel : public juce::Component
{
public:
    TierPanel();

    juce::String title;
    juce::String warning;
    juce::Colour accentColour { 0xff22c55e };
    SynthListBox list;
    juce::Viewport viewport;

    // Copies the entries and the accent colour into the list and lays out again.
    void setEntries (const juce::Array<PluginEntry>& newEntries);

    // The list's height for a number of rows: at least 20 px.
    int listHeightFor (int numEntries) const;

    void paint (juce::Graphics&) override;
    void resized() override;
};
