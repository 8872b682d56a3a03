#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// A small tile showing a waveform polyline (x 0..1, y -1..1 with up positive) or, when a
// letter is set, an arrow glyph: 'U' arrow up over a bar, 'E' arrow down over a bar,
// 'V' vertical double arrow, 'H' horizontal double arrow; other letters draw no glyph.
class WaveformIconButton : public juce::Component
{
public:
    WaveformIconButton();

    std::function<void()> onClick;
    bool selected = false; // set by the owner, who repaints
    std::vector<juce::Point<float>> iconPoints;
    char letter = 0;

    void setIconPoints (std::vector<juce::Point<float>> points);

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void paintGlyph (juce::Graphics& g, float d, float e) const;
};
