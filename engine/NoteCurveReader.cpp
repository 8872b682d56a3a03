/*
 * Works out a note's pitch and three expression values at a beat, through cursors that persist
 * between readings. attach must come before read, since read follows the stored note pointer.
 * Whenever a different point list applies at the position, the cursor is attached to that list
 * before it is read.
 */
#include "engine/NoteCurveReader.h"

void NoteCurveReader::attach (const NoteData& newNote) noexcept
{
    note = &newNote;
    pitch.attach (newNote.pitchPoints);
    for (int kind = 0; kind < (int) expressions.size(); ++kind)
        expressions[(size_t) kind].attach (newNote.expressionPoints ((ExpressionKind) kind));
}

NoteCurveValues NoteCurveReader::read (double beat) noexcept
{
    // One position in note time for all four, worked out as each of the note's own lookups
    // works it out.
    const double position = (beat - note->startBeat) / note->lengthBeats;
    // With a start of 4 and a length of 2, beat 5 gives 0.5.
    const double t = clampUnit (position);

    NoteCurveValues values;
    // A note shorter than curveMinSpan keeps pitch 0; the negated test lets a NaN length through.
    if (! (note->lengthBeats < curveMinSpan))
    {
        const auto& list = pitchCurveAt (*note, t);
        if (! pitch.isAttachedTo (list))
            pitch.attach (list);
        values.pitch = pitch.pitchAt (t);
    }

    values.pressure = expressionAt (ExpressionKind::pressure, t);
    values.slide = expressionAt (ExpressionKind::slide, t);
    values.pan = expressionAt (ExpressionKind::pan, t);
    return values;
}

double NoteCurveReader::expressionAt (ExpressionKind kind, double t) noexcept
{
    if (! hasExpressionCurve (*note, kind))
        return undrawnExpressionValue (kind);

    const auto& list = expressionCurveAt (*note, kind, t);
    auto& cursor = expressions[(size_t) kind];
    if (! cursor.isAttachedTo (list))
        cursor.attach (list);
    return clampUnit (cursor.heldAt (t, 0.5));
}
