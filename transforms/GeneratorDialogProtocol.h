#pragma once

#include "engine/NoteStore.h"
#include "generators/DialogRetire.h"
#include "pianoroll/view/PianoRollEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

// What a generator dialog keeps from its opening until Apply or Cancel. What its previews
// changed is not here: the store holds it (NoteStore::previewEdit), and may rebase it when an older
// dialog's preview beneath it is cancelled.
struct GeneratorSession
{
    NoteList sources;              // the notes it works on as they were, in store order
    RollSelection savedSelection;  // the roll's selection at the opening
    std::vector<int> previewIds;   // the notes the last preview added, in the order added
    uint64_t documentGeneration = 0; // the store's when the dialog read the notes it works on
    bool previewOpen = false;      // the store holds a preview of this dialog
};

// The rules every generator dialog of the piano roll follows, for one dialog slot:
//
//  1. Replace: opening a kind whose slot holds a dialog first cancels that dialog through its
//     own cancel, so its previews leave the store and what it removed or ghosted comes back.
//  2. Gather: the notes it works on are copied from the store, with the roll's selection; with
//     nothing to work on no dialog opens.
//  3. Undo: everything a dialog does is one undo step, taken at Apply: it holds the document as
//     Cancel would have left it, so one undo after Apply gives back what the user had, and the
//     history stays in the order the edits were made even when others were made meanwhile. No
//     dialog takes a step when it opens (an LFO's added end points are part of its preview).
//  4. Show: the dialog becomes a child of the roll at its bounds, on top; modeless.
//  5. Preview: every preview is written into the store at once, without an undo step, in one
//     change with what it changed (a save on a host's thread sees both or neither); generated
//     notes are tracked by id and replaced by the next preview; notes changed in place are
//     rewritten from the document's notes as Cancel would leave them, so an edit the user made
//     meanwhile (a note moved or deleted) stays.
//  6. Apply keeps what the last preview wrote; 7. Cancel takes back exactly what the previews
//     changed, on the notes that still exist, and puts the selection back (never a blind undo,
//     which would take back another edit made while the dialog was open).
//  8. Close: the dialog leaves the roll at once and is destroyed from the message loop, so a
//     dialog's own Apply or Cancel button may close it.
//  9. Refresh: after every change the roll re-reads the store and repaints.
// 10. Keep: the store holds what the dialog changed from its opening on, so that a save, and every
//     undo step taken while the dialog is open, holds the document as Cancel would leave it;
//     Cancel's change to the notes is that revert and nothing else.
// 11. Replaced: a dialog whose document was replaced wholesale (a file opened, a host's restore,
//     an undo) runs its cancel, which then finds no preview to revert: nothing of the old notes
//     reaches the new ones. Its handlers do that instead of their own work, and the roll asks
//     for it as soon as it sees the replacement; a preview step that a replacement overtakes is
//     refused by the store. An undo or redo asks every dialog to cancel, the newest first, before
//     it runs. A dialog that holds nothing of the notes stays open (holdsNotes false).
// 12. Stacked: a dialog may open on another one's preview. Cancelling the older one leaves the
//     document as if it had never opened; the store rebases the newer one's preview, which then
//     previews again from its rebased notes (its `rebased` handler), or closes as Cancel when
//     none of its notes is left. The older one acting (a control that previews anew, Apply, or
//     previewing again after a rebase) first cancels the newer dialogs whose previews changed or
//     took out its notes, newest first, then works on its notes as the document keeps them: what
//     it previews or keeps is its own edit, never one made over a newer preview.
//
// Each transform holds one of these per slot and states only what differs. Message thread only;
// the roll outlives it.
class GeneratorDialogProtocol
{
public:
    explicit GeneratorDialogProtocol (PianoRollEditor& rollToUse) : roll (rollToUse) {}
    // A dialog still open is destroyed with its slot without its callbacks running; owners that
    // go while a dialog is open cancel it first (cancelOpen).
    ~GeneratorDialogProtocol();

    GeneratorDialogProtocol (const GeneratorDialogProtocol&) = delete;
    GeneratorDialogProtocol& operator= (const GeneratorDialogProtocol&) = delete;

    PianoRollEditor& roll;
    NoteStore& store() const noexcept { return roll.noteStore; }
    GeneratorSession session;

    //==============================================================================
    // 1. Replace: runs the open dialog's cancel (which closes it); the slot is empty afterwards
    // even when that cancel did not close it.
    void cancelOpen();

    // The same for an owner that goes: the dialog is destroyed at once instead of from the
    // message loop (no callback of it can be running then, and a message still waiting when the
    // program ends would destroy it after the framework's own objects).
    void cancelAndDestroy();

    // Steps 1 and 2 for a dialog on the selected notes: nothing without a selection; the open
    // dialog of this slot is cancelled and the selected notes gathered. False, with nothing
    // changed beyond the cancel, when no selected note is in the store.
    bool beginOnSelection();

    // 2. Gather: the sources become the store's notes whose id is in `ids` (store order) and the
    // saved selection the roll's current one, and the dialog's preview opens in the store; false
    // when none of the ids is in the store.
    bool gather (const std::set<int>& ids);

    // Opens this dialog's preview in the store on the document of `generation`, the store's
    // generation from before the dialog read the notes it works on (gather does it); false when
    // the document was replaced since.
    bool openPreview (uint64_t generation);

    // An edit about to build new notes out of these (a dialog that copies them): the dialogs
    // whose previews changed them in place are cancelled first, as undo does, so that no copy
    // carries a preview past its Cancel; the other form leaves this slot's own dialog open.
    void settlePreviewsOf (const std::set<int>& ids) const;
    void settleOtherPreviewsOf (const std::set<int>& ids) const;

    // 4. Show: the dialog takes the slot, is placed at `bounds` in the roll and shown on top;
    // `cancel` is what step 1 runs when the kind is opened again (or the owner goes).
    // `rebased` is what the dialog does when the store rebased its preview (12. Stacked).
    template <typename Dialog>
    Dialog& show (std::unique_ptr<Dialog> dialog, juce::Rectangle<int> bounds, std::function<void()> cancel,
                  std::function<void()> rebased = {})
    {
        cancelOpen();
        auto& shown = *dialog;
        open = std::move (dialog);
        if (! session.previewOpen)
            session.documentGeneration = store().documentGeneration();
        openDialogToken = std::move (nextDialogToken);
        cancelOpenEdit = std::move (cancel);
        rebasedEdit = std::move (rebased);
        shown.setBounds (bounds);
        roll.addAndMakeVisible (shown);
        shown.toFront (false);
        return shown;
    }

    // A handler for the dialog about to be shown, which runs only while that dialog is the open
    // one. A closed dialog lives on until the message loop destroys it and may still announce a
    // slider's start value meanwhile; its handlers then do nothing, even when the transform that
    // made them is gone.
    template <typename Handler>
    auto whileOpen (Handler handler)
    {
        if (nextDialogToken == nullptr)
            nextDialogToken = std::make_shared<char>();
        // While the token lives, so does this protocol: it owns the token.
        return [this, token = std::weak_ptr<char> (nextDialogToken), handler] (auto&&... args)
        {
            if (token.expired())
                return;
            if (documentReplaced())
                cancelOpen();
            else
                handler (std::forward<decltype (args)> (args)...);
        };
    }

    // 5. Preview: the handler of a control that previews anew (a slider, a field, a shape),
    // which runs only while that dialog is open. Made over a newer dialog's preview, this one's
    // step would take what that preview wrote for the document: the newer dialogs whose previews
    // changed or took out these notes are cancelled first, newest first.
    template <typename Handler>
    auto onPreview (Handler handler)
    {
        return whileOpen ([this, handler] (auto&&... args)
        {
            settleNewerPreviews();
            if (isOpen())
                handler (std::forward<decltype (args)> (args)...);
        });
    }

    // 6. Apply: the handler of the dialog's Apply (or any button that keeps its preview), which
    // runs only while that dialog is open. It keeps only this dialog's own edit: the newer
    // dialogs previewing over its notes are cancelled first, as for a preview; and kept over an
    // older dialog's preview, this one's notes would carry that preview past the older one's
    // Cancel, so the older dialogs whose previews changed these notes in place are cancelled
    // too, this one previews again on what they leave, and then it is kept (nothing when that
    // left it nothing to work on, and it closed).
    template <typename Handler>
    auto onApply (Handler handler)
    {
        return whileOpen ([this, handler] (auto&&... args)
        {
            settleNewerPreviews();
            settleOlderPreviews();
            if (isOpen())
                handler (std::forward<decltype (args)> (args)...);
        });
    }

    // 10. Keep: what this dialog's previews changed, as the store holds it.
    PreviewEdit edit() const { return store().previewEdit (this); }
    // One step of this dialog's preview, written with its edit in one change; false (nothing
    // written) when the document was replaced since the dialog opened on it.
    bool writeStep (PreviewStep& step);
    // Cancel: the store takes the preview back; the newer dialogs whose previews it rebased
    // preview again (or close). Apply: keepPreview leaves the notes as the preview left them.
    // Closing drops a preview still open, keeping the notes.
    void revertPreview();
    void keepPreview() { store().keepPreview (this); }

    // 12. Stacked: what this dialog does when the store rebased its preview (an older dialog's
    // preview beneath it was cancelled), once the newer dialogs over its notes are cancelled.
    // Nothing when no dialog is open.
    void previewRebased();
    // For a dialog that takes its sources out (arpeggio, unison), when its preview was rebased:
    // its sources become the notes it takes out as the older dialog's Cancel left them (notes that
    // dialog made are gone from them); false when none is left.
    bool takeRebasedSources();
    // Set by the owner of every slot: the slots whose previews a cancel rebased, oldest first.
    std::function<void (const std::vector<const void*>& owners)> othersRebased;
    // Set by the owner of every slot: cancels the dialogs of these slots, in the given order.
    std::function<void (const std::vector<const void*>& owners)> cancelOthers;
    // The notes this dialog works on: its sources and every note its preview changed, added or
    // took out.
    std::set<int> notesWorkedOn() const;
    // The older dialogs whose previews changed this one's notes in place are cancelled (onApply).
    void settleOlderPreviews();
    // The newer dialogs whose previews changed or took out this one's notes are cancelled,
    // newest first (onPreview, onApply, and before a rebased preview is made again).
    void settleNewerPreviews();

    // 11. Replaced: the store's notes were replaced wholesale since the open dialog was shown.
    bool documentReplaced() const noexcept
    {
        return holdsNotes && open != nullptr && store().documentGeneration() != session.documentGeneration;
    }

    // False for a dialog that holds nothing of the notes (the join settings): it stays open
    // through a replaced document and an undo.
    bool holdsNotes = true;

    bool isOpen() const noexcept { return open != nullptr; }
    template <typename Dialog>
    Dialog* dialogAs() const noexcept { return dynamic_cast<Dialog*> (open.get()); }

    // 5. Preview notes: the previous preview's notes leave the store and the generated ones
    // enter it, in one change, and are remembered; showPreviewNotes also selects them (the first
    // one focused).
    void showPreviewNotes (const NoteList& generated);
    bool replacePreviewNotes (NoteList generated);
    // The preview notes become the selection, the first one focused (nothing when there are none).
    void selectPreviewNotes();

    // The sources leave the store while the dialog is open (the previews stand in their place);
    // Cancel puts them back with their own ids.
    void takeOutSources();

    // 5. Preview in place: the sources as the document holds them now, that is as this dialog's
    // Cancel would leave them (an edit made meanwhile included), in the order gathered; gone ones
    // are left out.
    NoteList keptSources() const;
    // Writes the results over the notes of their ids as this dialog's preview, in one change: a
    // kept source without a result goes back to its kept state. Notes that are gone are skipped.
    // `kind` is what the results did to the notes' curves, where the dialog knows it.
    bool writePreview (const NoteList& results, CurveChangeKind kind = CurveChangeKind::unsaid);

    // The parts of one step, for a dialog that changes notes in place and generates notes in one
    // preview (the rhythm gate): a step that starts from the dialog's edit, the results written
    // over the kept sources, the generated notes in place of the last preview's; then writeStep,
    // and the generated notes' ids are remembered.
    PreviewStep beginStep() const;
    void changeInPlace (PreviewStep& step, const NoteList& results) const;
    void replaceGenerated (PreviewStep& step, NoteList generated) const;
    bool writeStepWithGenerated (PreviewStep& step);

    // 6. Apply: the one undo step (the document as Cancel would leave it), then the preview
    // becomes the document, in one change. False, with no step, when the preview changed nothing.
    bool applyPreview();

    // The selection becomes `ids`, `focus` the focused note (-1: none); points are deselected.
    void select (const std::set<int>& ids, int focus);
    // The same for the ids of notes the store holds; the focus falls back to the smallest of them.
    void selectExisting (const std::set<int>& ids, int focus);
    // The preview notes the store still holds (after Apply) become the selection, the first of
    // them focused; points are deselected.
    void selectStoredPreviewNotes();

    // 8. Close: the dialog leaves the roll now and is destroyed from the message loop; the
    // session is cleared.
    void close();

    // 9. Refresh: the roll re-reads the store and repaints.
    void refresh();

private:
    std::unique_ptr<juce::Component> open;
    std::function<void()> cancelOpenEdit, rebasedEdit;
    // Alive while the open dialog is open; the handlers made by whileOpen watch it.
    std::shared_ptr<char> openDialogToken, nextDialogToken;
    bool destroyingNow = false;
};
