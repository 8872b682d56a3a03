/*
 * Lists selected pitch points as notes for the tune dialog and retunes them to just intonation.
 * Points are named by note id and index, and both jobs find them through pointOf, skipping pairs
 * that lead nowhere. A point's value is in semitones from its note, and its time is a fraction of
 * the note's length.
 */
#include "transforms/Tune.h"

#include "generators/JustTuning.h"

#include <cmath>

namespace
{
// Sets owner only when the point is found. Both pointers lead into the given list and last only as
// long as it is unchanged.
const PitchPoint* pointOf (const NoteList& notes, int id, int index, const NoteData** owner)
{
    for (const auto& n : notes)
        if (n.id == id && index >= 0 && index < (int) n.pitchPoints.size())
        {
            *owner = &n;
            return &n.pitchPoints[(size_t) index];
        }
    return nullptr;
}
} // namespace

std::vector<TunePointNote> tunePointNotes (const NoteList& notes, const std::set<std::pair<int, int>>& points)
{
    std::vector<TunePointNote> out;
    for (const auto& [id, index] : points)
    {
        const NoteData* owner = nullptr;
        const auto* p = pointOf (notes, id, index, &owner);
        if (p == nullptr)
            continue;
        TunePointNote t;
        t.note.noteNumber = (int) std::round (owner->noteNumber + p->value);
        t.note.id = id;
        // A point at time 0.25 in a note of 2 beats starting at beat 4 is listed at beat 4.5.
        t.note.startBeat = owner->startBeat + p->time * owner->lengthBeats;
        t.note.lengthBeats = 0.0;
        t.ownerNoteNumber = owner->noteNumber;
        out.push_back (t);
    }
    return out;
}

double tunedPointValue (int noteNumber, double value, int root, int scale) noexcept
{
    const int semitone = (int) std::round (noteNumber + value);
    // On note 60 a value of 3.8 rounds to semitone 64, which is 4 above the note. With a
    // correction of -14 cents the result is 3.86.
    return (semitone - noteNumber) + justTuningCents (semitone - root, scale) / 100.0;
}

void tunePoints (NoteStore& store, const NoteList& notes, const std::set<std::pair<int, int>>& points, int root, int scale)
{
    for (const auto& [id, index] : points)
    {
        const NoteData* owner = nullptr;
        if (const auto* p = pointOf (notes, id, index, &owner))
            store.movePitchPoint (id, index, p->time, tunedPointValue (owner->noteNumber, p->value, root, scale));
    }
}
