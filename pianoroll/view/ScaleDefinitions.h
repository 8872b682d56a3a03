#pragma once

#include <array>

// The twelve scales of the scale highlight, scale lock and predictor, indexed by `scaleMode`.
// member[i] is true when the pitch class i semitones above the root belongs to the scale.
struct ScaleDefinition
{
    const char* name;
    std::array<bool, 12> member;
};

constexpr int numScaleDefinitions = 12;

extern const std::array<ScaleDefinition, numScaleDefinitions> scaleDefinitions;

// Weight of a row by its interval (0..11 semitones) above the selected note's pitch class,
// used by the predictor tint.
extern const std::array<float, 12> predictorWeights;

// Semitones of `note` above the root, 0..11 (negative notes wrap the same way).
int scaleDegree (int note, int root) noexcept;

// True when the note belongs to scale `mode` on `root`. An out-of-range mode counts as the
// first scale.
bool isNoteInScale (int note, int root, int mode) noexcept;

// The note moved to the nearest member of the scale within 0..127; at equal distance the
// member of higher degree weight wins (root 7, fifth 6, thirds 5, others 3), at equal weight
// the lower one. A note already in the scale, or a scale with no member in range, is kept.
int snapToScale (int note, int root, int mode) noexcept;

// A scale root or scale index as read from a document or a dialog, brought into range.
int clampScaleRoot (int root) noexcept;
int clampScaleMode (int mode) noexcept;
