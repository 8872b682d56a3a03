#pragma once

// The generator dialogs as a user reaches them, for the tables that run every dialog through the
// same story: the notes each works on, the key or menu row that opens it, a control that previews
// anew, Cancel and Apply. Over a processor's store, with the editor's file commands, so a test can
// save, open and restore as the program does.

#include "tests/transforms/TransformsTestSupport.h"

#include "editor/FileCommands.h"
#include "engine/Processor.h"
#include "engine/SavedState.h"
#include "generators/RampDialog.h"
#include "generators/SimplifyDialog.h"
#include "generators/StrumDialog.h"
#include "pianoroll/view/ExpressionLaneGeometry.h"
#include "tests/support/NoteEquality.h"
#include "tests/support/SelectedPoints.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>
#include <utility>

namespace dialogcases
{
using namespace transformtest;

// The processor comes first: the roll works on its store.
struct ProcessorHolder
{
    KestreluneAudioProcessor processor;
};

struct DocumentWorld : ProcessorHolder, TransformWorld
{
    DocumentWorld() : TransformWorld (&processor.noteStore)
    {
        commands = std::make_unique<EditorFileCommands> (processor, *roll, messageParent);
        commands->reporter = [] (const FileCommandMessage&) {};
        commands->asker = [] (const FileCommandMessage&, juce::Component*, std::function<void (int)> answer) { answer (1); };
        commands->chooserLauncher = [] (juce::FileChooser&, const FileChooserSetup&, std::function<void (const juce::File&)>) {};
    }

    juce::Component messageParent;
    std::unique_ptr<EditorFileCommands> commands;
};

template <typename Dialog>
Dialog* shown (const TransformWorld& w)
{
    for (auto* child : w.roll->getChildren())
        if (auto* d = dynamic_cast<Dialog*> (child); d != nullptr && d->isVisible())
            return d;
    return nullptr;
}

inline NoteList byId (NoteList notes)
{
    std::sort (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b) { return a.id < b.id; });
    return notes;
}

inline NoteList byPlace (NoteList notes)
{
    // Notes at the same start and row (a note and a copy of it) in an order of their own too.
    std::sort (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b)
               {
                   return std::make_tuple (a.startBeat, a.noteNumber, a.lengthBeats, a.pitchPoints.size(), a.ghosted)
                        < std::make_tuple (b.startBeat, b.noteNumber, b.lengthBeats, b.pitchPoints.size(), b.ghosted);
               });
    return notes;
}

// The notes of a saved-state block, in time order.
inline NoteList notesOfState (const juce::MemoryBlock& block)
{
    const auto state = SavedState::parseStateBlock (block.getData(), block.getSize());
    return state != nullptr ? byPlace (state->notes) : NoteList {};
}

inline NoteList savedByTheHost (KestreluneAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return notesOfState (block);
}

inline NoteList savedByTheHost (DocumentWorld& w) { return savedByTheHost (w.processor); }

// A note whose pitch curve has `points` points on a wave.
inline NoteData wiggle (int number, double start, double length, int points)
{
    auto note = makeNote (number, start, length);
    for (int i = 0; i < points; ++i)
    {
        const double t = (double) i / (points - 1);
        note.pitchPoints.push_back (pt (t, 3.0 * std::sin (t * 9.0)));
    }
    return note;
}

//==============================================================================
// One generator dialog as a user reaches it: the notes it works on (put into the store and
// selected), the key or menu row that opens it, a control that previews anew (`turn` with 0 and
// 1 gives two different previews), Cancel and Apply.
struct DialogCase
{
    const char* name;
    std::function<void (TransformWorld&)> setUp;
    std::function<void (TransformWorld&)> open;
    std::function<void (TransformWorld&, int)> turnTo;
    std::function<void (TransformWorld&)> cancel;
    std::function<void (TransformWorld&)> apply;
    std::function<bool (const TransformWorld&)> isOpen;

    void turn (TransformWorld& w) const { turnTo (w, 0); }
};

template <typename Dialog, typename Cancel, typename Apply>
DialogCase dialogCase (const char* name, std::function<void (TransformWorld&)> setUp, std::function<void (TransformWorld&)> open,
                       std::function<void (Dialog&, int)> turn, Cancel Dialog::*cancelButton, Apply Dialog::*applyButton)
{
    return { name, std::move (setUp), std::move (open),
             [turn] (TransformWorld& w, int k) { ASSERT_NE (shown<Dialog> (w), nullptr); turn (*shown<Dialog> (w), k); },
             [cancelButton] (TransformWorld& w) { ASSERT_NE (shown<Dialog> (w), nullptr); press (shown<Dialog> (w)->*cancelButton); },
             [applyButton] (TransformWorld& w) { ASSERT_NE (shown<Dialog> (w), nullptr); press (shown<Dialog> (w)->*applyButton); },
             [] (const TransformWorld& w) { return shown<Dialog> (w) != nullptr; } };
}

inline void addAndSelect (TransformWorld& w, const NoteList& notes)
{
    std::set<int> ids;
    for (const auto& n : notes)
        ids.insert (w.add (n));
    w.select (ids);
}

constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;

// A slider moved to one of two values.
template <typename Slider>
void setEither (Slider& slider, int k, double first, double second)
{
    slider.setValue (k % 2 == 0 ? first : second, juce::sendNotificationSync);
}

inline const DialogCase& arpeggio()
{
    static const auto c = dialogCase<ArpDialog> (
        "Arpeggio", [] (TransformWorld& w) { addAndSelect (w, { makeNote (60, 1, 2), makeNote (64, 1, 2), makeNote (67, 1, 2) }); },
        [] (TransformWorld& w)
        {
            w.rightClick (spot (2.0, 64));
            w.choose (MultiNoteMenuItem::arpeggiate);
        },
        [] (ArpDialog& d, int k) { setEither (d.rateKnob, k, 4.0, 2.0); }, &ArpDialog::cancelButton, &ArpDialog::applyButton);
    return c;
}

inline const DialogCase& unison()
{
    static const auto c = dialogCase<UnisonDialog> (
        "Unison", [] (TransformWorld& w) { addAndSelect (w, { makeNote (60, 1, 2) }); }, [] (TransformWorld& w) { w.key ('u'); },
        [] (UnisonDialog& d, int k) { setEither (d.voicesSlider, k, 5.0, 4.0); }, &UnisonDialog::cancelButton,
        &UnisonDialog::applyButton);
    return c;
}

inline const DialogCase& ramp()
{
    static const auto c = dialogCase<RampDialog> (
        "Ramp", [] (TransformWorld& w) { addAndSelect (w, { makeNote (60, 4, 4) }); }, [] (TransformWorld& w) { w.key ('r', ctrl); },
        [] (RampDialog& d, int k) { setEither (d.depthSlider, k, 12.0, 5.0); }, &RampDialog::cancelButton, &RampDialog::applyButton);
    return c;
}

inline const DialogCase& strum()
{
    static const auto c = dialogCase<StrumDialog> (
        "Strum", [] (TransformWorld& w) { addAndSelect (w, { makeNote (60, 4, 1), makeNote (64, 4, 1), makeNote (67, 4, 1) }); },
        [] (TransformWorld& w) { w.key ('g', ctrl); },
        [] (StrumDialog& d, int k) { setEither (d.amountSlider, k, 0.5, 0.25); }, &StrumDialog::cancelButton,
        &StrumDialog::applyButton);
    return c;
}

inline const DialogCase& chop()
{
    static const auto c = dialogCase<ChopDialog> (
        "Chop", [] (TransformWorld& w) { addAndSelect (w, { makeNote (60, 0, 4) }); }, [] (TransformWorld& w) { w.key ('k', ctrl); },
        [] (ChopDialog& d, int k) { setEither (d.slicesSlider, k, 8.0, 5.0); }, &ChopDialog::cancelButton, &ChopDialog::saveButton);
    return c;
}

inline const DialogCase& rhythmGate()
{
    static const auto c = dialogCase<RhythmDialog> (
        "RhythmGate", [] (TransformWorld& w) { addAndSelect (w, { makeNote (60, 0, 2) }); },
        [] (TransformWorld& w)
        {
            w.roll->openToolsMenu ({ 20.0f, 20.0f });
            w.choose (ToolsMenuItem::rhythmGate);
        },
        [] (RhythmDialog& d, int k) { setEither (d.gapSlider, k, 40.0, 20.0); }, &RhythmDialog::cancelButton,
        &RhythmDialog::applyButton);
    return c;
}

inline const DialogCase& simplify()
{
    static const auto c = dialogCase<SimplifyDialog> (
        "Simplify", [] (TransformWorld& w) { addAndSelect (w, { wiggle (60, 0, 4, 20) }); }, [] (TransformWorld& w) { w.key ('q', ctrl); },
        [] (SimplifyDialog& d, int k) { setEither (d.pointsSlider, k, 4.0, 6.0); }, &SimplifyDialog::cancelButton,
        &SimplifyDialog::applyButton);
    return c;
}

// The pitch LFO from Ctrl+L on a bent note, over its whole curve.
inline const DialogCase& pitchLfo()
{
    static const auto c = dialogCase<LFODialog> (
        "PitchLfo", [] (TransformWorld& w) { addAndSelect (w, { wiggle (60, 0, 4, 5) }); }, [] (TransformWorld& w) { w.key ('l', ctrl); },
        [] (LFODialog& d, int k) { setEither (d.depthSlider, k, 5.0, 3.0); }, &LFODialog::cancelButton, &LFODialog::applyButton);
    return c;
}

// A note whose pressure curve has twelve points, selected, with the lane open on pressure.
inline void selectedPressureWiggle (TransformWorld& w)
{
    auto n = makeNote (60, 1.0, 4.0);
    n.pressurePoints.clear();
    for (int i = 0; i < 12; ++i)
        n.pressurePoints.push_back (pt (i / 11.0, 0.5 + 0.3 * std::sin (i * 1.3)));
    n.pressureEdited = true;
    addAndSelect (w, { n });
    w.roll->lane.laneExpanded = true;
    w.roll->lane.laneKind = ExpressionLaneState::pressure;
}

// Where a point of a note's pressure curve lies on the expression lane.
inline juce::Point<float> lanePlace (const TransformWorld& w, int id, const PitchPoint& p)
{
    const auto view = w.roll->makeLaneView();
    const auto content = ExpressionLane::contentBounds (w.roll->lane, w.roll->getWidth(), w.roll->getHeight());
    return ExpressionLane::pointCentre (ExpressionLane::noteSpan (view, *w.store.findNote (id)), p, content);
}

// The expression LFO from the lane's "Add LFO..." over the first two points of a pressure curve.
inline const DialogCase& expressionLfo()
{
    static const auto c = dialogCase<LFODialog> (
        "ExpressionLfo",
        [] (TransformWorld& w)
        {
            auto n = makeNote (60, 1.0, 4.0);
            n.pressurePoints = { pt (0.0, 0.5), pt (0.5, 0.8), pt (1.0, 0.5) };
            addAndSelect (w, { n });
            w.roll->lane.laneExpanded = true;
            w.roll->lane.laneKind = ExpressionLaneState::pressure;
        },
        [] (TransformWorld& w)
        {
            const int id = *w.roll->selection.selectedNoteIds.begin();
            w.roll->syncNotesFromModel();
            selectLanePoints (w.roll->lane, w.roll->noteStore, id, { 0, 1 });
            w.rightClick (lanePlace (w, id, w.store.findNote (id)->pressurePoints[0]));
            w.choose (4);
        },
        [] (LFODialog& d, int k) { setEither (d.depthSlider, k, 5.0, 3.0); }, &LFODialog::cancelButton, &LFODialog::applyButton);
    return c;
}

// Ctrl+Z or Ctrl+Y (redo), and the frame the roll paints after it.
inline void stepHistory (TransformWorld& w, bool redo)
{
    w.key (redo ? 'y' : 'z', ctrl);
    w.paintFrame();
    drainMessages();
}

// A note of the roll dragged one beat later with the pencil: one undo step of the user's.
inline void dragOneBeatLater (TransformWorld& w, int id)
{
    const auto n = *w.store.findNote (id);
    const auto middle = spot (n.startBeat + n.lengthBeats * 0.5, n.noteNumber);
    w.pressAt (middle);
    w.dragTo (middle + juce::Point<float> (30.0f, 0.0f));
    w.dragTo (middle + juce::Point<float> (60.0f, 0.0f));
    w.releaseAt (middle + juce::Point<float> (60.0f, 0.0f));
}

// The notes `setUp` makes, selected, and the user's own edit before any dialog (another note
// dragged one beat later), so that an undo step too many or too few shows. Hands back that
// note's id and the document before the drag.
inline std::pair<int, NoteList> afterTheUsersDrag (DocumentWorld& w, const std::function<void (TransformWorld&)>& setUp)
{
    setUp (w);
    const auto chosen = w.roll->selection.selectedNoteIds;
    const int other = w.add (makeNote (70, 12, 1));
    const auto beforeTheDrag = byId (w.store.getNotes());
    dragOneBeatLater (w, other);
    w.select (chosen);
    return { other, beforeTheDrag };
}

// Opens the dialog and lets its first previews arrive, then previews once more.
inline void openAndPreview (const DialogCase& c, TransformWorld& w)
{
    c.open (w);
    drainMessages();
    ASSERT_TRUE (c.isOpen (w)) << c.name;
    c.turn (w);
}

template <typename Case, size_t n>
std::vector<const Case*> pointersTo (const Case (&cases)[n])
{
    std::vector<const Case*> all;
    for (const auto& c : cases)
        all.push_back (&c);
    return all;
}

template <typename Case>
std::vector<const Case*> pointersTo (const std::vector<Case>& cases)
{
    std::vector<const Case*> all;
    for (const auto& c : cases)
        all.push_back (&c);
    return all;
}
} // namespace dialogcases
