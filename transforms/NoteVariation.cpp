/*
 * Derives repeatable variation from a key and a seed, keeping no state between calls.
 */
#include "transforms/NoteVariation.h"

uint32_t variationHash (uint32_t key, uint32_t seed) noexcept
{
    uint32_t x = key * 0x9E3779B1u;
    x ^= seed;
    x ^= x >> 16;
    x *= 0x45D9F3Bu;
    x ^= x >> 16;
    x *= 0x45D9F3Bu;
    x ^= x >> 16;
    return x;
}

double variationFactor (uint32_t key, uint32_t seed) noexcept
{
    // Dividing by 65535 rather than 65536 lets the factor reach exactly 1.
    return (double) (variationHash (key, seed) & 0xFFFFu) / 65535.0;
}
