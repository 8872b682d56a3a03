#include "engine/XmlBlockReader.h"

#include "engine/PlainXml.h"
#include "engine/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <utility>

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

// The parser's blanks between elements: a run of text of only these is no node.
bool isParserBlank (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// In text that passed the plain-XML check: from the '<' of a start tag at `pos`, the position
// just past its '>' (or "/>"), and whether it closes itself. Quoted values hold no '<' or '>'
// that matters: they are skipped whole, as the check skipped them.
size_t endOfStartTag (std::string_view text, size_t pos, bool& selfClosing) noexcept
{
    selfClosing = false;
    for (++pos; pos < text.size(); ++pos)
    {
        const char c = text[pos];
        if (c == '"' || c == '\'')
        {
            // Values are short: read in place rather than searched for.
            for (++pos; pos < text.size() && text[pos] != c; ++pos) {}
            if (pos >= text.size())
                return text.size();
        }
        else if (c == '/' && pos + 1 < text.size() && text[pos + 1] == '>')
        {
            selfClosing = true;
            return pos + 2;
        }
        else if (c == '>')
        {
            return pos + 1;
        }
    }
    return text.size();
}

// The tag name of the start tag at `pos`, as far as the first blank, '/' or '>'.
std::string_view tagAt (std::string_view text, size_t pos) noexcept
{
    const auto start = pos + 1;
    auto end = start;
    while (end < text.size() && ! isBlank (text[end]) && text[end] != '/' && text[end] != '>')
        ++end;
    return text.substr (start, end - start);
}

bool equalIgnoringCase (std::string_view a, const char* b) noexcept
{
    const auto length = std::strlen (b);
    if (a.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        auto x = (unsigned char) a[i], y = (unsigned char) b[i];
        if (x >= 'A' && x <= 'Z') x = (unsigned char) (x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = (unsigned char) (y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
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

std::unique_ptr<ParsedXmlBlock> ParsedXmlBlock::parse (const void* data, size_t sizeInBytes, int maxDepth,
                                                      const char* setAside)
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
    // The check notes down where the root's children and theirs lie, for the content set aside.
    const std::string_view whole (text, length);
    // Room for as many elements as a document of notes can hold in that much text, so the list
    // is never moved while the check fills it.
    std::vector<PlainXmlElement> outline;
    if (setAside != nullptr)
        outline.reserve (length / 64 + 16);
    const auto extent = findPlainXml (whole, maxDepth, setAside != nullptr ? &outline : nullptr, 3);
    if (! extent || skipProlog (whole) != extent->rootStart)
        return {};

    std::unique_ptr<ParsedXmlBlock> block (new ParsedXmlBlock());
    const auto rootText = whole.substr (extent->rootStart, extent->rootEnd - extent->rootStart);
    if (setAside != nullptr)
        block->setAsideContent (whole, extent->rootStart, outline, setAside);

    // The tree is made of the root's text less the content set aside.
    const auto rootLength = rootText.size() - block->asideLength;
    block->text.reset (new char[rootLength + 1]);
    std::memcpy (block->text.get(), rootText.data(), block->asideOffset);
    std::memcpy (block->text.get() + block->asideOffset, rootText.data() + block->asideOffset + block->asideLength,
                 rootText.size() - block->asideOffset - block->asideLength);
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

    // Names are never moved by the in-place parse, and an element's '<' sits just before its name;
    // past the content set aside, the block's text is that much longer.
    auto offsetInRoot = (size_t) (element.name() - text.get());
    if (offsetInRoot == 0)
        return {};
    if (asideLength > 0 && offsetInRoot > asideOffset)
        offsetInRoot += asideLength;
    const auto start = rootOffset + offsetInRoot - 1;
    const std::string_view source (static_cast<const char*> (data) + 8 + start, textLength - start);

    const auto extent = findPlainXml (source, depthLimit);
    if (! extent || extent->rootStart != 0)
        return {};
    return juce::parseXML (juce::String::fromUTF8 (source.data(), (int) extent->rootEnd));
}

void ParsedXmlBlock::setAsideContent (std::string_view whole, size_t rootStart, const std::vector<PlainXmlElement>& outline,
                                      const char* tag)
{
    // The first of the root's children with the tag (they are in document order).
    const auto found = std::find_if (outline.begin(), outline.end(), [&] (const PlainXmlElement& e)
    {
        return e.depth == 2 && equalIgnoringCase (tagAt (whole, e.start), tag);
    });
    if (found == outline.end())
        return;

    bool selfClosing = false;
    const auto contentStart = endOfStartTag (whole, found->start, selfClosing);
    if (selfClosing)
        return;
    // Its end tag holds no '<' of its own.
    const auto contentEnd = std::max (whole.rfind ('<', found->end - 1), contentStart);

    asideOffset = contentStart - rootStart;
    asideLength = contentEnd - contentStart;
    const auto isChild = [&] (const PlainXmlElement& e)
    {
        return e.depth == 3 && e.start >= contentStart && e.end <= contentEnd;
    };
    asideChildren.reserve ((size_t) std::count_if (outline.begin(), outline.end(), isChild));
    for (const auto& e : outline)
        if (isChild (e))
            asideChildren.push_back ({ e.start - contentStart, e.end - contentStart });
}

bool ParsedXmlBlock::ChildReader::next (pugi::xml_node& child)
{
    flat = false;
    while (! failed && position < text.size())
    {
        const auto childStart = nextChild < children.size() ? children[nextChild].start : text.size();
        if (position < childStart)
        {
            // Text between elements: a node of its own unless it is only blanks.
            bool blanksOnly = true;
            for (auto i = position; i < childStart && blanksOnly; ++i)
                blanksOnly = isParserBlank (text[i]);
            position = childStart;
            if (! blanksOnly)
            {
                child = pugi::xml_node();
                return true;
            }
            continue;
        }

        const auto start = position;
        position = children[nextChild++].end;

        // Elements in the plain form our writer gives them are read the quick way; the rest by
        // the full parser, which decides whether they are well-formed.
        if (tree.read (text.substr (start, position - start)))
        {
            flat = true;
            child = pugi::xml_node();
            return true;
        }

        element.assign (text.data() + start, text.data() + position);
        element.push_back (0);
        const auto result = document.load_buffer_inplace (element.data(), position - start, pugi::parse_escapes,
                                                          pugi::encoding_utf8);
        child = document.document_element();
        if (! result || child.empty() || child.next_sibling())
        {
            failed = true;
            return false;
        }
        return true;
    }
    return false;
}

namespace XmlValues
{
double toDouble (const char* text) noexcept
{
    // Plain decimal text of up to 17 significant digits, as every writer of ours and the
    // framework's writer produce, converts exactly; so does the framework's own reader, which
    // takes the rest. The digits are gathered on the way, so that the short ones (up to 2^53,
    // within 22 powers of ten) convert with one exact operation, as correctly rounded as
    // std::from_chars, which converts the longer ones.
    const char* p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    while (*p == '0')
        ++p;
    int digits = 0, fractionDigits = 0;
    uint64_t mantissa = 0;
    bool any = p != text && p[-1] == '0';
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        if (++digits <= 17)
            mantissa = mantissa * 10 + (uint64_t) (*p - '0');
        any = true;
    }
    if (*p == '.')
        for (++p; *p >= '0' && *p <= '9'; ++p)
        {
            if (++digits <= 17)
                mantissa = mantissa * 10 + (uint64_t) (*p - '0');
            ++fractionDigits;
            any = true;
        }
    bool plain = any && digits <= 17;
    int exponent = 0;
    if (plain && (*p == 'e' || *p == 'E'))
    {
        ++p;
        const bool negativeExponent = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        int exponentDigits = 0;
        for (; *p >= '0' && *p <= '9' && exponentDigits < 4; ++p, ++exponentDigits)
            exponent = exponent * 10 + (*p - '0');
        plain = exponentDigits > 0 && exponent <= 300;
        if (negativeExponent)
            exponent = -exponent;
    }

    if (plain && *p == 0)
    {
        // Zero keeps the framework's sign rules, which differ by the way it is written.
        static constexpr double powersOfTen[] { 1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };
        const int scale = exponent - fractionDigits;
        if (mantissa != 0 && mantissa <= (uint64_t (1) << 53) && scale >= -22 && scale <= 22)
        {
            const auto m = (double) mantissa;
            const auto value = scale >= 0 ? m * powersOfTen[scale] : m / powersOfTen[-scale];
            return negative ? -value : value;
        }

        double value = 0.0;
        const auto result = std::from_chars (text, p, value, std::chars_format::general);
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

bool hasTag (FlatXmlTree::Node element, const char* tag) noexcept
{
    // Such a tree holds elements only.
    return element && equalIgnoringCase (element.name(), tag);
}

pugi::xml_node child (pugi::xml_node element, const char* tag) noexcept
{
    for (auto c = element.first_child(); c; c = c.next_sibling())
        if (hasTag (c, tag))
            return c;
    return {};
}
} // namespace XmlValues
