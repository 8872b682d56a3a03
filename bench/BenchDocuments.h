#pragma once

#include "engine/NoteData.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Documents the benchmarks play and save, built the same way everywhere so figures compare.

// A curve of `count` points across note time whose values swing around `centre`; every point
// has bezier handles when `withHandles` is set, else the segments are straight.
inline PointList makeWavyCurve (int count, double centre, double swing, double phase, bool withHandles)
{
    PointList points;
    const double spacing = 1.0 / (count - 1);
    for (int i = 0; i < count; ++i)
    {
        PitchPoint p;
        p.time = i * spacing;
        p.value = centre + swing * std::sin (phase + i * 1.7);
        if (withHandles)
        {
            p.handleInX = -spacing * 0.3;
            p.handleInY = swing * 0.2;
            p.handleOutX = spacing * 0.3;
            p.handleOutY = -swing * 0.2;
        }
        points.push_back (p);
    }
    return points;
}

// Fourteen long notes sounding together from the start, each with an 8-point bezier pitch curve
// and moving pressure, slide and pan curves (bezier, or straight with `straightExpression`);
// then `others` short notes from `othersStart` on, which only lengthen the list.
inline NoteList makeFourteenVoiceDocument (int others, bool straightExpression, double lengthBeats, double othersStart)
{
    NoteList notes;
    for (int i = 0; i < 14; ++i)
    {
        NoteData note;
        note.id = i + 1;
        note.noteNumber = 48 + i * 2;
        note.startBeat = i * 0.01;
        note.lengthBeats = lengthBeats;
        note.pitchPoints = makeWavyCurve (8, 0.0, 4.0, i, true);
        note.pressurePoints = makeWavyCurve (5, 0.5, 0.4, i * 0.5, ! straightExpression);
        note.slidePoints = makeWavyCurve (6, 0.5, 0.45, i * 0.7, ! straightExpression);
        note.panPoints = makeWavyCurve (4, 0.5, 0.3, i * 0.9, ! straightExpression);
        notes.push_back (note);
    }
    for (int i = 0; i < others; ++i)
    {
        NoteData note;
        note.id = 1000 + i;
        note.noteNumber = 60 + i % 12;
        note.startBeat = othersStart + i * 0.25;
        note.lengthBeats = 0.2;
        note.pitchPoints = makeWavyCurve (4, 0.0, 1.0, i, true);
        notes.push_back (note);
    }
    return notes;
}

// `count` notes one after another, each with an 8-point bezier pitch curve and 8-point pressure,
// slide and pan curves (about 2 KB a note): the large document the state and hand-over figures use.
inline NoteList makeLargeDocument (int count)
{
    constexpr int curvePoints = 8;
    NoteList notes;
    notes.reserve ((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        NoteData note;
        note.noteNumber = 36 + i % 60;
        note.startBeat = i * 0.25;
        note.lengthBeats = 0.5 + (i % 7) * 0.25;
        note.velocity = 40 + i % 80;
        note.pitchPoints = makeWavyCurve (curvePoints, 0.0, 3.0, i * 0.1, true);
        note.pressurePoints = makeWavyCurve (curvePoints, 0.5, 0.4, i * 0.2, false);
        note.slidePoints = makeWavyCurve (curvePoints, 0.5, 0.3, i * 0.3, false);
        note.panPoints = makeWavyCurve (curvePoints, 0.5, 0.2, i * 0.4, false);
        note.pressureEdited = note.slideEdited = note.panEdited = true;
        notes.push_back (std::move (note));
    }
    return notes;
}

// Fourteen notes sounding through a pattern of `patternBeats`, then the large document's notes
// after it (never played while the pattern loops): `totalNotes` in all.
inline NoteList makePlayingDocument (int totalNotes, double patternBeats)
{
    auto notes = makeFourteenVoiceDocument (0, false, patternBeats - 0.2, patternBeats);
    for (auto& note : makeLargeDocument (std::max (0, totalNotes - 14)))
    {
        note.startBeat += patternBeats;
        notes.push_back (std::move (note));
    }
    return notes;
}
