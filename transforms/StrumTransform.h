#pragma once

#include "transforms/GeneratorDialogProtocol.h"

class StrumDialog;

// The strum dialog on the selected notes and the quick strum. Previews strum the notes as they
// were at opening; Apply puts them back, takes the one undo step, strums them with the dialog's
// settings and keeps those for the quick strum; Cancel puts them back whole (curves included)
// without an undo step.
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
    void preview();
    void apply();
    void cancel();

    PianoRollEditor& roll;
};
