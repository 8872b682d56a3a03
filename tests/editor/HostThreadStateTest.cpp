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
} // namespace
