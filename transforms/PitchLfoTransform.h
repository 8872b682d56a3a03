#pragma once

#include "generators/LFODialog.h"
#include "pianoroll/interaction/NoteActions.h"
#include "transforms/GeneratorDialogProtocol.h"
#include "transforms/LfoPreviewSplice.h"

// Pitch LFO regions: the LFO dialog on the range between two pitch points of a note. Every
// preview lays the generated points into the note's pitch curve in the store, in place of the
// range's points and of its own previous preview, and leaves the rest of the curve as other
// edits have it; a curve of fewer than two points gets the end points an LFO needs with the
// first preview. Apply puts the range's points back and stores the result as a region behind one
// undo step, so undoing brings back the note as it was before the opening; Cancel takes the
// preview out, end points included. The region being edited is held by its key, never by its
// place in the note's list. While the dialog is open the roll's LfoDialogLink names the edit: the
// point drags keep the dialog's range in step and the note painter draws the preview. The quick
// LFO stamps the last applied LFO onto the selection.
class PitchLfoTransform
{
public:
    // `lfoSlot` is shared with the expression LFO: one LFO dialog at a time.
    explicit PitchLfoTransform (GeneratorDialogProtocol& lfoSlot) : protocol (lfoSlot) {}

    // Opens on the range between two points of the note, which must lie in order (a range of one
    // point, or reversed, opens nothing). Opening again on the note being edited counts the
    // request's points on the previewed curve, as the roll shows it, and adds again the end
    // points the open edit added.
    void open (const LfoOpenRequest& request);
    void preview (const PointList& generated);
    void apply();
    void cancel();
    // The quick LFO builds a region out of the selected notes: the dialogs previewing them
    // (this one among them) are cancelled first.
    void applyQuick();

    // Where both LFO dialogs stand in a roll of that size.
    static juce::Rectangle<int> dialogBounds (int rollWidth, int rollHeight);

    LFODialog* dialog() const noexcept { return protocol.dialogAs<LFODialog>(); }

private:
    LfoDialogLink& link() const noexcept { return protocol.roll.mouse.lfoDialog; }
    // The note's curve as the user has it without the preview (the ends the opening added
    // included) and where the range lies in it: the link's while the note shows the preview as
    // the link last wrote it, else the note's curve with the preview's points taken out.
    PointList curveWithoutPreview (const NoteData& note, int& from, int& to) const;
    // Writes the note as `curve` makes it, with the curve as Cancel would leave it.
    bool writeStep (const NoteData& note, NoteData written, const PointList& base, int from, int to);
    // What a step wrote, into the link: the curve as the user has it, the range in it and the
    // curve shown.
    void recordShown (PointList base, int from, int to, PointList shown);
    // Brings the edit to the note's present start and length; a moved note previews again on
    // the moved range. False when the note is gone.
    bool followNote();
    // The store rebased the preview: the range is found again on the curve the older dialog's
    // Cancel left, and previews there; Cancel when it is gone.
    void rebased();
    void finish();

    GeneratorDialogProtocol& protocol;
    bool dropFirst = false, dropLast = false; // end points the opening added
};
