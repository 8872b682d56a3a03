#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// A popup menu as data: the builders below return rows that tests compare with the menus the
// user should see, and one converter turns them into a juce::PopupMenu for showing.
struct MenuRow
{
    int id = 0;                   // 0 for a separator and for a submenu's title row
    juce::String text;
    bool enabled = true;
    bool ticked = false;
    bool separator = false;
    std::vector<MenuRow> submenu; // non-empty: this row opens a submenu named `text`
};

using MenuModel = std::vector<MenuRow>;

// Appends rows, keeping separators apart: never first and never two in a row.
class MenuBuilder
{
public:
    MenuBuilder& item (int id, const juce::String& text, bool enabled = true, bool ticked = false);
    MenuBuilder& separator();
    MenuBuilder& submenu (const juce::String& text, MenuModel rows, bool enabled = true);
    MenuModel build() const { return rows; }

private:
    MenuModel rows;
};

// The rows as a juce::PopupMenu, in the same order.
juce::PopupMenu toPopupMenu (const MenuModel& model);

// The key bound to a shortcut command as upper-case text, empty when none is bound. The
// piano roll passes the shortcut manager's lookup; tests pass a table.
using ShortcutKeyText = std::function<juce::String (int command)>;
