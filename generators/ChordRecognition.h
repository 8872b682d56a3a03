#pragma once

#include "engine/NoteData.h"
#include "engine/NoteSequence.h"

#include <set>
#include <string>
#include <vector>

// One chord shape the namer recognises: the suffix after the root's name, its intervals above the
// root (compared modulo 12) and its priority (higher wins).
struct ChordTemplate
{
    const char* name;
    std::vector<int> intervals;
    int priority;
};

const std::vector<ChordTemplate>& chordTemplates();

// A key and how much of the music played so far fits its scale.
struct KeyCandidate
{
    int root = 0;        // 0..11
    int mode = 0;        // 0 major, 1 minor
    float percent = 0.0f;
    std::string name;    // e.g. "F# min"
};

// The chord name of a set of pitch classes: "" for none, the note name for one, else the
// best-matching template on the best root ("Amin7"), or the names of the pitch classes when no
// template matches ("C C# D").
std::string nameChord (const std::set<int>& pitchClasses);

// The three keys whose scales hold most of a pitch-class histogram, best first; empty when all
// counts are 0.
std::vector<KeyCandidate> rankKeys (const int weights[12]);

// The status text for a beat: the chord sounding there and the keys of at least 20 % of what was
// played up to it, e.g. "Chord: Cmaj  |  Key: C maj 100%  A min 100%"; empty when there is
// neither.
std::string describeChordAndKey (NoteSequence notes, double beat);
