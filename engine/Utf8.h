#pragma once

#include <cstddef>

namespace Utf8
{
    // Whether the bytes are UTF-8 by the framework's own test (the one its string conversion
    // relies on), with plain ASCII skipped eight bytes at a time. The bytes hold no zero.
    bool isValid (const char* text, size_t length) noexcept;
}
