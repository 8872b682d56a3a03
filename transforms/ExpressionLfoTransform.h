#pragma once

#include "generators/LFODialog.h"
#include "transforms/GeneratorDialogProtocol.h"
#include "transforms/LfoPreviewSplice.h"


// Expression LFO regions: the LFO dialog on the segment between two points of a note's pressure,
// slide or pan curve, riding the straight line between them on the dialog's -6..+6 scale. Every
// preview lays the generated points into the curve in the store, in place of the segment's points
// and of its own previous preview, and leaves the rest of the curve as other edits have it; Apply
// puts the segment's points back and stores a region anchored to the two points behind one undo
// step; Cancel takes the preview out, the curve's edited flag as it was. The region menu edits,
// bakes or deletes a region; "Edit LFO" takes the region out as part of the preview.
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
    // The note's edges moved (a trim, a resize): the segment follows its points and previews
    // there, so that the store's preview is written on the note as the trim left it. A trim that
    // took a point of the segment away leaves nothing to lay the LFO on: Apply goes as Cancel.
    void followRetimedNote (int noteId);

    // The popup of one region: 1 "Edit LFO", 2 "Bake LFO to Points", 3 "Delete LFO".
    void showRegionMenu (int noteId, int regionIndex, juce::Point<float> position);
    void regionMenuChosen (int noteId, int regionIndex, int result);
    // "Edit LFO": the region leaves the note with the dialog's first preview and the dialog opens
    // on its segment; Cancel puts it back, Apply's one undo step holds it. Nothing happens when
    // its ends form no segment.
    void editRegion (int noteId, int regionIndex);
    // The region's generated points replace its segment of the curve (one undo step). Both work
    // on the region as the document keeps it: the dialogs previewing the note close first
    // (settleBeforeRegionRow), and a region only a preview showed is left alone.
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
        PointList openedCurve;            // the curve and its edited flag as Cancel leaves them
        bool openedEdited = false;
        PointList shown;                  // the curve as the latest preview wrote it
        int shownAt = 0, shownCount = 0;  // the preview's own points in it
        double noteStart = 0.0, noteLength = 1.0; // the timing every list here is in
        // The segment's ends the opening put in for a region whose end lies on no point (holding
        // the region's own end there): the preview's, gone again with Apply and Cancel alike.
        bool addedStart = false, addedEnd = false;
        // Those of a new LFO hold the drawn curve at the note's edge: Apply keeps them, the new
        // region lying on them.
        bool addedEndsStay = false;
    };

    // Opens on a segment after the replace rule ran, taking out the region of that index (-1:
    // none) with the first preview; false (nothing changed) when it is no segment. `withEnds`,
    // where given, is the curve with the ends the opening puts in (`addedStart`, `addedEnd`).
    bool openOn (int noteId, ExpressionKind kind, int fromPoint, int toPoint, int removedRegion, const PointList* withEnds = nullptr,
                 bool addedStart = false, bool addedEnd = false);
    // A curve holding the segment [from, to] without the ends the opening put in.
    PointList withoutAddedEnds (PointList curve, int from, int to) const;
    // The curve as the user has it without the preview, and where the segment lies in it.
    PointList curveWithoutPreview (const NoteData& note, int& from, int& to) const;
    // Writes the note as this edit's preview, with the curve as Cancel would leave it.
    bool writeStep (const NoteData& note, NoteData written, const PointList& base, int from, int to);
    // What a step wrote: the curve as the user has it, the segment in it and the curve shown.
    void recordShown (PointList base, int from, int to, PointList shown);
    // Brings the edit to the note's present length; a resized note previews again on the moved
    // segment. False when the note is gone.
    bool followNote();
    // The store rebased the preview: the segment is found again on the curve the older dialog's
    // Cancel left, and previews there; Cancel when it is gone.
    void rebased();
    // Hands the dialog the segment's chord and range (which previews).
    void showSegment();
    // The segment's two points are still in the curve.
    bool segmentStands() const noexcept;
    void finish();
    // Before a region row changes the region at `regionIndex` as the lane showed it: the dialogs
    // previewing the note close as Cancel, newest first. This dialog keeps its own points apart
    // and stays open, unless its segment lies in the region's stretch of the curve and the row
    // writes there (`writesCurve`). Returns the region's index in the note as it is then, found
    // by its curve and span; -1 when only a preview showed it.
    int settleBeforeRegionRow (int noteId, int regionIndex, bool writesCurve);

    GeneratorDialogProtocol& protocol;
    Edit edit;
};
