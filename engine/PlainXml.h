#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

// The framework's XML parser is lenient in ways that outside text can turn against it: it
// recurses once per nesting level (and so does the destructor of the tree it builds), it never
// returns from a processing instruction followed by text, it reads markup out of DOCTYPE
// entities and out of unknown references, and it steps past a string's closing quote on some
// damaged character references. Text from outside is checked here first.
//
// The text passes when it is plain XML of the kind the framework's writer produces: an optional
// leading declaration, then elements with quoted attributes and text, the five predefined
// entities and numeric character references of real characters, and no DOCTYPE, comment, CDATA
// section or other processing instruction; every element opened is closed, and elements nest
// no deeper than maxDepth. Only the text up to the end of the first (root) element is looked at,
// as the parser reads no further. The check reads the text once, without recursion.

// Where the root element of plain XML lies: from its '<' to just past its end.
struct PlainXmlExtent
{
    size_t rootStart = 0;
    size_t rootEnd = 0;
};

// An element noted down by the check: from its '<' to just past its end, and its depth (the
// root's is 1).
struct PlainXmlElement
{
    size_t start = 0;
    size_t end = 0;
    int depth = 0;
};

// The check: where the root element is when the text passes, nothing when it fails. With an
// outline, the elements from depth 2 (the root's children) to outlineDepth are noted down there as
// they end: each one's children come before it, and the elements of one depth are in document
// order.
std::optional<PlainXmlExtent> findPlainXml (std::string_view text, int maxDepth,
                                            std::vector<PlainXmlElement>* outline = nullptr, int outlineDepth = 0);
