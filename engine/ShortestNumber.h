#pragma once

// Numbers as text for the files we write: the shortest text that reads back as the same value,
// through std::from_chars and through the framework's own readers alike.
namespace ShortestNumber
{
    // Room enough for any number written here.
    inline constexpr int maxLength = 32;

    // Writes at `out` and returns the end. Not-finite doubles are written as "nan", "inf" or
    // "-inf".
    char* write (char* out, double value) noexcept;
    char* write (char* out, int value) noexcept;
}
