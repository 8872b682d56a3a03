#pragma once

#include "transforms/GeneratorDialogProtocol.h"
#include "transforms/Simplify.h"

#include <optional>

class SimplifyDialog;

// The three simplify commands: whole pitch curves, the expression lane's curve, and a stretch of
// one note's pitch points. The opening previews at once; every preview starts from the curves as
// the document holds them; Apply keeps the last one behind one undo step; Cancel gives the curves
// back (on the notes that still exist) and leaves no step.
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
