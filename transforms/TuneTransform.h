#pragma once

#include "transforms/GeneratorDialogProtocol.h"

class TuneDialog;

// The tune dialog on whole notes or on selected pitch points. Nothing changes until "Apply
// Tuning", which retunes what the dialog was opened on (not the selection of that moment) in one
// undo step; "Cancel" only closes it.
class TuneTransform
{
public:
    explicit TuneTransform (PianoRollEditor& roll);

    // Two or more selected notes.
    void showTuneNotesDialog();
    // One or more selected pitch points, each listed as the semitone it sounds.
    void showTunePointsDialog();

    GeneratorDialogProtocol protocol;

private:
    // Centred on the given positions and kept inside the roll.
    juce::Rectangle<int> boundsAround (juce::Point<float> centre) const;
    void show (std::unique_ptr<TuneDialog> dialog, juce::Point<float> centre, std::function<void (int root, int scale)> apply);

    PianoRollEditor& roll;
};
