#pragma once

#include "generators/LFODialog.h"
#include "pianoroll/interaction/NoteActions.h"
#include "transforms/GeneratorDialogProtocol.h"
#include "transforms/LfoPreviewSplice.h"

// Pitch LFO regions: the LFO dialog on the range between two pitch points of a note. Every
// preview lays the generated points into the note's pitch curve in the store, in place of the
// range's points and of its own previous preview, and leaves the rest of the curve as other
// edits have it; Apply puts the range's points back and stores the result as a region (one undo
// step, taken before anything changes, so undoing brings back the note as it was, an edited
// region with its generated points); Cancel takes the preview out and gives back what the
// opening took. The region being edited is held by its key, never by its place in the note's
// list. While the dialog is open the roll's LfoDialogLink names the edit: the point drags keep
// the dialog's range in step and the note painter draws the preview. The quick LFO stamps the
// last applied LFO onto the selection.
class PitchLfoTransform
{
public:
    // `lfoSlot` is shared with the expression LFO: one LFO dialog at a time.
    explicit PitchLfoTransform (GeneratorDialogProtocol& lfoSlot) : protocol (lfoSlot) {}

    // Opens on the range between two points of the note, which must lie in order (a range of one
    // point, or reversed, opens nothing). Opening again on the note being edited counts the
    // request's points on the previewed curve, as the roll shows it.
    void open (const LfoOpenRequest& request);
    void preview (const PointList& generated);
    void apply();
    void cancel();
    void applyQuick();

    // Where both LFO dialogs stand in a roll of that size.
    static juce::Rectangle<int> dialogBounds (int rollWidth, int rollHeight);

    LFODialog* dialog() const noexcept { return protocol.dialogAs<LFODialog>(); }

private:
    LfoDialogLink& link() const noexcept { return protocol.roll.mouse.lfoDialog; }
    // The open edit as values, from the link.
    PitchLfoEditValues editValues() const;
    // Registers (or renews) with the store what Cancel would take out of the document.
    void registerRevert();
    // Brings the edit to the note's present start and length; a moved note previews again on
    // the moved range. False when the note is gone.
    bool followNote();
    void finish();

    GeneratorDialogProtocol& protocol;
    bool dropFirst = false, dropLast = false; // end points the caller added for the opening
};
