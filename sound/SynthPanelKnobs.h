#pragma once

#include <juce_core/juce_core.h>

class BuiltInSynthEngine;

// The sixteen knobs of the built-in synth's panel, in drawing order (the order their hit points
// are recorded): what each shows and how a drag or a double click changes the engine.
namespace SynthKnob
{
enum Index : int
{
    wave = 0, octave, semitones, level, phase, phaseRandom, voices, detune,
    attack, hold, decay, sustain, release, cutoff, resonance, drive,
    count
};
}

// The engine's values at the mouse-down of a knob drag, for the stepped knobs.
struct SynthDragStart
{
    int waveform = 0;
    int octave = 0;
    int semitones = 0;
    int voices = 1;

    static SynthDragStart from (const BuiltInSynthEngine& engine) noexcept;
};

juce::String synthKnobLabel (int index);
juce::String synthKnobValueText (int index, const BuiltInSynthEngine& engine);
// The knob's normalised value 0..1 (the arc); may lie outside for values outside the range.
float synthKnobPosition (int index, const BuiltInSynthEngine& engine);

// One drag event on a knob: dy is the movement since the previous event and total the movement
// since the mouse-down (both upwards positive). Continuous knobs add to the engine's current
// value, clamped at every event; stepped knobs are recomputed from their start value and the
// total movement. The setter is called also when the value does not change.
void applySynthKnobDrag (BuiltInSynthEngine& engine, int index, const SynthDragStart& start, float dy, float total);

// A double click: the engine's default for that knob.
void resetSynthKnob (BuiltInSynthEngine& engine, int index);

// Value texts.
juce::String formatEnvelopeTime (double seconds);  // "0 ms", "5 ms", "1.50 s"
juce::String formatSignedWhole (int value);        // "+0", "+2", "-1"
juce::String formatSynthLevel (float dB);          // "-inf" at -59 dB and below, else "-8.0 dB"
juce::String formatSynthCutoff (double hz);        // "999 Hz", "1.0 kHz"
