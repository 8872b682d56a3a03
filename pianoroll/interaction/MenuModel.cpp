/*
 * Collects menu rows as plain data through chained builder calls, then converts the list
 * recursively into a JUCE popup menu.
 */
#include "pianoroll/interaction/MenuModel.h"

MenuBuilder& MenuBuilder::item (int id, const juce::String& text, bool enabled, bool ticked)
{
    MenuRow row;
    row.id = id;
    row.text = text;
    row.enabled = enabled;
    row.ticked = ticked;
    rows.push_back (std::move (row));
    return *this;
}

MenuBuilder& MenuBuilder::separator()
{
    // A separator that would come first or follow another is dropped, but one added last stays.
    if (! rows.empty() && ! rows.back().separator)
    {
        MenuRow row;
        row.separator = true;
        rows.push_back (std::move (row));
    }
    return *this;
}

MenuBuilder& MenuBuilder::submenu (const juce::String& text, MenuModel sub, bool enabled)
{
    MenuRow row;
    row.text = text;
    row.enabled = enabled;
    row.submenu = std::move (sub);
    rows.push_back (std::move (row));
    return *this;
}

juce::PopupMenu toPopupMenu (const MenuModel& model)
{
    juce::PopupMenu menu;
    for (const auto& row : model)
    {
        // A submenu is recognised only by its non-empty rows, so one built from an empty model
        // becomes a plain item with the row's default id.
        if (row.separator)
            menu.addSeparator();
        else if (! row.submenu.empty())
            menu.addSubMenu (row.text, toPopupMenu (row.submenu), row.enabled);
        else
            menu.addItem (row.id, row.text, row.enabled, row.ticked);
    }
    return menu;
}

