#include "engine/DocumentPreview.h"

#include "engine/NoteStoreEditing.h"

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

template <typename Region>
bool holds (const std::vector<Region>& regions, const Region& region)
{
    return std::any_of (regions.begin(), regions.end(), [&region] (const Region& r) { return same (r, region); });
}

template <typename Region>
bool eraseFirst (std::vector<Region>& regions, const Region& region)
{
    const auto found = std::find_if (regions.begin(), regions.end(), [&region] (const Region& r) { return same (r, region); });
    if (found == regions.end())
        return false;
    regions.erase (found);
    return true;
}

// The pitch LFO regions: the whole list back while nobody changed it since, else region by region.
// A region the preview edited (the LFO dialog marks it with a key) gets back its generated points
// wherever it stands now; one it added leaves and one it took out comes back.
void takeBackPitchRegions (NoteData& out, const NoteData& current, const NoteData& kept, const NoteData& written)
{
    if (same (kept.pitchLfos, written.pitchLfos))
        return;
    if (same (current.pitchLfos, written.pitchLfos))
    {
        out.pitchLfos = kept.pitchLfos;
        return;
    }

    std::vector<PitchLfoRegion> comingBack;
    for (const auto& k : kept.pitchLfos)
        if (! holds (written.pitchLfos, k))
            comingBack.push_back (k);

    for (const auto& w : written.pitchLfos)
    {
        if (holds (kept.pitchLfos, w))
            continue;
        const auto keptOfKey = std::find_if (comingBack.begin(), comingBack.end(),
                                             [&w] (const PitchLfoRegion& k) { return w.key != 0 && k.key == w.key; });
        if (keptOfKey == comingBack.end())
        {
            eraseFirst (out.pitchLfos, w);
            continue;
        }
        // Edited in place: deleted since, it stays deleted.
        for (auto& region : out.pitchLfos)
            if (region.key == w.key)
            {
                region.generatedPoints = keptOfKey->generatedPoints;
                keepBeatsOf (region.generatedPoints, written, current, true);
                break;
            }
        comingBack.erase (keptOfKey);
    }
    for (const auto& k : comingBack)
        if (! holds (out.pitchLfos, k))
            out.pitchLfos.push_back (k);
}

// The expression LFO regions: the whole list back while nobody changed it since, else what the
// preview added leaves and what it took out comes back (replacing regions it overlaps).
void takeBackExpressionRegions (NoteData& out, const NoteData& current, const NoteData& kept, const NoteData& written)
{
    if (same (kept.exprLfos, written.exprLfos))
        return;
    if (same (current.exprLfos, written.exprLfos))
    {
        out.exprLfos = kept.exprLfos;
        return;
    }
    for (const auto& w : written.exprLfos)
        if (! holds (kept.exprLfos, w))
            eraseFirst (out.exprLfos, w);
    for (const auto& k : kept.exprLfos)
        if (! holds (written.exprLfos, k) && ! holds (out.exprLfos, k))
            addExprLfoReplacingOverlaps (out, k);
}

// A curve the splice lies in: its preview's points give way to their stretch when the user edited
// the curve since, the whole curve goes back otherwise.
void takeBackSplicedCurve (NoteData& out, const NoteData& current, const NoteData& kept, const NoteData& written,
                           const CurveSplice& splice)
{
    const auto& keptCurve = splice.curveOf (kept);
    const auto& writtenCurve = splice.curveOf (written);
    if (same (keptCurve, writtenCurve))
        return;
    splice.curveOf (out) = same (splice.curveOf (current), writtenCurve) ? keptCurve
                                                                          : curveWithoutSplice (current, written, splice);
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

NoteData takeBackChanges (const NoteData& current, const NoteData& kept, const NoteData& written, const CurveSplice* splice)
{
    NoteData out = current;

    // Where the note lies in time, each on its own: a note moved since keeps the move, a note
    // resized since keeps its length.
    if (kept.startBeat != written.startBeat)
        out.startBeat = std::max (0.0, kept.startBeat + (current.startBeat - written.startBeat));
    if (kept.lengthBeats != written.lengthBeats && current.lengthBeats == written.lengthBeats)
        out.lengthBeats = kept.lengthBeats;

    takeBack (&NoteData::noteNumber, out, current, kept, written);
    takeBack (&NoteData::velocity, out, current, kept, written);
    takeBack (&NoteData::releaseVelocity, out, current, kept, written);

    const bool pitchSpliced = splice != nullptr && ! splice->expression.has_value();
    if (pitchSpliced)
        takeBackSplicedCurve (out, current, kept, written, *splice);
    else
        takeBack (&NoteData::pitchPoints, out, current, kept, written);

    for (const auto kind : { ExpressionKind::pressure, ExpressionKind::slide, ExpressionKind::pan })
    {
        if (splice != nullptr && splice->expression == kind)
        {
            takeBackSplicedCurve (out, current, kept, written, *splice);
        }
        else
        {
            const auto& k = kept.expressionPoints (kind);
            if (! same (k, written.expressionPoints (kind)) && same (current.expressionPoints (kind), written.expressionPoints (kind)))
                out.expressionPoints (kind) = k;
        }
        // The edited flag goes back with its curve: a curve the user edited since stays edited.
        const bool keptFlag = kept.expressionEdited (kind);
        if (keptFlag != written.expressionEdited (kind) && current.expressionEdited (kind) == written.expressionEdited (kind))
        {
            auto keptCurve = kept.expressionPoints (kind);
            keepBeatsOf (keptCurve, written, current, false);
            if (sameCurveWithinRounding (out.expressionPoints (kind), keptCurve))
                out.expressionEdited (kind) = keptFlag;
        }
    }

    takeBack (&NoteData::ghosted, out, current, kept, written);
    takeBack (&NoteData::customColour, out, current, kept, written);
    takeBack (&NoteData::colourA, out, current, kept, written);
    takeBack (&NoteData::colourB, out, current, kept, written);
    takeBack (&NoteData::lineWidth, out, current, kept, written);
    takeBack (&NoteData::customPointColour, out, current, kept, written);
    takeBack (&NoteData::pointColour, out, current, kept, written);
    takeBackPitchRegions (out, current, kept, written);
    takeBackExpressionRegions (out, current, kept, written);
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
    const auto& c = found->second;
    return PreviewReverts::takeBackChanges (current, c.kept, c.written, c.splice.has_value() ? &*c.splice : nullptr);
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

bool PreviewEdit::changesOrTakesOut (int id) const
{
    return changesInPlace (id)
        || std::any_of (takenOut.begin(), takenOut.end(), [id] (const NoteData& n) { return n.id == id; });
}

std::set<int> PreviewEdit::noteIds() const
{
    std::set<int> ids (added);
    for (const auto& entry : changed)
        ids.insert (entry.first);
    for (const auto& note : takenOut)
        ids.insert (note.id);
    return ids;
}

bool PreviewEdit::rebaseThrough (const PreviewEdit& older)
{
    bool touched = false;
    for (auto it = changed.begin(); it != changed.end();)
    {
        if (older.added.count (it->first) != 0)
        {
            it = changed.erase (it);
            touched = true;
            continue;
        }
        if (older.changesInPlace (it->first))
        {
            auto& c = it->second;
            c.kept = older.keptNote (c.kept);
            c.written = older.keptNote (c.written);
            touched = true;
        }
        ++it;
    }

    const auto before = takenOut.size();
    takenOut.erase (std::remove_if (takenOut.begin(), takenOut.end(), [&older] (const NoteData& n) { return older.added.count (n.id) != 0; }),
                    takenOut.end());
    touched = touched || takenOut.size() != before;
    for (auto& note : takenOut)
        if (older.changesInPlace (note.id))
        {
            note = older.keptNote (note);
            touched = true;
        }
    return touched;
}
