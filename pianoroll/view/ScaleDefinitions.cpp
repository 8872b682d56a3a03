/*
 * Answers scale questions from one table of membership rows. A note is reduced to its degree above
 * the root, the degree indexes the row of the chosen mode, and snapping repeats that test outward
 * from the note on both sides. No function keeps state, so calls may come in any order.
 */
#include "pianoroll/view/ScaleDefinitions.h"

#include <algorithm>

const std::array<ScaleDefinition, numScaleDefinitions> scaleDefinitions { {
    { "Major (Ionian)", { 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1 } },
    { "Natural Minor",  { 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0 } },
    { "Dorian",         { 1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 1, 0 } },
    { "Phrygian",       { 1, 1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0 } },
    { "Lydian",         { 1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1 } },
    { "Mixolydian",     { 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0 } },
    { "Locrian",        { 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0 } },
    { "Harmonic Minor", { 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 0, 1 } },
    { "Melodic Minor",  { 1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1 } },
    { "Pentatonic Maj", { 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0 } },
    { "Pentatonic Min", { 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0 } },
    { "Blues",          { 1, 0, 0, 1, 0, 1, 1, 1, 0, 0, 1, 0 } },
} };

const std::array<float, 12> predictorWeights { 1.0f, 0.1f, 0.35f, 0.65f, 0.7f, 0.8f,
                                               0.08f, 0.9f, 0.4f, 0.5f, 0.3f, 0.15f };

namespace
{
const ScaleDefinition& scaleFor (int mode) noexcept
{
    return scaleDefinitions[(size_t) (mode >= 0 && mode < numScaleDefinitions ? mode : 0)];
}

int degreeWeight (int degree) noexcept
{
    switch (degree)
    {
        case 0:  return 7;
        case 7:  return 6;
        case 3:
        case 4:  return 5;
        default: return 3;
    }
}
} // namespace

int scaleDegree (int note, int root) noexcept
{
    // The second modulo lifts a negative remainder: note -1 gives -1 % 12 = -1, then 11.
    const int pitchClass = ((note % 12) + 12) % 12;
    return ((pitchClass - root) % 12 + 12) % 12;
}

bool isNoteInScale (int note, int root, int mode) noexcept
{
    return scaleFor (mode).member[(size_t) scaleDegree (note, root)];
}

int snapToScale (int note, int root, int mode) noexcept
{
    if (isNoteInScale (note, root, mode))
        return note;

    int below = -1;
    // Starting no higher than 127 lets a note above the range, such as 140, still find a member
    // inside it.
    for (int k = std::min (note - 1, 127); k >= 0; --k)
        if (isNoteInScale (k, root, mode)) { below = k; break; }

    int above = -1;
    for (int k = note < 0 ? 0 : note + 1; k <= 127; ++k)
        if (isNoteInScale (k, root, mode)) { above = k; break; }

    // With no member on either side, the note itself comes back.
    if (below < 0)
        return above >= 0 ? above : note;
    if (above < 0)
        return below;

    const int downDistance = note - below;
    const int upDistance = above - note;
    if (downDistance != upDistance)
        return downDistance < upDistance ? below : above;

    // Two members equally far away are settled by weight. In C major (root 0, mode 0) note 66 lies
    // between 65 (degree 5, weight 3) and 67 (degree 7, weight 6), so 67 wins.
    const int belowWeight = degreeWeight (scaleDegree (below, root));
    const int aboveWeight = degreeWeight (scaleDegree (above, root));
    return aboveWeight > belowWeight ? above : below;
}

int clampScaleRoot (int root) noexcept
{
    return root < 0 ? 0 : (root > 11 ? 11 : root);
}

int clampScaleMode (int mode) noexcept
{
    return mode >= 0 && mode < numScaleDefinitions ? mode : 0;
}
