#pragma once

#include "pianoroll/interaction/LfoDialogLink.h"
#include "pianoroll/interaction/NoteMenus.h"
#include "pianoroll/interaction/RollViewValues.h"

#include "engine/NoteStore.h"

#include <functional>
#include <set>

// A request to open the pitch LFO dialog on a range of a note's points. A curve of fewer than two
// points first gets the end points an LFO needs (withLfoEndPoints) when `addMissingEnds` is set:
// the dialog adds them as part of its preview, so Cancel takes them back and Apply's one undo
// step holds the curve without them; the range then counts the points with them. "Edit LFO"
// names the region it edits (-1: a new region, or the one whose ends match the range).
struct LfoOpenRequest
{
    int noteId = -1;
    int fromPoint = 0;
    int toPoint = 1;
    int regionIndex = -1;
    bool addMissingEnds = false;
    // Where the two ends an LFO needs go on a curve with no points (the note's own pitch there).
    double endsFrom = 0.0, endsTo = 1.0;
};

// The dialogs and transforms that the keys and menus start. The transforms fill them where the
// program builds the roll; an empty one does nothing.
struct RollDialogSeams
{
    std::function<void()> showArpDialog, showTuneNotesDialog, showUnisonDialog, showChopDialog,
        showSimplifyPitchDialog, showSimplifyExpressionDialog, joinNotes, joinSelectedPoints,
        flipSelectedNotesVertically, reverseSelectedNotes, showStrumDialog, showRampDialog,
        showJoinSettingsDialog, showRhythmDialog, showTunePointsDialog;
    // The quick forms of the keys, acting at once with the settings last kept.
    std::function<void()> applyQuickLfo, applyQuickRamp, applyQuickStrum, applyQuickChop;
    std::function<void (const LfoOpenRequest&)> showPitchLfoDialog;
    std::function<void (int noteId, int laneKind, int fromPoint, int toPoint)> showExpressionLfoDialog;
    // The popup of one expression LFO region ("Edit LFO", "Bake LFO to Points", "Delete LFO").
    std::function<void (int noteId, int regionIndex, juce::Point<float> position)> showExprLfoMenu;
    // The simplification of a stretch of one note's pitch points (the point menu's note).
    std::function<void (int noteId, const std::set<std::pair<int, int>>& points)> showSimplifyPointsDialog;
    // A note's edges moved beside an open expression LFO dialog (a trim, a resize): the dialog
    // follows its segment's points to where the note now has them, and previews there.
    std::function<void (int noteId)> noteRetimedBesideLfo;
    // The store's notes were replaced wholesale: every dialog opened on the notes before closes.
    std::function<void()> documentReplaced;
    // An undo or redo is about to run: every dialog open on the notes runs its Cancel first, so
    // that the step undone is the user's last edit of the document, not the dialog's preview.
    std::function<void()> cancelOpenDialogs;
    // An edit is about to build new notes or regions out of these notes (a cut, a copy, a quick
    // LFO): the dialogs whose previews changed any of them run their Cancel first, as for an undo,
    // so that nothing built from a preview outlives its Cancel. `except` (a dialog slot, or null)
    // is left open: a dialog that builds on its own preview.
    std::function<void (const std::set<int>& noteIds, const void* except)> settlePreviewsOf;
    // An edit is about to change these notes beside what an LFO dialog previews: the LFO dialogs
    // keep their own points apart from the rest of the curve, so they stay open; every other
    // dialog whose preview changed or took out any of these notes runs its Cancel first, newest
    // first, so the edit works on the document.
    std::function<void (const std::set<int>& noteIds)> settleBesideLfo;
    // A press on the note the open pitch LFO dialog edits is that dialog's own range drag: the
    // dialogs newer than it over its notes run their Cancel first, and settleBesideLfo runs for
    // `otherNotes` (the rest of what the press may edit).
    std::function<void (const std::set<int>& otherNotes)> settleForPitchLfoRange;
};

// What the menu actions read and change. The piano roll points these at its own members;
// after an action it re-syncs its view copy of the notes and repaints.
struct RollEditContext
{
    NoteStore& store;
    EditSelection& selection;
    NoteList& noteClipboard;
    double& copiedPitch;
    int& followMode;
    int& followedNoteId;
    double playStartMarker = 0.0;
    RollDialogSeams seams;
    // The pitch LFO dialog's edit while it is open (null: none is).
    const LfoDialogLink* pitchLfo = nullptr;
};

// Before an edit of pitch points (named by their keys): the dialogs previewing their notes run
// their Cancel first, and each point is found again where the roll showed it
// (pointsAtTheSamePlaces): what comes back are the points still to edit, at their indices in the
// curves as the document keeps them. A point only a preview showed is left out.
std::set<std::pair<int, int>> settlePreviewsOfPoints (NoteStore& store, const RollDialogSeams& seams, const PitchPointKeys& points);

// Shared note actions of the note and multi-note menus.
void deleteSelectedNotes (RollEditContext& c);
void setGhostOfSelection (RollEditContext& c);
// The clipboard's copies of the notes `ids` names, in list order, their starts measured from the
// earliest of them. Ctrl+C and the menus' "Copy" both fill the roll's one note clipboard so.
NoteList clipboardCopiesOf (const NoteList& notes, const std::set<int>& ids);
void copyNotesToClipboard (RollEditContext& c, const std::set<int>& ids);
void cutNotesToClipboard (RollEditContext& c, const std::set<int>& ids);
void pasteClipboardAtMarker (RollEditContext& c);
void convertToStandardMidi (RollEditContext& c, const std::set<int>& ids);
void bakeChopOf (RollEditContext& c, int noteId);
void resetColourOf (RollEditContext& c, const std::set<int>& ids); // one undo step

// The Set Pitch rules: notes without points move to the rounded target; bent notes keep their
// number and their curve goes flat at the target. One undo snapshot first.
void setPitchOfNotes (NoteStore& store, const std::set<int>& ids, double target);
void setPitchOfPoints (NoteStore& store, const std::set<std::pair<int, int>>& points, double target);

// The Set Pitch window's OK: reads the typed pitch and applies it in one undo step. Returns the
// reason when the text names no pitch a note can have (nothing changes, no undo step), else an
// empty text.
// The dialogs previewing the notes run their Cancel once the text is read, as before any edit.
juce::String acceptSetPitchForNotes (NoteStore& store, const std::set<int>& ids, const juce::String& text,
                                     const RollDialogSeams& seams = {});
juce::String acceptSetPitchForPoints (NoteStore& store, const PitchPointKeys& points, const juce::String& text,
                                      const RollDialogSeams& seams = {});

// Deletes pitch points, highest index first; a note losing its last point ends at its new last
// point (at least 0.125 beat). One undo snapshot; clears the point selection.
void deletePitchPoints (RollEditContext& c, const std::set<std::pair<int, int>>& points);

// The menus' result handlers; 0 and unknown ids do nothing.
void handleNoteMenuResult (RollEditContext& c, const NoteMenuContext& context, int result);
void handleMultiNoteMenuResult (RollEditContext& c, int noteId, int result);
void handleGhostPopupResult (RollEditContext& c, int noteId, int result);
// The point menu's result over the points it was opened on (by their keys), found in the curves
// as they are when the row is chosen.
void handlePointMenuResult (RollEditContext& c, const PitchPointKeys& points, int result, int menuNoteId = -1);

// The tools popup's result; grid and dialogs come back through `tripletGrid` and the seams.
// "Scale Highlight" and "Computer Keyboard" open the roll's own windows (the roll does that).
void handleToolsMenuResult (RollEditContext& c, bool& tripletGrid, int result);

// The points of one expression curve of a note, as the store shows it now, that an open LFO
// dialog's preview laid there: its own points, nobody else's to edit.
std::set<int> lfoPreviewPointsIn (const NoteStore& store, int noteId, ExpressionKind kind);

// Before an edit of points of one expression curve of a note (the lane's point menu and Delete
// key): the dialogs previewing the note run their Cancel first, newest first. An LFO dialog keeps
// its own points apart and stays open, unless one of the points is its own: then it goes too.
// Each point (named by its key) is then found again where the lane showed it
// (pointsAtTheSamePlaces); what comes back are the indices still to edit, in the curve as it is
// now. A point only a preview showed is left out.
std::set<int> settlePreviewsOfLanePoints (NoteStore& store, const RollDialogSeams& seams, int noteId, ExpressionKind kind,
                                          const std::set<uint32_t>& keys);

// The expression-point popup's result for `noteId`'s curve of `laneKind` (1..3), over the points
// (by their keys) the popup was opened on; "Add LFO..." goes to `showExpressionLfoDialog` (noteId,
// laneKind, lowest index, highest index, in the curve as it is). The rows that read or write the
// points first hand the keys to `settlePoints` (settlePreviewsOfLanePoints, when it is set) and
// work on the indices it gives back.
using SettleCurvePoints = std::function<std::set<int> (const std::set<uint32_t>& keys)>;
void handleExpressionPointPopupResult (NoteStore& store,
                                       const std::function<void (int noteId, int laneKind, int fromPoint, int toPoint)>& showExpressionLfoDialog,
                                       const SettleCurvePoints& settlePoints,
                                       int noteId, int laneKind, const std::set<uint32_t>& pressed, double& laneValueClipboard,
                                       std::set<uint32_t>& lanePointSelection, int& lanePointSelectionNote, int result);
