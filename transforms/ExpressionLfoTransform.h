#pragma once

#include "generators/LFODialog.h"
#include "transforms/GeneratorDialogProtocol.h"
#include "transforms/LfoPreviewSplice.h"

#include <optional>

// Expression LFO regions: the LFO dialog on the segment between two points of a note's pressure,
// slide or pan curve, riding the straight line between them on the dialog's -6..+6 scale. Every
// preview lays the generated points into the curve in the store, in place of the segment's points
// and of its own previous preview, and leaves the rest of the curve as other edits have it; Apply
// puts the segment's points back and stores a region anchored to the two points (one undo step);
// Cancel takes the preview out, the curve's edited flag as it was. The region menu edits, bakes or
// deletes a region.
class ExpressionLfoTransform
{
public:
    // `lfoSlot` is shared with the pitch LFO: one LFO dialog at a time.
    explicit ExpressionLfoTransform (GeneratorDialogProtocol& lfoSlot) : protocol (lfoSlot) {}

    // Lane numbers: 1 pressure, 2 slide, anything else pan.
    // Opening again on the curve being edited counts the request's points on the previewed
    // curve, as the lane shows it.
    void open (int noteId, int lane, int fromPoint, int toPoint);
    void preview (const PointList& generated);
    void apply();
    void cancel();

    // The popup of one region: 1 "Edit LFO", 2 "Bake LFO to Points", 3 "Delete LFO".
    void showRegionMenu (int noteId, int regionIndex, juce::Point<float> position);
    void regionMenuChosen (int noteId, int regionIndex, int result);
    // "Edit LFO": the region leaves the note behind the dialog's undo step and the dialog opens
    // on its segment; Cancel puts it back. Nothing happens when its ends form no segment.
    void editRegion (int noteId, int regionIndex);
    // The region's generated points replace its segment of the curve (one undo step).
    void bakeRegion (int noteId, int regionIndex);
    void deleteRegion (int noteId, int regionIndex);

    static ExpressionKind kindOfLane (int lane) noexcept;

    LFODialog* dialog() const noexcept { return protocol.dialogAs<LFODialog>(); }

private:
    // What the open edit needs for apply and cancel.
    struct Edit
    {
        int noteId = -1;
        ExpressionKind kind = ExpressionKind::pressure;
        int fromPoint = -1, toPoint = -1; // the segment's ends in savedCurve
        PointList savedCurve;             // the curve as the user has it, the segment's points included
        PointList openedCurve;            // the curve and its edited flag at the opening
        bool openedEdited = false;
        PointList shown;                  // the curve as the latest preview wrote it
        int shownAt = 0, shownCount = 0;  // the preview's own points in it
        double noteStart = 0.0, noteLength = 1.0; // the timing every list here is in
        std::optional<ExprLfoRegion> removedRegion; // "Edit LFO": the region to put back on cancel
    };

    // Opens on a segment after the replace rule ran; false (nothing changed) when it is no segment.
    bool openOn (int noteId, ExpressionKind kind, int fromPoint, int toPoint, std::optional<ExprLfoRegion> removed);
    ExpressionLfoEditValues editValues() const;
    void registerRevert();
    // Brings the edit to the note's present start and length; a moved note previews again on
    // the moved segment. False when the note is gone.
    bool followNote();
    void finish();

    GeneratorDialogProtocol& protocol;
    Edit edit;
};
