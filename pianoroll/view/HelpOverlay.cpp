/*
 * Draws the help card and answers the pointer on it. Each paint rebuilds the tips, sizes the card
 * to the selected tab and stores its bounds; the hover test and the press handler then derive the
 * same control rectangles from those bounds through layout, so what is drawn and what can be hit
 * agree. A card must therefore have been painted before it reacts. Visibility and bounds belong to
 * the caller's state, while the selected tab is shared by the whole process.
 */
#include "pianoroll/view/HelpOverlay.h"

#include "pianoroll/view/PanelDrawing.h"
#include "ui/Fonts.h"

namespace HelpOverlay
{
const std::array<const char*, numTabs> tabNames { "Notes", "Curves", "Select", "Navigate", "Synth", "More", "Trackpad" };

// Returns a reference so that mouseDown can assign the new tab through it. The value starts at 0
// and lives as long as the process.
int& selectedTab()
{
    static int tab = 0;
    return tab;
}

TipTable buildTips (const ShortcutManager& keys, int rightClickMode)
{
    auto K = [&keys] (int command) { return keys.getKeyText (command); };
    const juce::String M = keys.getModifierBinding (ModifierAction::highlightSelect).getModifierName();
    const juce::String help = keys.getKeyDisplayText (ShortcutCommand::toggleHelp);
    using namespace ShortcutCommand;

    // The outer order must match tabNames. An unused row is an empty string, as in the last row of
    // Navigate, and has to come after the used ones because visibleRows stops at the first empty
    // row.
    const std::array<std::array<juce::String, rowsPerTab>, numTabs> columns { {
        { "Click to place a note", "Alt+drag = set length",
          rightClickMode == 1 ? "Right-click drag = erase" : "Right-click = context menu", M + "+drag to highlight",
          "Dbl-click for pitch pts", "Alt = free time", "Ctrl = pitch desnap", "Esc = stop all notes" },
        { "Drag pitch points around", "Mid / Alt+click = curve", "Alt+drag handle = bezier",
          K (quickJoin) + " = join notes/points", K (quickLFO) + " = quick LFO, Ctrl+L = editor",
          K (quickRamp) + " = quick ramp, Ctrl+R = editor", "Delete = remove points", "Scroll to zoom" },
        { M + "+drag = box select", "Hold+drag = whole note", "Shift+click = multi-select", "Ctrl+A = select all",
          "Ctrl+C / Ctrl+V to copy", "Ctrl+B = duplicate at end", "Shift+drag = duplicate", "Highlight top bar = loop" },
        { "Scroll = pan horizontally", "Mid-click+drag = pan view", "Ctrl+Scroll = H zoom", "Alt+Scroll = V zoom",
          K (zoomToFit) + " = zoom to fit all notes", K (zoomToFit) + " (with selection) = fit sel",
          K (cycleFollow) + " = toggle follow mode", {} },
        { "Click synth panel top right", "Pick an MPE synth for full compat", "Load a VST3 plugin",
          "Pitch bend range: 48st", "Space = play/stop your DAW", "Esc = kill stuck notes", "Velocity in bottom panel",
          "Param strip maps CCs" },
        { "Drag+drop file icon = MIDI", "Starting bar sets offset", "File > New Workspace", help + " = shortcuts reference",
          "Shift+Up/Down = transpose", "Ctrl+Z = undo, Ctrl+Y = redo",
          K (toolPencil) + "=Pencil " + K (toolPoint) + "=Point " + K (toolSelect) + "=Select",
          K (toolCut) + "=Cut " + K (toolBrush) + "=Brush " + K (toolStamp) + "=Stamp" },
        { "Two-finger drag = pan view", "Ctrl + scroll = H zoom", "Alt + scroll = V zoom", "Alt+click = mid-click",
          "Pinch to zoom (if supported)", "Alt+click curve = bend it", "Alt+click point = bezier",
          "No middle button needed" },
    } };

    // Flattens the columns into one table: tab 3, row 2 goes to index 3 * 8 + 2 = 26.
    TipTable tips;
    for (size_t t = 0; t < columns.size(); ++t)
        for (size_t r = 0; r < (size_t) rowsPerTab; ++r)
            tips[t * (size_t) rowsPerTab + r] = columns[t][r];
    return tips;
}

// An out-of-range tab is clamped, so 9 counts as 6. For Navigate the loop stops at its empty
// eighth row and gives 7.
int visibleRows (const TipTable& tips, int tab)
{
    const int t = juce::jlimit (0, numTabs - 1, tab);
    int n = 0;
    while (n < rowsPerTab && tips[(size_t) (t * rowsPerTab + n)].isNotEmpty())
        ++n;
    return n;
}

juce::Rectangle<float> cardBounds (juce::Rectangle<float> b, float width, int rows)
{
    const float Q = juce::jmin (width - 40.0f, 500.0f);
    // Tips stand in two columns, so the row count is halved and rounded up: 7 or 8 tips both take
    // 4 lines, and the card is 4 * 26 + 118 = 222 pixels high. It grows upwards from 6 pixels
    // above the button, with their right edges aligned.
    const float R = (float) (((rows + 1) / 2) * 26 + 118);
    return { b.getRight() - Q, b.getY() - R - 6.0f, Q, R };
}

HelpCardLayout layout (juce::Rectangle<float> card)
{
    HelpCardLayout l;
    const float x = card.getX(), y = card.getY(), Q = card.getWidth(), R = card.getHeight();
    l.card = card;
    l.close = { x + Q - 38.0f, y + 8.0f, 24.0f, 20.0f };
    // Seven tabs of 52 pixels at a pitch of 56 span 6 * 56 + 52 = 388 pixels, which centres the
    // row on the card. On a 500 pixel card the first tab starts 56 pixels in.
    for (size_t j = 0; j < l.tabs.size(); ++j)
        l.tabs[j] = { x + (Q - 388.0f) / 2.0f + 56.0f * (float) j, y + 36.0f, 52.0f, 20.0f };
    l.checkbox = { x + 22.0f, y + R - 21.5f, 11.0f, 11.0f };
    // Larger than the box itself, so that a press on the "Show on startup" label also flips the
    // setting.
    l.checkboxStrip = { x + 22.0f, y + R - 23.5f, 120.0f, 15.0f };
    return l;
}

void paint (juce::Graphics& g, HelpCardState& state, juce::Rectangle<float> helpButtonBounds, float width,
            const ShortcutManager& keys, const AppSettings& settings, const PanelPalette& p)
{
    using PanelDrawing::text;
    // The stored bounds stay as they were while the card is hidden, which is why the pointer
    // functions test showHelpOverlay as well.
    if (! state.showHelpOverlay)
        return;

    const auto tips = buildTips (keys, settings.rightClickMode);
    const int t = juce::jlimit (0, numTabs - 1, selectedTab());
    const int n = visibleRows (tips, t);
    const auto l = layout (cardBounds (helpButtonBounds, width, n));
    const float x = l.card.getX(), y = l.card.getY(), Q = l.card.getWidth(), R = l.card.getHeight();

    g.setColour (p.accent.withAlpha (0.05f));
    g.fillRoundedRectangle (l.card.expanded (4.0f), 14.0f);
    g.setColour (p.recessed.withAlpha (0.91f));
    g.fillRoundedRectangle (l.card, 12.0f);
    g.setColour (p.text.withAlpha (0.07f));
    g.drawRoundedRectangle (l.card, 12.0f, 1.0f);

    text (g, "Help", { x + 16.0f, y + 10.0f, Q - 60.0f, 20.0f }, getBoldFont (14.0f), p.text.withAlpha ((juce::uint8) 0xf2),
          juce::Justification::centredLeft);
    PanelDrawing::centredText (g, PanelDrawing::glyph (0x2715), l.close, getBoldFont (13.0f), p.dimText);

    for (int j = 0; j < numTabs; ++j)
    {
        const auto& r = l.tabs[(size_t) j];
        const bool selected = j == selectedTab();
        g.setColour (selected ? p.accent.withAlpha ((juce::uint8) 0x38) : p.panel.darker (0.2f));
        g.fillRoundedRectangle (r, 10.0f);
        g.setColour (selected ? p.accent : p.text.withAlpha ((juce::uint8) 0x17));
        g.drawRoundedRectangle (r, 10.0f, selected ? 1.0f : 0.8f);
        PanelDrawing::centredText (g, tabNames[(size_t) j], r, getBoldFont (9.5f), selected ? p.text : p.secondaryText);
    }

    const float top = y + 74.0f;
    const float column = (Q - 48.0f) / 2.0f;
    // Tips run left to right, then down. Tip 5 goes to the right column (5 % 2 = 1) on the third
    // line (5 / 2 = 2), 52 pixels below the first.
    for (int k = 0; k < n; ++k)
    {
        const float px = x + 24.0f + (float) (k % 2) * column;
        const float py = top + (float) (k / 2) * 26.0f;
        g.setColour (p.accent.withAlpha ((juce::uint8) 0xa6));
        g.fillEllipse (px, py + 5.0f, 5.0f, 5.0f);
        text (g, tips[(size_t) (t * rowsPerTab + k)], { px + 11.0f, py, column - 14.0f, 20.0f }, getRegularFont (12.0f),
              p.text.withAlpha ((juce::uint8) 0xe6), juce::Justification::centredLeft);
    }

    g.setColour (p.text.withAlpha ((juce::uint8) 0x0f));
    g.fillRect (juce::Rectangle<float> (x + 16.0f, y + R - 32.0f, Q - 32.0f, 1.0f));
    const bool onStartup = settings.showQuickStartOnOpen;
    g.setColour (onStartup ? p.accent : p.control);
    g.fillRoundedRectangle (l.checkbox, 2.0f);
    g.setColour (p.text.withAlpha ((juce::uint8) 0x24));
    g.drawRoundedRectangle (l.checkbox, 2.0f, 0.6f);
    if (onStartup)
        text (g, PanelDrawing::glyph (0x2713), l.checkbox, getBoldFont (8.5f), p.text, juce::Justification::centred);
    text (g, "Show on startup", { x + 38.0f, y + R - 21.5f, 100.0f, 11.0f }, getRegularFont (9.5f), p.secondaryText,
          juce::Justification::centredLeft);

    // Stored as drawn, so the next hover or press is tested against the card the user sees.
    state.helpOverlayBounds = l.card;
}

bool isOverControl (juce::Point<float> p, const HelpCardState& state)
{
    if (! state.showHelpOverlay || ! state.helpOverlayBounds.contains (p))
        return false;
    const auto l = layout (state.helpOverlayBounds);
    return l.close.contains (p) || PanelDrawing::hitIndex (l.tabs, p) >= 0 || l.checkboxStrip.contains (p);
}

PressResult mouseDown (const PointerEvent& e, HelpCardState& state, AppSettings& settings)
{
    const auto pos = e.position;
    if (! state.showHelpOverlay || ! state.helpOverlayBounds.contains (pos))
        return {};

    const auto l = layout (state.helpOverlayBounds);
    // Any press inside the card counts as handled, even on its blank parts, so the caller can keep
    // it from the notes underneath. The repaint flag is taken back below when no control was hit.
    PressResult r { true, true };
    if (l.close.contains (pos))
        state.showHelpOverlay = false;
    else if (const int j = PanelDrawing::hitIndex (l.tabs, pos); j >= 0)
        selectedTab() = j;
    else if (l.checkboxStrip.contains (pos))
    {
        // Saved at once, so the choice doesn't depend on a later save.
        settings.showQuickStartOnOpen = ! settings.showQuickStartOnOpen;
        settings.save();
    }
    else
        r.repaint = false;
    return r;
}
} // namespace HelpOverlay
