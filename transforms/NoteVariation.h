#pragma once

#include <cstdint>

// Per-note and per-glide variation without a generator: an integer hash of a small key (a
// note's position, a note's id or a glide's place in a join), optionally mixed with a seed.
// The same key and seed always give the same value, so previews and applies agree and a quick
// edit repeated on the same notes repeats itself.

// The 32-bit hash: k times the golden-ratio constant, XORed with the seed, then three rounds of
// xor-shift with two multiplications by 0x45D9F3B in between. Wraps on unsigned 32 bits.
uint32_t variationHash (uint32_t key, uint32_t seed = 0) noexcept;

// The hash's low 16 bits as a factor 0..1.
double variationFactor (uint32_t key, uint32_t seed = 0) noexcept;
