#pragma once

#include "pianoroll/interaction/PianoRollClock.h"

// A clock the test moves, for the piano roll's timing rules (long presses, double-clicks,
// count-ins, hint fading, camera motion).
class ManualPianoRollClock final : public PianoRollClock
{
public:
    double nowMs() const override { return now; }
    void advance (double ms) { now += ms; }
    void set (double ms) { now = ms; }

private:
    double now = 1000.0;
};
