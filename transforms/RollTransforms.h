#pragma once

#include "pianoroll/view/PianoRollEditor.h"
#include "transforms/ArpeggioTransform.h"
#include "transforms/ChopTransform.h"
#include "transforms/ExpressionLfoTransform.h"
#include "transforms/GeneratorDialogProtocol.h"
#include "transforms/JoinTransform.h"
#include "transforms/PitchLfoTransform.h"
#include "transforms/RampTransform.h"
#include "transforms/RhythmGateTransform.h"
#include "transforms/SimplifyTransform.h"
#include "transforms/StrumTransform.h"
#include "transforms/TuneTransform.h"
#include "transforms/UnisonTransform.h"

#include <vector>

// Everything the transforms put into a piano roll: the generator and transform dialogs with
// their previews, and the seams of the roll's keys and menus that start them. The program builds
// one beside each roll it creates (the editor window does, once); it must go before the roll.
// Building it installs it; destroying it cancels every dialog still open, the newest first
// (nothing it removed or ghosted stays lost), and empties the seams again.
class RollTransforms
{
public:
    explicit RollTransforms (PianoRollEditor& roll);
    ~RollTransforms();

    RollTransforms (const RollTransforms&) = delete;
    RollTransforms& operator= (const RollTransforms&) = delete;

    ArpeggioTransform arpeggio;
    // The pitch and the expression LFO share one dialog slot.
    GeneratorDialogProtocol lfoSlot;
    PitchLfoTransform pitchLfo { lfoSlot };
    ExpressionLfoTransform expressionLfo { lfoSlot };
    UnisonTransform unison;
    ChopTransform chop;
    RhythmGateTransform rhythmGate;
    RampTransform ramp;
    StrumTransform strum;
    JoinTransform join;
    TuneTransform tune;
    SimplifyTransform simplify;

private:
    void install();
    // Every dialog slot, for the cancel at the end.
    std::vector<GeneratorDialogProtocol*> slots() noexcept;
    // The slot that is this preview owner, null when none is.
    GeneratorDialogProtocol* slotOf (const void* owner) noexcept;
    // The slots in the order every bulk cancel runs: the newest preview first.
    std::vector<GeneratorDialogProtocol*> slotsNewestFirst() noexcept;
    // A cancel rebased these slots' previews (oldest first): each previews again or closes.
    void previewsRebased (const std::vector<const void*>& owners);
    // Cancels the dialogs of these slots in the given order, all but `except`'s.
    void cancelSlots (const std::vector<const void*>& owners, const void* except);
    // The same before a user's edit of what is selected now: each cancelled dialog puts back the
    // selection it saved when it opened, which is not what the user acts on, so the selection
    // stays as the user left it, less the notes the cancels took away.
    void settleSlots (const std::vector<const void*>& owners, const void* except);

    PianoRollEditor& roll;
    juce::Component::SafePointer<PianoRollEditor> rollAlive;
};
