#pragma once

#include "generators/ArpDialog.h"
#include "transforms/GeneratorDialogProtocol.h"

// The arpeggio on the selection: while its dialog is open the selected notes leave the store and
// the arpeggio of the dialog's settings stands in their place, selected. Apply keeps it behind one
// undo step that brings the chord back; Cancel puts the chord back with its own ids and selection
// and leaves no step.
class ArpeggioTransform
{
public:
    explicit ArpeggioTransform (PianoRollEditor& roll) : protocol (roll) {}

    // Opens the dialog on the selected notes; nothing without a selection found in the store.
    void open();
    void preview (const NoteList& generated);
    void apply();
    void cancel();
    // The store rebased the preview: the arpeggio of the notes left, or Cancel with none.
    void rebased();

    // Where the dialog stands over notes whose mean position in the roll is (ax, ay).
    static juce::Rectangle<int> dialogBounds (float ax, float ay, int rollWidth, int rollHeight);

    GeneratorDialogProtocol protocol;
    ArpDialog* dialog() const noexcept { return protocol.dialogAs<ArpDialog>(); }
};
