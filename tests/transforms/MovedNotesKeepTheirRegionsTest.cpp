#include "tests/transforms/RegionGestures.h"

#include "engine/ExpressionLfo.h"
#include "engine/SavedState.h"
#include "pianoroll/interaction/RollHitTesting.h"

#include <cmath>

// A note moved or stretched as a whole keeps its LFO regions exactly as they lie in it: span,
// anchors, end values and wave, bit for bit, whatever the values of its curves (equal values are
// the rule: new notes' curves are flat, drawn and recorded curves repeat values). Each row is a note
// with regions placed as a user places them; each gesture is one of the program's that moves or
// retimes whole notes (or copies them). Every case checks the regions right after the gesture, in a
// host's save read back, that one Ctrl+Z gives back the document, and, where the gesture can, after
// moving the note back. A second table makes the moves beside an open "Edit LFO...".
namespace
{
using namespace entrypoints;

constexpr int alt = juce::ModifierKeys::altModifier;
constexpr double noteStart = 5.0; // room for the box's left handle to stretch a note to twice

//==============================================================================
// The rows: a note placed at `noteStart` with its regions, how far a drag moves it (in how many
// drags), and the lengths, as factors, the box's handles stretch it to.
struct Row
{
    const char* name;
    std::function<int (EntryWorld&)> place;
    double moveBy;
    int moves;
    std::vector<double> stretches;
};

// A new note's own curves (pressure (0,1),(1,1), a flat pitch curve once the pitch LFO gives it its
// ends) with a lane LFO over both pressure points and a pitch LFO over the note.
int newNoteWithRegions (EntryWorld& w, double length)
{
    const int id = w.add (makeNote (60, noteStart, length));
    addLaneLfo (w, id, 0, 1);
    addPitchLfo (w, id);
    return id;
}

// A recorded curve: a point every 1/48 beat over four beats, seven-bit values of a slow swell, so
// that most points have the value of their neighbour; an LFO over points 60..120.
int recordedSwell (EntryWorld& w)
{
    auto n = makeNote (60, noteStart, 4.0);
    n.pressurePoints.clear();
    for (int k = 0; k <= 192; ++k)
        n.pressurePoints.push_back (pt (k / 192.0, std::round (127.0 * (0.35 + 0.27 * std::sin (juce::MathConstants<double>::pi * k / 192.0))) / 127.0));
    n.pressureEdited = true;
    const int id = w.add (n);
    addLaneLfo (w, id, 60, 120);
    return id;
}

// The first note of the project's reference document, as it was saved: its pitch region's end
// values and its slide region's anchors disagree with its curves. Played, not ghosted, so that
// the gestures reach it.
int referenceNote (EntryWorld& w)
{
    juce::MemoryBlock block;
    EXPECT_TRUE (juce::File (juce::String (KESTRELUNE_SOURCE_DIR) + "/tests/engine/data/reference_state.bin").loadFileAsData (block));
    const auto state = SavedState::parseStateBlock (block.getData(), block.getSize());
    EXPECT_TRUE (state != nullptr && ! state->notes.empty());
    if (state == nullptr || state->notes.empty())
        return -1;
    auto n = state->notes.front();
    n.ghosted = false;
    n.startBeat = noteStart;
    return w.add (n);
}

const Row rows[] = {
    { "NewNoteMovedByItsLength", [] (EntryWorld& w) { return newNoteWithRegions (w, 1.0); }, 1.0, 1, { 2.0 } },
    { "NewHalfBeatNoteMovedByItsLengthTwice", [] (EntryWorld& w) { return newNoteWithRegions (w, 0.5); }, 0.5, 2, {} },
    { "FlatFivePoints", [] (EntryWorld& w) { return flatFivePoints (w, noteStart); }, 1.0, 1, { 2.0, 0.5 } },
    { "RecordedSwellBy1/48", recordedSwell, 1.0 / 48.0, 1, {} },
    { "RecordedSwellBy1/24", recordedSwell, 1.0 / 24.0, 1, {} },
    { "RecordedSwellBy1/12", recordedSwell, 1.0 / 12.0, 1, {} },
    { "ReferenceNote", referenceNote, 1.0, 1, { 2.0 } },
};

//==============================================================================
// The gestures. Each makes its move on the note and hands back the note that should carry the
// regions now (a copy for the gestures that copy); `back` (where the gesture has one) moves it
// back where it was. A drag reaches its target in one step, as a quick hand does: a move by a
// whole multiple of a curve's spacing is where equal values used to be taken for each other.

// The note's body pressed with a tool and dragged by `beats` with the grid freed (Alt). The
// pencil holds a note with a pitch curve still first, as a user grabs it whole (a quick drag bends
// its segment); the select tool takes the selected note, a copy of it with Shift at the press.
void bodyDrag (EntryWorld& w, int id, double beats, int tool, int pressMods = 0)
{
    focus (w, id, ExpressionLaneState::pressure);
    w.roll->currentTool = tool;
    if (tool == PianoRollEditor::Tool::pencil)
        w.select ({});
    const auto note = *w.store.findNote (id);
    const auto at = bodyPlace (w, id, preferredBodyTime (note));
    ASSERT_TRUE (at.has_value()) << "the note's body shows";
    const auto to = *at + juce::Point<float> (pixelsFor (w, beats), 0.0f);
    const auto press = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | pressMods);
    const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | alt);
    w.roll->pointerDown (pointer (at->x, at->y, press, *at));
    if (tool == PianoRollEditor::Tool::pencil && ! note.pitchPoints.empty())
    {
        w.clock.advance (400.0);
        w.roll->updateHoldToGrab();
        ASSERT_TRUE (w.roll->gestures.selectionBoxVisible) << "the held note is grabbed";
    }
    w.roll->pointerDrag (pointer (to.x, to.y, held, *at));
    w.roll->pointerUp (pointer (to.x, to.y, held, *at));
    drainMessages();
}

void pencilDrag (EntryWorld& w, int id, double beats) { bodyDrag (w, id, beats, PianoRollEditor::Tool::pencil); }

void selectToolDrag (EntryWorld& w, int id, double beats, bool copy)
{
    bodyDrag (w, id, beats, PianoRollEditor::Tool::select, copy ? shift : 0);
}

// A handle of the select tool's box around the note (its left or right edge's middle) dragged to
// the beat where the note then starts or ends, on the grid.
void boxHandleDrag (EntryWorld& w, int id, bool right, double toBeat)
{
    focus (w, id, ExpressionLaneState::pressure);
    w.roll->currentTool = PianoRollEditor::Tool::select;
    const auto box = selectionBoxEdges (w.roll->geometry(), getSelectionBounds (w.store.getNotes(), { id }));
    const juce::Point<float> from (right ? box.getRight() : box.getX(), box.getCentreY());
    leftDrag (w, from, { w.roll->beatToX (toBeat), from.y }, 0);
}

int lastAddedNote (const EntryWorld& w)
{
    int last = -1;
    for (const auto& n : w.store.getNotes())
        last = std::max (last, n.id);
    return last;
}

struct Gesture
{
    const char* name;
    enum Kind { move, stretch, copy } kind;
    bool stepPerMove; // one undo step for each of the row's moves
    // Makes the gesture on note `id` of a row (the factor for a stretch); the note it leaves the
    // regions on.
    std::function<int (EntryWorld&, int id, const Row&, double factor)> make;
    std::function<void (EntryWorld&, int id, const Row&, double factor)> back;
};

const Gesture gestures[] = {
    { "PencilBodyDrag", Gesture::move, true,
      [] (EntryWorld& w, int id, const Row& r, double)
      {
          for (int i = 0; i < r.moves; ++i)
              pencilDrag (w, id, r.moveBy);
          return id;
      },
      [] (EntryWorld& w, int id, const Row& r, double) { pencilDrag (w, id, -r.moveBy * r.moves); } },
    { "SelectBoxMove", Gesture::move, true,
      [] (EntryWorld& w, int id, const Row& r, double)
      {
          for (int i = 0; i < r.moves; ++i)
              selectToolDrag (w, id, r.moveBy, false);
          return id;
      },
      [] (EntryWorld& w, int id, const Row& r, double) { selectToolDrag (w, id, -r.moveBy * r.moves, false); } },
    { "SelectBoxRightHandle", Gesture::stretch, false,
      [] (EntryWorld& w, int id, const Row&, double factor)
      {
          const auto n = *w.store.findNote (id);
          boxHandleDrag (w, id, true, n.startBeat + n.lengthBeats * factor);
          return id;
      },
      [] (EntryWorld& w, int id, const Row&, double factor)
      {
          const auto n = *w.store.findNote (id);
          boxHandleDrag (w, id, true, n.startBeat + n.lengthBeats / factor);
      } },
    { "SelectBoxLeftHandle", Gesture::stretch, false,
      [] (EntryWorld& w, int id, const Row&, double factor)
      {
          const auto n = *w.store.findNote (id);
          boxHandleDrag (w, id, false, n.startBeat + n.lengthBeats * (1.0 - factor));
          return id;
      },
      [] (EntryWorld& w, int id, const Row&, double factor)
      {
          const auto n = *w.store.findNote (id);
          boxHandleDrag (w, id, false, n.startBeat + n.lengthBeats * (1.0 - 1.0 / factor));
      } },
    { "NudgeUpAndDown", Gesture::move, false,
      [] (EntryWorld& w, int id, const Row&, double)
      {
          focus (w, id, ExpressionLaneState::pressure);
          EXPECT_TRUE (w.key (juce::KeyPress::upKey, shift));
          drainMessages();
          return id;
      },
      [] (EntryWorld& w, int id, const Row&, double)
      {
          focus (w, id, ExpressionLaneState::pressure);
          EXPECT_TRUE (w.key (juce::KeyPress::downKey, shift));
          drainMessages();
      } },
    // A beat away: a copy starts only once the pointer is 5 px from the press.
    { "ShiftDragCopy", Gesture::copy, false,
      [] (EntryWorld& w, int id, const Row&, double)
      {
          selectToolDrag (w, id, 1.0, true);
          return lastAddedNote (w);
      },
      {} },
    { "CopyAndPaste", Gesture::copy, false,
      [] (EntryWorld& w, int id, const Row&, double)
      {
          focus (w, id, ExpressionLaneState::pressure);
          w.roll->transport.playStartMarker = 12.0;
          EXPECT_TRUE (w.key ('c', ctrl));
          EXPECT_TRUE (w.key ('v', ctrl));
          drainMessages();
          return lastAddedNote (w);
      },
      {} },
    { "Duplicate", Gesture::copy, false,
      [] (EntryWorld& w, int id, const Row&, double)
      {
          focus (w, id, ExpressionLaneState::pressure);
          EXPECT_TRUE (w.key ('b', ctrl));
          drainMessages();
          return lastAddedNote (w);
      },
      {} },
};

//==============================================================================
// The note of a saved document that lies where `note` lies.
const NoteData* sameNoteIn (const NoteList& saved, const NoteData& note)
{
    for (const auto& n : saved)
        if (n.noteNumber == note.noteNumber && n.startBeat == note.startBeat && n.lengthBeats == note.lengthBeats)
            return &n;
    return nullptr;
}

struct Case
{
    const Row* row;
    const Gesture* gesture;
    double factor; // the stretch's, 1 for the other gestures
};

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (const auto& r : rows)
        for (const auto& g : gestures)
        {
            if (g.kind != Gesture::stretch)
                all.push_back ({ &r, &g, 1.0 });
            else
                for (const double f : r.stretches)
                    all.push_back ({ &r, &g, f });
        }
    return all;
}

std::string nameOf (const Case& c)
{
    auto name = std::string (c.row->name) + "_" + c.gesture->name;
    if (c.gesture->kind == Gesture::stretch)
        name += c.factor > 1.0 ? "ToTwice" : "ToHalf";
    for (auto& ch : name)
        if (! std::isalnum ((unsigned char) ch))
            ch = '_';
    return name;
}

void PrintTo (const Case& c, std::ostream* os)
{
    *os << nameOf (c);
}

class NotesMovedWhole : public ::testing::TestWithParam<Case>
{
};

TEST_P (NotesMovedWhole, KeepTheirRegionsBitForBit)
{
    const auto& c = GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = c.row->place (w);
    if (HasFatalFailure() || id < 0)
        return;
    const auto placed = *w.store.findNote (id);
    ASSERT_FALSE (placed.exprLfos.empty() && placed.pitchLfos.empty()) << "the regions were placed";
    const auto document = byId (w.store.getNotes());

    const int carrier = c.gesture->make (w, id, *c.row, c.factor);
    if (HasFatalFailure())
        return;
    const auto moved = w.store.findNote (carrier);
    ASSERT_NE (moved, nullptr);
    EXPECT_FALSE (sameNote (*moved, placed)) << "the gesture moved the note";
    EXPECT_TRUE (sameLfoRegions (*moved, placed)) << "right after the gesture";
    if (c.gesture->kind == Gesture::copy)
        EXPECT_TRUE (sameNote (*w.store.findNote (id), placed)) << "the original stays as it was";

    const auto saved = savedByTheHost (w);
    const auto* savedNote = sameNoteIn (saved, *moved);
    ASSERT_NE (savedNote, nullptr) << "the save holds the note";
    EXPECT_TRUE (sameLfoRegions (*savedNote, placed)) << "in a host's save read back";

    const int steps = c.gesture->stepPerMove ? c.row->moves : 1;
    for (int i = 0; i < steps; ++i)
        stepHistory (w, false);
    EXPECT_TRUE (sameNotes (byId (w.store.getNotes()), document)) << "one Ctrl+Z a move gives back the document";
    for (int i = 0; i < steps; ++i)
        stepHistory (w, true);

    if (c.gesture->back)
    {
        c.gesture->back (w, carrier, *c.row, c.factor);
        const auto back = *w.store.findNote (carrier);
        EXPECT_NEAR (back.startBeat, placed.startBeat, 1.0e-9) << "moved back";
        EXPECT_NEAR (back.lengthBeats, placed.lengthBeats, 1.0e-9) << "moved back";
        EXPECT_TRUE (sameLfoRegions (back, placed)) << "after moving back";
    }
}

std::string caseName (const ::testing::TestParamInfo<Case>& info)
{
    return nameOf (info.param);
}

INSTANTIATE_TEST_SUITE_P (Table, NotesMovedWhole, ::testing::ValuesIn (cases()), caseName);

//==============================================================================
// The same moves beside an open "Edit LFO..." of one of the note's regions: the dialog stays open,
// a host's save while it is open and Cancel give the regions as placed, and Apply gives the edited
// region on the same points with the dialog's depth, the others as placed.
struct OpenLfo
{
    const char* name;
    bool pitch;
};

const OpenLfo openLfos[] = { { "ExpressionEditLfo", false }, { "PitchEditLfo", true } };

// The first region of the kind, the way the user opens "Edit LFO..." on it.
void openEditLfo (EntryWorld& w, int id, bool pitch)
{
    const auto note = *w.store.findNote (id);
    if (pitch)
    {
        focus (w, id, ExpressionLaneState::pressure);
        rightClickBody (w, id);
        ASSERT_TRUE (w.choose (NoteMenuItem::editLfo)) << "the note menu offers Edit LFO...";
    }
    else
    {
        const auto& region = note.exprLfos.front();
        focus (w, id, region.type == ExpressionKind::slide ? ExpressionLaneState::slide
                    : region.type == ExpressionKind::pan ? ExpressionLaneState::pan : ExpressionLaneState::pressure);
        w.rightClick (laneRegionPlace (w, note, 0.5 * (region.t0 + region.t1)));
        ASSERT_TRUE (w.choose (1)) << "the region menu offers Edit LFO...";
    }
    drainMessages();
    ASSERT_TRUE (expressionLfo().isOpen (w)) << "the LFO dialog opened";
    expressionLfo().turnTo (w, 1); // another depth than the one the region was placed with
    drainMessages();
}

struct BesideCase
{
    Case move;
    const OpenLfo* lfo;
};

std::vector<BesideCase> besideCases()
{
    std::vector<BesideCase> all;
    for (const auto& r : rows)
        for (const auto& lfo : openLfos)
            // "Edit LFO..." opens on the points a region lies on; the reference note's regions lie
            // on none, so the dialog does not open there. Only new notes have a pitch region.
            if (juce::String (r.name) != "ReferenceNote" && (! lfo.pitch || juce::String (r.name).startsWith ("New")))
            for (const auto& g : gestures)
            {
                if (g.kind == Gesture::copy || juce::String (g.name) == "NudgeUpAndDown")
                    continue;
                if (g.kind == Gesture::stretch)
                {
                    for (const double f : r.stretches)
                        all.push_back ({ { &r, &g, f }, &lfo });
                }
                else
                {
                    all.push_back ({ { &r, &g, 1.0 }, &lfo });
                }
            }
    return all;
}

void PrintTo (const BesideCase& c, std::ostream* os)
{
    *os << nameOf (c.move) << "_" << c.lfo->name;
}

class NotesMovedBesideAnOpenLfo : public ::testing::TestWithParam<BesideCase>
{
};

TEST_P (NotesMovedBesideAnOpenLfo, KeepTheirRegionsThroughSaveCancelAndApply)
{
    const auto& c = GetParam();
    const auto& m = c.move;
    for (const bool apply : { false, true })
    {
        SCOPED_TRACE (apply ? "then Apply" : "then Cancel");
        EntryWorld w;
        w.roll->view.horizontalZoom = 4.0f;
        const int id = m.row->place (w);
        if (HasFatalFailure() || id < 0)
            return;
        const auto placed = *w.store.findNote (id);
        ASSERT_FALSE (c.lfo->pitch ? placed.pitchLfos.empty() : placed.exprLfos.empty()) << "the region to edit was placed";

        openEditLfo (w, id, c.lfo->pitch);
        if (HasFatalFailure())
            return;
        m.gesture->make (w, id, *m.row, m.factor);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE (expressionLfo().isOpen (w)) << "the LFO dialog stays open beside the move";
        const auto moved = *documentNote (w, id);
        EXPECT_FALSE (sameNote (moved, placed)) << "the gesture moved the note";

        const auto saved = savedByTheHost (w);
        const auto* savedNote = sameNoteIn (saved, moved);
        ASSERT_NE (savedNote, nullptr) << "the save holds the note";
        EXPECT_TRUE (sameLfoRegions (*savedNote, placed)) << "a host's save while the dialog is open";

        if (! apply)
        {
            expressionLfo().cancel (w);
            drainMessages();
            EXPECT_TRUE (sameLfoRegions (*w.store.findNote (id), placed)) << "after Cancel";
            continue;
        }

        expressionLfo().apply (w);
        drainMessages();
        auto applied = *w.store.findNote (id);
        // The edited region (the first of its kind) lies on the same points with the dialog's
        // depth and a wave of its own; the rest are as placed.
        if (c.lfo->pitch)
        {
            ASSERT_EQ (applied.pitchLfos.size(), placed.pitchLfos.size());
            auto& edited = applied.pitchLfos.front();
            const auto& was = placed.pitchLfos.front();
            EXPECT_EQ (edited.t0, was.t0);
            EXPECT_EQ (edited.t1, was.t1);
            EXPECT_NE (edited.depth, was.depth) << "Apply took the dialog's depth";
            ASSERT_FALSE (edited.generatedPoints.empty());
            EXPECT_NEAR (edited.generatedPoints.front().time, was.t0, 1.0e-9);
            EXPECT_NEAR (edited.generatedPoints.back().time, was.t1, 1.0e-9);
            edited = was;
        }
        else
        {
            ASSERT_EQ (applied.exprLfos.size(), placed.exprLfos.size());
            auto& edited = applied.exprLfos.front();
            const auto& was = placed.exprLfos.front();
            EXPECT_EQ (edited.t0, was.t0);
            EXPECT_EQ (edited.t1, was.t1);
            EXPECT_EQ (edited.anchorIndex0, was.anchorIndex0);
            EXPECT_EQ (edited.anchorIndex1, was.anchorIndex1);
            EXPECT_NE (edited.depth, was.depth) << "Apply took the dialog's depth";
            EXPECT_TRUE (sameCurveWithinRounding (edited.generatedPoints, ExpressionLfo::generateExpressionLfoPoints (edited)))
                << "the applied region's wave is of its place";
            edited = was;
        }
        EXPECT_TRUE (sameLfoRegions (applied, placed)) << "the other regions after Apply";
    }
}

std::string besideCaseName (const ::testing::TestParamInfo<BesideCase>& info)
{
    return nameOf (info.param.move) + "_" + info.param.lfo->name;
}

INSTANTIATE_TEST_SUITE_P (Table, NotesMovedBesideAnOpenLfo, ::testing::ValuesIn (besideCases()), besideCaseName);
} // namespace
