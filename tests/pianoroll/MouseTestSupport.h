#pragma once

#include "pianoroll/interaction/NoteActions.h"
#include "pianoroll/interaction/PointerEvent.h"
#include "pianoroll/interaction/RollViewValues.h"

#include "engine/NoteStore.h"
// Gestures with timing rules (long presses, double-clicks) run on a clock the test moves.
#include "tests/support/ManualPianoRollClock.h"

#include <map>

// A view whose numbers are easy to work by hand: 60 px a beat (a quarter-beat grid), rows 20 px
// high, note 72 on the top row at y 70, so note n's row centre lies at 70 + 20 (72 - n) + 10.
inline RollViewValues handyView()
{
    RollViewValues v;
    v.width = 1960;  // (1960 - 40) / (64 / 2) = 60 px a beat
    v.height = 570;  // (570 - 70) / (128 / 5.12) = 20 px a row
    return v;
}

inline float xOfBeat (double beat) { return 40.0f + 60.0f * (float) beat; }
inline float yOfPitch (double pitch) { return 70.0f + 20.0f * (float) (72.0 - pitch) + 10.0f; }

inline PointerEvent pointer (float x, float y, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                             juce::Point<float> press = {})
{
    PointerEvent e;
    e.position = { x, y };
    e.mods = mods;
    e.pressPosition = press;
    return e;
}

inline juce::ModifierKeys withLeft (int flags)
{
    return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | flags);
}

// The default key of each shortcut command, as the shortcut manager binds them.
inline juce::String defaultKey (int command)
{
    static const std::map<int, juce::String> keys {
        { 0, "v" }, { 1, "p" }, { 2, "t" }, { 3, "e" }, { 4, "c" }, { 5, "b" }, { 6, "s" },
        { 7, "j" }, { 8, "l" }, { 9, "r" }, { 10, "g" }, { 11, "k" }, { 12, "u" },
    };
    const auto found = keys.find (command);
    return found == keys.end() ? juce::String() : found->second;
}

inline NoteData plainNote (int number, double start, double length)
{
    NoteData n;
    n.noteNumber = number;
    n.startBeat = start;
    n.lengthBeats = length;
    return n;
}

inline NoteData bentNote (int number, double start, double length, std::initializer_list<std::pair<double, double>> points)
{
    auto n = plainNote (number, start, length);
    for (auto [t, v] : points)
    {
        PitchPoint p;
        p.time = t;
        p.value = v;
        n.pitchPoints.push_back (p);
    }
    return n;
}

// A note store with the selection and clipboards that the menu actions work on.
struct EditWorld
{
    NoteStore store;
    EditSelection selection;
    NoteList clipboard;
    double copiedPitch = -1.0;
    int followMode = 0, followedNoteId = -1;

    RollEditContext context (double marker = 0.0)
    {
        return RollEditContext { store, selection, clipboard, copiedPitch, followMode, followedNoteId, marker, {} };
    }
};
