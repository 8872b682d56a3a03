#include "tests/transforms/DialogCases.h"

#include "generators/TuneDialog.h"
#include "tests/support/SelectedPoints.h"

// The user edits notes that open dialogs preview: a point or a note dragged, the quick ramp,
// reverse, flip and the tune's Apply. A preview is a proposal on screen, so the dialogs whose
// previews changed those notes close as Cancel first and the edit works on the document: the
// notes, a host save right after the edit, the Cancel of whatever is still open, one Ctrl+Z and
// redo all equal the same edit made alone on the document. Driven as a user does: tools, keys,
// menu rows, the dialogs' own buttons and the processor's state calls.
namespace
{
using namespace dialogcases;

// A note whose twelve-point curve bends over its first third and then rests at 0: every preview
// here leaves the rest where it is on screen, so a press there lands on the note whether or not a
// preview shows.
NoteData bentThenFlat (int number, double start, double length)
{
    auto note = makeNote (number, start, length);
    for (int i = 0; i < 12; ++i)
    {
        const double t = i / 11.0;
        note.pitchPoints.push_back (pt (t, t < 0.3 ? 3.0 * std::sin (t / 0.3 * juce::MathConstants<double>::pi) : 0.0));
    }
    return note;
}

// A chord of three bent notes and a fourth note later, the chord selected and note 60 focused.
void bentChord (TransformWorld& w)
{
    addAndSelect (w, { bentThenFlat (60, 0, 4), bentThenFlat (64, 0, 4), bentThenFlat (67, 0, 4), bentThenFlat (72, 6, 2) });
    std::set<int> chord;
    for (const auto& n : w.store.getNotes())
        if (n.startBeat == 0.0)
            chord.insert (n.id);
    w.select (chord);
}

int idOf (const TransformWorld& w, int number)
{
    for (const auto& n : w.store.getNotes())
        if (n.noteNumber == number)
            return n.id;
    return -1;
}

// Where a pitch point of a note lies as the roll shows it now (preview included).
juce::Point<float> shownPoint (const TransformWorld& w, int id, int index)
{
    const auto n = w.store.findNote (id);
    const auto& p = n->pitchPoints[(size_t) (index < 0 ? (int) n->pitchPoints.size() + index : index)];
    return spot (n->startBeat + p.time * n->lengthBeats, n->noteNumber + p.value);
}

void drag (TransformWorld& w, juce::Point<float> from, juce::Point<float> to)
{
    w.pressAt (from);
    w.dragTo ((from + to) * 0.5f);
    w.dragTo (to);
    w.releaseAt (to);
}

//==============================================================================
// One edit as the user makes it. `before` runs before the dialogs open (a dialog of the edit's
// own opened first), `make` after them.
struct Edit
{
    const char* name;
    std::function<void (DocumentWorld&)> make;
    std::function<void (DocumentWorld&)> before = {};
};

// The point tool drags note 60's last pitch point up two rows, pressed where the roll shows it.
void dragLastPoint (DocumentWorld& w)
{
    w.key ('p');
    const auto from = shownPoint (w, idOf (w, 60), -1);
    drag (w, from, from - juce::Point<float> (0.0f, 40.0f));
}

// Where the roll shows a note's resting line, at beat 3.5.
juce::Point<float> onTheNote (const TransformWorld&, int number) { return spot (3.5, number); }

// The pencil drags note 60 (and the chord selected with it) one beat later.
void dragNote (DocumentWorld& w)
{
    const auto from = onTheNote (w, 60);
    drag (w, from, from + juce::Point<float> (60.0f, 0.0f));
}

void selectedChordMenuRow (DocumentWorld& w, int row)
{
    w.rightClick (onTheNote (w, 64));
    ASSERT_TRUE (w.choose (row)) << "the chord's menu offers the row";
}

void openTune (DocumentWorld& w) { selectedChordMenuRow (w, MultiNoteMenuItem::tune); }

void applyTuning (DocumentWorld& w)
{
    auto* tune = shown<TuneDialog> (w);
    ASSERT_NE (tune, nullptr) << "the tune dialog is open";
    press (tune->applyButton);
}

const Edit edits[] = {
    { "PointDrag", dragLastPoint },
    { "NoteDrag", dragNote },
    { "QuickRamp", [] (DocumentWorld& w) { w.key ('r'); } },
    { "Reverse", [] (DocumentWorld& w) { selectedChordMenuRow (w, MultiNoteMenuItem::flipHorizontal); } },
    { "Flip", [] (DocumentWorld& w) { selectedChordMenuRow (w, MultiNoteMenuItem::flipVertical); } },
    { "TuneApplied", [] (DocumentWorld& w) { openTune (w); applyTuning (w); } },
    { "TuneOpenedFirstThenApplied", applyTuning, openTune },
};

//==============================================================================
// The dialogs previewing over the chord, oldest first, each opened as a user opens it.
struct Layer
{
    const char* name;
    std::function<void (TransformWorld&)> open;
    const DialogCase* dialog;
};

void reselectChord (TransformWorld& w)
{
    std::set<int> chord;
    for (const int number : { 60, 64, 67 })
        chord.insert (idOf (w, number));
    w.select (chord);
}

const Layer rampLayer { "Ramp", [] (TransformWorld& w) { reselectChord (w); w.key ('r', ctrl); }, &ramp() };
const Layer simplifyLayer { "Simplify", [] (TransformWorld& w) { reselectChord (w); w.key ('q', ctrl); }, &simplify() };
const Layer strumLayer { "Strum", [] (TransformWorld& w) { reselectChord (w); w.key ('g', ctrl); }, &strum() };
const Layer pitchLfoLayer { "PitchLfo", [] (TransformWorld& w) { reselectChord (w); w.key ('l', ctrl); }, &pitchLfo() };
const Layer chopLayer { "Chop", [] (TransformWorld& w) { reselectChord (w); w.key ('k', ctrl); }, &chop() };

struct Stack
{
    std::vector<Layer> layers;
    std::string name() const
    {
        std::string n;
        for (const auto& l : layers)
            n += l.name;
        return n;
    }
};

const Stack stacks[] = {
    { { rampLayer } },
    { { simplifyLayer } },
    { { strumLayer } },
    { { pitchLfoLayer } },
    { { chopLayer } },
    { { rampLayer, simplifyLayer } },
    { { strumLayer, rampLayer } },
    { { chopLayer, rampLayer } },
};

void cancelEveryOpenDialog (DocumentWorld& w, const std::vector<Layer>& layers)
{
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
    {
        if (it->dialog->isOpen (w))
            it->dialog->cancel (w);
        drainMessages();
    }
    if (auto* tune = shown<TuneDialog> (w))
        press (tune->cancelButton);
    drainMessages();
}

void undo (DocumentWorld& w)
{
    w.key ('z', ctrl);
    w.paintFrame();
    drainMessages();
}

void redo (DocumentWorld& w)
{
    w.key ('y', ctrl);
    w.paintFrame();
    drainMessages();
}

// The document (the chord after a user's drag of another note, so that an undo step too many or
// too few shows), reselected; hands back the notes.
NoteList prepare (DocumentWorld& w)
{
    afterTheUsersDrag (w, bentChord);
    reselectChord (w);
    return byId (w.store.getNotes());
}

//==============================================================================
class EditOnPreviewedNotes : public ::testing::TestWithParam<std::tuple<const Edit*, const Stack*>>
{
};

TEST_P (EditOnPreviewedNotes, WorksOnTheDocumentAsIfNoDialogWereOpen)
{
    const auto& edit = *std::get<0> (GetParam());
    const auto& stack = *std::get<1> (GetParam());

    // The same edit made alone on the document.
    DocumentWorld alone;
    const auto before = byPlace (prepare (alone));
    if (edit.before)
        edit.before (alone);
    drainMessages();
    edit.make (alone);
    drainMessages();
    if (HasFatalFailure())
        return;
    const auto edited = byPlace (alone.store.getNotes());
    ASSERT_FALSE (sameNotes (edited, before)) << "the edit changes the notes";
    ASSERT_EQ (edited.size(), before.size()) << "the edit makes no note of its own";

    DocumentWorld w;
    const auto document = prepare (w);
    if (edit.before)
        edit.before (w);
    for (const auto& layer : stack.layers)
    {
        layer.open (w);
        drainMessages();
        ASSERT_TRUE (layer.dialog->isOpen (w)) << layer.name << " opened";
        layer.dialog->turn (w);
        drainMessages();
    }
    edit.make (w);
    drainMessages();
    if (HasFatalFailure())
        return;

    EXPECT_TRUE (sameNotes (savedByTheHost (w), edited)) << "a host save right after the edit";

    cancelEveryOpenDialog (w, stack.layers);
    EXPECT_TRUE (sameNotes (byPlace (w.store.getNotes()), edited)) << "the notes once every dialog is cancelled";
    EXPECT_TRUE (sameNotes (savedByTheHost (w), edited));

    undo (w);
    EXPECT_TRUE (sameNotes (byId (w.store.getNotes()), document, CompareIds::yes)) << "one Ctrl+Z: the document";
    redo (w);
    EXPECT_TRUE (sameNotes (byPlace (w.store.getNotes()), edited)) << "redo: the edit again";
}

std::string editCaseName (const ::testing::TestParamInfo<EditOnPreviewedNotes::ParamType>& info)
{
    return std::string (std::get<0> (info.param)->name) + "Under" + std::get<1> (info.param)->name();
}

INSTANTIATE_TEST_SUITE_P (Edits, EditOnPreviewedNotes,
                          ::testing::Combine (::testing::ValuesIn (pointersTo (edits)), ::testing::ValuesIn (pointersTo (stacks))),
                          editCaseName);

//==============================================================================
// The pitch LFO's range drag in the roll is that dialog's own control: under a newer dialog over
// its note, the newer one closes at the press, before anything is written, and the drag moves
// the range as it would with the LFO alone.
enum class LfoEnd { cancelled, applied };

class LfoRangeDragUnderANewerDialog : public ::testing::TestWithParam<std::tuple<const Layer*, LfoEnd>>
{
};

// A flat chord on beats 1 to 3; the LFO opened on note 60's last two points with one cycle, then
// the note left selected without its points.
void openLfoOnTheLastTwoPoints (DocumentWorld& w)
{
    for (const int number : { 60, 64, 67 })
    {
        auto n = makeNote (number, 1.0, 2.0);
        n.pitchPoints = { pt (0.0, 0.0), pt (0.5, 0.0), pt (1.0, 0.0) };
        w.add (n);
    }
    const int id = idOf (w, 60);
    w.select ({ id });
    selectPitchPoints (w.roll->selection, w.roll->noteStore, { { id, 1 }, { id, 2 } });
    w.key ('l');
    drainMessages();
    auto* lfo = shown<LFODialog> (w);
    ASSERT_NE (lfo, nullptr);
    lfo->cyclesSlider.setValue (1.0, juce::sendNotificationSync);
    w.select ({ id });
}

// The range's end (the last point, beat 3) dragged up two rows with the point tool, which takes
// a point of any note in a selection.
void dragTheRangeEnd (DocumentWorld& w)
{
    w.key ('p');
    const auto from = spot (3.0, 60);
    drag (w, from, from - juce::Point<float> (0.0f, 40.0f));
}

TEST_P (LfoRangeDragUnderANewerDialog, MovesTheRangeAsTheLfoAloneDoes)
{
    const auto& newer = *std::get<0> (GetParam());
    const auto end = std::get<1> (GetParam());

    DocumentWorld alone;
    openLfoOnTheLastTwoPoints (alone);
    if (HasFatalFailure())
        return;
    dragTheRangeEnd (alone);
    drainMessages();
    const auto dragged = byPlace (alone.store.getNotes());
    const auto savedAlone = savedByTheHost (alone);

    DocumentWorld w;
    openLfoOnTheLastTwoPoints (w);
    if (HasFatalFailure())
        return;
    const auto document = savedByTheHost (w);
    newer.open (w);
    drainMessages();
    ASSERT_TRUE (newer.dialog->isOpen (w)) << newer.name << " opened over the LFO";
    newer.dialog->turn (w);
    drainMessages();

    dragTheRangeEnd (w);
    drainMessages();
    EXPECT_FALSE (newer.dialog->isOpen (w)) << "the newer dialog over the LFO's note closed";
    ASSERT_TRUE (pitchLfo().isOpen (w)) << "the LFO stays open";
    EXPECT_TRUE (sameNotes (byPlace (w.store.getNotes()), dragged)) << "the range moved as with the LFO alone";
    EXPECT_TRUE (sameNotes (savedByTheHost (w), savedAlone)) << "a host save right after the drag";

    for (DocumentWorld* world : { &alone, &w })
    {
        if (end == LfoEnd::cancelled)
            pitchLfo().cancel (*world);
        else
            pitchLfo().apply (*world);
        drainMessages();
    }
    const auto finished = byPlace (alone.store.getNotes());
    EXPECT_TRUE (sameNotes (byPlace (w.store.getNotes()), finished)) << "after the LFO's own end";
    EXPECT_TRUE (sameNotes (savedByTheHost (w), finished));

    undo (alone);
    undo (w);
    EXPECT_TRUE (sameNotes (byPlace (w.store.getNotes()), byPlace (alone.store.getNotes()))) << "one Ctrl+Z";
    redo (alone);
    redo (w);
    EXPECT_TRUE (sameNotes (byPlace (w.store.getNotes()), byPlace (alone.store.getNotes()))) << "redo";
    EXPECT_FALSE (sameNotes (finished, document)) << "the drag is kept";
}

const Layer* newerOverTheLfo[] = { &rampLayer, &simplifyLayer, &strumLayer };

std::string lfoCaseName (const ::testing::TestParamInfo<LfoRangeDragUnderANewerDialog::ParamType>& info)
{
    return std::string (std::get<0> (info.param)->name) + (std::get<1> (info.param) == LfoEnd::cancelled ? "ThenLfoCancelled" : "ThenLfoApplied");
}

INSTANTIATE_TEST_SUITE_P (Newer, LfoRangeDragUnderANewerDialog,
                          ::testing::Combine (::testing::ValuesIn (newerOverTheLfo), ::testing::Values (LfoEnd::cancelled, LfoEnd::applied)),
                          lfoCaseName);
} // namespace

namespace
{
using namespace dialogcases;

// The expression lane's curve of a note whose pressure curve the simplify dialog previews: a left
// press there would edit what only the preview shows, so it closes the dialog as Cancel and does
// nothing more; the right button, which only opens the lane's menu, leaves the dialog open.
struct LanePress
{
    const char* name;
    bool right;
};

class LanePressOnAPreviewedCurve : public ::testing::TestWithParam<LanePress>
{
};

TEST_P (LanePressOnAPreviewedCurve, ALeftPressClosesThePreviewAndEditsNothing)
{
    DocumentWorld w;
    selectedPressureWiggle (w);
    const int id = w.roll->selection.selectedNoteId;
    const auto document = byId (w.store.getNotes());

    w.key ('q', ctrl);
    drainMessages();
    auto* dialog = shown<SimplifyDialog> (w);
    ASSERT_NE (dialog, nullptr) << "the simplify dialog opened on the pressure curve";
    dialog->pointsSlider.setValue (4.0, juce::sendNotificationSync);
    const auto previewed = *w.store.findNote (id);
    ASSERT_NE (previewed.pressurePoints.size(), document.front().pressurePoints.size()) << "the preview shows";

    // Pressed on the preview's second point, as the lane shows it.
    const auto at = lanePlace (w, id, previewed.pressurePoints[1]);
    const auto mods = juce::ModifierKeys (GetParam().right ? juce::ModifierKeys::rightButtonModifier
                                                             : juce::ModifierKeys::leftButtonModifier);
    w.roll->pointerDown (pointer (at.x, at.y, mods, at));
    w.roll->pointerDrag (pointer (at.x, at.y - 30.0f, mods, at));
    w.roll->pointerUp (pointer (at.x, at.y - 30.0f, mods, at));
    drainMessages();

    if (GetParam().right)
    {
        EXPECT_NE (shown<SimplifyDialog> (w), nullptr) << "a menu press leaves the dialog open";
        return;
    }
    EXPECT_EQ (shown<SimplifyDialog> (w), nullptr) << "the dialog closed as Cancel";
    EXPECT_TRUE (sameNotes (byId (w.store.getNotes()), document, CompareIds::yes)) << "nothing of the preview was edited";
    EXPECT_TRUE (sameNotes (savedByTheHost (w), byPlace (document)));
}

const LanePress lanePresses[] = { { "Left", false }, { "Right", true } };

INSTANTIATE_TEST_SUITE_P (Buttons, LanePressOnAPreviewedCurve, ::testing::ValuesIn (lanePresses),
                          [] (const ::testing::TestParamInfo<LanePress>& info) { return std::string (info.param.name); });
} // namespace
