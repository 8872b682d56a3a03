#include "transforms/RollTransforms.h"

#include "transforms/ReverseFlip.h"

RollTransforms::RollTransforms (PianoRollEditor& rollToUse) : roll (rollToUse), rollAlive (&rollToUse)
{
    install();
}

RollTransforms::~RollTransforms()
{
    if (rollAlive == nullptr)
        return;
    for (auto* slot : slots())
        slot->cancelOpen();
    roll.dialogSeams = {};
}

std::vector<GeneratorDialogProtocol*> RollTransforms::slots() noexcept
{
    return { &ramp.slot, &strum.slot, &join.slot, &tune.slot, &simplify.slot };
}

void RollTransforms::install()
{
    installShaping();
}

void RollTransforms::installShaping()
{
    auto& s = roll.dialogSeams;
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

    const auto mirror = [this] (bool (*transform) (NoteStore&, const std::set<int>&))
    {
        return [this, transform]
        {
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
