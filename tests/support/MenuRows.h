#pragma once

#include "pianoroll/interaction/MenuModel.h"

// The row with this id, searching submenus too; null when absent.
inline const MenuRow* findMenuRow (const MenuModel& model, int id)
{
    for (const auto& row : model)
    {
        if (! row.separator && row.submenu.empty() && row.id == id)
            return &row;
        if (auto* inner = findMenuRow (row.submenu, id))
            return inner;
    }
    return nullptr;
}
