#pragma once

#include "pianoroll/interaction/RollViewValues.h"

#include <juce_core/juce_core.h>

#include <set>
#include <utility>

// Reading a typed pitch: a note name with an optional accidental and octave, then optional
// signed cents ("G#5 +40", "Eb3 -20", "Bb4", "C5 + 40"). Note 60 is C5, as the keyboard names it.
struct PitchTextResult
{
    bool ok = false;
    double pitch = -1.0;   // semitones, 0 .. 127.99 when ok
    juce::String error;    // a short reason when not ok
};

PitchTextResult readPitchText (const juce::String& text);

// The three Set Pitch windows: selected points, the clicked note(s), the multi-note selection.
struct SetPitchPrompt
{
    juce::String title { "Set Pitch" };
    juce::String message;
    juce::String initialText;
};

SetPitchPrompt setPitchPromptForPoints (const NoteList& notes, const std::set<std::pair<int, int>>& points);
SetPitchPrompt setPitchPromptForNote (const NoteList& notes, int clickedNoteId);
SetPitchPrompt setPitchPromptForSelection (const NoteList& notes, const std::set<int>& selectedIds);

// The Start At Bar and Loop Count prompts: both take a finite number from 1 to 9999.
namespace HeaderValues
{
constexpr double minimum = 1.0;
constexpr double maximum = 9999.0;
constexpr double step = 0.25;
} // namespace HeaderValues

struct PromptValueResult
{
    bool ok = false;
    double value = 0.0;
    juce::String error;
};

PromptValueResult acceptHeaderValue (const juce::String& text);

// The prompts' texts: title, message, editor name, and the value shown with two decimals.
struct HeaderPrompt
{
    juce::String title, message, editorName, initialText;
};

HeaderPrompt startAtBarPrompt (double loopStartBar);
HeaderPrompt loopCountPrompt (double loopCount);

// The header's minus and plus buttons beside Start At Bar and Loop Count.
double headerStepDown (double value) noexcept;
double headerStepUp (double value) noexcept;
