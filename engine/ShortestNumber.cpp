#include "engine/ShortestNumber.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace ShortestNumber
{
char* write (char* out, int value) noexcept
{
    return std::to_chars (out, out + maxLength, value).ptr;
}

// A negative zero is written "-0.0". The framework's reader keeps no more than 18 digits after
// any leading zeros of the integer part (zeros after the point count), so a number whose plain
// form needs more, such as 0.0037936748507442193, is written in exponent form, which it reads
// exactly (and which keeps a JSON integer part short).
char* write (char* out, double value) noexcept
{
    // "-0" would read back as plus zero (as an integer, or by the framework's reader).
    if (value == 0.0 && std::signbit (value))
    {
        std::memcpy (out, "-0.0", 4);
        return out + 4;
    }

    auto* end = std::to_chars (out, out + maxLength, value).ptr;

    int counted = 0;
    bool leading = true;
    for (auto* p = out; p != end; ++p)
    {
        if (*p == 'e')
            break;
        if (*p == '.')
            leading = false;
        else if (*p >= '0' && *p <= '9' && ! (leading && *p == '0'))
        {
            leading = false;
            ++counted;
        }
    }

    if (counted > 17)
        end = std::to_chars (out, out + maxLength, value, std::chars_format::scientific).ptr;
    return end;
}
} // namespace ShortestNumber
