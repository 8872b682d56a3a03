#pragma once

#include "generators/UnisonDialog.h"
#include "transforms/GeneratorDialogProtocol.h"

// Unison on the focused note: while the dialog is open the note leaves the store and its
// detuned voices stand in its place, selected. Apply keeps the voices behind one undo step that
// brings the note back, or the note itself when there are none (detune 0); Cancel puts the note
// back with its own id, selected. Asked for again while open (the focus is then a voice), it
// opens again on the note.
class UnisonTransform
{
public:
    explicit UnisonTransform (PianoRollEditor& roll) : protocol (roll) {}

    void open();
    void preview (const NoteList& voices);
    void apply();
    void cancel();
    // The store rebased the preview: voices of the note as it is left, or Cancel without it.
    void rebased();

    static juce::Rectangle<int> dialogBounds (int rollWidth, int rollHeight);

    GeneratorDialogProtocol protocol;
    UnisonDialog* dialog() const noexcept { return protocol.dialogAs<UnisonDialog>(); }

private:
    // Puts the note back, selected and focused.
    void restoreSource();
};
