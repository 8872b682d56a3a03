#pragma once

#include <juce_core/juce_core.h>

// The one source of time for the piano roll's timing rules (long presses, hold-to-grab,
// double-clicks, count-ins, hint fading, camera motion), so tests can step time by hand.
class PianoRollClock
{
public:
    virtual ~PianoRollClock() = default;
    // Monotonic milliseconds; only differences mean anything.
    virtual double nowMs() const = 0;
};

class SystemPianoRollClock final : public PianoRollClock
{
public:
    double nowMs() const override { return juce::Time::getMillisecondCounterHiRes(); }
};
