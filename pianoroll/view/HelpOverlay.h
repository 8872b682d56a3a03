#pragma once

#include "settings/AppSettings.h"
#include "settings/ShortcutManager.h"
#include "pianoroll/interaction/PointerEvent.h"
#include "pianoroll/view/PanelPalette.h"

#include <array>

// The card of usage tips drawn above the help button in the bottom-right corner of the note
// area: seven tabs of up to eight tips, and a "Show on startup" checkbox. Tips that name keys
// and click modifiers are read from the key bindings on every paint, so they follow rebinding.
struct HelpCardState
{
    bool showHelpOverlay = false;
    juce::Rectangle<float> helpOverlayBounds; // the card of the last paint; empty until then
};

struct HelpCardLayout
{
    juce::Rectangle<float> card, close, checkboxStrip, checkbox;
    std::array<juce::Rectangle<float>, 7> tabs;
    int tab = 0, rows = 0;
};

namespace HelpOverlay
{
constexpr int numTabs = 7;
constexpr int rowsPerTab = 8;
using TipTable = std::array<juce::String, (size_t) (numTabs * rowsPerTab)>;

extern const std::array<const char*, numTabs> tabNames;

// The tab every piano roll of the process shows (0 Notes .. 6 Trackpad); only presses change it.
int& selectedTab();

// The tips, index tab x 8 + row, built from the current bindings, the highlight modifier and
// the right-click mode.
TipTable buildTips (const ShortcutManager&, int rightClickMode);

// The number of rows of a tab before its first empty one.
int visibleRows (const TipTable&, int tab);

// The card above the help button for a piano roll `width` wide showing `rows` tips.
juce::Rectangle<float> cardBounds (juce::Rectangle<float> helpButtonBounds, float width, int rows);

// Where the close box, the tabs and the checkbox lie on a card.
HelpCardLayout layout (juce::Rectangle<float> card);

// Draws the card (while shown) and stores its bounds.
void paint (juce::Graphics&, HelpCardState&, juce::Rectangle<float> helpButtonBounds, float width,
            const ShortcutManager&, const AppSettings&, const PanelPalette&);

// Whether the pointer lies on the close box, a tab or the checkbox of the last painted card
// (the hover handler shows a pointing hand there).
bool isOverControl (juce::Point<float>, const HelpCardState&);

struct PressResult
{
    bool handled = false; // inside the card
    bool repaint = false;
};

// A press on the card of the last paint; a press outside it is not handled and the overlay
// stays. The checkbox flips "Show on startup" and saves the settings.
PressResult mouseDown (const PointerEvent&, HelpCardState&, AppSettings&);
} // namespace HelpOverlay
