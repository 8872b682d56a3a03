#include "tests/transforms/DialogCases.h"

#include "engine/NoteSplitting.h"
#include "transforms/QuickLfo.h"
#include "tests/support/SelectedPoints.h"

#include <atomic>
#include <chrono>
#include <thread>

// Previews taken back exactly: two dialogs over the same notes cancelled in either order, a host
// saving or restoring on a thread of its own while a slider moves, edits that cut, copy or build
// on a previewed note, a previewed note retimed by the user, and the LFO edits' one undo step.
// Driven as a user does: keys, menu rows, the dialogs' own controls and buttons, the processor's
// state calls.
namespace
{
using namespace dialogcases;

bool anyGhosted (const NoteList& notes)
{
    return std::any_of (notes.begin(), notes.end(), [] (const NoteData& n) { return n.ghosted; });
}

//==============================================================================
// Two dialogs open over the same notes, the newer one opened on what the older one previews.
struct StackedPair
{
    const char* name;
    std::function<void (TransformWorld&)> setUp; // the notes, selected
    const DialogCase* older;
    std::function<void (TransformWorld&)> openNewer;
    const DialogCase* newer;
    // The newer one still works on notes of the document once the older one is cancelled (an
    // arpeggio of the unison's voices has nothing left).
    bool newerOutlivesOlder;
};

void selectedWiggle (TransformWorld& w) { addAndSelect (w, { wiggle (60, 0, 4, 20) }); }

// Simplify on the lane's pressure curve (Ctrl+Q with the lane open).
const DialogCase& simplifyPressure()
{
    static const auto c = dialogCase<SimplifyDialog> (
        "SimplifyPressure", selectedPressureWiggle, [] (TransformWorld& w) { w.key ('q', ctrl); },
        [] (SimplifyDialog& d, int k) { setEither (d.pointsSlider, k, 4.0, 6.0); }, &SimplifyDialog::cancelButton,
        &SimplifyDialog::applyButton);
    return c;
}

// The lane's "Add LFO..." over the whole pressure curve as the lane shows it.
void expressionLfoOverTheWholeCurve (TransformWorld& w)
{
    const int id = *w.roll->selection.selectedNoteIds.begin();
    w.roll->syncNotesFromModel();
    const auto& curve = w.store.findNote (id)->pressurePoints;
    selectLanePoints (w.roll->lane, w.roll->noteStore, id, { 0, (int) curve.size() - 1 });
    w.rightClick (lanePlace (w, id, curve.front()));
    w.choose (4);
}

const StackedPair stackedPairs[] = {
    { "RampThenSimplify", selectedWiggle, &ramp(), [] (TransformWorld& w) { w.key ('q', ctrl); }, &simplify(), true },
    { "LfoThenSimplify", selectedWiggle, &pitchLfo(), [] (TransformWorld& w) { w.key ('q', ctrl); }, &simplify(), true },
    { "SimplifyThenLfo", selectedWiggle, &simplify(), [] (TransformWorld& w) { w.key ('l', ctrl); }, &pitchLfo(), true },
    { "UnisonThenArpeggio", [] (TransformWorld& w) { addAndSelect (w, { makeNote (60, 1, 2) }); }, &unison(),
      [] (TransformWorld& w)
      {
          // The voices are selected: the arpeggio from one voice's menu takes them all.
          w.rightClick (spot (2.0, 60));
          w.choose (MultiNoteMenuItem::arpeggiate);
      },
      &arpeggio(), false },
    { "SimplifyThenExpressionLfo", selectedPressureWiggle, &simplifyPressure(), expressionLfoOverTheWholeCurve,
      &expressionLfo(), true },
    { "ExpressionLfoThenSimplify", selectedPressureWiggle, &expressionLfo(), [] (TransformWorld& w) { w.key ('q', ctrl); },
      &simplifyPressure(), true },
};

enum class Ending { olderFirst, newerFirst, saveBetween, windowCloses, undoThenRedo };

// The pair's notes, selected, and the user's own edit before the dialogs. Hands back that
// note's id and the document before the drag.
std::pair<int, NoteList> prepare (DocumentWorld& w, const StackedPair& pair) { return afterTheUsersDrag (w, pair.setUp); }

// What the store shows with the newer dialog alone open on the document.
NoteList newerAlone (const StackedPair& pair)
{
    DocumentWorld w;
    prepare (w, pair);
    pair.openNewer (w);
    drainMessages();
    if (! pair.newer->isOpen (w))
        return {};
    pair.newer->turn (w);
    return byPlace (w.store.getNotes());
}

class TwoDialogsOverTheSameNotes : public ::testing::TestWithParam<std::tuple<const StackedPair*, Ending>>
{
};

TEST_P (TwoDialogsOverTheSameNotes, EachCancelLeavesTheDocumentAsIfItsDialogNeverOpened)
{
    const auto* pair = std::get<0> (GetParam());
    const auto ending = std::get<1> (GetParam());
    DocumentWorld w;
    const auto beforeTheDrag = prepare (w, *pair).second;
    const auto document = byId (w.store.getNotes());

    openAndPreview (*pair->older, w);
    pair->openNewer (w);
    drainMessages();
    ASSERT_TRUE (pair->newer->isOpen (w)) << "the newer dialog opened on the older one's preview";
    pair->newer->turn (w);
    ASSERT_TRUE (pair->older->isOpen (w));
    ASSERT_FALSE (sameNotes (byId (w.store.getNotes()), document, CompareIds::yes)) << "both previews show";

    const auto cancelNewer = [&]
    {
        if (pair->newer->isOpen (w))
            pair->newer->cancel (w);
        drainMessages();
    };
    switch (ending)
    {
        case Ending::olderFirst:
        case Ending::saveBetween:
        {
            pair->older->cancel (w);
            drainMessages();
            EXPECT_FALSE (pair->older->isOpen (w));
            EXPECT_TRUE (sameNotes (savedByTheHost (w), byPlace (document))) << "a save holds neither preview";
            EXPECT_EQ (pair->newer->isOpen (w), pair->newerOutlivesOlder);
            if (pair->newerOutlivesOlder)
                EXPECT_TRUE (sameNotes (byPlace (w.store.getNotes()), newerAlone (*pair)))
                    << "the newer preview shows on the document as if the older dialog had never opened";
            if (ending == Ending::saveBetween)
            {
                EXPECT_TRUE (sameNotes (savedByTheHost (w), byPlace (document)));
                w.roll->undo();
                w.paintFrame();
                drainMessages();
                EXPECT_TRUE (sameNotes (byId (w.store.getNotes()), beforeTheDrag, CompareIds::yes)) << "undo: the drag undone";
                w.roll->redo();
                w.paintFrame();
                drainMessages();
            }
            cancelNewer();
            break;
        }
        case Ending::newerFirst:
            pair->newer->cancel (w);
            drainMessages();
            ASSERT_TRUE (pair->older->isOpen (w)) << "the older dialog stays open";
            pair->older->cancel (w);
            drainMessages();
            break;
        case Ending::windowCloses:
            w.transforms.reset();
            drainMessages();
            break;
        case Ending::undoThenRedo:
            w.key ('z', ctrl);
            w.paintFrame();
            drainMessages();
            EXPECT_FALSE (pair->older->isOpen (w));
            EXPECT_FALSE (pair->newer->isOpen (w));
            EXPECT_TRUE (sameNotes (byId (w.store.getNotes()), beforeTheDrag, CompareIds::yes)) << "undo: the drag undone";
            w.key ('z', ctrl | shift);
            w.paintFrame();
            drainMessages();
            break;
    }
    EXPECT_FALSE (pair->older->isOpen (w));
    EXPECT_FALSE (pair->newer->isOpen (w));
    EXPECT_TRUE (sameNotes (byId (w.store.getNotes()), document, CompareIds::yes)) << "the document as it was";
    EXPECT_TRUE (sameNotes (savedByTheHost (w), byPlace (document)));
}

const char* endingName (Ending ending);

std::string pairCaseName (const ::testing::TestParamInfo<TwoDialogsOverTheSameNotes::ParamType>& info)
{
    return std::string (std::get<0> (info.param)->name) + endingName (std::get<1> (info.param));
}

const char* endingName (Ending ending)
{
    switch (ending)
    {
        case Ending::olderFirst: return "OlderCancelledFirst";
        case Ending::newerFirst: return "NewerCancelledFirst";
        case Ending::saveBetween: return "SavedBetweenTheCancels";
        case Ending::windowCloses: return "WindowCloses";
        case Ending::undoThenRedo: return "UndoThenRedo";
    }
    return "";
}

INSTANTIATE_TEST_SUITE_P (Pairs, TwoDialogsOverTheSameNotes,
                          ::testing::Combine (::testing::ValuesIn (pointersTo (stackedPairs)),
                                              ::testing::Values (Ending::olderFirst, Ending::newerFirst, Ending::saveBetween,
                                                                 Ending::windowCloses, Ending::undoThenRedo)),
                          pairCaseName);

//==============================================================================
// The newer dialog applied while the older one still previews beneath it, then the older one
// cancelled: the newer one's edit is kept, made on the notes as if the older dialog had never
// opened. The older dialog is cancelled at the Apply, so nothing of its preview is kept under
// the newer one's edit.
std::vector<const StackedPair*> pairsThatOutliveTheOlder()
{
    std::vector<const StackedPair*> pairs;
    for (const auto* pair : pointersTo (stackedPairs))
        if (pair->newerOutlivesOlder)
            pairs.push_back (pair);
    return pairs;
}

class NewerAppliedOverTheOlderPreview : public ::testing::TestWithParam<const StackedPair*>
{
};

TEST_P (NewerAppliedOverTheOlderPreview, TheAppliedEditHoldsNothingOfTheOlderPreview)
{
    const auto& pair = *GetParam();

    // The newer dialog alone, on the document, applied.
    NoteList expected;
    {
        DocumentWorld alone;
        prepare (alone, pair);
        pair.openNewer (alone);
        drainMessages();
        ASSERT_TRUE (pair.newer->isOpen (alone));
        pair.newer->turn (alone);
        pair.newer->apply (alone);
        drainMessages();
        expected = byPlace (alone.store.getNotes());
    }

    DocumentWorld w;
    prepare (w, pair);
    const auto document = byId (w.store.getNotes());
    openAndPreview (*pair.older, w);
    pair.openNewer (w);
    drainMessages();
    ASSERT_TRUE (pair.newer->isOpen (w));
    pair.newer->turn (w);

    pair.newer->apply (w);
    drainMessages();
    EXPECT_FALSE (pair.newer->isOpen (w));
    if (pair.older->isOpen (w))
    {
        pair.older->cancel (w);
        drainMessages();
    }
    EXPECT_FALSE (pair.older->isOpen (w));
    EXPECT_TRUE (sameNotes (byPlace (w.store.getNotes()), expected)) << "the newer edit, made on the document alone";
    EXPECT_TRUE (sameNotes (savedByTheHost (w), expected));

    // The Apply is one step of the user's: one undo gives the document back.
    w.key ('z', ctrl);
    w.paintFrame();
    drainMessages();
    EXPECT_TRUE (sameNotes (byId (w.store.getNotes()), document, CompareIds::yes));
}

std::string pairName (const ::testing::TestParamInfo<const StackedPair*>& pair) { return pair.param->name; }

INSTANTIATE_TEST_SUITE_P (Pairs, NewerAppliedOverTheOlderPreview, ::testing::ValuesIn (pairsThatOutliveTheOlder()), pairName);

//==============================================================================
// A host saving on a thread of its own while the user moves a dialog's slider: every save holds
// the document as Cancel would leave it, never a preview or a document without the notes the
// dialog works on.
const DialogCase* const savedWhileTurned[] = { &unison(), &arpeggio(), &ramp(), &rhythmGate(), &pitchLfo(), &expressionLfo() };

class HostSavesWhileASliderMoves : public ::testing::TestWithParam<const DialogCase*>
{
};

TEST_P (HostSavesWhileASliderMoves, EverySaveHoldsTheDocumentWithoutThePreview)
{
    const auto& dialog = *GetParam();
    DocumentWorld w;
    dialog.setUp (w);
    const auto document = savedByTheHost (w);
    openAndPreview (dialog, w);

    std::atomic<bool> done { false };
    std::atomic<int> saves { 0 }, wrong { 0 };
    std::thread host ([&]
    {
        while (! done.load())
        {
            if (! sameNotes (savedByTheHost (w.processor), document))
                ++wrong;
            ++saves;
        }
    });
    for (int k = 0; k < 2000; ++k)
        dialog.turnTo (w, k);
    done = true;
    host.join();

    EXPECT_EQ (wrong.load(), 0) << "of " << saves.load() << " saves";
    dialog.cancel (w);
    EXPECT_TRUE (sameNotes (byPlace (w.store.getNotes()), document));
}

std::string dialogName (const ::testing::TestParamInfo<const DialogCase*>& info) { return info.param->name; }

INSTANTIATE_TEST_SUITE_P (Dialogs, HostSavesWhileASliderMoves, ::testing::ValuesIn (savedWhileTurned), dialogName);

//==============================================================================
// A host restoring another document on a thread of its own while the user moves a dialog's
// slider: nothing of the old document reaches the new one, whenever the restore lands.
const DialogCase* const restoredWhileTurned[] = { &unison(), &arpeggio(), &ramp(), &rhythmGate(), &pitchLfo(), &chop() };

class HostRestoresWhileASliderMoves : public ::testing::TestWithParam<const DialogCase*>
{
};

TEST_P (HostRestoresWhileASliderMoves, TheRestoredDocumentKeepsNothingOfTheOldOne)
{
    const auto& dialog = *GetParam();
    const NoteList restoredNotes { makeNote (40, 0, 1), makeNote (45, 2, 1) };
    juce::MemoryBlock restored;
    {
        KestreluneAudioProcessor other;
        for (const auto& n : restoredNotes)
            other.noteStore.addNote (n);
        other.getStateInformation (restored);
    }

    DocumentWorld w;
    for (int rounds = 0; rounds < 40; ++rounds)
    {
        w.store.clear();
        w.paintFrame();
        drainMessages();
        dialog.setUp (w);
        openAndPreview (dialog, w);

        std::atomic<bool> landed { false };
        std::thread host ([&]
        {
            std::this_thread::sleep_for (std::chrono::microseconds (50 * (rounds % 9)));
            w.processor.setStateInformation (restored.getData(), (int) restored.getSize());
            landed = true;
        });
        // The slider moves while the dialog is open: it closes once it sees the new document.
        for (int k = 0; k < 5000 && ! landed.load() && dialog.isOpen (w); ++k)
            dialog.turnTo (w, k);
        host.join();
        if (dialog.isOpen (w))
            dialog.turnTo (w, rounds);
        w.paintFrame();
        drainMessages();

        ASSERT_EQ (keysOf (w.store.getNotes()), keysOf (restoredNotes)) << "round " << rounds;
        ASSERT_FALSE (dialog.isOpen (w)) << "round " << rounds;
    }
}

INSTANTIATE_TEST_SUITE_P (Dialogs, HostRestoresWhileASliderMoves, ::testing::ValuesIn (restoredWhileTurned), dialogName);

//==============================================================================
// Edits that build new notes or regions out of a note an open dialog previews: once the dialog
// is gone (cancelled, applied or closed with the window), no part of its preview is left in any
// note, and the user's edit is there.
struct DerivedEdit
{
    const char* name;
    // The notes and the dialog, open with a preview; hands back what the check needs.
    std::function<NoteList (DocumentWorld&)> setUp;
    std::function<void (DocumentWorld&)> edit;
    std::function<void (DocumentWorld&, const NoteList& expected)> check;
};

LFODialog* lfoDialogOf (const TransformWorld& w) { return w.transforms->pitchLfo.dialog(); }

// Four notes, the rhythm gate open on the first (silenced while its pieces show).
NoteList gateOnTheFirstOfFour (DocumentWorld& w)
{
    const int first = w.add (makeNote (60, 0, 2));
    w.add (makeNote (62, 2, 2));
    w.add (makeNote (64, 4, 2));
    w.add (makeNote (65, 6, 2));
    w.select ({ first });
    const auto before = byPlace (w.store.getNotes());
    w.roll->openToolsMenu ({ 20.0f, 20.0f });
    w.choose (ToolsMenuItem::rhythmGate);
    drainMessages();
    EXPECT_TRUE (rhythmGate().isOpen (w));
    EXPECT_TRUE (w.store.findNote (first)->ghosted) << "the gate silences its note";
    return before;
}

// The saved document: none of the gate's pieces, nothing silenced, and `added` notes more than
// the four.
void checkNothingSilenced (DocumentWorld& w, const NoteList& before, size_t added)
{
    const auto saved = savedByTheHost (w);
    EXPECT_FALSE (anyGhosted (saved)) << "a note is saved silenced";
    EXPECT_FALSE (anyGhosted (w.store.getNotes()));
    EXPECT_EQ (saved.size(), before.size() + added);
    for (const auto& n : before)
        if (n.noteNumber != 60)
            EXPECT_TRUE (std::any_of (saved.begin(), saved.end(), [&n] (const NoteData& s) { return sameNote (s, n); }));
}

const DerivedEdit derivedEdits[] = {
    { "QuickLfoOnTheNoteItsDialogEdits",
      [] (DocumentWorld& w)
      {
          // An LFO applied on one note gives the quick LFO its settings.
          const int first = w.add (wiggle (60, 0, 4, 5));
          const int second = w.add (wiggle (64, 6, 4, 5));
          w.select ({ first });
          w.key ('l', ctrl);
          drainMessages();
          EXPECT_NE (lfoDialogOf (w), nullptr);
          press (lfoDialogOf (w)->applyButton);
          EXPECT_TRUE (w.roll->lfoSettingsSaved);

          const auto plain = *w.store.findNote (second);
          w.select ({ second });
          w.key ('l', ctrl);
          drainMessages();
          EXPECT_NE (lfoDialogOf (w), nullptr);
          lfoDialogOf (w)->depthSlider.setValue (6.0, juce::sendNotificationSync);
          // What the quick LFO lays onto the note as the document holds it.
          return quickLfoEdits ({ plain }, { second }, {}, w.roll->lastLfoSettings);
      },
      [] (DocumentWorld& w) { w.key ('l'); },
      [] (DocumentWorld& w, const NoteList& expected)
      {
          ASSERT_EQ (expected.size(), 1u);
          EXPECT_TRUE (sameNote (*w.store.findNote (expected[0].id), expected[0], CompareIds::yes));
      } },
    { "CutToolThroughARampedNote",
      [] (DocumentWorld& w)
      {
          const int id = w.add (makeNote (60, 4, 4));
          const auto plain = *w.store.findNote (id);
          w.select ({ id });
          w.key ('r', ctrl);
          drainMessages();
          ramp().turn (w);
          EXPECT_FALSE (w.store.findNote (id)->pitchPoints.empty()) << "the ramp shows in the note";
          return NoteList { plain };
      },
      [] (DocumentWorld& w)
      {
          w.key ('c');
          w.pressAt (spot (6.0, 62));
          w.dragTo (spot (6.0, 60));
          w.releaseAt (spot (6.0, 58));
      },
      [] (DocumentWorld& w, const NoteList& expected)
      {
          const auto halves = byPlace (w.store.getNotes());
          ASSERT_EQ (halves.size(), 2u) << "the note was cut";
          NoteData left, right;
          ASSERT_TRUE (splitNoteAtBeat (expected[0], halves[1].startBeat, left, right));
          EXPECT_TRUE (sameNotes (halves, { left, right })) << "the halves of the note as the document holds it";
      } },
    { "ArpeggioOfAChordTheRampBends",
      [] (DocumentWorld& w)
      {
          addAndSelect (w, { makeNote (60, 1, 2), makeNote (64, 1, 2), makeNote (67, 1, 2) });
          const auto plain = byPlace (w.store.getNotes());
          w.key ('r', ctrl);
          drainMessages();
          ramp().turn (w);
          return plain;
      },
      [] (DocumentWorld& w)
      {
          w.rightClick (spot (2.0, 64));
          w.choose (MultiNoteMenuItem::arpeggiate);
          drainMessages();
          EXPECT_TRUE (arpeggio().isOpen (w));
      },
      [] (DocumentWorld& w, const NoteList& plain)
      {
          EXPECT_FALSE (ramp().isOpen (w));
          const auto notes = w.store.getNotes();
          EXPECT_FALSE (notes.empty());
          for (const auto& n : notes)
              EXPECT_TRUE (n.pitchPoints.empty()) << "a note carries the ramp";
          // Cancelled or closed with the window, the chord is back as it was.
          if (notes.size() == plain.size())
              EXPECT_TRUE (sameNotes (byPlace (notes), plain));
      } },
    { "UnisonAppliedOnANoteTheGateSilences", gateOnTheFirstOfFour,
      [] (DocumentWorld& w)
      {
          w.key ('u');
          drainMessages();
          ASSERT_TRUE (unison().isOpen (w));
          unison().apply (w);
      },
      // Three voices stand in place of the note.
      [] (DocumentWorld& w, const NoteList& before) { checkNothingSilenced (w, before, 2); } },
    { "DuplicateOfANoteTheGateSilences", gateOnTheFirstOfFour, [] (DocumentWorld& w) { w.key ('b', ctrl); },
      [] (DocumentWorld& w, const NoteList& before) { checkNothingSilenced (w, before, 1); } },
    { "ShiftDragCopyOfANoteTheGateSilences", gateOnTheFirstOfFour,
      [] (DocumentWorld& w)
      {
          // The copy goes two rows up, over empty beats.
          const auto shift = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
          w.pressAt (spot (1.0, 60), shift);
          w.dragTo (spot (1.0, 61));
          w.dragTo (spot (1.0, 63));
          w.releaseAt (spot (1.0, 63));
      },
      [] (DocumentWorld& w, const NoteList& before) { checkNothingSilenced (w, before, 1); } },
    { "CopyAndPasteOfANoteTheGateSilences", gateOnTheFirstOfFour,
      [] (DocumentWorld& w)
      {
          w.key ('c', ctrl);
          w.key ('v', ctrl);
      },
      [] (DocumentWorld& w, const NoteList& before) { checkNothingSilenced (w, before, 1); } },
};

enum class DialogEnd { cancel, apply, windowCloses };

class EditsBuiltOnAPreviewedNote : public ::testing::TestWithParam<std::tuple<const DerivedEdit*, DialogEnd>>
{
};

TEST_P (EditsBuiltOnAPreviewedNote, KeepNoPartOfThePreview)
{
    const auto& [row, end] = GetParam();
    DocumentWorld w;
    const auto expected = row->setUp (w);
    ASSERT_FALSE (w.shownDialogs().empty()) << "a dialog previews";
    row->edit (w);
    drainMessages();

    // Whatever dialog is still open ends as the user ends it.
    for (auto* d : w.shownDialogs())
    {
        if (end == DialogEnd::windowCloses)
            break;
        const auto name = end == DialogEnd::cancel ? juce::String ("Cancel") : juce::String ("Apply");
        for (auto* child : d->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == name)
            {
                if (button->onClick != nullptr)
                    button->onClick();
                break;
            }
    }
    if (end == DialogEnd::windowCloses)
        w.transforms.reset();
    drainMessages();
    row->check (w, expected);
}

std::string derivedCaseName (const ::testing::TestParamInfo<EditsBuiltOnAPreviewedNote::ParamType>& info)
{
    const char* const ends[] = { "ThenCancel", "ThenApply", "ThenWindowCloses" };
    return std::string (std::get<0> (info.param)->name) + ends[(int) std::get<1> (info.param)];
}

INSTANTIATE_TEST_SUITE_P (Edits, EditsBuiltOnAPreviewedNote,
                          ::testing::Combine (::testing::ValuesIn (pointersTo (derivedEdits)),
                                              ::testing::Values (DialogEnd::cancel, DialogEnd::apply, DialogEnd::windowCloses)),
                          derivedCaseName);

// A cut line too short to cut anything leaves the dialog previewing the note it crosses open,
// with its preview still shown.
TEST (CutToolOverAPreviewedNote, ALineTooShortToCutLeavesTheDialogOpen)
{
    DocumentWorld w;
    const int id = w.add (makeNote (60, 4, 4));
    w.select ({ id });
    w.key ('r', ctrl);
    drainMessages();
    ramp().turn (w);
    const auto previewed = *w.store.findNote (id);
    ASSERT_FALSE (previewed.pitchPoints.empty()) << "the ramp shows in the note";

    w.key ('c');
    const auto across = spot (6.0, 60);
    w.pressAt (across.translated (0.0f, -2.0f));
    w.dragTo (across);
    w.releaseAt (across.translated (0.0f, 2.0f));
    drainMessages();

    EXPECT_FALSE (w.shownDialogs().empty()) << "the ramp dialog is still open";
    ASSERT_EQ (w.store.getNotes().size(), 1u) << "nothing was cut";
    EXPECT_TRUE (sameNote (*w.store.findNote (id), previewed, CompareIds::yes)) << "the preview still shows";
}

//==============================================================================
// A strummed note the user retimes while the strum dialog is open: the press closes the strum as
// Cancel first, so the note keeps its own timing plus only what the user changed. Kept on top of
// the strum, the change would be measured from where the strum had put the note.
struct Retiming
{
    const char* name;
    std::function<void (TransformWorld&, const NoteData& shown)> edit;
    double startMoved, lengthChanged; // beats, against the note before the strum
};

const Retiming retimings[] = {
    { "EndDraggedOneBeatLater",
      [] (TransformWorld& w, const NoteData& n)
      {
          const double end = n.startBeat + n.lengthBeats;
          w.pressAt (spot (end - 0.03, n.noteNumber));
          w.dragTo (spot (end + 0.5, n.noteNumber));
          w.dragTo (spot (end + 1.0, n.noteNumber));
          w.releaseAt (spot (end + 1.0, n.noteNumber));
      },
      0.0, 1.0 },
    { "MovedOneBeatLater", [] (TransformWorld& w, const NoteData& n) { dragOneBeatLater (w, n.id); }, 1.0, 0.0 },
};

class StrummedNoteRetimed : public ::testing::TestWithParam<Retiming>
{
};

TEST_P (StrummedNoteRetimed, ThePressCancelsTheStrumAndTheNoteKeepsOnlyTheUsersChange)
{
    TransformWorld w;
    strum().setUp (w);
    const auto before = w.store.getNotes();
    openAndPreview (strum(), w);

    // The note the strum moved furthest, whose end it left in place.
    const auto shown = w.store.getNotes();
    const auto last = *std::max_element (shown.begin(), shown.end(), [] (const NoteData& a, const NoteData& b) { return a.startBeat < b.startBeat; });
    const auto original = *findNoteIn (before, last.id);
    ASSERT_GT (last.startBeat, original.startBeat) << "the strum moved it";

    w.select ({ last.id });
    GetParam().edit (w, last);
    drainMessages();
    EXPECT_FALSE (strum().isOpen (w)) << "the strum closed as Cancel";

    const auto after = *w.store.findNote (last.id);
    EXPECT_DOUBLE_EQ (after.startBeat, original.startBeat + GetParam().startMoved);
    EXPECT_DOUBLE_EQ (after.lengthBeats, original.lengthBeats + GetParam().lengthChanged);
    for (const auto& n : before)
        if (n.id != last.id)
            EXPECT_TRUE (sameNote (*w.store.findNote (n.id), n, CompareIds::yes)) << "the strum is taken back from the rest";
}

template <typename Row>
std::string rowName (const ::testing::TestParamInfo<Row>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P (Edits, StrummedNoteRetimed, ::testing::ValuesIn (retimings), rowName<Retiming>);

//==============================================================================
// An LFO edit and another edit made while it is open: one Ctrl+Z undoes one of them, the LFO's
// Apply (the last edit) first, then the other.
struct LfoOpening
{
    const char* name;
    std::function<NoteData()> note;
    std::function<void (TransformWorld&, int id)> open;
};

// A right click on a note's curve at note time t, as the user opens its menu.
void noteMenu (TransformWorld& w, int id, double t, int item)
{
    const auto n = *w.store.findNote (id);
    w.rightClick (spot (n.startBeat + t * n.lengthBeats, n.noteNumber + n.pitchOffsetAt (t)));
    ASSERT_TRUE (w.choose (item));
}

// The same where the note's curve lies furthest from its points (a press on a point opens the
// point's own menu), as the user finds a place on a dense previewed curve.
void noteMenuAwayFromPoints (TransformWorld& w, int id, int item)
{
    const auto& points = w.store.findNote (id)->pitchPoints;
    double t = 0.5, widest = 0.0;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        if (points[i + 1].time - points[i].time > widest)
        {
            widest = points[i + 1].time - points[i].time;
            t = 0.5 * (points[i].time + points[i + 1].time);
        }
    noteMenu (w, id, t, item);
}

NoteData withPressureRegion()
{
    auto n = makeNote (60, 1.0, 4.0);
    n.pressurePoints = { pt (0.0, 0.5), pt (0.5, 0.8), pt (1.0, 0.5) };
    n.pressureEdited = true;
    ExprLfoRegion region;
    region.type = ExpressionKind::pressure;
    region.t0 = 0.0;
    region.t1 = 0.5;
    region.v0 = 0.5;
    region.v1 = 0.8;
    region.anchorIndex0 = 0;
    region.anchorIndex1 = 1;
    region.cycles = 3.0;
    n.exprLfos = { region };
    return n;
}

const LfoOpening lfoOpenings[] = {
    { "CtrlLOnANoteWithoutPoints", [] { return makeNote (60, 1, 2); },
      [] (TransformWorld& w, int id) { w.select ({ id }); w.key ('l', ctrl); } },
    { "LOnANoteWithoutPoints", [] { return makeNote (60, 1, 2); },
      [] (TransformWorld& w, int id) { w.select ({ id }); w.key ('l'); } },
    { "NoteMenuLfoOnANoteOfOnePoint",
      []
      {
          auto n = makeNote (60, 1, 2);
          n.pitchPoints = { pt (0.5, 2.0) };
          return n;
      },
      [] (TransformWorld& w, int id) { noteMenu (w, id, 0.75, NoteMenuItem::lfo); } },
    { "EditLfoOfAnExpressionRegion", withPressureRegion,
      [] (TransformWorld& w, int id)
      {
          w.select ({ id });
          w.roll->lane.laneExpanded = true;
          w.roll->lane.laneKind = ExpressionLaneState::pressure;
          w.roll->syncNotesFromModel();
          w.rightClick (lanePlace (w, id, pt (0.25, 0.6)));
          ASSERT_TRUE (w.choose (1));
      } },
};

class LfoEditBesideAnotherEdit : public ::testing::TestWithParam<LfoOpening>
{
};

TEST_P (LfoEditBesideAnotherEdit, EachCtrlZUndoesOneEditNewestFirst)
{
    TransformWorld w;
    const int other = w.add (makeNote (66, 12, 1));
    const int id = w.add (GetParam().note());
    const auto original = *w.store.findNote (id);
    const auto depth = w.store.undoDepth();

    GetParam().open (w, id);
    drainMessages();
    ASSERT_NE (w.shownDialogs().size(), 0u);
    auto* d = dynamic_cast<LFODialog*> (w.shownDialogs().front());
    ASSERT_NE (d, nullptr);
    d->depthSlider.setValue (4.0, juce::sendNotificationSync);

    dragOneBeatLater (w, other);
    const auto moved = *w.store.findNote (other);
    ASSERT_DOUBLE_EQ (moved.startBeat, 13.0);
    ASSERT_EQ (w.shownDialogs().size(), 1u);
    press (d->applyButton);
    drainMessages();
    const auto applied = *w.store.findNote (id);
    ASSERT_FALSE (sameNote (applied, original)) << "the LFO is in the note";
    EXPECT_EQ (w.store.undoDepth(), depth + 2) << "one step for each edit";

    w.key ('z', ctrl);
    EXPECT_TRUE (sameNote (*w.store.findNote (id), original)) << "the LFO undone";
    EXPECT_TRUE (sameNote (*w.store.findNote (other), moved)) << "the drag stays";

    w.key ('z', ctrl);
    EXPECT_DOUBLE_EQ (w.store.findNote (other)->startBeat, 12.0) << "then the drag undone";

    w.key ('z', ctrl | shift);
    w.key ('z', ctrl | shift);
    EXPECT_TRUE (sameNote (*w.store.findNote (id), applied)) << "redo gives the LFO back";
}

INSTANTIATE_TEST_SUITE_P (Openings, LfoEditBesideAnotherEdit, ::testing::ValuesIn (lfoOpenings), rowName<LfoOpening>);

//==============================================================================
// The LFO asked for again on the note its dialog is open on, when the note had fewer than two
// pitch points: it opens again on the note and leaves no undo step.
struct AskedAgain
{
    const char* name;
    std::function<void (TransformWorld&, int id)> ask;
};

const AskedAgain askedAgain[] = {
    { "CtrlL", [] (TransformWorld& w, int) { w.key ('l', ctrl); } },
    { "L", [] (TransformWorld& w, int) { w.key ('l'); } },
    { "NoteMenuLfo", [] (TransformWorld& w, int id) { noteMenuAwayFromPoints (w, id, NoteMenuItem::lfo); } },
};

class LfoAskedAgainOnAFewPointNote : public ::testing::TestWithParam<std::tuple<AskedAgain, int>>
{
};

TEST_P (LfoAskedAgainOnAFewPointNote, OpensAgainOnTheNote)
{
    const auto& [way, points] = GetParam();
    TransformWorld w;
    auto note = makeNote (60, 1, 2);
    if (points == 1)
        note.pitchPoints = { pt (0.5, 2.0) };
    const int id = w.add (note);
    const auto original = *w.store.findNote (id);
    const auto depth = w.store.undoDepth();

    w.select ({ id });
    w.key ('l', ctrl);
    drainMessages();
    ASSERT_NE (lfoDialogOf (w), nullptr);
    lfoDialogOf (w)->depthSlider.setValue (4.0, juce::sendNotificationSync);
    const auto firstRange = std::make_pair (lfoDialogOf (w)->t0, lfoDialogOf (w)->t1);

    way.ask (w, id);
    drainMessages();
    ASSERT_NE (lfoDialogOf (w), nullptr) << "the dialog is open again";
    EXPECT_EQ (std::make_pair (lfoDialogOf (w)->t0, lfoDialogOf (w)->t1), firstRange) << "on the same range";
    EXPECT_GE (w.store.findNote (id)->pitchPoints.size(), 2u);
    EXPECT_EQ (w.store.undoDepth(), depth) << "no undo step";

    press (lfoDialogOf (w)->cancelButton);
    EXPECT_TRUE (sameNote (*w.store.findNote (id), original));
    EXPECT_EQ (w.store.undoDepth(), depth);
}

std::string askedAgainName (const ::testing::TestParamInfo<LfoAskedAgainOnAFewPointNote::ParamType>& info)
{
    return std::string (std::get<0> (info.param).name) + "On" + std::to_string (std::get<1> (info.param)) + "Points";
}

INSTANTIATE_TEST_SUITE_P (Ways, LfoAskedAgainOnAFewPointNote,
                          ::testing::Combine (::testing::ValuesIn (askedAgain), ::testing::Values (0, 1)), askedAgainName);
} // namespace
