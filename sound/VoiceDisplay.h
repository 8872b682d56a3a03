#pragma once

#include "sound/Envelope.h"

#include <atomic>

// What the panels draw of one engine voice, as of the last block the audio thread rendered.
struct VoiceDisplay
{
    bool active = false;
    int note = 60;
    int envelopeState = envelopeIdle;
    double envelopeLevel = 0.0;
};

// One voice's VoiceDisplay in atomics: the audio thread publishes after every block, the
// message thread reads whenever it paints.
struct PublishedVoice
{
    std::atomic<bool> active { false };
    std::atomic<int> note { 60 };
    std::atomic<int> envelopeState { envelopeIdle };
    std::atomic<double> envelopeLevel { 0.0 };

    void publish (bool isActive, int noteNumber, const Envelope& envelope) noexcept
    {
        active.store (isActive, std::memory_order_relaxed);
        note.store (noteNumber, std::memory_order_relaxed);
        envelopeState.store (envelope.state, std::memory_order_relaxed);
        envelopeLevel.store (envelope.level, std::memory_order_relaxed);
    }

    VoiceDisplay read() const noexcept
    {
        return { active.load (std::memory_order_relaxed), note.load (std::memory_order_relaxed), envelopeState.load (std::memory_order_relaxed),
                 envelopeLevel.load (std::memory_order_relaxed) };
    }
};
