/*
 * Connects the transforms to the roll: the seams of its keys and menus lead to the transform that
 * handles them, and previews that stand in each other's way are closed or run again. The store
 * names the owners of its previews as bare pointers, which slotOf turns back into dialog slots for
 * the cancels and reruns. Construction installs the hooks and seams; destruction cancels the slots
 * first and then empties the seams, whose lambdas hold this object.
 */
#include "transforms/RollTransforms.h"

#include "transforms/ReverseFlip.h"

#include <algorithm>

// pitchLfo and expressionLfo take lfoSlot in their member initialisers, so its declaration must
// stay ahead of theirs.
RollTransforms::RollTransforms (PianoRollEditor& rollToUse)
    : arpeggio (rollToUse),
      lfoSlot (rollToUse),
      unison (rollToUse),
      chop (rollToUse),
      rhythmGate (rollToUse),
      ramp (rollToUse),
      strum (rollToUse),
      join (rollToUse),
      tune (rollToUse),
      simplify (rollToUse),
      roll (rollToUse),
      rollAlive (&rollToUse)
{
    install();
}

RollTransforms::~RollTransforms()
{
    // Once the roll is gone the reference to it must not be used, so nothing is cancelled and no
    // seam is emptied.
    if (rollAlive == nullptr)
        return;
    for (auto* slot : slotsNewestFirst())
        slot->cancelAndDestroy();
    roll.dialogSeams = {};
}

// The two LFO dialogs appear once, through lfoSlot. A new slot has to be listed here, or the
// hooks, the lookup and the bulk cancels miss it.
std::vector<GeneratorDialogProtocol*> RollTransforms::slots() noexcept
{
    return { &arpeggio.protocol, &lfoSlot, &unison.protocol, &chop.protocol, &rhythmGate.protocol,
             &ramp.protocol, &strum.protocol, &join.protocol, &tune.protocol, &simplify.protocol };
}

// Compares addresses only, so an owner that is none of these slots is not dereferenced.
GeneratorDialogProtocol* RollTransforms::slotOf (const void* owner) noexcept
{
    for (auto* slot : slots())
        if (slot == owner)
            return slot;
    return nullptr;
}

std::vector<GeneratorDialogProtocol*> RollTransforms::slotsNewestFirst() noexcept
{
    // The order the store holds their previews in; slots it holds none of (a dialog that holds
    // no notes, or one whose document was replaced) follow.
    std::vector<GeneratorDialogProtocol*> ordered;
    for (const auto* owner : roll.noteStore.previewOwners())
        if (auto* slot = slotOf (owner))
            ordered.push_back (slot);
    // The search keeps a slot the store has already placed from being listed, and so cancelled,
    // twice.
    for (auto* slot : slots())
        if (std::find (ordered.begin(), ordered.end(), slot) == ordered.end())
            ordered.push_back (slot);
    return ordered;
}

void RollTransforms::cancelSlots (const std::vector<const void*>& owners, const void* except)
{
    // A null `except` spares no slot.
    for (const auto* owner : owners)
        if (auto* slot = slotOf (owner); slot != nullptr && slot != except)
            slot->cancelOpen();
}

void RollTransforms::settleSlots (const std::vector<const void*>& owners, const void* except)
{
    if (owners.empty())
        return;
    const auto kept = roll.selection;
    cancelSlots (owners, except);
    roll.selection = kept;
    // The ids of the selected notes, the focused note and the notes of selected points are
    // collected in a set of their own, so the loop below does not walk the selection while
    // forget() works on it.
    std::set<int> named (kept.selectedNoteIds.begin(), kept.selectedNoteIds.end());
    named.insert (kept.selectedNoteId);
    for (const auto& point : kept.selectedPointKeys)
        named.insert (point.first);
    for (const int id : named)
        if (roll.noteStore.findNote (id) == nullptr)
            roll.selection.forget (id);
}

// hasPreview is asked at each slot's turn, not up front, so a slot whose preview has gone by then
// is passed over.
void RollTransforms::previewsRebased (const std::vector<const void*>& owners)
{
    // Oldest first: each previews again over what the ones before it show.
    for (const auto* owner : owners)
        if (auto* slot = slotOf (owner); slot != nullptr && roll.noteStore.hasPreview (slot))
            slot->previewRebased();
}

void RollTransforms::install()
{
    for (auto* slot : slots())
    {
        slot->othersRebased = [this] (const std::vector<const void*>& owners) { previewsRebased (owners); };
        slot->cancelOthers = [this] (const std::vector<const void*>& owners) { cancelSlots (owners, nullptr); };
    }

    auto& s = roll.dialogSeams;
    s.showArpDialog = [this] { arpeggio.open(); };
    s.showPitchLfoDialog = [this] (const LfoOpenRequest& request) { pitchLfo.open (request); };
    s.applyQuickLfo = [this] { pitchLfo.applyQuick(); };
    s.showExpressionLfoDialog = [this] (int noteId, int lane, int from, int to) { expressionLfo.open (noteId, lane, from, to); };
    s.showExprLfoMenu = [this] (int noteId, int region, juce::Point<float> position)
    {
        expressionLfo.showRegionMenu (noteId, region, position);
    };
    s.noteRetimedBesideLfo = [this] (int noteId) { expressionLfo.followRetimedNote (noteId); };
    s.showUnisonDialog = [this] { unison.open(); };
    s.showChopDialog = [this] { chop.open(); };
    s.applyQuickChop = [this] { chop.applyQuick(); };
    s.showRhythmDialog = [this] { rhythmGate.open(); };

    s.showRampDialog = [this] { ramp.showRampDialog(); };
    s.applyQuickRamp = [this] { ramp.applyQuickRamp(); };
    s.showStrumDialog = [this] { strum.showStrumDialog(); };
    s.applyQuickStrum = [this] { strum.applyQuickStrum(); };
    s.joinNotes = [this] { join.joinNotes(); };
    s.joinSelectedPoints = [this] { join.joinSelectedPoints(); };
    s.showJoinSettingsDialog = [this] { join.showJoinSettingsDialog(); };
    s.showTuneNotesDialog = [this] { tune.showTuneNotesDialog(); };
    s.showTunePointsDialog = [this] { tune.showTunePointsDialog(); };
    s.showSimplifyPitchDialog = [this] { simplify.showSimplifyPitchDialog(); };
    s.showSimplifyExpressionDialog = [this] { simplify.showSimplifyExpressionDialog(); };
    s.showSimplifyPointsDialog = [this] (int noteId, const std::set<std::pair<int, int>>& points)
    {
        simplify.showSimplifyPointsDialog (noteId, points);
    };

    s.documentReplaced = [this]
    {
        // The loop runs over a list made beforehand, so cancels that change the store's owners do
        // not disturb it.
        for (auto* slot : slotsNewestFirst())
            if (slot->documentReplaced())
                slot->cancelOpen();
    };
    s.cancelOpenDialogs = [this]
    {
        // Dialogs whose slot holds no notes stay open.
        for (auto* slot : slotsNewestFirst())
            if (slot->holdsNotes)
                slot->cancelOpen();
    };
    s.settlePreviewsOf = [this] (const std::set<int>& ids, const void* except)
    {
        // The owners are looked up before any cancel, so `ids` may be the roll's live selection,
        // which settleSlots rewrites.
        settleSlots (roll.noteStore.previewsOver (ids), except);
    };
    // The LFO slot is the exception, so an edit beside an open LFO dialog does not close that
    // dialog.
    const auto settleBesideLfo = [this] (const std::set<int>& ids)
    {
        settleSlots (roll.noteStore.previewsOver (ids), &lfoSlot);
    };
    s.settleBesideLfo = settleBesideLfo;
    // Holds its own copy of settleBesideLfo, a local that ends with install().
    s.settleForPitchLfoRange = [this, settleBesideLfo] (const std::set<int>& otherNotes)
    {
        lfoSlot.settleNewerPreviews();
        settleBesideLfo (otherNotes);
    };

    // The two mirrors need no dialog: one undo step each, then the roll shows them. They turn
    // the notes as the document keeps them: the dialogs previewing them close first.
    const auto mirror = [this] (bool (*transform) (NoteStore&, const std::set<int>&))
    {
        return [this, transform]
        {
            roll.dialogSeams.settlePreviewsOf (roll.selection.selectedNoteIds, nullptr);
            // The selection is read again here, since settling may have dropped notes from it. On
            // false nothing was changed, so the roll is not refreshed.
            if (transform (roll.noteStore, roll.selection.selectedNoteIds))
            {
                roll.syncNotesFromModel();
                roll.repaint();
            }
        };
    };
    s.reverseSelectedNotes = mirror (&reverseSelectedNotes);
    s.flipSelectedNotesVertically = mirror (&flipSelectedNotesVertically);
}
