#pragma once

#include "generators/LFODialog.h"
#include "pianoroll/interaction/NoteActions.h"
#include "transforms/GeneratorDialogProtocol.h"

// Pitch LFO regions: the LFO dialog on the range between two pitch points of a note. Every
// preview lays the generated points into the note's pitch curve in the store; Apply puts the curve
// back and stores the result as a region (one undo step, taken after everything was put back, so
// undoing brings back the note as it was, an edited region with its generated points); Cancel puts
// back the curve and the edited region's points. While the dialog is open the roll's
// LfoDialogLink names the edit: the point drags keep the dialog's range in step and the note
// painter draws the preview. The quick LFO stamps the last applied LFO onto the selection.
class PitchLfoTransform
{
public:
    // `lfoSlot` is shared with the expression LFO: one LFO dialog at a time.
    explicit PitchLfoTransform (GeneratorDialogProtocol& lfoSlot) : protocol (lfoSlot) {}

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
    // Writes back the curve and the edited region's generated points as they were at the opening.
    void putBack (const PointList& curve);
    void finish();

    GeneratorDialogProtocol& protocol;
    PointList savedGeneratedPoints; // the edited region's points, emptied in the store while open
    bool endPointsAdded = false;     // the caller added the end points behind the dialog's step
    PointList pointsBefore;          // the curve before those end points
};
