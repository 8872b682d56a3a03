#pragma once

#include "engine/NoteData.h"

#include <algorithm>
#include <vector>

// Exact equality of the records a note is made of (they have no operators): the preview reverts
// tell what a preview or the user changed part by part, and the LFO regions' follow-up tells the
// regions an edit left alone from those it wrote itself.
namespace Exactly
{
bool same (const PitchPoint& a, const PitchPoint& b) noexcept;
// Whether two lists are the same curve: each point at the same place with the same handles (the
// editing flag aside, which shapes nothing; keys are never compared).
bool samePoints (const PointList& a, const PointList& b) noexcept;
inline bool same (double a, double b) noexcept { return a == b; }
// Regions count their key too: an LFO edit open on a region finds it by its key.
bool same (const PitchLfoRegion& a, const PitchLfoRegion& b);
bool same (const ExprLfoRegion& a, const ExprLfoRegion& b);
bool same (const ChopSettings& a, const ChopSettings& b);
// Every field of the two notes, their ids too: a gesture that must tell whether it left a note as
// it found it.
bool same (const NoteData& a, const NoteData& b);

template <typename T>
bool same (const std::vector<T>& a, const std::vector<T>& b)
{
    return std::equal (a.begin(), a.end(), b.begin(), b.end(), [] (const T& x, const T& y) { return same (x, y); });
}
} // namespace Exactly
