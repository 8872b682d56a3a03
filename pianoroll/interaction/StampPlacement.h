#pragma once

#include "pianoroll/interaction/RollViewValues.h"

#include "engine/NoteStore.h"

#include <functional>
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

// One note a stamp puts down, and what it is in the chord (the ghost colours it by that).
struct StampNote
{
    enum class Role { chord, bass, arpeggio };
    int noteNumber = 60;
    double startBeat = 0.0;
    double lengthBeats = 1.0;
    Role role = Role::chord;
};

// The notes a stamp of the settings' chord (its inversion applied) puts down with its lowest
// note on row `root` over start .. start + length: the chord, each pitch once, with its bass, or
// arpeggiated (seed 42) with the bass held or taking part. `snapNoteToScale` may be empty. The
// placement and the ghost preview both draw from this, so the ghost shows what a release places.
std::vector<StampNote> stampChordNotes (const StampPlacementSettings& settings, int root, double start, double length,
                                        const std::function<int (int)>& snapNoteToScale);

// The release of a stamp placement pressed at (`beat`, `note`): the chord, arpeggiated or held,
// as new selected notes of velocity 100, in one undo step. A short drag (under 0.2 beat) takes
// the remembered length; the length placed becomes the remembered and the default note length.
std::vector<int> placeStampChord (NoteStore& store, const RollViewValues& view, StampPlacementSettings& settings,
                                  double beat, int note, float releaseX, double& defaultNoteLength,
                                  EditSelection& selection);
