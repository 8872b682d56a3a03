#pragma once

#include <juce_core/juce_core.h>

class BuiltInSamplerEngine;
struct SamplerSample;

// The sampler panel's controls as plain functions: ids, value texts, what a drag, a wheel step
// or a click on a cell does to the engine, marker drags and the waveform view's zoom and pan.
namespace SamplerControl
{
enum Id : int
{
    none = -1,
    loopMode = 2, octave = 3, semitones = 4, level = 5, interpolation = 6,
    attack = 10, hold = 11, decay = 12, sustain = 13, release = 14,
    filterPower = 20, filterType = 21, cutoff = 22, resonance = 23
};
}

namespace SamplerMarker
{
enum Id : int { none = 0, playStart = 1, playEnd = 2, loopStart = 3, loopEnd = 4, crossfade = 5 };
}

juce::String formatSamplerTime (double seconds);   // "0ms", "500ms", "1.00s"
juce::String samplerNoteName (int note);           // 60 "C5", 0 "C0", 127 "G10"
juce::String samplerControlValueText (int id, const BuiltInSamplerEngine& engine);
float samplerKnobPosition (int id, const BuiltInSamplerEngine& engine);

// A knob drag or wheel step. The stepped controls (octave, semitones) keep what a step drops in
// `remainder` (one per drag) and add it to the next delta, so slow movement adds up; the others
// change at once. Ids without a row change nothing; returns whether the id has one.
bool adjustSamplerControl (BuiltInSamplerEngine& engine, int id, float delta, float& remainder);

// A click on a value cell (loop mode, interpolation, filter power and type); false for other ids.
bool clickSamplerCell (BuiltInSamplerEngine& engine, int id);

// Audio files the panel loads, by extension (letter case ignored).
bool isSamplerAudioFile (const juce::String& path);

// A marker dragged to sample `position` (already snapped when Shift is held), or for the
// crossfade handle the unsnapped position.
void dragSamplerMarker (BuiltInSamplerEngine& engine, const SamplerSample& sample, int marker, int position);

// The shown range of a sample: viewEnd 0 or less means the sample's end.
struct SamplerView
{
    int start = 0;
    int end = 0;

    int effectiveEnd (int numSamples) const noexcept { return end > 0 ? end : numSamples; }
    int span (int numSamples) const noexcept { return effectiveEnd (numSamples) - start; }

    // The sample under x of a box [boxX, boxX + boxWidth), limited to 0..numSamples.
    int positionAt (float x, float boxX, float boxWidth, int numSamples) const noexcept;

    // One wheel step at relative position rel (0..1) of the box: in (deltaY > 0) by 0.8, else
    // out by 1.25; never fewer than 256 samples; showing the whole sample resets to 0/0.
    void zoom (float deltaY, float rel, int numSamples) noexcept;

    // A pan drag: the span kept, moved by the pointer's travel since the press.
    void pan (float pressX, float x, float boxWidth, int startAtPress, int numSamples) noexcept;
};

constexpr int minimumViewSpan = 256;
