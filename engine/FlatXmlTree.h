#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

// One element of XML text and the elements inside it, read into a small flat tree that is reused
// from element to element: the quick way through the thousands of note elements of a document.
//
// Only the plain form our writers produce is read here: names of ASCII letters, digits and '_',
// attributes as name="value" (or 'value') with no '&' in the value, blanks between attributes,
// end tags that repeat their start tag's name exactly. Text between elements is passed over (the
// readers of these elements look at elements and attributes only). Anything else is left to the
// full parser, so that a tree read here is always the very tree the full parser reads from the
// same text, less its text nodes.
class FlatXmlTree
{
public:
    class Node;

    // An attribute of a node, with the full parser's names for what the value readers use.
    class Attribute
    {
    public:
        explicit operator bool() const noexcept { return tree != nullptr; }
        const char* name() const noexcept { return tree->attributes[index].name; }
        const char* value() const noexcept { return tree->attributes[index].value; }
        Attribute next_attribute() const noexcept
        {
            return index + 1 < end ? Attribute (tree, index + 1, end) : Attribute();
        }

    private:
        friend class Node;
        Attribute() noexcept = default;
        Attribute (const FlatXmlTree* t, uint32_t i, uint32_t e) noexcept : tree (t), index (i), end (e) {}
        const FlatXmlTree* tree = nullptr;
        uint32_t index = 0, end = 0;
    };

    // An element; an empty node stands for none.
    class Node
    {
    public:
        Node() noexcept = default;
        explicit operator bool() const noexcept { return tree != nullptr; }
        const char* name() const noexcept { return tree->elements[index].name; }
        Attribute first_attribute() const noexcept
        {
            const auto& e = tree->elements[index];
            return e.attributeCount > 0 ? Attribute (tree, e.firstAttribute, e.firstAttribute + e.attributeCount) : Attribute();
        }
        Node first_child() const noexcept { return at (tree->elements[index].firstChild); }
        Node next_sibling() const noexcept { return at (tree->elements[index].nextSibling); }

    private:
        friend class FlatXmlTree;
        Node (const FlatXmlTree* t, uint32_t i) noexcept : tree (t), index (i) {}
        Node at (int32_t i) const noexcept { return i >= 0 ? Node (tree, (uint32_t) i) : Node(); }
        const FlatXmlTree* tree = nullptr;
        uint32_t index = 0;
    };

    // Reads `text`, which must be one whole element from its '<' to just past its end and nothing
    // else. False when it is not in the plain form read here; the tree is then empty.
    bool read (std::string_view text);

    Node root() const noexcept { return elements.empty() ? Node() : Node (this, 0); }

private:
    struct Element
    {
        const char* name;
        uint32_t firstAttribute;
        uint32_t attributeCount;
        int32_t firstChild;
        int32_t nextSibling;
    };

    struct AttributeEntry
    {
        const char* name;
        const char* value;
    };

    bool parse();

    std::vector<char> buffer; // the element's text, names and values ended by zeros written into it
    std::vector<Element> elements;
    std::vector<AttributeEntry> attributes;
};
