#pragma once

#include "generators/RhythmDialog.h"
#include "transforms/GeneratorDialogProtocol.h"

#include <set>

// The rhythm gate on the selection: while the dialog is open the selected notes stay in the store
// silenced (ghosted) and the pieces the pattern lets through stand beside them. Apply removes the
// sources that gave pieces and keeps the pieces behind one undo step (a source that gave none
// stays as it was); Cancel removes the pieces, gives every source its own ghost flag back and
// leaves no undo step.
class RhythmGateTransform
{
public:
    explicit RhythmGateTransform (PianoRollEditor& roll) : protocol (roll) {}

    void open();
    void preview();
    void apply();
    void cancel();
    // The store rebased the preview: it previews again on the notes left, or cancels.
    void rebased();

    static juce::Rectangle<int> dialogBounds (int rollWidth, int rollHeight);

    GeneratorDialogProtocol protocol;
    RhythmDialog* dialog() const noexcept { return protocol.dialogAs<RhythmDialog>(); }

private:
    std::set<int> gatedSources; // the sources the last preview gave pieces
};
