#include "engine/PlaybackIndex.h"

#include "engine/NoteSequence.h"

#include <algorithm>
#include <cmath>

namespace
{
// More changed positions than this and a new index is built from scratch.
constexpr size_t maxPatchedPositions = 32;
} // namespace

PlaybackIndex::PlaybackIndex (const NoteSequence& notes)
{
    build (notes);
}

PlaybackIndex::PlaybackIndex (const NoteSequence& notes, const NoteSequence& before, const PlaybackIndex& previous)
{
    std::vector<int32_t> changed;
    if (notes.size() == before.size() && previous.noteCount == before.size())
    {
        for (size_t i = 0; i < notes.size() && changed.size() <= maxPatchedPositions; ++i)
            if (&notes[i] != &before[i])
                changed.push_back ((int32_t) i);
    }
    if (notes.size() != before.size() || previous.noteCount != before.size() || changed.size() > maxPatchedPositions)
    {
        build (notes);
        return;
    }

    // The earlier entries less those of the changed positions, then theirs put back in order.
    noteCount = notes.size();
    const auto isChanged = [&changed] (int32_t position) { return std::binary_search (changed.begin(), changed.end(), position); };
    byStart.reserve (previous.byStart.size());
    for (const auto& span : previous.byStart)
        if (! isChanged (span.position))
            byStart.push_back (span);
    byId.reserve (previous.byId.size());
    for (const auto& entry : previous.byId)
        if (! isChanged (entry.position))
            byId.push_back (entry);

    for (const auto position : changed)
    {
        const auto& note = notes[(size_t) position];
        const IdEntry entry { note.id, position };
        byId.insert (std::upper_bound (byId.begin(), byId.end(), entry, idOrder), entry);
        if (! std::isnan (note.startBeat))
        {
            const Span span { note.startBeat, note.startBeat + note.lengthBeats, position };
            byStart.insert (std::upper_bound (byStart.begin(), byStart.end(), span, startOrder), span);
        }
    }
    findLatestEnds();
}

void PlaybackIndex::build (const NoteSequence& notes)
{
    noteCount = notes.size();
    byStart.reserve (notes.size());
    byId.reserve (notes.size());

    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto& note = notes[i];
        const auto position = (int32_t) i;
        byId.push_back ({ note.id, position });

        // A start that is not a number never compares true, so such a note never plays.
        if (! std::isnan (note.startBeat))
            byStart.push_back ({ note.startBeat, note.startBeat + note.lengthBeats, position });
    }

    // Documents are mostly in time order already; the sorts are then cheap.
    if (! std::is_sorted (byStart.begin(), byStart.end(), startOrder))
        std::sort (byStart.begin(), byStart.end(), startOrder);
    if (! std::is_sorted (byId.begin(), byId.end(), idOrder))
        std::sort (byId.begin(), byId.end(), idOrder);
    findLatestEnds();
}

void PlaybackIndex::findLatestEnds()
{
    latestEnd.resize (byStart.size());
    double latest = -INFINITY;
    for (size_t i = 0; i < byStart.size(); ++i)
    {
        // An end that is not a number never lets its note sound at any beat: it is skipped.
        if (byStart[i].end > latest)
            latest = byStart[i].end;
        latestEnd[i] = latest;
    }
}

int PlaybackIndex::firstWithId (int32_t id) const noexcept
{
    const auto found = std::lower_bound (byId.begin(), byId.end(), id,
                                         [] (const IdEntry& entry, int32_t wanted) { return entry.id < wanted; });
    return found != byId.end() && found->id == id ? (int) found->position : -1;
}

bool PlaybackIndex::startingIn (double from, double to, int* out, int capacity, int& count) const noexcept
{
    count = 0;
    auto it = std::lower_bound (byStart.begin(), byStart.end(), from,
                                [] (const Span& span, double beat) { return span.start < beat; });

    // The same test the renderer makes on each note, so the limits match exactly.
    for (; it != byStart.end() && it->start < to; ++it)
    {
        if (! (it->start >= from))
            continue;
        if (count == capacity)
            return (count = 0, false);
        out[count++] = it->position;
    }

    std::sort (out, out + count);
    return true;
}

bool PlaybackIndex::soundingAt (double beat, int* out, int capacity, int& count) const noexcept
{
    count = 0;
    const auto after = std::upper_bound (byStart.begin(), byStart.end(), beat,
                                         [] (double at, const Span& span) { return at < span.start; });

    // Backwards from the last note starting by the beat, until no earlier note lasts past it.
    for (auto i = (size_t) (after - byStart.begin()); i-- > 0;)
    {
        if (! (beat < latestEnd[i]))
            break;
        const auto& span = byStart[i];
        if (! (span.start <= beat && beat < span.end))
            continue;
        if (count == capacity)
            return (count = 0, false);
        out[count++] = span.position;
    }

    std::sort (out, out + count);
    return true;
}
