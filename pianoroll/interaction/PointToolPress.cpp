/*
 * Decides whether a press with the point tool adds a pitch point, and where. Each test that finds
 * another use for the press returns nothing, and only a press left over on a selected note is
 * converted to note time and semitones. The caller gets a value; no note is changed here.
 */
#include "pianoroll/interaction/PointToolPress.h"

#include "pianoroll/interaction/RollHitTesting.h"

#include <cmath>

std::optional<AddedPitchPoint> pointToolAddedPitchPoint (const NoteList& notes, const RollViewValues& view,
                                                         const EditSelection& selection, const PointerEvent& e,
                                                         bool addModifierDown)
{
    if (! addModifierDown)
        return std::nullopt;

    const auto g = view.geometry();
    const float x = e.position.x, y = e.position.y;

    // Handles are tested note by note, so one on an unselected note also blocks the add.
    for (const auto& n : notes)
    {
        bool isIn = false;
        if (hitTestPitchHandle (g, notes, n.id, x, y, isIn) >= 0)
            return std::nullopt;
    }
    if (! e.isShift() && hitTestPitchPoint (g, notes, selection, x, y).first >= 0)
        return std::nullopt;
    if (e.isAlt() && (hitTestCurveSegment (g, notes, x, y).first >= 0 || hitTestLfoCurveSegment (g, notes, x, y).first >= 0))
        return std::nullopt;

    const int id = hitTestNote (g, notes, selection, x, y, false, false);
    const auto* note = findNoteIn (notes, id);
    if (note == nullptr || ! selection.isNoteSelected (id))
        return std::nullopt;

    const auto at = notePixels (g, *note);
    AddedPitchPoint point;
    point.noteId = id;
    // With x 130 on a note starting at 100 and 120 wide, the time is 0.25.
    point.time = at.width > 0.0f ? juce::jlimit (0.0, 1.0, (double) ((x - at.x) / at.width)) : 0.0;
    // Rounded before any scale snap, so Ctrl still gives a whole semitone.
    point.semitones = std::round (view.deltaYToSemitones (y - at.rowCentre));
    if (! e.isCtrl())
        point.semitones = view.snapOffsetToScale (point.semitones, note->noteNumber);
    return point;
}
