#pragma once

#include <juce_core/juce_core.h>

#include <memory>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A JSON text read into one compact, read-only tree, by the grammar and conversions of the
// framework's own JSON reader (single-quoted strings, a trailing comma, text after the top-level
// object or array ignored; later members replace earlier ones of the same name), without one
// allocation per value. Nesting is bounded: deeper text is refused, never recursed into.
class JsonDocument
{
public:
    enum class Kind : uint8_t
    {
        none, // null, or no top-level value at all
        boolean,
        integer,
        largeInteger,
        number,
        string,
        array,
        object
    };

    class Value
    {
    public:
        Kind kind() const noexcept;
        // The missing value of the same document.
        Value none() const noexcept { return { document, 0 }; }
        bool isObject() const noexcept { return kind() == Kind::object; }
        bool isArray() const noexcept { return kind() == Kind::array; }
        bool isNumeric() const noexcept;

        // Every member of an object in order, as (name, value); a later member of the same name
        // comes later, so keeping the last one seen gives the framework's result.
        template <typename Visit>
        void forEachMember (Visit&& visit) const
        {
            if (! isObject())
                return;
            const auto& node = document->nodes[index];
            for (uint32_t i = 0; i < node.count; ++i)
            {
                const auto& member = document->members[node.first + i];
                visit (std::string_view (member.name, member.nameLength), Value (document, member.value));
            }
        }

        // The elements of an array.
        size_t size() const noexcept;
        Value at (size_t index) const noexcept;

        // As the framework converts a value to a double: numbers and booleans as they are;
        // everything else 0 (strings are the caller's to convert).
        double toDouble() const noexcept;
        bool toBool() const noexcept;
        std::string_view text() const noexcept; // a string's text (UTF-8)

    private:
        friend class JsonDocument;
        friend class JsonParser;
        Value (const JsonDocument* d, uint32_t i) noexcept : document (d), index (i) {}
        const JsonDocument* document = nullptr;
        uint32_t index = 0;
    };

    // Reads the elements of an array member of the top-level object one at a time, so that a
    // long list never becomes one large tree: each element is handed over as soon as it has been
    // read and forgotten afterwards (the member's array is left empty in the document). Each
    // array that member has starts with `restart`: a later member of the same name replaces an
    // earlier one, as it always does.
    struct ArrayStream
    {
        std::string_view member;
        std::function<void()> restart;
        std::function<void (Value)> element;
    };
    // The error is empty when the text could be read. Strings without escapes are not copied:
    // the text must outlive the document.
    static JsonDocument parse (std::string_view text, int maxDepth, juce::String& error, const ArrayStream& stream);

    Value root() const noexcept { return { this, 1 }; }

private:
    static JsonDocument parse (std::string_view text, int maxDepth, juce::String& error, const ArrayStream* stream);

    struct Node
    {
        Kind kind = Kind::none;
        bool flag = false;
        uint32_t count = 0; // string: length; containers: number of entries
        union
        {
            int64_t integer = 0;
            double number;
            const char* string;
            uint64_t first; // containers: first entry in elements or members
        };
    };

    struct Member
    {
        const char* name;
        uint32_t nameLength;
        uint32_t value;
    };

    std::vector<Node> nodes;
    std::vector<uint32_t> elements;
    std::vector<Member> members;
    std::vector<std::unique_ptr<std::string>> decoded; // strings that held escapes

    friend class JsonParser;
};
