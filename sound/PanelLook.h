#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "sound/PanelGraphs.h"

#include <functional>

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
// A graph's box: filled, outlined, with its name in small bold letters at the top right, in a
// label box labelWidth wide.
void drawGraphBox (juce::Graphics&, juce::Rectangle<float> box, juce::Colour fill, juce::Colour outline, float outlineWidth,
                   const juce::String& label, juce::Colour labelColour, float labelWidth);

// The voice filter's magnitude response across a box (20 Hz .. 20 kHz left to right, +-24 dB
// over 0.45 of the height about the middle), filled below and stroked in `colour`, fainter while
// the filter is off, with the 0 dB line and the cutoff's line.
void drawFilterResponse (juce::Graphics&, juce::Rectangle<float> box, int filterType, double cutoffHz, double resonance,
                         bool filterOn, juce::Colour colour);

// The AHDSR outline (rising to 2 px below the top, sustain at its level of the height less 4 px)
// filled amber below and stroked over.
void drawEnvelopeOutline (juce::Graphics&, juce::Rectangle<float> box, const EnvelopeSegments& segments, double sustain);

// The 13-px filter on/off box beside a FILTER title at (x, y): green with a white tick when on.
void drawFilterSwitch (juce::Graphics&, float x, float y, bool on);

// "+0", "+2", "-1": whole numbers with their sign.
juce::String signedWhole (int value);
// The whole percent of a 0..1 value: "70%".
juce::String wholePercent (double value);

// Drawing kept in an image and redrawn only when its area, the display scale or the caller's key
// (the state the drawing shows) changed; each paint copies it. paintFixed draws in the panel's
// own coordinates; an opaque layer covers its whole area.
class CachedLayer
{
public:
    void draw (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& key, bool opaque,
               const std::function<void (juce::Graphics&)>& paintFixed);

private:
    juce::Image image;
    juce::Rectangle<float> drawnArea;
    float scale = 0.0f;
    juce::String drawnKey;
};
} // namespace PanelLook
