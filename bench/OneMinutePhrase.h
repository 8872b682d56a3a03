#pragma once

#include "bench/BenchDocuments.h"
#include "sound/AudioRender.h"

// The one-minute phrase the offline-render benchmarks play and the render-reference test
// checks: fourteen voices sounding through the whole minute, each playing 3.5-beat notes every
// 4 beats with a bending pitch curve and moving expression.

constexpr double oneMinutePhraseBpm = 120.0;
constexpr double oneMinutePhraseBeats = 120.0; // one minute at 120 bpm
constexpr double oneMinutePhraseSeconds = oneMinutePhraseBeats * 60.0 / oneMinutePhraseBpm;

inline NoteList makeOneMinutePhrase()
{
    NoteList notes;
    int id = 1;
    for (int voice = 0; voice < 14; ++voice)
    {
        for (double start = voice * 0.05; start + 3.5 <= oneMinutePhraseBeats; start += 4.0)
        {
            NoteData note;
            note.id = id++;
            note.noteNumber = 43 + voice * 3;
            note.startBeat = start;
            note.lengthBeats = 3.5;
            note.pitchPoints = makeWavyCurve (6, 0.0, 1.5, voice + start, true);
            note.pressurePoints = makeWavyCurve (4, 0.6, 0.3, voice * 0.5, false);
            note.slidePoints = makeWavyCurve (4, 0.5, 0.3, voice * 0.7, false);
            notes.push_back (note);
        }
    }
    return notes;
}

// The export's rate and block size, no tail.
inline AudioRenderSettings oneMinutePhraseSettings()
{
    AudioRenderSettings settings;
    settings.bpm = oneMinutePhraseBpm;
    settings.endBeat = oneMinutePhraseBeats;
    settings.tailSeconds = 0.0;
    return settings;
}
