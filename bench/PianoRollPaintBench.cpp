#include "bench/BenchDocuments.h"
#include "pianoroll/view/PianoRollEditor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// One paint of a 1000 x 640 roll into a software image, as the window's repaint draws it.
void paintRollOnce (PianoRollEditor& roll, juce::Image& image)
{
    juce::Graphics g (image);
    roll.paintEntireComponent (g, true);
}

NoteData curvedNote (int i, int noteNumber, double start, double length)
{
    NoteData note;
    note.noteNumber = noteNumber;
    note.startBeat = start;
    note.lengthBeats = length;
    note.pitchPoints = makeWavyCurve (8, 0.0, 2.0, i, true);
    note.pressurePoints = makeWavyCurve (5, 0.5, 0.4, i * 0.5, true);
    note.slidePoints = makeWavyCurve (6, 0.5, 0.45, i * 0.7, true);
    note.panPoints = makeWavyCurve (4, 0.5, 0.3, i * 0.9, true);
    note.pressureEdited = note.slideEdited = note.panEdited = true;
    return note;
}

// How the view moves between paints.
enum class Motion
{
    still,
    // On by 0.05 beat (1.5 px) a paint and after 80 paints back again, as following the playhead
    // at 120 bpm moves it at 40 paints a second.
    following,
    // Back and forth by a thousandth of a beat, a fraction of a pixel.
    subPixel
};

// The view shows 32 beats from scrollBeat, whatever the document's length.
void runPaintBench (benchmark::State& state, const NoteList& notes, float scrollBeat, Motion motion = Motion::still)
{
    static juce::ScopedJuceInitialiser_GUI gui;
    NoteStore store;
    store.replaceAll (notes);

    PianoRollEditor roll (store);
    roll.stopTimer();
    roll.helpCard.showHelpOverlay = false;
    roll.setSize (1000, 640);
    roll.view.scrollBeat = scrollBeat;
    roll.syncNotesFromModel();

    juce::Image image (juce::Image::ARGB, 1000, 640, true, juce::SoftwareImageType());
    paintRollOnce (roll, image); // the first paint takes the snapshot and lays out the timeline
    roll.view.horizontalZoom = (float) roll.view.totalBeats / 32.0f;
    roll.view.scrollBeat = scrollBeat;
    paintRollOnce (roll, image);

    int step = 0;
    for (auto _ : state)
    {
        if (motion == Motion::following)
        {
            const int phase = ++step % 160;
            roll.view.scrollBeat = scrollBeat + 0.05f * (float) (phase < 80 ? phase : 160 - phase);
        }
        else if (motion == Motion::subPixel)
            roll.view.scrollBeat = scrollBeat + 0.001f * (float) (++step % 2);
        paintRollOnce (roll, image);
        benchmark::DoNotOptimize (image.getPixelAt (500, 300));
    }
    state.counters["notes"] = (double) notes.size();
}

// 2,000 notes inside the 32 visible beats and 25 visible rows, each with an 8-point bezier pitch
// curve and bezier expression curves.
NoteList twoThousandVisibleNotes()
{
    NoteList notes;
    for (int i = 0; i < 2000; ++i)
        notes.push_back (curvedNote (i, 48 + (i * 7) % 25, (i % 62) * 0.5, 1.0));
    return notes;
}

void BM_PaintTwoThousandVisibleNotes (benchmark::State& state)
{
    runPaintBench (state, twoThousandVisibleNotes(), 0.0f);
}
BENCHMARK (BM_PaintTwoThousandVisibleNotes)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

void BM_PaintTwoThousandVisibleNotesWhileScrolling (benchmark::State& state)
{
    runPaintBench (state, twoThousandVisibleNotes(), 0.0f, Motion::following);
}
BENCHMARK (BM_PaintTwoThousandVisibleNotesWhileScrolling)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

void BM_PaintTwoThousandVisibleNotesWhileScrollingSubPixel (benchmark::State& state)
{
    runPaintBench (state, twoThousandVisibleNotes(), 0.0f, Motion::subPixel);
}
BENCHMARK (BM_PaintTwoThousandVisibleNotesWhileScrollingSubPixel)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

// A 10,000-note document of 2,500 beats, scrolled to its middle.
void BM_PaintTenThousandNoteDocumentAtItsMiddle (benchmark::State& state)
{
    NoteList notes;
    for (int i = 0; i < 10000; ++i)
        notes.push_back (curvedNote (i, 48 + (i * 7) % 25, i * 0.25, 0.5));
    runPaintBench (state, notes, 1250.0f);
}
BENCHMARK (BM_PaintTenThousandNoteDocumentAtItsMiddle)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

void BM_PaintTenThousandNoteDocumentWhileScrolling (benchmark::State& state)
{
    NoteList notes;
    for (int i = 0; i < 10000; ++i)
        notes.push_back (curvedNote (i, 48 + (i * 7) % 25, i * 0.25, 0.5));
    runPaintBench (state, notes, 1250.0f, Motion::following);
}
BENCHMARK (BM_PaintTenThousandNoteDocumentWhileScrolling)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);
} // namespace
