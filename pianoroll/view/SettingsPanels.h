#pragma once

#include "settings/AppSettings.h"
#include "pianoroll/interaction/PointerEvent.h"
#include "pianoroll/view/PanelPalette.h"

#include <array>

class PianoRollProcessorLink;

// The Preferences and Camera Settings panels drawn over the piano roll. Both are modal: while
// one is open every press goes to it and a press outside closes it. With both open the Camera
// Settings panel is drawn over the Preferences panel, so it takes the presses.
struct SettingsPanelsState
{
    bool preferencesPanelVisible = false;
    bool cameraSettingsPanelVisible = false;

    // Slider drags armed by a press and ended by the release, which saves settings.json once.
    bool trackpadSpeedDrag = false;
    bool followSmoothnessDrag = false;
    bool cameraShakeDrag = false;

    // Stored by the last paint of each panel; the hover handler reads them.
    juce::Rectangle<float> cameraFollowToggleBounds, followSmoothnessSliderBounds, cameraShakeSliderBounds;
    juce::Rectangle<float> customizeShortcutsButtonBounds, trackpadSpeedSliderBounds, autoExpandToggleBounds,
        hideGhostsToggleBounds;

    bool anyOpen() const noexcept { return preferencesPanelVisible || cameraSettingsPanelVisible; }
    bool anyDrag() const noexcept { return trackpadSpeedDrag || followSmoothnessDrag || cameraShakeDrag; }
};

// The frame both panels share: the card centred in the piano roll, its title and close box,
// and the content column.
struct SettingsPanelFrame
{
    juce::Rectangle<float> panel, title, close;
    float x0 = 0, top = 0, contentWidth = 0;
};

// Where every control of the Preferences panel lies for a piano roll of a given size. The
// painter draws into these rectangles and the press handler tests the same ones.
struct PreferencesLayout : SettingsPanelFrame
{
    juce::Rectangle<float> customizeShortcuts, separator;
    std::array<juce::Rectangle<float>, 2> rightClickRows; // the two radio options with their texts
    std::array<float, 2> rightClickCentreY {};
    std::array<juce::Rectangle<float>, 3> uiScaleButtons;
    std::array<juce::Rectangle<float>, 4> bendButtons;
    std::array<juce::Rectangle<float>, 5> followButtons;
    juce::Rectangle<float> trackpadSlider, autoExpandRow, hideGhostsRow;
};

struct CameraSettingsLayout : SettingsPanelFrame
{
    juce::Rectangle<float> followRow, smoothnessSlider, shakeSlider;
};

namespace SettingsPanels
{
constexpr std::array<int, 3> uiScaleValues { 100, 150, 200 };
constexpr std::array<int, 4> bendRangeValues { 12, 24, 48, 96 };

PreferencesLayout preferencesLayout (float width, float height);
CameraSettingsLayout cameraSettingsLayout (float width, float height);

// A slider's value from the pointer x over its stored rectangle, whose track starts 8 px
// inside either end.
float sliderFraction (juce::Rectangle<float> slider, float x);

// Draws the open panels (Preferences first, Camera Settings over it) and stores their
// rectangles. `mouse` is the pointer position relative to the piano roll, for the hover
// highlight of "Customize Shortcuts".
void paint (juce::Graphics&, SettingsPanelsState&, const AppSettings&, float width, float height,
            const PanelPalette&, juce::Point<int> mouse);

struct PressResult
{
    bool handled = false; // an open panel took the press (nothing below sees it)
    bool repaint = false;
    bool openShortcutCustomising = false; // "Customize Shortcuts": open the key-binding panel customising
    bool resetTimelineHighWater = false;  // Auto-Expand was turned off: the timeline shrinks back to 64 beats
};

// Presses on the open panels, the top one first. Toggles, buttons and radio rows save the
// settings at once; a slider press stores its value and arms its drag without saving.
// The pitch-bend buttons also set the processor's range through `link` when there is one.
PressResult mouseDown (const PointerEvent&, SettingsPanelsState&, AppSettings&, PianoRollProcessorLink* link,
                       float width, float height);

// Moves the armed slider; the value is stored but settings.json is written at the release.
// False when no slider drag is armed.
bool mouseDrag (const PointerEvent&, SettingsPanelsState&, AppSettings&);

// Ends a slider drag and writes settings.json once when one was armed; true when it was.
bool mouseUp (SettingsPanelsState&, AppSettings&);
} // namespace SettingsPanels
