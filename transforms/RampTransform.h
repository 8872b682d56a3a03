#pragma once

#include "transforms/GeneratorDialogProtocol.h"

class RampDialog;

// The ramp dialog on the selected notes and the quick ramp. Previews ramp the notes as they were
// at opening (their pitch curves and, with Extend MIDI, their spans); Apply puts them back, takes
// the one undo step and writes the final ramp, remembering the settings for the quick ramp;
// Cancel puts them back without an undo step. The selection is never changed.
class RampTransform
{
public:
    explicit RampTransform (PianoRollEditor& roll);

    void showRampDialog();
    // Ramps the selection at once with the settings of the last Apply (depth 7, a quarter beat,
    // the straight rise in place at the start before any).
    void applyQuickRamp();

    GeneratorDialogProtocol protocol;

private:
    RampDialog* dialog() const;
    RampSettings settingsOf (const RampDialog&) const;
    void preview();
    void apply();
    void cancel();

    PianoRollEditor& roll;
};
