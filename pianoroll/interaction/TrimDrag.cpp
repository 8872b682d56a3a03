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
    const double s0 = pressed.startBeat, l0 = pressed.lengthBeats;

    const double beat = view.snapBeat (view.xToBeat (e.position.x), e.isAlt());
    double delta = fromStart ? juce::jlimit (0.0, std::max (0.0, s0 + l0 - minLength), beat) - s0
                             : std::max (minLength, beat - s0) - l0;
    // Back where it was pressed, or with the edge where it was within rounding (a grid's beats and
    // the note's own sums can differ in their last digit), the notes are as pressed.
    if (e.position.x == e.pressPosition.x || std::abs (delta) < 1.0e-12)
        delta = 0.0;
    if (! undo.taken && delta == 0.0)
        return;
    undo.before (store);

    for (const auto& [id, note] : notesAtPress)
    {
        if (! fromStart)
        {
            store.resizeNote (note, std::max (minLength, note.lengthBeats + delta));
            continue;
        }
        const double s = std::max (0.0, note.startBeat + delta);
        // A start left where it was keeps its length exactly: the end less the start can be a
        // rounding off it.
        const double length = s == note.startBeat ? note.lengthBeats : note.startBeat + note.lengthBeats - s;
        store.trimNote (note, s, std::max (minLength, length));
    }
}

double TrimDrag::release (NoteStore& store, const std::function<void (int)>& reanchorPitchLfos, double defaultNoteLength)
{
    // A document replaced under the drag is left as it came, as the drag left it.
    if (active && noteId >= 0 && store.documentGeneration() == generation)
    {
        bool anyRetimed = false;
        for (const auto& n : store.getNotes())
        {
            const auto pressed = notesAtPress.find (n.id);
            if (pressed == notesAtPress.end())
                continue;
            if (n.id == noteId)
                defaultNoteLength = std::max (0.125, n.lengthBeats);
            // A note the drag left at its own span is the note as pressed.
            const bool lengthChanged = n.lengthBeats != pressed->second.lengthBeats;
            anyRetimed = anyRetimed || lengthChanged || n.startBeat != pressed->second.startBeat;
            // A bent note shortened or lengthened gets an end point at the pitch it now ends on.
            if (lengthChanged && ! n.pitchPoints.empty() && std::abs (n.pitchPoints.back().time - 1.0) > 0.01)
                store.addPitchPoint (n.id, 1.0, n.pitchOffsetAtBeat (n.startBeat + n.lengthBeats));
            if (reanchorPitchLfos)
                reanchorPitchLfos (n.id);
        }
        // Dragged away and back, the trim changed nothing: it leaves no undo step.
        if (undo.taken && ! anyRetimed)
            store.withdrawUndoSnapshot (undo.step);
    }
    active = false;
    noteId = -1;
    notesAtPress.clear();
    undo.reset();
    return defaultNoteLength;
}
