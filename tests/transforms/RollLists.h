#pragma once

// What the roll itself lists of what a user can do: the rows of a menu as it shows them, and its
// key table as the shortcuts bind it, one row per key. Tests that must reach every entry point
// take their rows from here, so a row or a key added later is driven without a new line.

#include "tests/transforms/EntryPointScene.h"

#include "pianoroll/interaction/KeyboardCommands.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace entrypoints
{
// Every row a menu offers, its submenus' included.
inline std::vector<MenuRow> rowsOf (const MenuModel& model)
{
    std::vector<MenuRow> rows;
    for (const auto& row : model)
    {
        if (! row.submenu.empty())
        {
            const auto inner = rowsOf (row.submenu);
            rows.insert (rows.end(), inner.begin(), inner.end());
        }
        else if (! row.separator)
        {
            rows.push_back (row);
        }
    }
    return rows;
}

// The key a trigger of the key table asks for, with its modifiers.
struct KeyStroke
{
    int code = 0, mods = 0;
    bool pressable = false;
    std::string text;
};

inline KeyStroke strokeOf (const KeyTrigger& t, const ShortcutManager& shortcuts)
{
    KeyStroke k;
    k.pressable = true;
    switch (t.kind)
    {
        case KeyTrigger::Kind::fixedKey:
            k.code = t.keyCode;
            k.mods = t.anyModifiers ? 0 : t.modifiers;
            break;
        case KeyTrigger::Kind::text:
            k.code = (int) t.text1;
            break;
        case KeyTrigger::Kind::shortcut:
        case KeyTrigger::Kind::shortcutWithCtrl:
            k.code = shortcuts.getBinding (t.shortcutId).key;
            k.mods = t.kind == KeyTrigger::Kind::shortcutWithCtrl ? juce::ModifierKeys::ctrlModifier : 0;
            k.pressable = k.code != 0;
            break;
    }
    k.text = juce::KeyPress (k.code, juce::ModifierKeys (k.mods), 0).getTextDescription().toStdString();
    return k;
}

// The commands of the key table a press of this row's key may run, in the order they are tried
// (one key can set off several: J joins points with the point tool and notes otherwise).
inline std::vector<KeyCommand> commandsOfTheKey (const ShortcutManager& shortcuts, int row)
{
    const auto& table = keyCommandTable();
    const auto stroke = strokeOf (table[(size_t) row - 1].trigger, shortcuts);
    std::vector<KeyCommand> commands;
    for (const auto& entry : table)
        if (const auto k = strokeOf (entry.trigger, shortcuts); k.pressable && k.code == stroke.code && k.mods == stroke.mods)
            commands.push_back (entry.command);
    return commands;
}

// One row per key: the entries of the table that the same press sets off share it. A row's id
// is its entry's place in the table, from 1.
inline MenuModel keyRows (const EntryWorld& w)
{
    MenuBuilder rows;
    std::set<std::pair<int, int>> pressed;
    const auto& table = keyCommandTable();
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto k = strokeOf (table[i].trigger, w.home.shortcuts);
        if (k.pressable && pressed.insert ({ k.code, k.mods }).second)
            rows.item ((int) i + 1, k.text);
    }
    return rows.build();
}

// The key of a row of keyRows pressed on the roll, as the keyboard gives it.
inline bool pressKeyRow (EntryWorld& w, int row)
{
    const auto k = strokeOf (keyCommandTable()[(size_t) row - 1].trigger, w.home.shortcuts);
    const auto text = (juce::juce_wchar) ((k.code >= 'A' && k.code <= 'Z') ? k.code + ('a' - 'A') : k.code);
    return w.roll->keyPressed (juce::KeyPress (k.code, juce::ModifierKeys (k.mods), k.mods == 0 ? text : 0));
}
} // namespace entrypoints
