#pragma once

#include "transforms/GeneratorDialogProtocol.h"
#include "transforms/Simplify.h"

#include <optional>

class SimplifyDialog;

// The three simplify commands: whole pitch curves, the expression lane's curve, and a stretch of
// one note's pitch points. The opening takes the one undo step and previews at once; every
// preview starts from the curves as they were; Apply keeps the last one; Cancel puts the notes
// back whole and takes the step back again.
class SimplifyTransform
{
public:
    explicit SimplifyTransform (PianoRollEditor& roll);

    void showSimplifyPitchDialog();
    void showSimplifyExpressionDialog();
    void showSimplifyPointsDialog (int noteId, const std::set<std::pair<int, int>>& points);

    GeneratorDialogProtocol protocol;

private:
    void open (SimplifyScope scope);
    void preview (int count);
    void apply();
    void cancel();

    PianoRollEditor& roll;
    std::optional<SimplifyScope> scope;
};
