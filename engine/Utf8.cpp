/*
 * Checks a byte run for UTF-8 in one forward pass, taking each multi-byte character from its lead
 * byte.
 */
#include "engine/Utf8.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>

namespace Utf8
{
bool isValid (const char* text, size_t length) noexcept
{
    size_t i = 0;
    while (i < length)
    {
        if (i + 8 <= length)
        {
            uint64_t word;
            std::memcpy (&word, text + i, sizeof (word));
            // A set top bit in any of the eight bytes means non-ASCII, whatever the byte order.
            if ((word & 0x8080808080808080ull) == 0)
            {
                i += 8;
                continue;
            }
        }

        const auto lead = (signed char) text[i++];
        if (lead >= 0)
            continue;

        const auto remaining = (int64_t) (length - i);
        int bit = 0x40;
        int extra = 0;
        // Each set bit below the top one promises a continuation byte: 0xE2 has 0x40 and 0x20 set,
        // so extra becomes 2.
        while ((lead & bit) != 0)
        {
            if (bit < 8)
                return false;
            ++extra;
            bit >>= 1;
            if (bit == 8 && (extra > remaining || *juce::CharPointer_UTF8 (text + i - 1) > 0x10ffff))
                return false;
        }
        // Zero extra means a continuation byte stood where a lead belongs, such as 0x80.
        if (extra == 0 || extra > remaining)
            return false;
        for (; extra > 0; --extra)
            if ((text[i++] & 0xc0) != 0x80)
                return false;
    }
    return true;
}
} // namespace Utf8
