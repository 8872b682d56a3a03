#pragma once

#include "engine/Curves.h"
#include "engine/NoteData.h"

#include <array>

// A note's pitch offset and expression values at one position, as the renderer sends them.
struct NoteCurveValues
{
    double pitch = 0.0; // semitones
    double pressure = 0.0;
    double slide = 0.0;
    double pan = 0.0;
};

// Reads the curves of one note at positions that never go back, as the renderer's updates move
// through a block: each curve takes up its search for the segment where its last reading found
// it. The values are exactly those of NoteData::pitchOffsetAtBeat, pressureAtBeat, slideAtBeat
// and panAtBeat. The note must not change, nor move, until the next attach. Allocation-free.
class NoteCurveReader
{
public:
    void attach (const NoteData& note) noexcept;

    NoteCurveValues read (double beat) noexcept;

private:
    double expressionAt (ExpressionKind kind, double t) noexcept;

    const NoteData* note = nullptr;
    CurveCursor pitch;
    std::array<CurveCursor, 3> expressions; // by ExpressionKind
};
