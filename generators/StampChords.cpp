/*
 * Looks up stamp chords in fixed tables and works out their inversions. Family and chord numbers
 * outside the tables fall back to a valid entry instead of failing. The lookups return references
 * into the tables, while an inversion is computed on a copy and leaves them unchanged.
 */
#include "generators/StampChords.h"

#include <algorithm>
#include <array>

namespace
{
// Built by static initialisation, before any processor or window exists.
const std::array<std::vector<StampChord>, numStampFamilies> families { {
    { { "Single", { 0 } } },
    { { "Power", { 0, 7 } }, { "Octave", { 0, 12 } } },
    { { "Major", { 0, 4, 7 } }, { "Minor", { 0, 3, 7 } }, { "Dim", { 0, 3, 6 } }, { "Aug", { 0, 4, 8 } },
      { "Sus2", { 0, 2, 7 } }, { "Sus4", { 0, 5, 7 } } },
    { { "Dom7", { 0, 4, 7, 10 } }, { "Maj7", { 0, 4, 7, 11 } }, { "Min7", { 0, 3, 7, 10 } },
      { "m7b5", { 0, 3, 6, 10 } }, { "Dim7", { 0, 3, 6, 9 } }, { "MinMaj7", { 0, 3, 7, 11 } },
      { "Aug7", { 0, 4, 8, 10 } }, { "Maj6", { 0, 4, 7, 9 } }, { "Min6", { 0, 3, 7, 9 } } },
    { { "Add9", { 0, 4, 7, 14 } }, { "Maj9", { 0, 4, 7, 11, 14 } }, { "Min9", { 0, 3, 7, 10, 14 } },
      { "Dom9", { 0, 4, 7, 10, 14 } }, { "7#9", { 0, 4, 7, 10, 15 } }, { "Add11", { 0, 4, 7, 17 } },
      { "Maj11", { 0, 4, 7, 11, 14, 17 } }, { "Min11", { 0, 3, 7, 10, 14, 17 } },
      { "Dom13", { 0, 4, 7, 10, 14, 21 } }, { "Min13", { 0, 3, 7, 10, 14, 21 } } },
    { { "Quartal", { 0, 5, 10 } }, { "Quintal", { 0, 7, 14 } }, { "Cluster", { 0, 2, 4 } },
      { "So What", { 0, 5, 10, 15, 19 } } },
} };

// Indexed by the same family number as the chord lists above, so the two must stay in the same
// order.
const char* const familyNames[numStampFamilies] = { "Single", "Intervals", "Triads", "7ths", "Extended", "Special" };
} // namespace

const std::vector<StampChord>& stampChordsForFamily (int family)
{
    return families[(size_t) (family >= 0 && family < numStampFamilies ? family : 0)];
}

const char* stampFamilyName (int family)
{
    return familyNames[family >= 0 && family < numStampFamilies ? family : 0];
}

const StampChord& stampChordAt (int family, int chordIndex)
{
    const auto& chords = stampChordsForFamily (family);
    // Each family holds at least one chord, which keeps the upper limit at 0 or more; an empty
    // list would break both the clamp and the access.
    return chords[(size_t) std::clamp (chordIndex, 0, (int) chords.size() - 1)];
}

// Major { 0, 4, 7 } in inversion 1 becomes { 4, 7, 12 } and then, counted from its new lowest
// note, { 0, 3, 8 }. A list of fewer than two notes, or an inversion of 0 or less, comes back
// unchanged.
std::vector<int> invertChordIntervals (const std::vector<int>& intervals, int inversion)
{
    auto voiced = intervals;
    if (voiced.size() < 2 || inversion <= 0)
        return voiced;

    const int k = std::min (inversion, (int) voiced.size() - 1);
    for (int i = 0; i < k; ++i)
    {
        voiced.front() += 12;
        // Sorting after every raise matters for chords wider than an octave: in { 0, 4, 7, 14 }
        // the raised root lands on 12, below the 14, and the next pass must again find the lowest
        // note in front.
        std::sort (voiced.begin(), voiced.end());
    }

    const int lowest = voiced.front();
    for (auto& v : voiced)
        v -= lowest;
    return voiced;
}

const char* stampInversionName (int inversion)
{
    switch (inversion)
    {
        case 1:  return "1st Inv";
        case 2:  return "2nd Inv";
        case 3:  return "3rd Inv";
        case 4:  return "4th Inv"; // chords of five and six notes reach these
        case 5:  return "5th Inv";
        default: return "Root";
    }
}
