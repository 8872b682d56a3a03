/*
 * Scans the text once without recursion, tracking the bracket depth and the quote that opened the
 * current string, and stops at the first bracket beyond the limit.
 */
#include "engine/JsonNesting.h"

#include <algorithm>

bool jsonNestsDeeperThan (const juce::String& text, int limit)
{
    int depth = 0;
    juce::juce_wchar quote = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (quote != 0)
        {
            if (c == '\\')
            {
                if (p.isEmpty())
                    break;

                p.getAndAdvance();
            }
            else if (c == quote)
            {
                quote = 0;
            }
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > limit)
                return true;
        }
        else if (c == ']' || c == '}')
        {
            // Held at zero so stray closers cannot offset later openers: "]][[" with limit 1 still
            // reaches depth 2.
            depth = std::max (0, depth - 1);
        }
    }

    return false;
}
