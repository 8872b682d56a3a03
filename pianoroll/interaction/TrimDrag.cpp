#include "pianoroll/interaction/TrimDrag.h"

#include <cmath>

namespace
{
constexpr double minLength = 1.0 / 64.0;
}

void TrimDrag::press (NoteStore& store, const NoteList& notes, int id, bool start, const EditSelection& selection)
{
    active = true;
    fromStart = start;
    undo.reset();
    noteId = id;
    generation = store.documentGeneration();
    notesAtPress.clear();

    const bool group = selection.selectedNoteIds.size() >= 2 && selection.selectedNoteIds.count (id) > 0;
    for (const auto& n : notes)
        if (n.id == id || (group && selection.selectedNoteIds.count (n.id) > 0))
            notesAtPress.emplace (n.id, n);
}

void TrimDrag::drag (NoteStore& store, const RollViewValues& view, const PointerEvent& e)
{
    const auto pressedAt = notesAtPress.find (noteId);
    // A document replaced under the drag (a host's restore) is not the one the press found.
    if (! active || pressedAt == notesAtPress.end() || store.findNote (noteId) == nullptr
        || store.documentGeneration() != generation)
        return;
    const auto& pressed = pressedAt->second;

    const double beat = view.snapBeat (view.xToBeat (e.position.x), e.isAlt());
    if (fromStart)
    {
        const double s0 = pressed.startBeat, l0 = pressed.lengthBeats;
        const double newStart = juce::jlimit (0.0, std::max (0.0, s0 + l0 - minLength), beat);
        const double delta = newStart - s0;
        if (! undo.taken && std::abs (delta) < 1.0e-12)
            return;
        undo.before (store);
        for (const auto& [id, note] : notesAtPress)
        {
            const double s = std::max (0.0, note.startBeat + delta);
            store.trimNote (note, s, std::max (minLength, note.startBeat + note.lengthBeats - s));
        }
        return;
    }

    const double s0 = pressed.startBeat, l0 = pressed.lengthBeats;
    const double delta = std::max (minLength, beat - s0) - l0;
    if (! undo.taken && std::abs (delta) < 1.0e-12)
        return;
    undo.before (store);
    for (const auto& [id, note] : notesAtPress)
        store.resizeNote (note, std::max (minLength, note.lengthBeats + delta));
}

double TrimDrag::release (NoteStore& store, const std::function<void (int)>& reanchorPitchLfos, double defaultNoteLength)
{
    if (active && noteId >= 0)
    {
        for (const auto& n : store.getNotes())
        {
            if (notesAtPress.count (n.id) == 0 && n.id != noteId)
                continue;
            if (n.id == noteId)
                defaultNoteLength = std::max (0.125, n.lengthBeats);
            if (undo.taken && ! n.pitchPoints.empty() && std::abs (n.pitchPoints.back().time - 1.0) > 0.01)
                store.addPitchPoint (n.id, 1.0, n.pitchOffsetAtBeat (n.startBeat + n.lengthBeats));
            if (reanchorPitchLfos)
                reanchorPitchLfos (n.id);
        }
    }
    active = false;
    noteId = -1;
    notesAtPress.clear();
    return defaultNoteLength;
}
