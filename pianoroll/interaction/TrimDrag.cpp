#include "pianoroll/interaction/TrimDrag.h"

#include "engine/Curves.h"
#include "engine/NoteEquality.h"
#include "engine/Rounding.h"

#include <cmath>

namespace
{
constexpr double minLength = 1.0 / 64.0;
}

void TrimDrag::press (NoteStore& store, const NoteList& notes, int id, bool start, const EditSelection& selection,
                      const RollViewValues& view, float pressX)
{
    active = true;
    fromStart = start;
    undo.reset();
    noteId = id;
    pressBeat = view.xToBeat (pressX);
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

    // Back over the beat where it was pressed, in the view as it is now (a wheel may have scrolled
    // or zoomed it under the held button), or with the edge where it was within rounding (a grid's
    // beats and the note's own sums can differ in their last digit): the notes are as pressed.
    double delta = 0.0;
    if (! (std::abs (view.beatToX (pressBeat) - e.position.x) < 0.5f))
    {
        const double beat = view.snapBeat (view.xToBeat (e.position.x), e.isAlt());
        delta = fromStart ? juce::jlimit (0.0, std::max (0.0, s0 + l0 - minLength), beat) - s0
                          : std::max (minLength, beat - s0) - l0;
        // Within the rounding of beats the size of the note's: far along the timeline the sums
        // differ by more than near its start.
        if (std::abs (delta) <= roundingAt (s0 + l0))
            delta = 0.0;
    }
    if (! undo.taken && delta == 0.0)
        return;
    undo.before (store);

    for (const auto& [id, note] : notesAtPress)
    {
        if (delta == 0.0)
        {
            store.writeAsPressed (note);
            continue;
        }
        double s = note.startBeat, length = std::max (minLength, note.lengthBeats + delta);
        if (fromStart)
        {
            s = std::max (0.0, note.startBeat + delta);
            // A start left where it was keeps its length exactly: the end less the start can be a
            // rounding off it.
            length = s == note.startBeat ? note.lengthBeats : std::max (minLength, note.startBeat + note.lengthBeats - s);
        }
        // A note left at its own span is the note as pressed, never a resize to the same length
        // (which would put a curve never marked edited back to its default).
        if (s == note.startBeat && length == note.lengthBeats)
            store.writeAsPressed (note);
        else if (fromStart)
            store.trimNote (note, s, length);
        else
            store.resizeNote (note, length);
    }
}

double TrimDrag::release (NoteStore& store, const std::function<void (int)>& reanchorPitchLfos, double defaultNoteLength)
{
    // A document replaced under the drag is left as it came, as the drag left it.
    if (active && noteId >= 0 && store.documentGeneration() == generation)
    {
        for (const auto& n : store.getNotes())
        {
            const auto pressed = notesAtPress.find (n.id);
            if (pressed == notesAtPress.end())
                continue;
            if (n.id == noteId)
                defaultNoteLength = std::max (0.125, n.lengthBeats);
            // A bent note shortened or lengthened gets an end point at the pitch its curve now ends
            // on: the curve's own, which it held there already. A wave over the end is the region's,
            // not the curve's: written into the curve, it would move what the region rides.
            if (n.lengthBeats != pressed->second.lengthBeats && ! n.pitchPoints.empty()
                && std::abs (n.pitchPoints.back().time - 1.0) > 0.01)
            {
                auto curve = n.pitchPoints;
                endPitchCurveAtTheEnd (curve, evaluatePitchCurve (n.pitchPoints, 1.0));
                store.setPitchPoints (n.id, curve);
            }
            if (reanchorPitchLfos)
                reanchorPitchLfos (n.id);
        }
        // The undo step goes only when every note the trim touched is its pressed copy, bit for
        // bit: anything else, however small, can be taken back.
        if (undo.taken && leftAsPressed (store))
            store.withdrawUndoSnapshot (undo.step);
    }
    active = false;
    noteId = -1;
    notesAtPress.clear();
    undo.reset();
    return defaultNoteLength;
}

bool TrimDrag::leftAsPressed (const NoteStore& store) const
{
    for (const auto& [id, pressed] : notesAtPress)
    {
        const auto now = store.findNote (id);
        if (now == nullptr || ! Exactly::same (*now, pressed))
            return false;
    }
    return true;
}
