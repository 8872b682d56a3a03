#pragma once

#include "transforms/GeneratorDialogProtocol.h"
#include "transforms/PreviewInPlace.h"

class RampDialog;

// The ramp dialog on the selected notes and the quick ramp. Previews ramp the notes as the
// document holds them (their pitch curves and, with Extend MIDI, their spans); Apply writes the
// final ramp behind the one undo step, remembering the settings for the quick ramp; Cancel takes
// the ramps back without an undo step. The selection is never changed.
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
    PreviewInPlace::Results ramps (const RampSettings& settings, int seed) const;
    void preview();
    void apply();
    void cancel();

    PianoRollEditor& roll;
};
