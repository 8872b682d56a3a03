#pragma once

#include "generators/ChopDialog.h"
#include "transforms/GeneratorDialogProtocol.h"

// Chop on the selection: while the dialog is open every preview writes its settings onto the
// selected notes, which then play as slices. Save keeps the settings on the notes and Bake turns
// them into one real note per slice (simplifying dense slice curves), each behind one undo step;
// Cancel gives the notes their earlier settings back and leaves no undo step. Save and Bake remember the settings for the quick
// chop, which cuts the selection into real notes at once.
class ChopTransform
{
public:
    explicit ChopTransform (PianoRollEditor& roll) : protocol (roll) {}

    void open();
    void preview();
    void save();
    void bake();
    void cancel();
    // The store rebased the preview: it previews again on the notes left, or cancels.
    void rebased();
    // The quick chop; opens the dialog while no settings were kept yet.
    void applyQuick();

    static juce::Rectangle<int> dialogBounds (int rollWidth, int rollHeight);

    GeneratorDialogProtocol protocol;
    ChopDialog* dialog() const noexcept { return protocol.dialogAs<ChopDialog>(); }

private:
    // The settings the dialog shows now, slice positions included.
    ChopSettings dialogSettings() const;
    void remember (const ChopSettings& settings);
};
