#include "engine/DocumentPreview.h"

#include <algorithm>
#include <memory>
#include <type_traits>

namespace
{
// Exact equality of the records inside a note (no operators for them: only reverts compare).
bool same (const PitchPoint& a, const PitchPoint& b) noexcept
{
    return a.time == b.time && a.value == b.value && a.handleInX == b.handleInX && a.handleInY == b.handleInY
        && a.handleOutX == b.handleOutX && a.handleOutY == b.handleOutY && a.handlesBroken == b.handlesBroken;
}

bool same (double a, double b) noexcept { return a == b; }
bool same (const PitchLfoRegion& a, const PitchLfoRegion& b);
bool same (const ExprLfoRegion& a, const ExprLfoRegion& b);

template <typename T>
bool same (const std::vector<T>& a, const std::vector<T>& b)
{
    return std::equal (a.begin(), a.end(), b.begin(), b.end(), [] (const T& x, const T& y) { return same (x, y); });
}

template <typename Region>
bool sameLfoShape (const Region& a, const Region& b)
{
    return a.t0 == b.t0 && a.t1 == b.t1 && a.cycles == b.cycles && a.depth == b.depth && a.tied == b.tied
        && a.perp == b.perp && same (a.shapePoints, b.shapePoints) && same (a.depthPoints, b.depthPoints)
        && same (a.speedPoints, b.speedPoints) && same (a.generatedPoints, b.generatedPoints);
}

bool same (const PitchLfoRegion& a, const PitchLfoRegion& b)
{
    // The key counts too: an LFO edit that opens on a region marks it so.
    return a.key == b.key && a.p0 == b.p0 && a.p1 == b.p1 && sameLfoShape (a, b);
}

bool same (const ExprLfoRegion& a, const ExprLfoRegion& b)
{
    return a.type == b.type && a.v0 == b.v0 && a.v1 == b.v1 && a.anchorIndex0 == b.anchorIndex0
        && a.anchorIndex1 == b.anchorIndex1 && sameLfoShape (a, b);
}

bool same (const ChopSettings& a, const ChopSettings& b)
{
    return a.slices == b.slices && a.gap == b.gap && a.followCurve == b.followCurve && same (a.speedPoints, b.speedPoints)
        && same (a.velocityPoints, b.velocityPoints) && same (a.gapPoints, b.gapPoints)
        && same (a.slicePositions, b.slicePositions);
}

// One part of a note: back to `kept` when the preview changed it and it still holds what the
// preview wrote.
template <typename Part>
void takeBack (Part NoteData::*part, NoteData& out, const NoteData& current, const NoteData& kept, const NoteData& written)
{
    const auto equal = [] (const Part& a, const Part& b)
    {
        if constexpr (std::is_arithmetic_v<Part>)
            return a == b;
        else
            return same (a, b);
    };
    if (! equal (kept.*part, written.*part) && equal (current.*part, written.*part))
        out.*part = kept.*part;
}
} // namespace

namespace PreviewReverts
{
void removeNotes (SharedNoteList& notes, const std::set<int>& ids)
{
    if (ids.empty())
        return;
    notes.erase (std::remove_if (notes.begin(), notes.end(), [&ids] (const SharedNote& n) { return ids.count (n->id) != 0; }),
                 notes.end());
}

bool editNote (SharedNoteList& notes, int id, const std::function<bool (NoteData&)>& edit)
{
    const auto found = std::find_if (notes.begin(), notes.end(), [id] (const SharedNote& n) { return n->id == id; });
    if (found == notes.end())
        return false;
    auto copy = **found;
    if (! edit (copy))
        return false;
    *found = std::make_shared<const NoteData> (std::move (copy));
    return true;
}

NoteData takeBackChanges (const NoteData& current, const NoteData& kept, const NoteData& written)
{
    NoteData out = current;

    // The span: where the note lies in time. A note moved since the preview keeps the move.
    if (kept.startBeat != written.startBeat || kept.lengthBeats != written.lengthBeats)
    {
        if (current.lengthBeats == written.lengthBeats)
        {
            out.startBeat = std::max (0.0, kept.startBeat + (current.startBeat - written.startBeat));
            out.lengthBeats = kept.lengthBeats;
        }
    }

    takeBack (&NoteData::noteNumber, out, current, kept, written);
    takeBack (&NoteData::velocity, out, current, kept, written);
    takeBack (&NoteData::releaseVelocity, out, current, kept, written);
    takeBack (&NoteData::pitchPoints, out, current, kept, written);
    takeBack (&NoteData::pressurePoints, out, current, kept, written);
    takeBack (&NoteData::slidePoints, out, current, kept, written);
    takeBack (&NoteData::panPoints, out, current, kept, written);
    takeBack (&NoteData::pressureEdited, out, current, kept, written);
    takeBack (&NoteData::slideEdited, out, current, kept, written);
    takeBack (&NoteData::panEdited, out, current, kept, written);
    takeBack (&NoteData::ghosted, out, current, kept, written);
    takeBack (&NoteData::customColour, out, current, kept, written);
    takeBack (&NoteData::colourA, out, current, kept, written);
    takeBack (&NoteData::colourB, out, current, kept, written);
    takeBack (&NoteData::lineWidth, out, current, kept, written);
    takeBack (&NoteData::customPointColour, out, current, kept, written);
    takeBack (&NoteData::pointColour, out, current, kept, written);
    takeBack (&NoteData::pitchLfos, out, current, kept, written);
    takeBack (&NoteData::exprLfos, out, current, kept, written);
    takeBack (&NoteData::chopEnabled, out, current, kept, written);
    takeBack (&NoteData::chop, out, current, kept, written);
    return out;
}
} // namespace PreviewReverts

NoteData PreviewEdit::keptNote (const NoteData& current) const
{
    const auto found = changed.find (current.id);
    if (found == changed.end())
        return current;
    return PreviewReverts::takeBackChanges (current, found->second.kept, found->second.written);
}

void PreviewEdit::revert (SharedNoteList& notes) const
{
    PreviewReverts::removeNotes (notes, added);

    if (! changed.empty())
        for (auto& note : notes)
            if (changed.count (note->id) != 0)
                note = std::make_shared<const NoteData> (keptNote (*note));

    if (takenOut.empty())
        return;
    std::set<int> present;
    for (const auto& note : notes)
        present.insert (note->id);
    for (const auto& note : takenOut)
        if (present.count (note.id) == 0)
            notes.push_back (std::make_shared<const NoteData> (note));
}

PreviewRevert PreviewEdit::asRevert() const
{
    return [edit = std::make_shared<const PreviewEdit> (*this)] (SharedNoteList& notes) { edit->revert (notes); };
}
