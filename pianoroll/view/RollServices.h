#pragma once

#include <juce_core/juce_core.h>

// Services the piano roll calls that other parts of the program provide later: the generator
// and transform dialogs, the oscilloscope and the spectrogram analysis. Each is a plain
// function slot; an empty slot does nothing, so the roll runs before its neighbours exist.
struct RollServices
{
    // Opens the named generator or transform dialog on the selection ("arpeggio", "unison",
    // "ramp", "strum", "chop", "rhythm", "lfo", "join", "tune", "simplify").
    std::function<void (const juce::String& dialog)> openGeneratorDialog;

    // Shows or hides the oscilloscope over the roll.
    std::function<void()> toggleOscilloscope;

    // Starts the spectrogram analysis of a reference audio file at the tempo and offset.
    std::function<void (const juce::File& file, double bpm, double offsetBeats)> startSpectrogramAnalysis;

    // Draws the spectrogram layer and the analysis card into the note area (nothing until set).
    std::function<void (juce::Graphics&, juce::Rectangle<float> noteArea)> paintSpectrogram;
};
