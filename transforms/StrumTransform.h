#pragma once

#include "transforms/GeneratorDialogProtocol.h"
#include "transforms/PreviewInPlace.h"

class StrumDialog;

// The strum dialog on the selected notes and the quick strum. Previews strum the notes as the
// document holds them; Apply strums them with the dialog's settings behind the one undo step and
// keeps those for the quick strum; Cancel takes the strum back (curves included) without an undo
// step, leaving what the user changed meanwhile.
class StrumTransform
{
public:
    explicit StrumTransform (PianoRollEditor& roll);

    void showStrumDialog();
    // Strums the selection at once with the settings of the last Apply; a Random strum draws a
    // new seed each time.
    void applyQuickStrum();

    GeneratorDialogProtocol protocol;

private:
    StrumDialog* dialog() const;
    StrumSettings settingsOf (const StrumDialog&) const;
    static PreviewInPlace::Results strums (const StrumSettings& settings);
    void preview();
    void apply();
    void cancel();

    PianoRollEditor& roll;
};
