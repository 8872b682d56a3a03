/*
 * Draws the shortcut panel and handles presses on it, in two views: a searchable reference list,
 * and a customising view with a Keys tab and a Modifiers tab. Painting, hit testing and the scroll
 * limit each call layout() for the given size, so a press meets the geometry that was drawn, as
 * long as the offsets written out in both places stay equal. KeyBindingPanelState carries the
 * view, filter, scroll offset and pending capture from one call to the next. Bindings live in
 * ShortcutManager and are read afresh on each paint. Presses that change a binding write through
 * it and then save AppSettings.
 */
#include "pianoroll/view/KeyBindingPanel.h"

#include "pianoroll/view/PanelDrawing.h"
#include "ui/Fonts.h"

using PanelDrawing::text;

namespace
{
const juce::Colour white (0xffffffffu);
// Shared by paintOverview and maxScroll; the scroll limit matches the drawn list only while both
// use the same height.
constexpr float overviewRowHeight = 32.0f;
// Also the divisor that turns a press into a row in pressCustomising. The key boxes take 7 to 31
// px of each row, so a height below 31 would push them into the next row.
constexpr float keyRowHeight = 38.0f;

// A reference row whose key text is written out here instead of being looked up in
// ShortcutManager. The pointers refer to string literals, which live as long as the program.
struct FixedRow
{
    const char* key;
    const char* description;
};

// Appends rows that keep their text whatever the user rebinds. The category is an index into
// categoryNames, from 1 up, since 0 stands for no filter.
void addFixed (std::vector<KeyReferenceRow>& rows, int category, std::initializer_list<FixedRow> fixed)
{
    for (const auto& f : fixed)
        rows.push_back ({ f.key, f.description, category });
}

// Draws a thumb whose share of the list height equals the visible share of the content. Scroll is
// expected within 0 and contentHeight - listHeight, the range maxScroll gives; at the upper end
// the thumb's bottom edge meets the list's bottom.
void paintScrollBar (juce::Graphics& g, float x, float listTop, float listHeight, float contentHeight, float scroll)
{
    // Content that fits needs no bar, and leaving here also keeps the division by contentHeight -
    // listHeight below away from zero.
    if (contentHeight <= listHeight)
        return;
    // With 86 rows of 32 px (2752) in a 544 px list the thumb is 544 * 544 / 2752, about 107 px.
    // The 20 px floor keeps it visible for very long lists.
    const float thumb = juce::jmax (20.0f, listHeight * listHeight / contentHeight);
    g.setColour (juce::Colour (0x40ffffffu));
    g.fillRoundedRectangle ({ x, listTop + (listHeight - thumb) * scroll / (contentHeight - listHeight), 4.0f, thumb }, 2.0f);
}

// Paints the reference view from top to bottom: title, search box, category tabs, the filtered
// rows, the count and the button that leads to customising. The state is not const because the
// button's rectangle is stored in it.
void paintOverview (juce::Graphics& g, KeyBindingPanelState& s, const ShortcutManager& keys, const KeyBindingLayout& l,
                    const PanelPalette& palette)
{
    const float px = l.px, py = l.py, pw = l.pw, ph = l.ph;
    text (g, "Kestrelune Shortcuts", { px + 20.0f, py + 16.0f, pw - 40.0f, 20.0f }, getBoldFont (16.0f), white,
          juce::Justification::centredLeft);
    text (g, "Press ? to close  |  Type to search", { px + pw - 220.0f, py + 16.0f, 200.0f, 20.0f }, getRegularFont (10.0f),
          juce::Colour (0xff64748bu), juce::Justification::centredRight);

    g.setColour (juce::Colour (0xff0f172au));
    g.fillRoundedRectangle (l.searchBox, 6.0f);
    g.setColour (juce::Colour (0xff475569u));
    g.drawRoundedRectangle (l.searchBox, 6.0f, 1.0f);
    if (s.keyBindingSearch.isEmpty())
        text (g, "  Search shortcuts...", l.searchBox, getRegularFont (12.0f), juce::Colour (0xff64748bu), juce::Justification::centredLeft);
    else
        text (g, "  " + s.keyBindingSearch, l.searchBox, getRegularFont (12.0f), white, juce::Justification::centredLeft);

    // The loop index is the category number itself, so it has to run over categoryTabs and
    // categoryNames in step; both hold eight entries.
    for (int i = 0; i < 8; ++i)
    {
        const auto& r = l.categoryTabs[(size_t) i];
        const bool selected = i == s.keyBindingCategory;
        g.setColour (selected ? palette.accent : juce::Colour (0xff263345u));
        g.fillRoundedRectangle (r, 4.0f);
        text (g, KeyBindingPanel::categoryNames[(size_t) i], r, getBoldFont (9.0f), selected ? white : juce::Colour (0xff94a3b8u),
              juce::Justification::centred);
    }

    // Built anew on each paint, so a key rebound a moment ago shows its new text. maxScroll runs
    // the same filter, which keeps its limit in line with the rows drawn here.
    const auto rows = KeyBindingPanel::filterRows (KeyBindingPanel::referenceRows (keys), s.keyBindingSearch, s.keyBindingCategory);
    // The 176 px are the 106 above the list and 70 below it for the count and the button.
    // maxScroll subtracts the same number.
    const float ly = l.listTop, lh = ph - 176.0f;
    g.saveState();
    // Rows scrolled partly out of the list would otherwise paint over the tabs or the footer. The
    // saved state has to be restored before the footer is drawn, as that lies outside this clip.
    g.reduceClipRegion (juce::Rectangle<float> (px + 20.0f, ly, pw - 40.0f, lh).toType<int>());
    for (size_t n = 0; n < rows.size(); ++n)
    {
        const float y = ly - s.keyBindingScroll + overviewRowHeight * (float) n;
        // Skips rows more than one row height beyond the list; the clip trims the rest. With the
        // list at 146, 544 px high and scrolled by 320, rows 9 to 27 of the full 86 are drawn.
        if (! (ly - overviewRowHeight < y + overviewRowHeight && y < ly + lh + overviewRowHeight))
            continue;
        // Stripes follow the index in the filtered list, so they travel with their rows while
        // scrolling and still alternate after a search.
        if (n % 2 == 0)
        {
            g.setColour (juce::Colour (0x0cffffffu));
            g.fillRect (juce::Rectangle<float> (px + 20.0f, y, pw - 40.0f, overviewRowHeight));
        }
        // The cast drops the fraction of y, so the text starts on a whole pixel even when the
        // scroll offset is fractional.
        text (g, rows[n].keyText, { px + 30.0f, (float) (int) y, 220.0f, overviewRowHeight }, getBoldFont (14.0f),
              juce::Colour (0xffe2e8f0u), juce::Justification::centredLeft);
        text (g, rows[n].description, { px + 255.0f, (float) (int) y, pw - 275.0f, overviewRowHeight }, getRegularFont (14.0f),
              juce::Colour (0xff94a3b8u), juce::Justification::centredLeft);
    }
    paintScrollBar (g, px + pw - 26.0f, ly, lh, overviewRowHeight * (float) rows.size(), s.keyBindingScroll);
    g.restoreState();

    // Counts the rows left after search and category, not the full reference.
    text (g, juce::String ((int) rows.size()) + " commands", { px + pw - 140.0f, (float) (int) (py + ph - 50.0f), 120.0f, 20.0f },
          getRegularFont (11.0f), juce::Colour (0xff475569u), juce::Justification::centredRight);

    // A copy for users of the state; mouseDown in this document tests the layout's rectangle
    // instead.
    s.keyBindingCustomizeButtonBounds = l.customizeButton;
    g.setColour (juce::Colour (0xff334155u));
    g.fillRoundedRectangle (l.customizeButton, 6.0f);
    g.setColour (juce::Colour (0xff94a3b8u));
    g.drawRoundedRectangle (l.customizeButton, 6.0f, 1.0f);
    text (g, "Customize Shortcuts", l.customizeButton, getBoldFont (16.0f), juce::Colour (0xffe2e8f0u), juce::Justification::centred);
}

void paintKeyBox (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour fill, const juce::String& label,
                  const juce::Font& font, juce::Colour labelColour)
{
    g.setColour (fill);
    g.fillRoundedRectangle (box, 5.0f);
    text (g, label, box, font, labelColour, juce::Justification::centred);
}

// Paints the customising view for the current tab: the list first, then the buttons and status
// line, and the header with its tabs last. Row positions here are repeated as numbers in
// pressCustomising, so moving a box means changing both.
void paintCustomising (juce::Graphics& g, KeyBindingPanelState& s, const ShortcutManager& keys, const KeyBindingLayout& l,
                       const PanelPalette& palette)
{
    const float px = l.px, py = l.py, pw = l.pw, ph = l.ph, ly = l.listTop;
    const auto accent = palette.accent;

    // The Modifiers tab neither scrolls nor clips: its rows ignore keyBindingScroll, and maxScroll
    // gives 0 for it.
    if (s.keyBindingTab == 1)
    {
        text (g, "Click modifier to cycle: Ctrl / Alt / Shift", { px + 20.0f, py + 110.0f, pw - 40.0f, 22.0f },
              getRegularFont (13.0f), juce::Colour (0xff94a3b8u), juce::Justification::centredLeft);
        const auto& order = getModifierActionOrder();
        for (size_t i = 0; i < order.size(); ++i)
        {
            const int action = order[i];
            const auto& binding = keys.getModifierBinding (action);
            // Rows start every 48 px and are 46 px high, which leaves a 2 px gap. The box sits 10
            // px lower, so its top is py + 148 + 48 * i, the value pressCustomising tests.
            const float y = py + 138.0f + 48.0f * (float) i;
            const bool conflict = keys.hasModifierConflict (action);
            // Slate marks a default binding and blue a changed one; a conflict replaces either
            // with red below.
            juce::Colour boxColour (keys.isDefaultModifier (action) ? 0xff334155u : 0xff2563ebu);
            if (conflict)
            {
                g.setColour (juce::Colour (0x30ef4444u));
                g.fillRoundedRectangle ({ px + 20.0f, y, pw - 40.0f, 46.0f }, 5.0f);
                boxColour = juce::Colour (0xffdc2626u);
            }
            else if (i % 2 == 0)
            {
                g.setColour (juce::Colour (0x0cffffffu));
                g.fillRect (juce::Rectangle<float> (px + 20.0f, y, pw - 40.0f, 46.0f));
            }
            paintKeyBox (g, { px + 30.0f, y + 10.0f, 60.0f, 28.0f }, boxColour, binding.getModifierName(), getBoldFont (13.0f), white);
            text (g, binding.name, { (float) (int) (px + 100.0f), (float) (int) y, pw - 140.0f, 24.0f }, getRegularFont (14.0f),
                  juce::Colour (conflict ? 0xfffca5a5u : 0xffe2e8f0u), juce::Justification::centredLeft);
            const juce::Rectangle<float> below ((float) (int) (px + 100.0f), (float) (int) (y + 22.0f), pw - 140.0f, 20.0f);
            if (conflict)
                text (g, "Conflicts with " + keys.getConflictingModifierName (action), below, getBoldFont (12.0f),
                      juce::Colour (0xffef4444u), juce::Justification::centredLeft);
            else
                text (g, binding.description, below, getRegularFont (12.0f), juce::Colour (0xff64748bu), juce::Justification::centredLeft);
        }
    }
    else
    {
        // The list ends 54 px above the panel's bottom, 4 px above the buttons. maxScroll
        // subtracts the same 160.
        const float lh = ph - 160.0f;
        g.saveState();
        g.reduceClipRegion (juce::Rectangle<float> (px + 10.0f, ly, pw - 20.0f, lh).toType<int>());
        const auto& order = getShortcutCommandOrder();
        for (size_t i = 0; i < order.size(); ++i)
        {
            // The list index is only a position; the command id comes from the shared order, which
            // pressCustomising uses to turn a row back into a command.
            const int command = order[i];
            const float y = ly - s.keyBindingScroll + keyRowHeight * (float) i;
            if (y + keyRowHeight < ly - keyRowHeight || y > ly + lh + keyRowHeight)
                continue;
            // A row is highlighted only while a capture is pending for its command.
            // keyBindingCaptureAlt then decides which of its two boxes shows the dots.
            const bool capturingRow = s.keyBindingCapturing && s.keyBindingCaptureCommand == command;
            if (capturingRow)
            {
                g.setColour (juce::Colour (0xff1e3a5fu));
                g.fillRoundedRectangle ({ px + 20.0f, y, pw - 40.0f, 36.0f }, 5.0f);
            }
            else if (i % 2 == 0)
            {
                g.setColour (juce::Colour (0x0cffffffu));
                g.fillRect (juce::Rectangle<float> (px + 20.0f, y, pw - 40.0f, 36.0f));
            }

            // isDefault is asked for the whole command, so both boxes turn blue together even if
            // just one of the keys differs.
            const juce::Colour keyColour (keys.isDefault (command) ? 0xff334155u : 0xff2563ebu);
            const juce::Rectangle<float> primary (px + 30.0f, y + 7.0f, 44.0f, 24.0f), alternative (px + 80.0f, y + 7.0f, 44.0f, 24.0f);
            // The order of these tests matters: a box waiting for a key shows dots even if a key
            // is already bound to it. An unbound primary key reads "none" in red, while an unbound
            // alternative shows a muted "+", as it is optional.
            if (capturingRow && ! s.keyBindingCaptureAlt)
                paintKeyBox (g, primary, accent, "...", getBoldFont (14.0f), white);
            else if (keys.hasKey (command))
                paintKeyBox (g, primary, keyColour, keys.getKeyText (command), getBoldFont (14.0f), white);
            else
                paintKeyBox (g, primary, juce::Colour (0x40ef4444u), "none", getBoldFont (12.0f), juce::Colour (0xffef4444u));

            if (capturingRow && s.keyBindingCaptureAlt)
                paintKeyBox (g, alternative, accent, "...", getBoldFont (14.0f), white);
            else if (keys.hasAltKey (command))
                paintKeyBox (g, alternative, keyColour, keys.getAltKeyText (command), getBoldFont (14.0f), white);
            else
                paintKeyBox (g, alternative, juce::Colour (0x20ffffffu), "+", getBoldFont (14.0f), juce::Colour (0xff64748bu));

            const auto& binding = keys.getBinding (command);
            text (g, binding.name, { px + 134.0f, (float) (int) y, pw - 250.0f, keyRowHeight }, getRegularFont (14.0f),
                  juce::Colour (0xffe2e8f0u), juce::Justification::centredLeft);
            text (g, binding.category, { px + pw - 110.0f, (float) (int) y, 80.0f, keyRowHeight }, getRegularFont (12.0f),
                  juce::Colour (0xff64748bu), juce::Justification::centredRight);
        }
        paintScrollBar (g, px + pw - 26.0f, ly, lh, keyRowHeight * (float) order.size(), s.keyBindingScroll);
        g.restoreState();
    }

    // One answer for the whole footer: any conflict greys out Done and takes over the status line,
    // matching the refusal in pressCustomising.
    const bool conflicts = keys.hasAnyModifierConflict();
    s.keyBindingResetButtonBounds = l.resetButton;
    s.keyBindingDoneButtonBounds = l.doneButton;
    g.setColour (juce::Colour (0xff7f1d1du));
    g.fillRoundedRectangle (l.resetButton, 6.0f);
    text (g, "Reset Defaults", l.resetButton, getBoldFont (14.0f), juce::Colour (0xfffca5a5u), juce::Justification::centred);
    g.setColour (conflicts ? juce::Colour (0xff475569u) : accent);
    g.fillRoundedRectangle (l.doneButton, 5.0f);
    text (g, "Done", l.doneButton, getBoldFont (14.0f), conflicts ? juce::Colour (0xff94a3b8u) : white, juce::Justification::centred);

    // Stops 8 px short of the reset button: it starts at 20 and is pw - 278 wide, so it ends at pw
    // - 258, and the button begins at pw - 250.
    const juce::Rectangle<float> statusLine (px + 20.0f, (float) (int) l.resetButton.getY(), pw - 278.0f, 36.0f);
    // The conflict message wins over keyBindingStatus, so a status text set by the last press
    // stays hidden until no conflict is left.
    if (conflicts)
        text (g, "Resolve modifier conflicts to continue", statusLine, getBoldFont (12.0f), juce::Colour (0xffef4444u),
              juce::Justification::centredLeft);
    else if (s.keyBindingStatus.isNotEmpty())
        text (g, s.keyBindingStatus, statusLine, getRegularFont (12.0f), juce::Colour (0xfffbbf24u), juce::Justification::centredLeft);

    // Covers the strip down to py + 103, just above the list start at py + 106. It has to come
    // before the title and tabs, which are drawn on top of it.
    g.setColour (juce::Colour (0xff1e293bu));
    g.fillRect (juce::Rectangle<float> (px + 1.0f, py + 1.0f, pw - 2.0f, 102.0f));
    text (g, "Customize Shortcuts", { px + 20.0f, py + 10.0f, pw - 40.0f, 24.0f }, getBoldFont (18.0f), white,
          juce::Justification::centredLeft);
    text (g, "Work in progress - rebinding may cause unexpected interactions", { px + 20.0f, py + 32.0f, pw - 40.0f, 18.0f },
          getBoldFont (12.0f), juce::Colour (0xfffbbf24u), juce::Justification::centredLeft);
    text (g, "Click to rebind  |  RClick clear  |  Esc cancel", { px + pw - 320.0f, py + 12.0f, 300.0f, 22.0f },
          getRegularFont (11.0f), juce::Colour (0xff64748bu), juce::Justification::centredRight);

    const std::array<const char*, 2> tabLabels { "Keys", "Modifiers" };
    // The index equals the value of keyBindingTab: 0 for Keys, 1 for Modifiers.
    for (size_t j = 0; j < 2; ++j)
    {
        const auto& r = l.viewTabs[j];
        const bool selected = (int) j == s.keyBindingTab;
        g.setColour (selected ? accent.withAlpha (0.25f) : juce::Colour (0xff263345u));
        g.fillRoundedRectangle (r, 20.0f);
        if (selected)
        {
            g.setColour (accent);
            g.drawRoundedRectangle (r, 20.0f, 1.0f);
        }
        text (g, tabLabels[j], r, getBoldFont (16.0f), selected ? white : juce::Colour (0xff94a3b8u), juce::Justification::centred);
    }
}

// Customising view: modal; returns the press result.
void pressCustomising (juce::Point<float> p, bool rightButton, KeyBindingPanelState& s, ShortcutManager& keys,
                       AppSettings& settings, const KeyBindingLayout& l)
{
    const float px = l.px, py = l.py, pw = l.pw, ph = l.ph;
    // Used by both ways out of this view, Done and a press outside the panel. Switching to the
    // Modifiers tab brings the conflicting rows, marked red, into sight.
    auto refuseWhileConflicting = [&] {
        s.keyBindingStatus = "Fix conflicts first!";
        s.keyBindingTab = 1;
    };

    // Buttons and tabs are tested before the list, and each branch returns, so one press has one
    // effect.
    if (l.doneButton.contains (p))
    {
        if (keys.hasAnyModifierConflict())
            return refuseWhileConflicting();
        // Done leaves just the customising view; the panel stays open and shows the reference list
        // next. A pending capture is dropped, so no row goes on waiting for a key.
        s.keyBindingCustomising = false;
        s.keyBindingCapturing = false;
        s.keyBindingStatus.clear();
        settings.save();
        return;
    }
    if (l.resetButton.contains (p))
    {
        keys.resetToDefaults();
        // A capture begun before the reset is cancelled, so the next key does not land on a
        // freshly restored command.
        s.keyBindingCapturing = false;
        s.keyBindingStatus = "Reset to defaults";
        settings.save();
        return;
    }
    if (const int j = PanelDrawing::hitIndex (l.viewTabs, p); j >= 0)
    {
        // Both tabs share the capture flag, the status text and the scroll offset, so a switch
        // clears all three; an offset from the long Keys list means nothing for the other tab.
        s.keyBindingTab = j;
        s.keyBindingCapturing = false;
        s.keyBindingStatus.clear();
        s.keyBindingScroll = 0.0f;
        return;
    }

    if (! l.panel.contains (p))
    {
        // A press outside closes the whole panel, unlike Done, but is held back by the same
        // conflict check. No save is needed here for presses, as each one that changes a binding
        // saves at once.
        if (keys.hasAnyModifierConflict())
            return refuseWhileConflicting();
        s.close();
        return;
    }

    if (s.keyBindingTab == 1)
    {
        const auto& order = getModifierActionOrder();
        for (size_t i = 0; i < order.size(); ++i)
        {
            // The same box paintCustomising draws: 60 px wide from px + 30 and 28 px high. With py
            // = 40, the third row (i = 2) reacts from y = 284 to 312; the rest of the row does
            // nothing.
            const float top = py + 148.0f + 48.0f * (float) i;
            if (p.x < px + 30.0f || p.x > px + 90.0f || p.y < top || p.y > top + 28.0f)
                continue;
            const int action = order[i];
            const int kind = keys.getModifierBinding (action).modifier;
            // Cycles ctrl to alt to shift and back to ctrl. Any other kind enters the cycle at
            // ctrl and cannot be reached again by clicking.
            const int next = kind == ModifierKind::alt ? ModifierKind::shift
                           : kind == ModifierKind::shift ? ModifierKind::ctrl
                           : kind == ModifierKind::ctrl ? ModifierKind::alt
                                                        : ModifierKind::ctrl; // rawctrl
            keys.setModifier (action, next);
            const auto& binding = keys.getModifierBinding (action);
            // Asked after setModifier, so the answer covers the new choice. A conflicting modifier
            // is still applied; the status names the other action, and leaving the view is refused
            // until the conflict is gone.
            s.keyBindingStatus = keys.hasModifierConflict (action)
                                   ? binding.name + " conflicts with " + keys.getConflictingModifierName (action)
                                   : binding.name + " set to " + binding.getModifierName();
            settings.save();
            return;
        }
        return;
    }

    const float ly = l.listTop;
    // Presses above the list must not get past here: the cast below rounds toward zero, so a small
    // negative offset would count as row 0.
    if (p.x < px + 20.0f || p.x > px + pw - 20.0f || p.y < ly || p.y >= py + ph - 36.0f)
        return;
    const auto& order = getShortcutCommandOrder();
    // Undoes the painted position. With the list at 146, scroll 100 and a press at y = 210, (210 -
    // 146 + 100) / 38 is 4.3, so row 4, whose top is 146 - 100 + 152 = 198.
    const int row = (int) ((p.y - ly + s.keyBindingScroll) / keyRowHeight);
    if (row < 0 || row >= (int) order.size())
        return;

    const int command = order[(size_t) row];
    const float rowTop = ly - s.keyBindingScroll + keyRowHeight * (float) row;
    // The key boxes are drawn 7 px below the row's top and are 24 px high. For a row top of 198
    // the band runs from 205 up to, but not including, 229.
    const bool inBand = p.y >= rowTop + 7.0f && p.y < rowTop + 31.0f;
    const bool onPrimary = inBand && p.x >= px + 30.0f && p.x < px + 74.0f;
    const bool onAlternative = inBand && p.x >= px + 80.0f && p.x < px + 124.0f;
    const auto name = keys.getCommandName (command);

    // A right press on the alternative box removes just that key and leaves the primary one in
    // place.
    if (rightButton && onAlternative)
    {
        keys.clearAltKey (command);
        s.keyBindingStatus = "Cleared alt key for \"" + name + "\"";
        settings.save();
    }
    else if (rightButton && onPrimary)
    {
        // Clearing the primary key promotes the alternative if there is one, so the command stays
        // reachable; without one the command ends up with no key.
        if (keys.hasAltKey (command))
        {
            // The alternative key has to be copied to the primary slot before clearAltKey runs; in
            // the other order there would be nothing left to move.
            keys.setKey (command, (juce::juce_wchar) keys.getBinding (command).altKey);
            keys.clearAltKey (command);
            s.keyBindingStatus = "Moved alt key to primary for \"" + name + "\"";
        }
        else
        {
            keys.clearKeys (command);
            s.keyBindingStatus = "Cleared \"" + name + "\"";
        }
        settings.save();
    }
    else
    {
        // Only marks the slot that waits for a key; no binding changes yet, so nothing is saved. A
        // press in the row but off both boxes asks for the primary key.
        s.keyBindingCapturing = true;
        s.keyBindingCaptureCommand = command;
        s.keyBindingCaptureAlt = onAlternative;
        s.keyBindingStatus.clear();
    }
}
} // namespace

namespace KeyBindingPanel
{
// The position is the category number used by the rows in referenceRows and by the tabs.
// Reordering these names means renumbering the rows as well; 0 must stay the entry that filters
// nothing.
const std::array<const char*, 8> categoryNames { "All", "Tools", "Drawing", "Editing", "Select", "Navigate", "Express.", "Playback" };

// Builds the full list, grouped by category in the order shown under "All". Rows made with key or
// keyAlt ask ShortcutManager for the current text and follow rebinding; those from addFixed are
// constant.
std::vector<KeyReferenceRow> referenceRows (const ShortcutManager& keys)
{
    using namespace ShortcutCommand;
    auto key = [&keys] (int c) { return keys.getKeyText (c); };
    auto keyAlt = [&keys] (int c) { return keys.getKeyDisplayText (c); };

    std::vector<KeyReferenceRow> rows;
    // The exact number of rows for categories 1 to 7: 11 + 28 + 20 + 9 + 6 + 8 + 4. It just avoids
    // reallocation, so a row added without changing it still works.
    rows.reserve (86);
    rows.push_back ({ keyAlt (toolPencil), "Pencil (Draw) tool", 1 });
    rows.push_back ({ key (toolPoint), "Point tool", 1 });
    rows.push_back ({ keyAlt (toolSelect), "Select (Highlight) tool", 1 });
    rows.push_back ({ key (toolCut), "Cut (Slice) tool", 1 });
    rows.push_back ({ key (toolBrush), "Brush (Freehand) tool", 1 });
    rows.push_back ({ key (toolStamp), "Stamp (Chord) tool", 1 });
    rows.push_back ({ key (toolPerform), "Perform tool", 1 });
    rows.push_back ({ key (cycleFollow), "Cycle follow mode (Off/Play/Cam)", 1 });
    rows.push_back ({ keyAlt (toggleHelp), "Toggle this help overlay", 1 });
    rows.push_back ({ key (toggleOscilloscope), "Toggle Oscilloscope", 1 });
    rows.push_back ({ key (toggleReveal), "Toggle Reveal Mode (draw-along)", 1 });

    addFixed (rows, 2, { { "LClick", "Draw new note" }, { "LClick+Drag", "Create note + set length" },
                         { "DblClick note", "Add pitch point" }, { "Shift+Click", "Place pitch points on note" },
                         { "RClick+Drag", "Erase notes (or delete per pref)" }, { "Drag note body", "Move note" },
                         { "Hold on segment", "Grab whole note to drag" }, { "Alt/MidBtn+Drag", "Bend curve shape (bezier)" },
                         { "Drag left edge", "Trim note start" }, { "Drag handle >", "Extend note right" },
                         { "Shift+Drag note", "Duplicate note(s)" }, { "DblClick pt", "Add pitch point (Point tool)" },
                         { "Drag point", "Move point (snapped)" }, { "Shift (drag pt)", "XY snap (grid lock)" },
                         { "Ctrl+Drag pt", "Free vertical (unsnapped)" }, { "Alt+Drag pt", "Free horizontal (time)" },
                         { "Alt/MidBtn+Drag pt", "Create bezier handles" }, { "Alt/MidBtn Click pt", "Remove bezier handles" },
                         { "Dbl Alt/MidBtn seg", "Reset curve to straight" }, { "RClick point", "Delete pitch point" },
                         { "Brush: Drag", "Paint freehand pitch curve" }, { "Brush: +RClick", "Lock to note while painting" },
                         { "Perform: +RClick", "Lock to note while recording" }, { "Stamp: Click", "Place chord at cursor" },
                         { "Stamp: Scroll", "Cycle chord type" }, { "Stamp: Sh+Scroll", "Cycle voicing / inversion" },
                         { "Cut: Drag", "Slice through notes" }, { "Perform: Drag", "Record sliding pitch (playing)" } });

    addFixed (rows, 3, { { "Ctrl+Z", "Undo" }, { "Ctrl+Shift+Z", "Redo" }, { "Ctrl+Y", "Redo (alternative)" },
                         { "Ctrl+C", "Copy selected notes" }, { "Ctrl+V", "Paste at playhead" },
                         { "Ctrl+B", "Duplicate at end (FL-style)" }, { "Ctrl+D", "Deselect all" },
                         { "Ctrl+Q", "Simplify / reduce pitch points" }, { "Delete / Bksp", "Delete selected notes/points" } });
    rows.push_back ({ key (quickJoin), "Join / merge selected notes", 3 });
    // The same command appears twice because its effect depends on what is selected; the suffix is
    // added to the current key, so both rows change together.
    rows.push_back ({ key (quickJoin) + " (Point)", "Merge selected pitch points", 3 });
    rows.push_back ({ key (quickLFO), "LFO (quick-apply or Ctrl+L editor)", 3 });
    rows.push_back ({ key (quickRamp), "Quick-apply ramp (last settings)", 3 });
    addFixed (rows, 3, { { "Ctrl+R", "Open Ramp Editor dialog" }, { "Shift+Up/Down", "Transpose +/-1 semitone" },
                         { "Ctrl+Up/Down", "Transpose +/-12 (octave)" }, { "Shift+Up/Dn (pt)", "Move points +/-1 semitone" },
                         { "Ctrl+Up/Dn (pt)", "Move points +/-12 (octave)" }, { "N", "Align Note-On to first pitch pt" } });
    rows.push_back ({ key (unison), "Detuned Unison", 3 });

    addFixed (rows, 4, { { "LClick+Drag", "Box-select notes (Select tool)" }, { "LClick note", "Select single note" },
                         { "Shift+Click", "Add / remove from selection" }, { "Ctrl+A", "Select all notes" },
                         { "Drag header bar", "Time-range select" }, { "DblClick header", "Clear time selection" },
                         { "Drag selected", "Move all selected notes" }, { "RClick note", "Note context menu" },
                         { "DblRClick+Drag", "Ghost / unghost paint" } });

    addFixed (rows, 5, { { "Scroll", "Pan horizontally" }, { "Shift+Scroll", "Pan vertically" },
                         { "Ctrl+Scroll", "Zoom horizontal (at cursor)" }, { "Alt+Scroll", "Zoom vertical" },
                         { "MidClick+Drag", "Grab and pan the view" } });
    rows.push_back ({ key (zoomToFit), "Zoom to fit (selection or all)", 5 });

    addFixed (rows, 6, { { "Alt+1", "Pitch lane (bend curve)" }, { "Alt+2", "Pan (X) lane" },
                         { "Alt+3", "Slide (Y) / Timbre (CC74)" }, { "Alt+4", "Pressure (Z) / Aftertouch" },
                         { "LClick+Drag", "Add / paint expression point" }, { "RClick+Drag", "Erase expression points" },
                         { "W (Perform)", "Cycle MPE scroll wheel axis" }, { "Space (Stamp)", "Preview stamp chord at cursor" } });

    addFixed (rows, 7, { { "Space", "Play / Stop" }, { "Esc", "MIDI Panic (stop all notes)" },
                         { "Click header", "Move playhead to position" }, { "Loop flag drag", "Set loop end marker" } });
    return rows;
}

// Keeps a row only if it passes both the category and the search; category 0 and an empty search
// let everything through. The order is preserved. Searching "redo" in category 3 yields the two
// redo rows, and in category 2 none.
std::vector<KeyReferenceRow> filterRows (const std::vector<KeyReferenceRow>& rows, const juce::String& search, int category)
{
    // Both sides are lowered before comparing, which makes the search ignore case in key texts and
    // descriptions alike.
    const auto s = search.toLowerCase();
    std::vector<KeyReferenceRow> kept;
    for (const auto& row : rows)
    {
        if (category != 0 && row.category != category)
            continue;
        if (s.isNotEmpty() && ! row.keyText.toLowerCase().contains (s) && ! row.description.toLowerCase().contains (s))
            continue;
        kept.push_back (row);
    }
    return kept;
}

// Computes the rectangles for both views from the window size alone, with no stored state. The
// card is centred, at most 780 by 720, with 20 px left free on each side in smaller windows. A
// 1280 by 800 window gives a card at (250, 40) and a list starting at 146.
KeyBindingLayout layout (float width, float height)
{
    KeyBindingLayout l;
    l.pw = juce::jmin (780.0f, width - 40.0f);
    l.ph = juce::jmin (720.0f, height - 40.0f);
    l.px = (width - l.pw) / 2.0f;
    l.py = (height - l.ph) / 2.0f;
    l.panel = { l.px, l.py, l.pw, l.ph };
    l.listTop = l.py + 106.0f;
    l.searchBox = { l.px + 20.0f, l.py + 44.0f, l.pw - 40.0f, 26.0f };
    // The 68 px are two 20 px margins and seven 4 px gaps. At a width of 780 each tab is 89 px
    // wide and a new one starts every 93 px. mouseDown repeats this formula.
    const float tw = (l.pw - 68.0f) / 8.0f;
    for (size_t i = 0; i < l.categoryTabs.size(); ++i)
        l.categoryTabs[i] = { l.px + 20.0f + (tw + 4.0f) * (float) i, l.py + 78.0f, tw, 20.0f };
    l.customizeButton = { l.px + 20.0f, l.py + l.ph - 52.0f, 240.0f, 40.0f };
    l.resetButton = { l.px + l.pw - 250.0f, l.py + l.ph - 50.0f, 140.0f, 36.0f };
    l.doneButton = { l.px + l.pw - 100.0f, l.py + l.ph - 50.0f, 80.0f, 36.0f };
    // Two 160 px tabs and a 6 px gap make the 326 px that are centred; the 166 px step is one tab
    // plus the gap.
    for (size_t j = 0; j < l.viewTabs.size(); ++j)
        l.viewTabs[j] = { l.px + (l.pw - 326.0f) / 2.0f + 166.0f * (float) j, l.py + 56.0f, 160.0f, 40.0f };
    return l;
}

// Returns how far the current view can scroll and leaves clamping the stored offset to the caller.
// In a 1280 by 800 window the full reference gives 86 * 32 - 544 = 2208, while the 11 rows of
// "Tools" fit and give 0.
float maxScroll (const KeyBindingPanelState& s, const ShortcutManager& keys, float width, float height)
{
    const auto l = layout (width, height);
    // The Modifiers tab enters neither branch below, so both values stay 0 and so does the result.
    float content = 0.0f, listHeight = 0.0f;
    if (! s.keyBindingCustomising)
    {
        content = overviewRowHeight * (float) filterRows (referenceRows (keys), s.keyBindingSearch, s.keyBindingCategory).size();
        listHeight = l.ph - 176.0f;
    }
    else if (s.keyBindingTab == 0)
    {
        content = keyRowHeight * (float) getShortcutCommandOrder().size();
        listHeight = l.ph - 160.0f;
    }
    return juce::jmax (0.0f, content - listHeight);
}

// Draws nothing while the panel is hidden. The card goes down first, since both views paint their
// content on top of it.
void paint (juce::Graphics& g, KeyBindingPanelState& s, const ShortcutManager& keys, float width, float height,
            const PanelPalette& palette)
{
    if (! s.keyBindingPanelVisible)
        return;
    const auto l = layout (width, height);
    PanelDrawing::modalCard (g, width, height, juce::Colour (0xdd0f172au), l.panel, 10.0f, juce::Colour (0xff1e293bu),
                             juce::Colour (0xff334155u), 1.5f);

    if (s.keyBindingCustomising)
        paintCustomising (g, s, keys, l, palette);
    else
        paintOverview (g, s, keys, l, palette);
}

// Returns an empty result while hidden, which leaves the press unhandled. While visible the first
// value is true for each press, inside or outside the card; the second is false only when a press
// in the reference view hit nothing that reacts.
PressResult mouseDown (const PointerEvent& e, KeyBindingPanelState& s, ShortcutManager& keys, AppSettings& settings,
                       float width, float height)
{
    if (! s.keyBindingPanelVisible)
        return {};

    const auto l = layout (width, height);
    const auto p = e.position;
    if (s.keyBindingCustomising)
    {
        // The customising view takes the press whole and reports true for both values, even if the
        // press changed nothing.
        pressCustomising (p, e.isRight(), s, keys, settings, l);
        return { true, true };
    }

    if (l.customizeButton.contains (p))
        s.openCustomising();
    else if (p.y >= l.py + 78.0f && p.y <= l.py + 98.0f && p.x >= l.px + 20.0f && p.x <= l.px + l.pw - 20.0f)
    {
        // Divides by the tab step, so the 4 px gap after a tab counts as part of it. At a width of
        // 780, a press 200 px from the first tab's left edge gives 200 / 93 = 2.15, category 2,
        // "Drawing".
        s.keyBindingCategory = juce::jlimit (0, 7, (int) ((p.x - l.px - 20.0f) / ((l.pw - 68.0f) / 8.0f + 4.0f)));
        // Another category has another number of rows, so the old offset could lie past the end of
        // the new list.
        s.keyBindingScroll = 0.0f;
    }
    else if (! l.panel.contains (p))
        s.close();
    else
        return { true, false };
    return { true, true };
}
} // namespace KeyBindingPanel
