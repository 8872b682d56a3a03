#pragma once

#include "engine/NoteStore.h"
#include "pianoroll/interaction/PointerEvent.h"
#include "ui/ThemeManager.h"

#include <array>

// The piano roll's look that the Design panel sets; saved with the document except the flat
// background.
struct DesignViewValues
{
    float gridOpacity = 0.5f;       // 0..1
    float noteWidthFactor = 0.35f;  // 0.1..2.0
    float pitchPointSize = 14.0f;   // 0..24 px, below 0.5 shown as "Off"
    uint32_t playheadColour = 0xfffbbf24u;
    float playheadOpacity = 1.0f;
    bool cleanUi = false;
    bool flatBackground = false;
};

// The Design panel: skins, the Custom skin's colours, the layout sliders and two switches.
struct DesignPanelState
{
    bool showDesignPanel = false;
    int customColourRole = -1; // the Custom-colour box being edited, -1 none
    float customHue = 0.0f, customSaturation = 1.0f, customBrightness = 0.5f;

    bool customHueDrag = false, customSaturationDrag = false, customBrightnessDrag = false;
    bool gridOpacityDrag = false, noteThicknessDrag = false, pointSizeDrag = false, playheadOpacityDrag = false;

    bool anyDrag() const noexcept
    {
        return customHueDrag || customSaturationDrag || customBrightnessDrag || gridOpacityDrag || noteThicknessDrag
            || pointSizeDrag || playheadOpacityDrag;
    }
};

// Where everything of the panel lies, for painting and pressing alike.
struct DesignPanelLayout
{
    juce::Rectangle<float> panel, close;
    float x0 = 0;
    int swatchCount = 0;
    std::array<juce::Rectangle<float>, 15> skinSwatches;
    float firstSeparatorY = 0, customTitleY = 0;
    std::array<juce::Rectangle<float>, 5> customBoxes;
    bool hasBars = false;
    std::array<juce::Rectangle<float>, 3> bars;     // hue, saturation, brightness (the coloured part)
    std::array<float, 3> barRowY {};
    float secondSeparatorY = 0, layoutTitleY = 0;
    std::array<juce::Rectangle<float>, 4> sliders;  // grid opacity, note thickness, point size, playhead opacity
    float playheadRowY = 0;
    std::array<juce::Rectangle<float>, 8> playheadSwatches;
    float toggleRowY = 0;
    std::array<juce::Rectangle<float>, 2> switches;     // drawn switch: clean UI, flat background
    std::array<juce::Rectangle<float>, 2> switchHits;   // what takes the press
};

namespace DesignPanel
{
extern const std::array<uint32_t, 8> playheadPalette;
extern const std::array<const char*, 5> customColourRoleNames;

DesignPanelLayout layout (float width, float height, int numSkins, int customColourRole);

void paint (juce::Graphics&, const DesignPanelState&, const DesignViewValues&, const ThemeManager&, float width, float height);

struct PressResult
{
    bool handled = false;
    bool repaint = false;
    bool repaintWindow = false; // the skin colours the whole window
    bool notesChanged = false;  // note colours were cleared: sync the view's copy
};

// Switches the skin; notes that carried the old skin's note colour or tint as their own colour
// follow the new skin. When any note changes, one undo snapshot comes first.
bool switchSkin (ThemeManager&, NoteStore&, int index);

// Presses while the panel is shown (every press is taken; one outside closes it).
PressResult mouseDown (const PointerEvent&, DesignPanelState&, DesignViewValues&, ThemeManager&, NoteStore&,
                       float width, float height);

// Moves an armed bar or slider; false when none is armed.
PressResult mouseDrag (const PointerEvent&, DesignPanelState&, DesignViewValues&, ThemeManager&, float width, float height);

// Clears the drag flags; true when one was set.
bool mouseUp (DesignPanelState&);
} // namespace DesignPanel
