/*
 * Supplies the captions that the scale dialog paints by position; an entry's index is the
 * scaleIndex a press stores, so reordering entries changes what a stored index means.
 */
#include "generators/ScaleLabels.h"

const std::array<ScaleButtonLabel, 12> scaleButtonLabels { {
    { "Major (Ionian)", "Maj" },
    { "Natural Minor", "Min" },
    { "Dorian", "Dor" },
    { "Phrygian", "Phr" },
    { "Lydian", "Lyd" },
    { "Mixolydian", "Mix" },
    { "Locrian", "Loc" },
    { "Harmonic Minor", "HMi" },
    { "Melodic Minor", "MMi" },
    { "Pentatonic Maj", "PMj" },
    { "Pentatonic Min", "PMn" },
    { "Blues", "Blu" },
} };
