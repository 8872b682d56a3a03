#pragma once

#include "pianoroll/view/PianoRollEditor.h"
#include "transforms/GeneratorDialogProtocol.h"
#include "transforms/JoinOnSelection.h"
#include "transforms/RampOnSelection.h"
#include "transforms/SimplifyOnSelection.h"
#include "transforms/StrumOnSelection.h"
#include "transforms/TuneOnSelection.h"

#include <vector>

// Everything the transforms put into a piano roll: the generator and transform dialogs with
// their previews, and the seams of the roll's keys and menus that start them. The program builds
// one beside each roll it creates (the editor window does, once); it must go before the roll.
// Building it installs it; destroying it cancels every dialog still open (nothing it removed or
// ghosted stays lost) and empties the seams again.
class RollTransforms
{
public:
    explicit RollTransforms (PianoRollEditor& roll);
    ~RollTransforms();

    RollTransforms (const RollTransforms&) = delete;
    RollTransforms& operator= (const RollTransforms&) = delete;

private:
    void install();
    // Every dialog slot, for the cancel at the end.
    std::vector<GeneratorDialogProtocol*> slots() noexcept;

    PianoRollEditor& roll;
    juce::Component::SafePointer<PianoRollEditor> rollAlive;

    // Ramps, strums, joins, tuning and simplification.
    RampOnSelection ramp { roll };
    StrumOnSelection strum { roll };
    JoinOnSelection join { roll };
    TuneOnSelection tune { roll };
    SimplifyOnSelection simplify { roll };
    void installShaping();
};
