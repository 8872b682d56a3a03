#pragma once

#include "engine/ViewState.h"

#include <pugixml.hpp>

class XmlStreamWriter;

// The view state's attributes in the saved state: one table of attribute, member, the value a
// missing or unreadable attribute takes, and the range a read value is held to.
namespace ViewStateTable
{
// The attributes are written in runs between the document's other attributes, in the order
// files have always had them.
enum class Group
{
    editorSize,
    loopEnd,
    view,
    tools
};

void write (XmlStreamWriter& root, const ViewState& state, Group group);

// Attributes that are missing or not finite take their default; the rest are clamped.
void read (pugi::xml_node root, ViewState& state);
} // namespace ViewStateTable
