#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One pointer event as the built-in panels act on it: a position in panel coordinates, the
// Shift key and, for the wheel, its vertical delta. The panels' mouse handlers turn each
// framework event into one of these and pass it on, so a gesture can be replayed as a list of
// points.
struct PanelPointer
{
    float x = 0.0f;
    float y = 0.0f;
    bool shift = false;
    float wheelDeltaY = 0.0f;

    juce::Point<float> position() const noexcept { return { x, y }; }

    // The event's exact position.
    static PanelPointer from (const juce::MouseEvent& e)
    {
        return { e.position.x, e.position.y, e.mods.isShiftDown(), 0.0f };
    }

    // The event's whole-pixel position.
    static PanelPointer wholePixelsFrom (const juce::MouseEvent& e, float wheelDeltaY = 0.0f)
    {
        const auto p = e.getPosition();
        return { (float) p.x, (float) p.y, e.mods.isShiftDown(), wheelDeltaY };
    }
};

// Walks up from a panel to its editor window and lets it answer the space bar; false when the
// key is another one or no editor holds the panel.
bool forwardSpaceBarToEditor (juce::Component& panel, const juce::KeyPress& key);
