#pragma once

#include "pianoroll/interaction/PointerEvent.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A panel that draws itself inside the piano roll and takes its own presses: the header's
// playback panel, the expression lane and the picture-overlay panel. The roll keeps one in each
// of its slots, paints it at its place in the layer order into the rectangle the roll's layout
// gives it, and offers it presses in that rectangle before the note area sees them.
class RollEmbeddedPanel
{
public:
    virtual ~RollEmbeddedPanel() = default;

    virtual void paint (juce::Graphics& g, juce::Rectangle<float> area) = 0;

    // True when the panel took the press; it then gets the drags and the release too.
    virtual bool pointerDown (const PointerEvent& e, juce::Rectangle<float> area) = 0;
    virtual void pointerDrag (const PointerEvent&, juce::Rectangle<float>) {}
    virtual void pointerUp (const PointerEvent&, juce::Rectangle<float>) = 0;

    // The rectangle that takes presses, as last painted (the whole area unless the panel is
    // smaller, like the picture-overlay panel); empty while nothing is drawn.
    virtual juce::Rectangle<float> getPressBounds (juce::Rectangle<float> area) const { return area; }
};

// The roll's slots for its embedded panels (empty until the owner of each panel fills them).
struct RollEmbeddedPanels
{
    std::unique_ptr<RollEmbeddedPanel> playbackPanel;   // header strip, y 0..44
    std::unique_ptr<RollEmbeddedPanel> expressionLane;  // the lane strip at the bottom
    std::unique_ptr<RollEmbeddedPanel> imageOverlayPanel; // while a picture is shown
};
