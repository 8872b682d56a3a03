#pragma once

#include "settings/AppSettings.h"
#include "settings/ShortcutManager.h"
#include "pianoroll/interaction/PointerEvent.h"
#include "pianoroll/view/PanelPalette.h"

#include <vector>

// The modal card of keys and gestures drawn over the whole piano roll: a searchable overview
// of every gesture and key, and a customising view that rebinds the single-key shortcuts and
// the two click modifiers.
struct KeyBindingPanelState
{
    bool keyBindingPanelVisible = false;
    juce::String keyBindingSearch;     // overview filter text (typed by the key handler)
    int keyBindingCategory = 0;        // 0 all, 1..7 the categories
    float keyBindingScroll = 0.0f;     // px, list of either view
    bool keyBindingCustomising = false;
    int keyBindingTab = 0;             // customising view: 0 keys, 1 modifiers
    bool keyBindingCapturing = false;  // the next key press goes to keyBindingCaptureCommand
    int keyBindingCaptureCommand = 0;
    bool keyBindingCaptureAlt = false;
    juce::String keyBindingStatus;

    // Stored by the paint of the view that shows them.
    juce::Rectangle<float> keyBindingCustomizeButtonBounds, keyBindingResetButtonBounds, keyBindingDoneButtonBounds;

    // Closes the panel and forgets the search and the scroll.
    void close()
    {
        keyBindingPanelVisible = false;
        keyBindingCustomising = false;
        keyBindingCapturing = false;
        keyBindingSearch.clear();
        keyBindingScroll = 0.0f;
    }

    // Opens it on the customising view (the Preferences panel's "Customize Shortcuts").
    void openCustomising()
    {
        keyBindingPanelVisible = true;
        keyBindingCustomising = true;
        keyBindingCapturing = false;
        keyBindingStatus.clear();
        keyBindingScroll = 0.0f;
    }
};

// One row of the overview.
struct KeyReferenceRow
{
    juce::String keyText, description;
    int category = 1; // 1 Tools .. 7 Playback
};

struct KeyBindingLayout
{
    juce::Rectangle<float> panel;
    float px = 0, py = 0, pw = 0, ph = 0;
    float listTop = 0;
    juce::Rectangle<float> searchBox, customizeButton, resetButton, doneButton;
    std::array<juce::Rectangle<float>, 8> categoryTabs; // overview
    std::array<juce::Rectangle<float>, 2> viewTabs;     // customising: "Keys", "Modifiers"
};

namespace KeyBindingPanel
{
extern const std::array<const char*, 8> categoryNames; // "All", "Tools" .. "Playback"

// Every row of the overview, the key texts of bound commands read from `keys` now.
std::vector<KeyReferenceRow> referenceRows (const ShortcutManager& keys);

// The rows kept by a category tab (0 keeps all) and a search text, matched without regard to
// case in the key text or the description.
std::vector<KeyReferenceRow> filterRows (const std::vector<KeyReferenceRow>& rows, const juce::String& search, int category);

KeyBindingLayout layout (float width, float height);

// How far the list of the view shown can scroll: until its last row sits at the bottom of the
// list area; 0 when every row fits, and on the modifiers tab, whose rows never scroll.
float maxScroll (const KeyBindingPanelState&, const ShortcutManager&, float width, float height);

void paint (juce::Graphics&, KeyBindingPanelState&, const ShortcutManager&, float width, float height, const PanelPalette&);

struct PressResult
{
    bool handled = false;
    bool repaint = false;
};

// A press while the panel is shown (every press is taken). Changes to bindings save the
// settings at once; closing is refused while two click modifiers share a key.
PressResult mouseDown (const PointerEvent&, KeyBindingPanelState&, ShortcutManager&, AppSettings&, float width, float height);
} // namespace KeyBindingPanel
