#include "bench/BenchDocuments.h"
#include "bench/BlockTimes.h"
#include "engine/Processor.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

// The note store's hand-over to the audio thread under load: blocks processed while another
// thread edits the document, the cost of one edit with its undo snapshot, and what a full undo
// history holds.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double patternBeats = 64.0;

NoteList documentOf (int totalNotes)
{
    return makePlayingDocument (totalNotes, patternBeats);
}

// Every couple of milliseconds, as a drag or the editor would: a move behind an undo snapshot,
// an undo, or a whole replacement (a file opened).
void editUntil (NoteStore& store, const NoteList& document, const std::atomic<bool>& stop)
{
    int step = 0;
    while (! stop.load())
    {
        const auto snapshot = store.snapshot();
        if (! snapshot->notes.empty())
        {
            const auto& target = *snapshot->notes[(size_t) (step * 7919) % snapshot->notes.size()];
            switch (step % 10)
            {
                case 9:
                    store.pushUndoSnapshot();
                    store.replaceAll (document);
                    break;
                case 4:
                    store.undo();
                    break;
                default:
                    store.pushUndoSnapshot();
                    store.moveNote (target.id, target.noteNumber, target.startBeat + 0.001);
                    break;
            }
        }
        ++step;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
}

void BM_ProcessBlockWhileEditing (benchmark::State& state)
{
    const auto document = documentOf ((int) state.range (0));
    auto processor = std::make_unique<KestreluneAudioProcessor>();
    processor->setPlayConfigDetails (0, 2, sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    processor->loopLengthBeats = patternBeats;
    processor->noteStore.replaceAll (document);

    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (1 << 16);
    processor->togglePlayback (0.0);
    processor->processBlock (audio, midi);

    BlockTimes times;
    bool realTime = false;

    for (auto _ : state)
    {
        const AudioThreadPriority priority;
        realTime = priority.isRealTime();

        std::atomic<bool> stop { false };
        std::thread editor ([&] { editUntil (processor->noteStore, document, stop); });

        // A block every millisecond for three seconds, each timed on its own.
        times.run (std::chrono::seconds (3), std::chrono::milliseconds (1), [&]
        {
            midi.clear();
            processor->processBlock (audio, midi);
            benchmark::DoNotOptimize (audio.getReadPointer (0));
        });

        stop = true;
        editor.join();
    }

    times.report (state);
    state.counters["realtime"] = realTime ? 1.0 : 0.0;
    processor->releaseResources();
}
BENCHMARK (BM_ProcessBlockWhileEditing)->ArgName ("notes")->Arg (2000)->Arg (10000)->Iterations (1)->Unit (benchmark::kMillisecond);

// One user edit: its undo snapshot and the change, published to the audio side.
void BM_EditWithUndoSnapshot (benchmark::State& state)
{
    NoteStore store;
    store.replaceAll (documentOf ((int) state.range (0)));
    const auto ids = [&]
    {
        std::vector<int> result;
        for (const auto& note : store.snapshot()->notes)
            result.push_back (note->id);
        return result;
    }();

    size_t step = 0;
    for (auto _ : state)
    {
        const int id = ids[(step++ * 7919) % ids.size()];
        store.pushUndoSnapshot();
        store.moveNote (id, 60, (double) (step % 64));
    }
}
BENCHMARK (BM_EditWithUndoSnapshot)->ArgName ("notes")->Arg (2000)->Arg (10000)->Unit (benchmark::kMicrosecond);

// The heap that a full history of 100 edits of the document holds beyond the document itself.
void BM_UndoHistoryMemory (benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto document = documentOf ((int) state.range (0));
        const auto before = mallinfo2().uordblks;
        {
            NoteStore store;
            store.replaceAll (document);
            const auto afterDocument = mallinfo2().uordblks;

            const auto snapshot = store.snapshot();
            for (int edit = 0; edit < (int) NoteStore::maxHistory; ++edit)
            {
                const auto& note = *snapshot->notes[(size_t) (edit * 97) % snapshot->notes.size()];
                store.pushUndoSnapshot();
                store.moveNote (note.id, note.noteNumber, note.startBeat + 0.5);
            }
            const auto afterHistory = mallinfo2().uordblks;
            state.counters["document_MB"] = (double) (afterDocument - before) / (1024.0 * 1024.0);
            state.counters["history_MB"] = (double) (afterHistory - afterDocument) / (1024.0 * 1024.0);
        }
    }
}
BENCHMARK (BM_UndoHistoryMemory)->ArgName ("notes")->Arg (10000)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace
