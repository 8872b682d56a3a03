#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

// What the built-in engines share in turning one block of MIDI into audio.

// A MIDI event as the engines read it: the raw bytes of a channel message.
struct EngineMidiEvent
{
    int channel = 0; // 1..16
    uint8_t type = 0; // status high nibble: 0x80 note off .. 0xE0 pitch bend
    int data1 = 0;
    int data2 = 0;

    bool isNoteOn() const noexcept { return type == 0x90 && data2 > 0; }
    bool isNoteOff() const noexcept { return type == 0x80 || (type == 0x90 && data2 == 0); }
    int bendValue() const noexcept { return data2 * 128 + data1; }
};

// Walks the block's MIDI in time order: renders the voices up to each event's position (clamped
// to the block, and never back before what was already rendered), hands the event over, and
// renders the rest of the block after the last one. System messages and anything longer than
// three bytes are skipped without being decoded, so nothing allocates.
template <typename RenderVoices, typename HandleEvent>
void walkBlockMidi (const juce::MidiBuffer& midi, int numSamples, RenderVoices&& renderVoices, HandleEvent&& handleEvent)
{
    int position = 0;

    for (const auto metadata : midi)
    {
        if (metadata.numBytes < 1 || metadata.numBytes > 3)
            continue;

        const auto* data = metadata.data;
        const uint8_t status = data[0];
        if (status < 0x80 || status >= 0xF0)
            continue;

        const int at = std::clamp (metadata.samplePosition, position, numSamples);
        if (at > position)
        {
            renderVoices (position, at - position);
            position = at;
        }

        EngineMidiEvent event;
        event.channel = (status & 0x0F) + 1;
        event.type = (uint8_t) (status & 0xF0);
        event.data1 = metadata.numBytes > 1 ? (data[1] & 0x7F) : 0;
        event.data2 = metadata.numBytes > 2 ? (data[2] & 0x7F) : 0;
        handleEvent (event);
    }

    if (position < numSamples)
        renderVoices (position, numSamples - position);
}

// The engines' output level glides toward its target by this share per sample (a time
// constant of about 200 samples), so level changes never click.
constexpr float outputGlide = 0.004999995f;

// Multiplies both channels by the gliding gain, sample by sample; the gain carries over.
inline void applyGainGlide (float* left, float* right, int count, float target, float& smoothed) noexcept
{
    float gain = smoothed; // a local, which the writes to the channels cannot touch
    for (int i = 0; i < count; ++i)
    {
        gain += (target - gain) * outputGlide;
        left[i] *= gain;
        right[i] *= gain;
    }
    smoothed = gain;
}

// The gain of an output level in dB; the bottom of the level range (-59 dB and below) means
// silence rather than a faint sound.
inline float gainForLevelDb (float dB) noexcept
{
    return dB <= -59.0f ? 0.0f : std::pow (10.0f, dB / 20.0f);
}

// Stores a setting unless it is not a finite number; true when it was stored.
template <typename Value>
bool storeIfFinite (std::atomic<Value>& target, double value) noexcept
{
    if (! std::isfinite (value))
        return false;
    target.store ((Value) value);
    return true;
}

// The synth's output clipper: samples up to 0.8 in magnitude pass unchanged, louder ones bend
// smoothly toward 1 and never pass it.
inline float softClip (float x) noexcept
{
    constexpr float knee = 0.8f;
    const float magnitude = std::abs (x);
    if (magnitude <= knee)
        return x;

    const float shaped = knee + (1.0f - knee) * std::tanh (5.0f * (magnitude - knee));
    return x < 0.0f ? -shaped : shaped;
}
