#pragma once

#include "transforms/GeneratorDialogProtocol.h"

class JoinSettingsDialog;

// Joining the selected notes into one gliding note, merging the selected pitch points, and the
// join settings dialog. Every join that changes the store is one undo step.
class JoinTransform
{
public:
    explicit JoinTransform (PianoRollEditor& roll);

    // Two or more selected notes become one, which is then the only selected note.
    void joinNotes();
    // The selected pitch points merge (two end points of two notes join those notes).
    void joinSelectedPoints();
    // The dialog edits the roll's transition length in place; "Join" joins the selection with
    // its random settings and stays open, "Done" keeps the settings and closes it.
    void showJoinSettingsDialog();

    // The seed of the random glide lengths, which a join with randomize on uses: the dialog's,
    // fresh for every "Join" and for every press of its "Seed" button.
    int joinSeed = 42;

    GeneratorDialogProtocol protocol;

private:
    void takeRandomSettings (const JoinSettingsDialog&);

    PianoRollEditor& roll;
};
