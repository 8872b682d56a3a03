#include "tests/transforms/DialogCases.h"

#include <array>

// The older dialog of a stack is a user's too: its slider moved again, or its Apply pressed,
// while newer dialogs preview over the same notes. Whatever it does, the document, every host
// save and every undo step hold only what the user made or accepted: its Apply keeps its own edit
// as it makes it alone on the document, one Ctrl+Z then gives the document back, and Cancel of
// every dialog leaves the document as it was. Driven as a user does: keys, menu rows, the
// dialogs' own sliders and buttons, the processor's state calls.
namespace
{
using namespace dialogcases;

// A dialog of the stack and how the user opens it over the ones before it.
struct Layer
{
    std::function<void (TransformWorld&)> open;
    const DialogCase* dialog;
};

struct Stack
{
    const char* name;
    std::function<void (TransformWorld&)> setUp; // the notes, selected
    std::vector<Layer> layers;                   // oldest first
};

void selectedWiggle (TransformWorld& w) { addAndSelect (w, { wiggle (60, 0, 4, 20) }); }

void openRamp (TransformWorld& w) { w.key ('r', ctrl); }
void openSimplify (TransformWorld& w) { w.key ('q', ctrl); }
void openPitchLfo (TransformWorld& w) { w.key ('l', ctrl); }

// The ramp on the note the rhythm gate silences (the gate's source, selected again).
void openRampOnTheSilencedNote (TransformWorld& w)
{
    for (const auto& n : w.store.getNotes())
        if (n.ghosted)
            w.select ({ n.id });
    ASSERT_EQ (w.roll->selection.selectedNoteIds.size(), 1u) << "the gate silences its note";
    w.key ('r', ctrl);
}

// The arpeggio from one unison voice's menu: the voices are selected, so it takes them all.
void arpeggiateTheVoices (TransformWorld& w)
{
    w.rightClick (spot (2.0, 60));
    w.choose (MultiNoteMenuItem::arpeggiate);
}

const Stack stacks[] = {
    { "RampThenSimplify", selectedWiggle, { { openRamp, &ramp() }, { openSimplify, &simplify() } } },
    { "SimplifyThenPitchLfo", selectedWiggle, { { openSimplify, &simplify() }, { openPitchLfo, &pitchLfo() } } },
    { "RampThenPitchLfo", selectedWiggle, { { openRamp, &ramp() }, { openPitchLfo, &pitchLfo() } } },
    { "RampThenPitchLfoThenSimplify", selectedWiggle,
      { { openRamp, &ramp() }, { openPitchLfo, &pitchLfo() }, { openSimplify, &simplify() } } },
    { "RhythmGateThenRampOnTheSilencedNote", rhythmGate().setUp,
      { { rhythmGate().open, &rhythmGate() }, { openRampOnTheSilencedNote, &ramp() } } },
    { "StrumThenRamp", strum().setUp, { { strum().open, &strum() }, { openRamp, &ramp() } } },
    { "UnisonThenArpeggioOfItsVoices", unison().setUp, { { unison().open, &unison() }, { arpeggiateTheVoices, &arpeggio() } } },
};

// The stack's notes, selected, after an edit of the user's own. Hands back the document before
// that edit.
NoteList prepare (DocumentWorld& w, const Stack& stack) { return afterTheUsersDrag (w, stack.setUp).second; }

// Every dialog of the stack opened over the ones before it, each previewing.
void openEveryLayer (DocumentWorld& w, const Stack& stack)
{
    for (const auto& layer : stack.layers)
    {
        layer.open (w);
        drainMessages();
        ASSERT_TRUE (layer.dialog->isOpen (w)) << layer.dialog->name << " opened over the dialogs before it";
        layer.dialog->turn (w);
    }
}

// The stack's notes after the user's drag, with every dialog of the stack open over them.
struct StackWorld : DocumentWorld
{
    explicit StackWorld (const Stack& stack)
    {
        beforeTheDrag = prepare (*this, stack);
        document = byId (store.getNotes());
        openEveryLayer (*this, stack);
    }

    NoteList beforeTheDrag; // the document before the user's drag
    NoteList document;      // the document the dialogs opened on, by id
};

void undo (DocumentWorld& w)
{
    w.key ('z', ctrl);
    w.paintFrame();
    drainMessages();
}

// The notes as the oldest dialog alone leaves them: opened on the document, previewing, its
// slider moved to `turns` values in turn, then applied when `applied`.
NoteList oldestAlone (const Stack& stack, int turns, bool applied)
{
    DocumentWorld w;
    prepare (w, stack);
    const auto& oldest = stack.layers.front();
    oldest.open (w);
    drainMessages();
    if (! oldest.dialog->isOpen (w))
        return {};
    for (int k = 0; k < turns; ++k)
        oldest.dialog->turnTo (w, k);
    if (applied)
    {
        oldest.dialog->apply (w);
        drainMessages();
    }
    return byPlace (w.store.getNotes());
}

//==============================================================================
// (a) The oldest dialog's slider moved again under the newer previews: a host save right then
// holds the document, and cancelling every dialog, newest first or oldest first, leaves it as it
// was with no undo step of the dialogs'.
enum class CancelOrder { newestFirst, oldestFirst };

class OldestSliderMovedUnderNewerPreviews : public ::testing::TestWithParam<std::tuple<const Stack*, CancelOrder>>
{
};

TEST_P (OldestSliderMovedUnderNewerPreviews, NothingOfAnyPreviewIsKept)
{
    const auto& stack = *std::get<0> (GetParam());
    const auto order = std::get<1> (GetParam());
    StackWorld w (stack);
    if (HasFatalFailure())
        return;
    const auto& document = w.document;
    const auto& beforeTheDrag = w.beforeTheDrag;

    const auto& oldest = *stack.layers.front().dialog;
    oldest.turnTo (w, 1);
    drainMessages();
    ASSERT_TRUE (oldest.isOpen (w));
    EXPECT_TRUE (sameNotes (savedByTheHost (w), byPlace (document))) << "a save while the older slider moves";
    EXPECT_TRUE (sameNotes (byPlace (w.store.getNotes()), oldestAlone (stack, 2, false)))
        << "the oldest dialog previews on the document as it would alone";

    auto layers = stack.layers;
    if (order == CancelOrder::newestFirst)
        std::reverse (layers.begin(), layers.end());
    for (const auto& layer : layers)
    {
        if (layer.dialog->isOpen (w))
            layer.dialog->cancel (w);
        drainMessages();
        EXPECT_TRUE (sameNotes (savedByTheHost (w), byPlace (document))) << "after " << layer.dialog->name << "'s Cancel";
    }
    for (const auto& layer : stack.layers)
        EXPECT_FALSE (layer.dialog->isOpen (w)) << layer.dialog->name;
    EXPECT_TRUE (sameNotes (byId (w.store.getNotes()), document, CompareIds::yes)) << "the document as it was";
    EXPECT_TRUE (sameNotes (savedByTheHost (w), byPlace (document)));

    // The dialogs left no undo step: one Ctrl+Z undoes the user's drag.
    undo (w);
    EXPECT_TRUE (sameNotes (byId (w.store.getNotes()), beforeTheDrag, CompareIds::yes)) << "undo: the drag undone";
}

std::string movedCaseName (const ::testing::TestParamInfo<OldestSliderMovedUnderNewerPreviews::ParamType>& info)
{
    return std::string (std::get<0> (info.param)->name)
         + (std::get<1> (info.param) == CancelOrder::newestFirst ? "CancelledNewestFirst" : "CancelledOldestFirst");
}

INSTANTIATE_TEST_SUITE_P (Stacks, OldestSliderMovedUnderNewerPreviews,
                          ::testing::Combine (::testing::ValuesIn (pointersTo (stacks)),
                                              ::testing::Values (CancelOrder::newestFirst, CancelOrder::oldestFirst)),
                          movedCaseName);

//==============================================================================
// Three dialogs on one note cancelled in every order: a dialog previewing again after an older
// one's Cancel beneath it does so on the document, never on a newer one's preview.
const Stack triples[] = {
    stacks[3],
    { "SimplifyThenRampThenPitchLfo", selectedWiggle,
      { { openSimplify, &simplify() }, { openRamp, &ramp() }, { openPitchLfo, &pitchLfo() } } },
};

class ThreeDialogsCancelledInAnyOrder : public ::testing::TestWithParam<std::tuple<const Stack*, std::array<int, 3>>>
{
};

TEST_P (ThreeDialogsCancelledInAnyOrder, LeaveTheDocumentAsItWas)
{
    const auto& stack = *std::get<0> (GetParam());
    ASSERT_EQ (stack.layers.size(), 3u);
    StackWorld w (stack);
    if (HasFatalFailure())
        return;
    const auto& document = w.document;
    const auto& beforeTheDrag = w.beforeTheDrag;

    for (const int index : std::get<1> (GetParam()))
    {
        const auto& dialog = *stack.layers[(size_t) index].dialog;
        if (dialog.isOpen (w))
            dialog.cancel (w);
        drainMessages();
        EXPECT_FALSE (dialog.isOpen (w)) << dialog.name;
        EXPECT_TRUE (sameNotes (savedByTheHost (w), byPlace (document))) << "after " << dialog.name << "'s Cancel";
    }
    EXPECT_TRUE (sameNotes (byId (w.store.getNotes()), document, CompareIds::yes)) << "the document as it was";
    undo (w);
    EXPECT_TRUE (sameNotes (byId (w.store.getNotes()), beforeTheDrag, CompareIds::yes)) << "undo: the drag undone";
}

std::vector<std::array<int, 3>> everyOrder()
{
    std::array<int, 3> order { 0, 1, 2 };
    std::vector<std::array<int, 3>> orders;
    do
        orders.push_back (order);
    while (std::next_permutation (order.begin(), order.end()));
    return orders;
}

std::string orderName (const ::testing::TestParamInfo<ThreeDialogsCancelledInAnyOrder::ParamType>& info)
{
    const auto& stack = *std::get<0> (info.param);
    std::string name = std::string (stack.name) + "Cancel";
    for (const int index : std::get<1> (info.param))
        name += stack.layers[(size_t) index].dialog->name;
    return name;
}

INSTANTIATE_TEST_SUITE_P (Triples, ThreeDialogsCancelledInAnyOrder,
                          ::testing::Combine (::testing::ValuesIn (pointersTo (triples)), ::testing::ValuesIn (everyOrder())),
                          orderName);

//==============================================================================
// (b) The oldest dialog applied while the newer ones preview over it, the rest cancelled: its
// edit is kept exactly as it makes it alone on the document, and one Ctrl+Z gives the document
// back.
class OldestAppliedUnderNewerPreviews : public ::testing::TestWithParam<const Stack*>
{
};

TEST_P (OldestAppliedUnderNewerPreviews, KeepsItsOwnEditAloneBehindOneUndoStep)
{
    const auto& stack = *GetParam();
    const auto expected = oldestAlone (stack, 1, true);
    ASSERT_FALSE (expected.empty());

    StackWorld w (stack);
    if (HasFatalFailure())
        return;
    const auto& document = w.document;

    const auto& oldest = *stack.layers.front().dialog;
    oldest.apply (w);
    drainMessages();
    EXPECT_FALSE (oldest.isOpen (w));
    for (auto it = stack.layers.rbegin(); it != stack.layers.rend(); ++it)
    {
        if (it->dialog->isOpen (w))
            it->dialog->cancel (w);
        drainMessages();
        EXPECT_FALSE (it->dialog->isOpen (w)) << it->dialog->name;
    }
    EXPECT_TRUE (sameNotes (byPlace (w.store.getNotes()), expected)) << "the oldest edit, as it makes it alone";
    EXPECT_TRUE (sameNotes (savedByTheHost (w), expected));

    undo (w);
    EXPECT_TRUE (sameNotes (byId (w.store.getNotes()), document, CompareIds::yes)) << "one undo: the document as it was";
    EXPECT_TRUE (sameNotes (savedByTheHost (w), byPlace (document)));
}

std::string stackName (const ::testing::TestParamInfo<const Stack*>& info) { return info.param->name; }

INSTANTIATE_TEST_SUITE_P (Stacks, OldestAppliedUnderNewerPreviews, ::testing::ValuesIn (pointersTo (stacks)), stackName);
} // namespace
