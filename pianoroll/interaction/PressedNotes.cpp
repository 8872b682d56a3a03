/*
 * Works out note ids for a press in two steps: the first function unions the results of
 * independent hit tests, and the second widens that set to the selection when the press touches
 * it. Both return new sets and leave their inputs unchanged.
 */
#include "pianoroll/interaction/PressedNotes.h"

std::set<int> notesUnderPress (const RollGeometry& g, NoteSequence notes, const RollSelection& selection,
                               juce::Point<float> position)
{
    const float x = position.x, y = position.y;
    std::set<int> under;
    const auto take = [&under] (int id)
    {
        if (id >= 0)
            under.insert (id);
    };

    // Each of these four tests names at most one note, so they need not report all of several
    // stacked notes.
    take (hitTestNote (g, notes, selection, x, y, false, true));
    take (hitTestPitchPoint (g, notes, selection, x, y).first);
    take (hitTestCurveSegment (g, notes, x, y).first);
    take (hitTestLfoCurveSegment (g, notes, x, y).first);
    for (const auto& note : notes)
    {
        bool isIn = false;
        if (! note.pitchPoints.empty() && hitTestPitchHandle (g, notes, note.id, x, y, isIn) >= 0)
            take (note.id);
        if (selection.isNoteSelected (note.id) && curveEndHandleBounds (g, note).contains (x, y))
            take (note.id);
    }
    return under;
}

std::set<int> notesAPressMayEdit (const std::set<int>& under, const RollSelection& selection, bool onSelectionHandle)
{
    auto edited = under;
    bool onSelected = onSelectionHandle;
    for (const int id : under)
        onSelected = onSelected || selection.isNoteSelected (id);
    // A selected point counts even if its note is not selected: with a point of note 7 selected, a
    // press on note 7 pulls in the whole selection.
    for (const auto& [id, key] : selection.selectedPointKeys)
        onSelected = onSelected || under.count (id) != 0;

    if (onSelected)
    {
        edited.insert (selection.selectedNoteIds.begin(), selection.selectedNoteIds.end());
        if (selection.selectedNoteId >= 0)
            edited.insert (selection.selectedNoteId);
        for (const auto& [id, key] : selection.selectedPointKeys)
            edited.insert (id);
    }
    return edited;
}
