#pragma once

#include "pianoroll/interaction/RollViewValues.h"

#include "engine/NoteStore.h"

#include <vector>

// The stamp tool's chord settings as the release places a chord.
struct StampPlacementSettings
{
    std::vector<int> intervals;   // the current chord's intervals, before the inversion
    int inversion = 0;
    double lengthBeats = 4.0;     // the remembered length, for a click without a drag
    bool bass = false;            // a bass note an octave under the chord
    bool arpEnabled = false;
    int arpRateIndex = 3;         // 4, 2, 1, 1/2, 1/4, 1/8, 1/16 beat
    int arpTiming = 0;
    int arpPattern = 0;
    double arpGate = 0.8;
    bool includeBassInArp = false;
};

// The release of a stamp placement pressed at (`beat`, `note`): the chord, arpeggiated or held,
// as new selected notes, in one undo step. A short drag (under 0.2 beat) takes the remembered
// length; the length placed becomes the remembered and the default note length.
std::vector<int> placeStampChord (NoteStore& store, const RollViewValues& view, StampPlacementSettings& settings,
                                  double beat, int note, float releaseX, double& defaultNoteLength,
                                  EditSelection& selection);
