#include "transforms/RollTransforms.h"

RollTransforms::RollTransforms (PianoRollEditor& rollToUse)
    : arpeggio (rollToUse),
      lfoSlot (rollToUse),
      unison (rollToUse),
      chop (rollToUse),
      rhythmGate (rollToUse),
      roll (rollToUse),
      rollAlive (&rollToUse)
{
    install();
}

RollTransforms::~RollTransforms()
{
    if (rollAlive == nullptr)
        return;
    for (auto* slot : slots())
        slot->cancelAndDestroy();
    roll.dialogSeams = {};
}

std::vector<GeneratorDialogProtocol*> RollTransforms::slots() noexcept
{
    return { &arpeggio.protocol, &lfoSlot, &unison.protocol, &chop.protocol, &rhythmGate.protocol };
}

void RollTransforms::install()
{
    auto& s = roll.dialogSeams;
    s.showArpDialog = [this] { arpeggio.open(); };
    s.showPitchLfoDialog = [this] (const LfoOpenRequest& request) { pitchLfo.open (request); };
    s.applyQuickLfo = [this] { pitchLfo.applyQuick(); };
    s.showExpressionLfoDialog = [this] (int noteId, int lane, int from, int to) { expressionLfo.open (noteId, lane, from, to); };
    s.showExprLfoMenu = [this] (int noteId, int region, juce::Point<float> position)
    {
        expressionLfo.showRegionMenu (noteId, region, position);
    };
    s.showUnisonDialog = [this] { unison.open(); };
    s.showChopDialog = [this] { chop.open(); };
    s.applyQuickChop = [this] { chop.applyQuick(); };
    s.showRhythmDialog = [this] { rhythmGate.open(); };
}
