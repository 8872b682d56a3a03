#pragma once

#include "engine/NoteData.h"

#include <vector>

// The remembered settings of the ramp tool: the quick ramp applies them, and depth, time,
// extend and ramp-at-end travel with the document.
struct RampSettings
{
    double depth = 7.0;       // semitones
    double time = 0.25;       // beats
    bool extendMidi = false;
    bool atEnd = false;
    bool randomDepth = false;
    std::vector<PitchPoint> shape;
};

// The remembered settings of the strum tool: the quick strum applies them, and amount,
// direction and keep-ends travel with the document.
struct StrumSettings
{
    double amount = 0.125;    // beats
    int direction = 0;        // 0 up, 1 down, 2 random
    bool keepEnds = true;
    std::vector<PitchPoint> curve;
    int seed = 42;
};

// The remembered settings of the join tool; they travel with the document.
struct JoinSettings
{
    double length = 0.5;      // beats
    bool randomize = false;
    double randomMin = 0.01;
    double randomMax = 1.0;
};
