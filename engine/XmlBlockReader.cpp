#include "engine/XmlBlockReader.h"

#include "engine/PlainXml.h"
#include "engine/Utf8.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace
{
constexpr uint32_t xmlBlockMagic = 0x21324356;

bool isBlank (char c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }

// Blanks, the optional declaration and blanks again: all the framework's reader lets stand
// before the root element.
size_t skipProlog (std::string_view text) noexcept
{
    size_t pos = 0;
    while (pos < text.size() && isBlank (text[pos]))
        ++pos;
    if (text.compare (pos, 5, "<?xml") == 0)
    {
        const auto end = text.find ("?>", pos);
        if (end == std::string_view::npos)
            return pos;
        pos = end + 2;
        while (pos < text.size() && isBlank (text[pos]))
            ++pos;
    }
    return pos;
}

bool equalIgnoringCase (const char* a, const char* b) noexcept
{
    for (;; ++a, ++b)
    {
        auto x = (unsigned char) *a, y = (unsigned char) *b;
        if (x >= 'A' && x <= 'Z') x = (unsigned char) (x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = (unsigned char) (y - 'A' + 'a');
        if (x != y)
            return false;
        if (x == 0)
            return true;
    }
}
} // namespace

std::unique_ptr<ParsedXmlBlock> ParsedXmlBlock::parse (const void* data, size_t sizeInBytes, int maxDepth)
{
    if (data == nullptr || sizeInBytes <= 8 || sizeInBytes > (size_t) std::numeric_limits<int>::max())
        return {};

    if (juce::ByteOrder::littleEndianInt (data) != xmlBlockMagic)
        return {};

    // A lenient parser makes half a root element into an element with every value missing, so a
    // cut-short block must never get that far: it holds all the text its header announces.
    const auto announced = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (announced == 0 || (juce::int64) announced > (juce::int64) sizeInBytes - 8)
        return {};

    const auto* text = static_cast<const char*> (data) + 8;
    const auto length = ::strnlen (text, announced);
    if (! Utf8::isValid (text, length))
        return {};

    // Anything but plain, shallow XML (processing instructions, DOCTYPE and its entities,
    // comments, references to no character, deep nesting) is refused before any parser sees it.
    const std::string_view whole (text, length);
    const auto extent = findPlainXml (whole, maxDepth);
    if (! extent || skipProlog (whole) != extent->rootStart)
        return {};

    std::unique_ptr<ParsedXmlBlock> block (new ParsedXmlBlock());
    const auto rootLength = extent->rootEnd - extent->rootStart;
    block->text.reset (new char[rootLength + 1]);
    std::memcpy (block->text.get(), text + extent->rootStart, rootLength);
    block->text[rootLength] = 0;
    block->rootOffset = extent->rootStart;
    block->textLength = length;
    block->depthLimit = maxDepth;

    // Escapes decoded; attribute values and text otherwise kept exactly as written, as the
    // framework's reader keeps them.
    const auto result = block->document.load_buffer_inplace (block->text.get(), rootLength,
                                                             pugi::parse_escapes, pugi::encoding_utf8);
    if (! result || block->root().empty())
        return {};

    return block;
}

std::unique_ptr<juce::XmlElement> ParsedXmlBlock::frameworkTree (const void* data, pugi::xml_node element) const
{
    if (element.type() != pugi::node_element)
        return {};

    // Names are never moved by the in-place parse, and an element's '<' sits just before its name.
    const auto offsetInRoot = (size_t) (element.name() - text.get());
    if (offsetInRoot == 0)
        return {};
    const auto start = rootOffset + offsetInRoot - 1;
    const std::string_view source (static_cast<const char*> (data) + 8 + start, textLength - start);

    const auto extent = findPlainXml (source, depthLimit);
    if (! extent || extent->rootStart != 0)
        return {};
    return juce::parseXML (juce::String::fromUTF8 (source.data(), (int) extent->rootEnd));
}

namespace XmlValues
{
const char* find (pugi::xml_node element, const char* attribute) noexcept
{
    for (auto a = element.first_attribute(); a; a = a.next_attribute())
        if (std::strcmp (a.name(), attribute) == 0)
            return a.value();
    return nullptr;
}

double toDouble (const char* text) noexcept
{
    // Plain decimal text of up to 17 significant digits, as every writer of ours and the
    // framework's writer produce, converts exactly; so does the framework's own reader, which
    // takes the rest.
    const char* p = text;
    if (*p == '-')
        ++p;
    while (*p == '0')
        ++p;
    int digits = 0;
    bool any = p != text && p[-1] == '0';
    for (; *p >= '0' && *p <= '9'; ++p)
        ++digits, any = true;
    if (*p == '.')
        for (++p; *p >= '0' && *p <= '9'; ++p)
            ++digits, any = true;
    bool plain = any && digits <= 17;
    if (plain && (*p == 'e' || *p == 'E'))
    {
        ++p;
        if (*p == '-' || *p == '+')
            ++p;
        int exponent = 0, exponentDigits = 0;
        for (; *p >= '0' && *p <= '9' && exponentDigits < 4; ++p, ++exponentDigits)
            exponent = exponent * 10 + (*p - '0');
        plain = exponentDigits > 0 && exponent <= 300;
    }

    if (plain && *p == 0)
    {
        double value = 0.0;
        const auto result = std::from_chars (text, p, value, std::chars_format::general);
        // Zero keeps the framework's sign rules, which differ by the way it is written.
        if (result.ec == std::errc() && result.ptr == p && value != 0.0)
            return value;
    }

    juce::CharPointer_UTF8 reader (text);
    return juce::CharacterFunctions::readDoubleValue (reader);
}

int64_t toLargeInt (const char* text) noexcept
{
    return juce::CharacterFunctions::getIntValue<juce::int64> (juce::CharPointer_UTF8 (text));
}

bool hasTag (pugi::xml_node element, const char* tag) noexcept
{
    return element.type() == pugi::node_element && equalIgnoringCase (element.name(), tag);
}

pugi::xml_node child (pugi::xml_node element, const char* tag) noexcept
{
    for (auto c = element.first_child(); c; c = c.next_sibling())
        if (hasTag (c, tag))
            return c;
    return {};
}
} // namespace XmlValues
