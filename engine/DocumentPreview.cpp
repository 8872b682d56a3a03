#include "engine/DocumentPreview.h"

#include "engine/LfoRegionAnchoring.h"
#include "engine/NoteEquality.h"
#include "engine/NoteStoreEditing.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <type_traits>

namespace
{
using Exactly::same;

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
const Region* findByKey (const std::vector<Region>& regions, const Region& region)
{
    for (const auto& r : regions)
        if (region.key != 0 ? r.key == region.key : same (r, region))
            return &r;
    return nullptr;
}

// The pitch LFO dialog hides the region it edits: the preview shows it without its points.
bool hiddenByThePreview (const PitchLfoRegion& written, const PitchLfoRegion& kept) noexcept
{
    return written.generatedPoints.empty() && ! kept.generatedPoints.empty();
}

template <typename Region>
bool overlaps (const Region& a, const Region& b) noexcept
{
    if constexpr (std::is_same_v<Region, ExprLfoRegion>)
        if (a.type != b.type)
            return false;
    return a.t0 < b.t1 && a.t1 > b.t0;
}

// One list of LFO regions, each found by its key: what the preview took out comes back, and so
// does what it left as it was, or only moved with its points; what it added leaves; a region it
// hid (an LFO edit open on it) gets its points back; a region changed since stays as the note has
// it now (an edit beside the preview moved it with its points), and one deleted since stays
// deleted. Every region then lies on the curves `out` has: those coming back follow their points
// from the kept note, the others from the current one.
template <typename Region>
void takeBackRegions (std::vector<Region> NoteData::*regionsOf, NoteData& out, const NoteData& current,
                      const NoteData& kept, const NoteData& written)
{
    const auto& keptRegions = kept.*regionsOf;
    const auto& writtenRegions = written.*regionsOf;
    const auto& currentRegions = current.*regionsOf;

    std::vector<Region> nowRegions, comingBack, retimedBack;
    // Per region of the result, in order: from the current note, the kept one, or the kept one
    // retimed as the current one was.
    enum class From { now, kept, keptRetimed };
    std::vector<From> fromNow;
    // The kept note trimmed or resized as the note was since the preview wrote it, asked for only
    // when a region the preview hid needs it.
    std::optional<NoteData> keptRetimed;
    const auto retimedKept = [&]() -> const NoteData&
    {
        if (! keptRetimed.has_value())
        {
            auto asWritten = kept;
            asWritten.startBeat = written.startBeat;
            asWritten.lengthBeats = written.lengthBeats;
            keptRetimed = trimmedKeepingBeats (asWritten, current.startBeat, current.lengthBeats);
        }
        return *keptRetimed;
    };
    for (const auto& k : keptRegions)
    {
        const auto* now = findByKey (currentRegions, k);
        if (const auto* w = findByKey (writtenRegions, k); w == nullptr && now == nullptr)
        {
            comingBack.push_back (k);
            fromNow.push_back (From::kept);
        }
        else if (w != nullptr && now != nullptr && same (*now, *w))
        {
            // Nobody changed it since the preview wrote it: the kept one, on the curves `out` has.
            comingBack.push_back (k);
            fromNow.push_back (From::kept);
        }
        else if (now != nullptr)
        {
            auto region = *now;
            if constexpr (std::is_same_v<Region, PitchLfoRegion>)
                if (w != nullptr && hiddenByThePreview (*w, k) && region.generatedPoints.empty())
                {
                    // Trimmed or resized since: the edge cut the region on the preview's curve,
                    // with no wave of its own to read there. The kept region as the same edges
                    // leave it carries its own wave's cut.
                    if (current.lengthBeats != written.lengthBeats)
                    {
                        const auto& retimed = (retimedKept().*regionsOf);
                        const auto* r = findByKey (retimed, k);
                        if (r != nullptr && ! r->generatedPoints.empty() && sameSpanWithinRounding (*r, region))
                        {
                            retimedBack.push_back (*r);
                            fromNow.push_back (From::keptRetimed);
                            continue;
                        }
                    }
                    region.generatedPoints = k.generatedPoints;
                    keepBeatsOf (region.generatedPoints, written, current, CurveReading::held);
                }
            nowRegions.push_back (std::move (region));
            fromNow.push_back (From::now);
        }
    }
    // Regions made beside the preview stay, unless one coming back lies over them.
    for (const auto& c : currentRegions)
        if (findByKey (keptRegions, c) == nullptr && findByKey (writtenRegions, c) == nullptr
            && std::none_of (comingBack.begin(), comingBack.end(), [&c] (const Region& k) { return overlaps (k, c); }))
        {
            nowRegions.push_back (c);
            fromNow.push_back (From::now);
        }

    followLfoRegions (nowRegions, current, out);
    followLfoRegions (comingBack, kept, out);
    if (! retimedBack.empty())
        followLfoRegions (retimedBack, retimedKept(), out);
    auto& result = out.*regionsOf;
    result.clear();
    size_t n = 0, k = 0, r = 0;
    for (const auto from : fromNow)
        result.push_back (from == From::now    ? std::move (nowRegions[n++])
                          : from == From::kept ? std::move (comingBack[k++])
                                               : std::move (retimedBack[r++]));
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
            keepBeatsOf (keptCurve, written, current, CurveReading::held);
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
    // Curves pieced together from the kept note and the current one hold each point once.
    keyPointsFrom (current, out);
    takeBackRegions (&NoteData::pitchLfos, out, current, kept, written);
    takeBackRegions (&NoteData::exprLfos, out, current, kept, written);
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
