#pragma once

#include "pianoroll/interaction/PointerEvent.h"
#include "pianoroll/view/PanelPalette.h"

#include <vector>

// What the stamp tool places: the chord family, chord and inversion, and the bass and
// arpeggio settings its panel sets.
struct StampPanelSettings
{
    int stampFamily = 2;         // 0 Single .. 5 Special
    int stampChordIndex = 0;
    int stampInversion = 0;      // 0 .. the chord's note count - 1
    bool stampBass = false;
    bool stampArpEnabled = false;
    bool stampIncludeBassInArp = false;
    int stampArpRateIndex = 3;   // the panel offers 2..5: 1/4 .. 1/32
    int stampArpTiming = 0;      // 0 straight, 1 dotted, 2 triplet
    int stampArpPattern = 0;     // 0 up, 1 down, 2 up-down, 3 random
    double stampArpGate = 0.8;
};

// One labelled box of the panel.
struct StampPanelBox
{
    juce::Rectangle<float> bounds;
    juce::String label;
    bool selected = false;
    float fontHeight = 11.0f; // bold while selected, else regular
};

// A caption drawn beside the rows, where the painter draws it.
struct StampPanelCaption
{
    juce::Rectangle<float> bounds;
    juce::String text;
    bool bold = false;
    float fontHeight = 11.0f;
    juce::Colour colour;
};

// Every box and caption of the stamp panel where the painter draws it; presses test the same
// boxes. `panel` is the card, sized by its own measure of the rows (it can be a row taller than
// what is drawn in it).
struct StampPanelLayout
{
    juce::Rectangle<float> panel;
    std::vector<StampPanelCaption> captions;
    std::vector<StampPanelBox> families, chords, inversions;
    StampPanelBox arp, bass;
    bool hasIncludeBass = false;
    StampPanelBox includeBass;
    std::vector<StampPanelBox> rates, timings, patterns; // empty while the arpeggio is off
    bool hasGate = false;
    StampPanelBox gate;                                   // the "Gate" caption and its value
    float separatorY = 0.0f;
};

namespace StampPanel
{
constexpr float width = 380.0f;
constexpr float top = 76.0f;

// The panel's left edge in a piano roll `componentWidth` wide: its top-right corner.
constexpr float leftFor (float componentWidth) noexcept { return componentWidth - width - 8.0f; }

// The panel with its left edge at `left` for the settings it shows.
StampPanelLayout layout (const StampPanelSettings&, float left);

// The gate's next step: 0.5, 0.75, 1.0, 0.25 and round again.
double nextGate (double gate) noexcept;

// Draws the panel; returns its bounds (the stamp panel's hit rectangle).
juce::Rectangle<float> paint (juce::Graphics&, const StampPanelSettings&, float left, const PanelPalette&);

// A left press inside the panel: sets what the hit box says. False outside the panel;
// `changed` tells whether a value moved (repaint).
bool mouseDown (const PointerEvent&, StampPanelSettings&, float left, bool& changed);
} // namespace StampPanel
