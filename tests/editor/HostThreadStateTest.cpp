#include "tests/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

// A host saves and restores the state on a thread of its own while the editor's timer hands
// the view state over: every save holds one whole view state, never half of two.

namespace
{
using namespace editor_test;

std::unique_ptr<juce::XmlElement> parse (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

TEST_F (EditorFixture, HostSavesAndRestoresOnAnotherThreadWhileTheTimerRuns)
{
    juce::MemoryBlock restoreBlock;
    {
        KestreluneAudioProcessor source;
        auto state = source.getViewState();
        state.viewport.zoomX = state.viewport.zoomY = 3.0f;
        source.setViewState (state);
        source.getStateInformation (restoreBlock);
    }

    // The processor starts with the format's default zooms, which differ; one tick hands it the
    // piano roll's equal ones before the host starts saving.
    roll().view.horizontalZoom = roll().view.verticalZoom = 1.0f;
    tick();

    std::atomic<bool> stop { false };
    std::atomic<int> saves { 0 }, torn { 0 }, unreadable { 0 };
    juce::String firstTorn; // written by the host thread, read after it has ended
    std::thread host ([&]
    {
        while (! stop.load())
        {
            juce::MemoryBlock saved;
            processor->getStateInformation (saved);
            if (auto xml = parse (saved))
            {
                if (xml->getDoubleAttribute ("viewZoomX") != xml->getDoubleAttribute ("viewZoomY"))
                {
                    if (torn++ == 0)
                        firstTorn = xml->getStringAttribute ("viewZoomX") + " / " + xml->getStringAttribute ("viewZoomY");
                }
            }
            else
            {
                ++unreadable;
            }

            if (++saves % 8 == 0)
                processor->setStateInformation (restoreBlock.getData(), (int) restoreBlock.getSize());
        }
    });

    // The piano roll always shows equal zooms; the timer hands them over whole.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (400);
    for (int step = 0; std::chrono::steady_clock::now() < until || saves.load() < 20; ++step)
    {
        const float zoom = 1.0f + (float) (step % 50) * 0.25f;
        roll().view.horizontalZoom = zoom;
        roll().view.verticalZoom = zoom;
        tick();
    }

    stop = true;
    host.join();
    EXPECT_GE (saves.load(), 20);
    EXPECT_EQ (torn.load(), 0) << firstTorn;
    EXPECT_EQ (unreadable.load(), 0);
}

// A restore on the host's thread and the window's timer, many times over: each round the window
// shows its own loop start, zoom and design, and the restored document's must replace them.
// The document carries many designs, so that the restore takes long enough for ticks to fall
// inside it.
TEST_F (EditorFixture, RestoreOnAnotherThreadIsNotOverwrittenByTheTimer)
{
    constexpr int numDesigns = 5000;
    juce::MemoryBlock restoreBlock;
    {
        KestreluneAudioProcessor source;
        source.loopStartBar = 3.0;
        auto state = source.getViewState();
        state.viewport.zoomX = state.viewport.zoomY = 3.0f;
        source.setViewState (state);
        for (int i = 0; i < numDesigns; ++i)
            source.savedDesigns.push_back (SavedDesign { "Design " + juce::String (i), 0xff112233u, 0xff445566u, (i % 2) == 0 });
        source.getStateInformation (restoreBlock);
    }

    for (int round = 0; round < 30 && ! HasFailure(); ++round)
    {
        auto playback = roll().getPlaybackSettings();
        playback.loopStartBar = 1.0;
        roll().setPlaybackSettings (playback);
        roll().view.horizontalZoom = roll().view.verticalZoom = 1.0f;
        roll().setSavedDesigns ({ SavedDesign { "Mine", 0xffff0000u, 0xff00ff00u, false } });
        tick();
        ASSERT_EQ (processor->loopStartBar.load(), 1.0);

        std::atomic<bool> restored { false };
        std::thread host ([&]
        {
            processor->setStateInformation (restoreBlock.getData(), (int) restoreBlock.getSize());
            restored = true;
        });
        while (! restored.load())
            tick();
        host.join();
        tick();

        EXPECT_EQ (roll().getPlaybackSettings().loopStartBar, 3.0) << "round " << round;
        EXPECT_EQ (roll().view.horizontalZoom, 3.0f) << "round " << round;
        EXPECT_EQ (roll().view.verticalZoom, 3.0f) << "round " << round;
        EXPECT_EQ (roll().getSavedDesigns().size(), (size_t) numDesigns) << "round " << round;
        EXPECT_EQ (processor->loopStartBar.load(), 3.0) << "round " << round;
    }
}

// A note the window looked up stays whole while a host replaces the document on its own thread.
TEST_F (EditorFixture, ANoteTheWindowHoldsOutlivesARestoreOnAnotherThread)
{
    juce::MemoryBlock emptyDocument;
    KestreluneAudioProcessor().getStateInformation (emptyDocument);

    auto& store = processor->noteStore;
    const int id = store.createNote (61, 2.0, 3.0);
    store.addPitchPoint (id, 0.5, 2.0);
    const auto held = store.findNote (id);
    ASSERT_NE (held, nullptr);
    const auto pointsBefore = held->pitchPoints;
    ASSERT_FALSE (pointsBefore.empty());

    std::thread ([&] { processor->setStateInformation (emptyDocument.getData(), (int) emptyDocument.getSize()); }).join();
    ASSERT_EQ (store.findNote (id), nullptr) << "the document was replaced";

    EXPECT_EQ (held->noteNumber, 61);
    EXPECT_EQ (held->startBeat, 2.0);
    ASSERT_EQ (held->pitchPoints.size(), pointsBefore.size());
    for (size_t i = 0; i < pointsBefore.size(); ++i)
    {
        EXPECT_EQ (held->pitchPoints[i].time, pointsBefore[i].time);
        EXPECT_EQ (held->pitchPoints[i].value, pointsBefore[i].value);
    }
}
} // namespace
