#include "pianoroll/interaction/TrimDrag.h"

#include <cmath>

namespace
{
constexpr double minLength = 1.0 / 64.0;
}

void TrimDrag::press (const NoteList& notes, int id, bool start, const EditSelection& selection)
{
    active = true;
    fromStart = start;
    undo.reset();
    noteId = id;
    lengthsAtPress.clear();
    startsAtPress.clear();

    const bool group = selection.selectedNoteIds.size() >= 2 && selection.selectedNoteIds.count (id) > 0;
    for (const auto& n : notes)
    {
        if (n.id != id && ! (group && selection.selectedNoteIds.count (n.id) > 0))
            continue;
        lengthsAtPress[n.id] = n.lengthBeats;
        startsAtPress[n.id] = n.startBeat;
    }
}

void TrimDrag::drag (NoteStore& store, const RollViewValues& view, const PointerEvent& e)
{
    const auto pressed = store.findNote (noteId);
    if (! active || pressed == nullptr)
        return;

    const double beat = view.snapBeat (view.xToBeat (e.position.x), e.isAlt());
    if (fromStart)
    {
        const double s0 = startsAtPress.count (noteId) ? startsAtPress[noteId] : 0.0;
        const double l0 = lengthsAtPress.count (noteId) ? lengthsAtPress[noteId] : 0.25;
        const double newStart = juce::jlimit (0.0, std::max (0.0, s0 + l0 - minLength), beat);
        const double delta = newStart - s0;
        if (! undo.taken && std::abs (delta) < 1.0e-12)
            return;
        undo.before (store);
        for (const auto& [id, start] : startsAtPress)
        {
            const double l = lengthsAtPress.count (id) ? lengthsAtPress[id] : 0.25;
            const double s = std::max (0.0, start + delta);
            store.trimNote (id, s, std::max (minLength, start + l - s));
        }
        return;
    }

    const double s0 = pressed->startBeat;
    const double l0 = lengthsAtPress.count (noteId) ? lengthsAtPress[noteId] : pressed->lengthBeats;
    const double delta = std::max (minLength, beat - s0) - l0;
    if (! undo.taken && std::abs (delta) < 1.0e-12)
        return;
    undo.before (store);
    for (const auto& [id, length] : lengthsAtPress)
        store.resizeNote (id, std::max (minLength, length + delta));
}

double TrimDrag::release (NoteStore& store, const std::function<void (int)>& reanchorPitchLfos, double defaultNoteLength)
{
    if (active && noteId >= 0)
    {
        auto ids = lengthsAtPress;
        ids[noteId] = 0.0;
        for (const auto& n : store.getNotes())
        {
            if (ids.count (n.id) == 0)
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
    lengthsAtPress.clear();
    startsAtPress.clear();
    return defaultNoteLength;
}
