/*
 * Adds pitch points through the note store and works out which notes a box touches. The two
 * functions are independent: one writes to the store, the other changes only the selection passed
 * in. Both read notes from the list the caller hands over.
 */
#include "pianoroll/interaction/RollPointEditing.h"


#include <algorithm>
#include <cmath>

void insertPitchPoint (NoteStore& store, NoteSequence viewNotes, int noteId, double time, double semitones)
{
    // Stays true when the id is not in `viewNotes`, so the end points are then added as well.
    bool hadNone = true;
    for (const auto& note : viewNotes)
        if (note.id == noteId)
        {
            hadNone = note.pitchPoints.empty();
            break;
        }

    store.addPitchPoint (noteId, time, semitones);

    if (hadNone)
    {
        // A point at 0.5 gets both ends; one at 0.005 gets only the end at 1.
        if (time > 0.01)
            store.addPitchPoint (noteId, 0.0, 0.0);
        if (time < 0.99)
            store.addPitchPoint (noteId, 1.0, 0.0);
    }
}

void selectNotesInRect (const RollGeometry& g, NoteSequence notes, RollSelection& selection,
                        float x1, float y1, float x2, float y2, bool additive)
{
    if (! additive)
    {
        selection.selectedNoteIds.clear();
        selection.selectedPointKeys.clear();
    }

    const float left = std::min (x1, x2), right = std::max (x1, x2);
    const float top = std::min (y1, y2), bottom = std::max (y1, y2);
    const double b0 = g.xToBeat (left), b1 = g.xToBeat (right);
    const float rowH = g.rowHeight();
    const float ppb = g.pixelsPerBeat();

    for (const auto& note : notes)
    {
        // Cheap rejection by time first; a note that merely touches the box's edge is out.
        if (note.ghosted || b0 >= note.startBeat + note.lengthBeats || note.startBeat >= b1)
            continue;

        const float x = g.beatToX (note.startBeat);
        const float w = ppb * (float) note.lengthBeats;
        const float y = g.noteToY (note.noteNumber);
        bool hit = false;

        if (note.pitchPoints.empty())
        {
            hit = x + w - 2.0f > left && x + 2.0f < right && y + rowH - 2.0f > top && y + 2.0f < bottom;
        }
        else
        {
            // Samples about every 8 px, with at least 8 steps: a 200 px note gets 25.
            const int k = std::max (8, (int) (w / 8.0f));
            for (int i = 0; i <= k && ! hit; ++i)
            {
                const double f = (double) i / k;
                const float sx = x + w * (float) f;
                // Subtracted because higher pitches have smaller y.
                const float sy = y + rowH * 0.5f - (float) note.pitchOffsetAtBeat (note.startBeat + note.lengthBeats * f) * rowH;
                hit = left <= sx && sx <= right && sy + 0.3f * rowH > top && sy - 0.3f * rowH < bottom;
            }
        }

        if (hit)
            selection.selectedNoteIds.insert (note.id);
    }

    selection.selectedNoteId = selection.selectedNoteIds.empty() ? -1 : *selection.selectedNoteIds.begin();
}
