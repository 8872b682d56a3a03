#include "engine/FlatXmlTree.h"

#include <array>

namespace
{
constexpr std::array<bool, 256> makeTable (bool digits)
{
    std::array<bool, 256> table {};
    for (int c = 'a'; c <= 'z'; ++c) table[(size_t) c] = true;
    for (int c = 'A'; c <= 'Z'; ++c) table[(size_t) c] = true;
    table[(size_t) '_'] = true;
    if (digits)
        for (int c = '0'; c <= '9'; ++c) table[(size_t) c] = true;
    return table;
}

constexpr auto nameStart = makeTable (false);
constexpr auto nameChar = makeTable (true);

// The blanks the parser allows between attributes.
inline bool isBlank (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Elements nest no deeper than this here; deeper text goes to the full parser.
constexpr int maxDepth = 64;
} // namespace

bool FlatXmlTree::read (std::string_view text)
{
    // A zero byte ends the full parser's reading early (and so refuses the element); here it
    // would end a name or value quietly. Such text is left to the full parser.
    if (std::memchr (text.data(), 0, text.size()) != nullptr)
    {
        elements.clear();
        attributes.clear();
        return false;
    }

    buffer.assign (text.begin(), text.end());
    buffer.push_back (0);
    elements.clear();
    attributes.clear();
    if (parse())
        return true;
    elements.clear();
    attributes.clear();
    return false;
}

bool FlatXmlTree::parse()
{
    char* s = buffer.data();
    const char* const end = s + buffer.size() - 1; // the zero after the text

    // The open elements and, for each, its last child so far.
    std::array<int32_t, maxDepth> open {};
    std::array<int32_t, maxDepth> lastChild {};
    int depth = 0;

    const auto at = [&] (const char* p) { return static_cast<unsigned char> (*p); };

    for (;;)
    {
        // At a '<': a start tag, or the end tag of the innermost open element.
        if (*s != '<')
            return false;
        ++s;

        if (*s == '/')
        {
            if (depth == 0)
                return false;
            ++s;
            const char* name = elements[(size_t) open[(size_t) depth - 1]].name;
            const auto length = std::strlen (name);
            if ((size_t) (end - s) < length + 1 || std::memcmp (s, name, length) != 0 || s[length] != '>')
                return false;
            s += length + 1;
            if (--depth == 0)
                return s == end;
        }
        else
        {
            if (! nameStart[at (s)] || depth == maxDepth)
                return false;

            const auto index = (int32_t) elements.size();
            elements.push_back ({ s, (uint32_t) attributes.size(), 0, -1, -1 });
            if (depth > 0)
            {
                auto& parent = elements[(size_t) open[(size_t) depth - 1]];
                if (parent.firstChild < 0)
                    parent.firstChild = index;
                else
                    elements[(size_t) lastChild[(size_t) depth - 1]].nextSibling = index;
                lastChild[(size_t) depth - 1] = index;
            }

            while (nameChar[at (s)])
                ++s;

            // What follows the name: blanks and attributes, then "/>" or ">".
            bool closed = false;
            for (;;)
            {
                const char c = *s;
                if (isBlank (c))
                {
                    *s++ = 0;
                    while (isBlank (*s))
                        ++s;
                    if (! nameStart[at (s)])
                        continue; // "/>" or ">" after the blanks (or text left to the parser)

                    char* attributeName = s;
                    while (nameChar[at (s)])
                        ++s;
                    if (*s != '=')
                        return false;
                    *s++ = 0;
                    const char quote = *s;
                    if (quote != '"' && quote != '\'')
                        return false;
                    char* value = ++s;
                    while (*s != quote && *s != '&' && *s != '<' && s != end)
                        ++s;
                    if (*s != quote)
                        return false;
                    *s++ = 0;
                    attributes.push_back ({ attributeName, value });
                    ++elements[(size_t) index].attributeCount;
                    // A value is followed by blanks or the tag's end, never straight by a name.
                    if (! (isBlank (*s) || *s == '/' || *s == '>'))
                        return false;
                    continue;
                }
                if (c == '/' && s[1] == '>')
                {
                    *s = 0;
                    s += 2;
                    closed = true;
                    break;
                }
                if (c == '>')
                {
                    *s++ = 0;
                    break;
                }
                return false;
            }

            if (closed)
            {
                if (depth == 0)
                    return s == end;
            }
            else
            {
                open[(size_t) depth] = index;
                lastChild[(size_t) depth] = -1;
                ++depth;
            }
        }

        // Text up to the next tag is passed over.
        s = static_cast<char*> (std::memchr (s, '<', (size_t) (end - s)));
        if (s == nullptr)
            return false;
    }
}
