#include "transforms/RollTransforms.h"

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
    return {};
}

void RollTransforms::install()
{
}
