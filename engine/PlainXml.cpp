#include "engine/PlainXml.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace
{
constexpr auto npos = std::string_view::npos;

bool isDecimalDigit (char c) noexcept { return c >= '0' && c <= '9'; }

int hexValue (char c) noexcept
{
    if (isDecimalDigit (c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The length of the reference that starts with the '&' at `at`, or 0 when it is not one the
// writer produces. Numeric references must name a real character, so the parser never turns
// them into text that is not UTF-8.
size_t referenceLength (std::string_view text, size_t at) noexcept
{
    static constexpr std::array<std::string_view, 5> named { "&amp;", "&quot;", "&apos;", "&lt;", "&gt;" };

    for (auto name : named)
        if (text.compare (at, name.size(), name) == 0)
            return name.size();

    size_t p = at + 1;
    if (p >= text.size() || text[p] != '#')
        return 0;
    ++p;

    const bool hex = p < text.size() && (text[p] == 'x' || text[p] == 'X');
    if (hex)
        ++p;

    const size_t digitsStart = p;
    std::uint32_t code = 0;

    for (; p < text.size() && p - digitsStart < 8; ++p)
    {
        const int digit = hex ? hexValue (text[p]) : (isDecimalDigit (text[p]) ? text[p] - '0' : -1);
        if (digit < 0)
            break;
        code = code * (hex ? 16u : 10u) + (std::uint32_t) digit;
    }

    if (p == digitsStart || p >= text.size() || text[p] != ';')
        return 0;

    if (code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return 0;

    return p + 1 - at;
}

// The characters of a start tag that need a look: quotes, the tag's end and what may not stand
// there; and those of a quoted value.
constexpr std::array<bool, 256> markTable (std::string_view marks)
{
    std::array<bool, 256> table {};
    for (char c : marks)
        table[(unsigned char) c] = true;
    return table;
}
constexpr auto marksInTag = markTable ("\"'/><&");
constexpr auto marksInValue = markTable ("\"'<&");

// A quoted attribute value: no '<', and every '&' starts a reference the writer produces.
bool isPlainValue (std::string_view value) noexcept
{
    if (value.find ('<') != npos)
        return false;

    for (auto amp = value.find ('&'); amp != npos; amp = value.find ('&', amp))
    {
        const auto length = referenceLength (value, amp);
        if (length == 0)
            return false;
        amp += length;
    }
    return true;
}
} // namespace

std::optional<PlainXmlExtent> findPlainXml (std::string_view text, int maxDepth, std::vector<PlainXmlElement>* outline,
                                            int outlineDepth)
{
    // Where the open elements of the outlined depths started.
    constexpr int maxOutlineDepth = 8;
    std::array<size_t, maxOutlineDepth + 1> openedAt {};
    if (outline == nullptr)
        outlineDepth = 0;
    outlineDepth = std::min (outlineDepth, maxOutlineDepth);
    const auto close = [&] (int depth, size_t end)
    {
        if (depth >= 2 && depth <= outlineDepth)
            outline->push_back ({ openedAt[(size_t) depth], end, depth });
    };

    size_t pos = text.find_first_not_of (" \t\r\n");
    if (pos == npos)
        return std::nullopt;

    if (text.compare (pos, 5, "<?xml") == 0)
    {
        const auto declarationEnd = text.find ("?>", pos);
        if (declarationEnd == npos)
            return std::nullopt;
        pos = declarationEnd + 2;
    }

    // Counted from the text alone, the depth is never below the parser's own: every element the
    // parser enters starts at a '<' counted here, and an element is left here only where the
    // parser leaves it too. (Where the parser gives up on a damaged tag early, the count here
    // stays higher, which errs on the safe side.)
    int depth = 0;
    size_t rootStart = 0;

    while (pos < text.size())
    {
        const char c = text[pos];

        if (c == '&')
        {
            const auto length = referenceLength (text, pos);
            if (length == 0)
                return std::nullopt;
            pos += length;
            continue;
        }

        if (c != '<')
        {
            ++pos;
            continue;
        }

        const char next = pos + 1 < text.size() ? text[pos + 1] : '\0';

        if (next == '/')
        {
            // The parser skips a closing tag up to its first '>', quotes or not.
            const auto tagEnd = text.find ('>', pos);
            if (tagEnd == npos || depth == 0)
                return std::nullopt;
            pos = tagEnd + 1;
            close (depth, pos);
            if (--depth == 0)
                return PlainXmlExtent { rootStart, pos };
            continue;
        }

        if (next == '!' || next == '?')
            return std::nullopt;

        if (depth == 0)
            rootStart = pos;
        if (++depth > maxDepth)
            return std::nullopt;
        if (depth <= outlineDepth)
            openedAt[(size_t) depth] = pos;

        // Inside the opening tag: a raw '<' or '&' is never written there, and quoted values
        // hold no '<', so skipping over them cannot hide the start of an element. Runs of
        // characters that need no look are passed over by table.
        for (++pos;;)
        {
            while (pos < text.size() && ! marksInTag[(unsigned char) text[pos]])
                ++pos;
            if (pos >= text.size())
                return std::nullopt;

            const char t = text[pos];

            if (t == '"' || t == '\'')
            {
                // Values are short: read in place rather than searched for, and checked for
                // references only when they hold one.
                auto valueEnd = pos + 1;
                bool marked = false;
                for (;; ++valueEnd)
                {
                    while (valueEnd < text.size() && ! marksInValue[(unsigned char) text[valueEnd]])
                        ++valueEnd;
                    if (valueEnd >= text.size())
                        return std::nullopt;
                    if (text[valueEnd] == t)
                        break;
                    marked = marked || text[valueEnd] == '<' || text[valueEnd] == '&';
                }
                if (marked && ! isPlainValue (text.substr (pos + 1, valueEnd - pos - 1)))
                    return std::nullopt;
                pos = valueEnd + 1;
                continue;
            }

            if (t == '<' || t == '&')
                return std::nullopt;

            if (t == '/' && pos + 1 < text.size() && text[pos + 1] == '>')
            {
                pos += 2;
                close (depth, pos);
                if (--depth == 0)
                    return PlainXmlExtent { rootStart, pos };
                break;
            }

            ++pos;

            if (t == '>')
                break;
        }
    }

    // The text ended with elements still open, or held none.
    return std::nullopt;
}
