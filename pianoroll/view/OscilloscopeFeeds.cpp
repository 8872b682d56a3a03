/*
 * Looks notes up by id to give the oscilloscope a pitch in Hz and a note to track; both functions
 * share one linear search, and an id without a note ends in a sentinel value, not an error.
 */
#include "pianoroll/view/OscilloscopeFeeds.h"

#include <algorithm>
#include <cmath>

namespace
{
const NoteData* findNote (NoteSequence notes, int id)
{
    for (const auto& n : notes)
        if (n.id == id)
            return &n;
    return nullptr;
}
} // namespace

float noteFrequencyAtBeat (NoteSequence notes, int noteId, double playheadBeat)
{
    const auto* note = findNote (notes, noteId);
    if (note == nullptr)
        return 0.0f;

    const auto offset = (float) note->pitchOffsetAtBeat (playheadBeat);
    // Equal temperament around A4, which is note 69 at 440 Hz: note 81 with no offset gives 440 *
    // 2^(12/12) = 880 Hz.
    return 440.0f * std::pow (2.0f, (offset + (float) note->noteNumber - 69.0f) / 12.0f);
}

std::pair<int, int> noteToFollow (NoteSequence notes, int selectedNoteId, const std::set<int>& selectedNoteIds)
{
    if (selectedNoteId >= 0)
        if (const auto* note = findNote (notes, selectedNoteId))
            return { selectedNoteId, note->noteNumber };

    if (! selectedNoteIds.empty())
        if (const auto* note = findNote (notes, *selectedNoteIds.begin()))
            return { note->id, note->noteNumber };

    return { -1, -1 };
}
