#include "bench/CannotMeasure.h"
#include "pianoroll/view/PianoRollEditor.h"
#include "transforms/RollTransforms.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

// One preview step of an open generator dialog: a control change, the preview written into the
// note store and the roll's snapshot taken again, as every knob move does while the user turns it.
namespace juce
{
// Defined by the framework's message loop; not declared in its public headers.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
// Runs the messages already posted: the dialogs announce their start values through them.
void drainMessages()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
}

struct RollWithTransforms
{
    RollWithTransforms()
    {
        roll.stopTimer();
        roll.helpCard.showHelpOverlay = false;
        roll.setSize (1000, 640);
    }

    NoteStore store;
    PianoRollEditor roll { store };
    RollTransforms transforms { roll };
};

// The arpeggio of 64 selected notes (sixteen four-note chords, one a bar): each step turns the
// rate knob between 1/8 and 1/16.
void BM_ArpeggioPreviewStep (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    RollWithTransforms w;
    std::set<int> ids;
    for (int bar = 0; bar < 16; ++bar)
        for (const int pitch : { 60, 64, 67, 71 })
        {
            NoteData n;
            n.noteNumber = pitch;
            n.startBeat = 4.0 * bar;
            n.lengthBeats = 4.0;
            ids.insert (w.store.addNote (n));
        }
    w.roll.syncNotesFromModel();
    w.roll.selection.selectedNoteIds = ids;
    w.roll.dialogSeams.showArpDialog();
    drainMessages();
    auto* dialog = w.transforms.arpeggio.dialog();
    if (dialog == nullptr)
    {
        cannotMeasure (state, "the arpeggio did not open");
        return;
    }

    int step = 0;
    for (auto _ : state)
    {
        dialog->rateKnob.setValue ((++step % 2) == 0 ? 3.0 : 4.0, juce::sendNotificationSync);
        benchmark::DoNotOptimize (w.roll.getNotesSnapshot()->notes.size());
    }
    state.counters["previewNotes"] = (double) w.store.getNotes().size();
}
BENCHMARK (BM_ArpeggioPreviewStep)->Unit (benchmark::kMillisecond);

// A pitch LFO of 64 cycles over a whole note: each step moves the cycles slider by a hair.
void BM_PitchLfoPreviewStep (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    RollWithTransforms w;
    NoteData n;
    n.noteNumber = 60;
    n.lengthBeats = 16.0;
    n.pitchPoints.resize (2);
    n.pitchPoints[1].time = 1.0;
    n.pitchPoints[1].value = 2.0;
    const int id = w.store.addNote (n);
    w.roll.syncNotesFromModel();

    LfoOpenRequest request;
    request.noteId = id;
    request.fromPoint = 0;
    request.toPoint = 1;
    w.roll.dialogSeams.showPitchLfoDialog (request);
    drainMessages();
    auto* dialog = w.transforms.pitchLfo.dialog();
    if (dialog == nullptr)
    {
        cannotMeasure (state, "the LFO did not open");
        return;
    }

    int step = 0;
    for (auto _ : state)
    {
        dialog->cyclesSlider.setValue ((++step % 2) == 0 ? 64.0 : 63.9, juce::sendNotificationSync);
        benchmark::DoNotOptimize (w.roll.getNotesSnapshot()->notes.size());
    }
    state.counters["curvePoints"] = (double) w.store.findNote (id)->pitchPoints.size();
}
BENCHMARK (BM_PitchLfoPreviewStep)->Unit (benchmark::kMillisecond);
} // namespace
