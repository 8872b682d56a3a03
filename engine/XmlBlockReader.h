#pragma once

#include "engine/FlatXmlTree.h"
#include "engine/PlainXml.h"

#include <juce_core/juce_core.h>
#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

// Reads the framework's binary XML block (magic, announced length, text, terminating zero) from
// outside bytes, quickly and without recursion: the text is checked whole first (the block holds
// all the text it announces, the text is UTF-8, it is plain XML nesting no deeper than the bound)
// and then parsed in place into a compact tree.
//
// The content of one child of the root (the first whose tag matches `setAside`, letter case
// ignored) can be left out of the tree: the element stays, empty, and its content is read piece
// by piece with readChildren instead, so a large list never becomes one large tree.
class ParsedXmlBlock
{
public:
    // Null when the block is refused.
    static std::unique_ptr<ParsedXmlBlock> parse (const void* data, size_t sizeInBytes, int maxDepth,
                                                  const char* setAside = nullptr);

    pugi::xml_node root() const { return document.document_element(); }

    // The subtree at `element` as the framework's own parser reads it from the original text.
    // `data` must be the block, unchanged since parse().
    std::unique_ptr<juce::XmlElement> frameworkTree (const void* data, pugi::xml_node element) const;

    // How many child elements the element set aside has (its runs of text not counted).
    size_t setAsideElementCount() const noexcept { return asideChildren.size(); }

    // The children of the element set aside, one at a time in document order, as the tree would
    // have held them: each child element read on its own (`visit` gets the root of a
    // FlatXmlTree where the element is in its plain form, else the element as the full parser
    // reads it), each run of text that is not only blanks as a text node (`visit` gets a null
    // pugi::xml_node). False, with the visits stopped, when a child is not well-formed, which
    // refuses the block as a whole parse would. `data` must be the block, unchanged since parse().
    template <typename Visit>
    bool readChildren (const void* data, Visit&& visit) const
    {
        ChildReader reader (std::string_view (static_cast<const char*> (data) + 8 + rootOffset + asideOffset, asideLength),
                            asideChildren);
        pugi::xml_node child;
        while (reader.next (child))
        {
            if (reader.readFlat())
                visit (reader.flatTree().root());
            else
                visit (child);
        }
        return reader.wellFormed();
    }

private:
    ParsedXmlBlock() = default;

    // Finds the child to set aside in the outline of the root's children and theirs.
    void setAsideContent (std::string_view whole, size_t rootStart, const std::vector<PlainXmlElement>& outline,
                          const char* tag);

    // Where a child element lies within the content set aside.
    struct Span
    {
        size_t start, end;
    };

    // Parses the children of a run of element content one by one into a reused tree.
    class ChildReader
    {
    public:
        ChildReader (std::string_view content, const std::vector<Span>& childElements)
            : text (content), children (childElements) {}
        bool next (pugi::xml_node& child);
        bool wellFormed() const noexcept { return ! failed; }
        // Whether the current child was read into the flat tree (else `child` holds it).
        bool readFlat() const noexcept { return flat; }
        const FlatXmlTree& flatTree() const noexcept { return tree; }

    private:
        std::string_view text;
        const std::vector<Span>& children;
        size_t nextChild = 0;
        size_t position = 0;
        bool failed = false;
        bool flat = false;
        FlatXmlTree tree;
        std::vector<char> element; // the current child's text, parsed in place
        pugi::xml_document document;
    };

    std::unique_ptr<char[]> text; // the root element's text (without what was set aside), parsed in place
    size_t rootOffset = 0;        // where that text starts in the block
    size_t textLength = 0;        // the length of the block's text
    size_t asideOffset = 0;       // where the content set aside starts, from the root's start
    size_t asideLength = 0;       // and its length (0 when nothing was set aside)
    std::vector<Span> asideChildren; // its child elements, from the start of the content
    int depthLimit = 0;
    pugi::xml_document document;
};

// Values read from a parsed tree, by the rules the framework's readers apply to attribute text.
namespace XmlValues
{
    // The attribute's text, or null when the element has no such attribute (the first of
    // several with one name counts). Of an element of the parsed tree or of a FlatXmlTree alike.
    template <typename Node>
    const char* find (Node element, const char* attribute) noexcept
    {
        for (auto a = element.first_attribute(); a; a = a.next_attribute())
            if (std::strcmp (a.name(), attribute) == 0)
                return a.value();
        return nullptr;
    }

    // The texts of several attributes found in one pass over the element's attributes (null
    // where one is missing; the first of several with one name counts).
    template <size_t count>
    struct Attributes
    {
        template <typename Node>
        Attributes (Node element, const std::array<const char*, count>& names) noexcept
        {
            for (auto a = element.first_attribute(); a; a = a.next_attribute())
            {
                const char* name = a.name();
                for (size_t i = 0; i < count; ++i)
                    if (values[i] == nullptr && name[0] == names[i][0] && std::strcmp (name, names[i]) == 0)
                    {
                        values[i] = a.value();
                        break;
                    }
            }
        }

        const char* operator[] (size_t i) const noexcept { return values[i]; }

        std::array<const char*, count> values {};
    };

    // A number as the framework's string conversion reads it (leading blanks, trailing text
    // ignored, 0 when there is none).
    double toDouble (const char* text) noexcept;

    // The framework's 64-bit integer conversion (blanks, a minus sign, digits; wraps).
    int64_t toLargeInt (const char* text) noexcept;

    // An element's tag compared as the framework's tag test does: letter case ignored.
    bool hasTag (pugi::xml_node element, const char* tag) noexcept;
    bool hasTag (FlatXmlTree::Node element, const char* tag) noexcept;

    // The first child element whose tag matches, letter case ignored.
    pugi::xml_node child (pugi::xml_node element, const char* tag) noexcept;

    inline juce::String toString (const char* text) { return juce::String::fromUTF8 (text); }
}
