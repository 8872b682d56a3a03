#include "tests/editor/EditorTestSupport.h"
#include "tests/hosting/HostedInstrument.h"
#include "tests/hosting/WindowFixtures.h"

#include "hosting/SoundEngines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

// A host saves and restores the state on a thread of its own while the editor's timer hands
// the view state over and the window shows the hosted instrument: every save holds one whole
// state, every restore reaches the window whole, and the instrument and its editor window are
// only ever touched on the message thread.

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

//==============================================================================
using namespace hosted_test;

class HostThreadWithInstrument : public WindowWithTheInstrument
{
protected:
    float instrumentLevel() { return hostedParameter (host(), TestInstrument::levelIndex)->getValue(); }

    // Runs `work` on a thread of the host's own while the message thread goes on with its
    // messages and the window's timer, as it does in a host.
    void onHostThread (const std::function<void()>& work)
    {
        std::atomic<bool> done { false };
        std::thread thread ([&] { work(); done = true; });
        pumpUntil ([&] { tick(); return done.load(); }, 60000);
        thread.join();
    }
};

// The restore's plug-in part waits for the message thread: when the host's call returns, the
// instrument and its editor are as they were; the message thread then brings the document's
// instrument back with its state, and its editor into the window. A save in between writes the
// document's instrument as restored.
TEST_F (HostThreadWithInstrument, RestoreOnTheHostsThreadLeavesTheInstrumentToTheMessageThread)
{
    hostedParameter (host(), TestInstrument::levelIndex)->setValueNotifyingHost (0.25f);
    juce::MemoryBlock document;
    processor->getStateInformation (document);
    hostedParameter (host(), TestInstrument::levelIndex)->setValueNotifyingHost (0.75f);

    auto* instanceBefore = host().getHostedProcessor();
    auto* editorBefore = browser().pluginEditor.get();
    std::thread ([&] { processor->setStateInformation (document.getData(), (int) document.getSize()); }).join();
    EXPECT_TRUE (host().isPluginLoaded());
    EXPECT_EQ (host().getHostedProcessor(), instanceBefore);
    EXPECT_EQ (browser().pluginEditor.get(), editorBefore) << "the instrument's editor went on the host's thread";

    juce::MemoryBlock savedMeanwhile;
    processor->getStateInformation (savedMeanwhile);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (savedMeanwhile.getData(), (int) savedMeanwhile.getSize());
    ASSERT_NE (xml, nullptr);
    const auto* hosted = xml->getChildByName ("HostedPlugin");
    const auto expected = juce::AudioProcessor::getXmlFromBinary (document.getData(), (int) document.getSize());
    ASSERT_TRUE (hosted != nullptr && expected != nullptr);
    EXPECT_TRUE (hosted->isEquivalentTo (expected->getChildByName ("HostedPlugin"), false));

    ASSERT_TRUE (pumpUntil ([this] { return showsTheEditorOfTheLoadedInstrument() && std::abs (instrumentLevel() - 0.25f) < 1.0e-4f; }))
        << "the document's instrument came back with its state";
}

// A host saving and restoring on its own thread while the user switches and unloads the
// instrument: every save reads whole, with the instrument's state whenever it names the
// instrument, and none takes the state of an instrument being freed. Each round the host's
// thread is let go for a few saves (every third followed by a restore) just as the user acts.
TEST_F (HostThreadWithInstrument, HostThreadSavesAndRestoresWhileTheUserSwitchesTheInstrument)
{
    juce::MemoryBlock document;
    processor->getStateInformation (document);

    constexpr int rounds = 12, savesPerRound = 4;
    std::atomic<int> allowed { 0 }, done { 0 }, unreadable { 0 }, withoutState { 0 };
    std::thread hostThread ([&]
    {
        for (int i = 0; i < rounds * savesPerRound; ++i)
        {
            while (i >= allowed.load())
                std::this_thread::yield();

            juce::MemoryBlock saved;
            processor->getStateInformation (saved);
            const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
            const auto* hosted = xml != nullptr ? xml->getChildByName ("HostedPlugin") : nullptr;
            if (hosted == nullptr)
                ++unreadable;
            else if (hosted->getChildByName ("PLUGIN") != nullptr && hosted->getChildByName ("PluginState") == nullptr)
                ++withoutState;

            if (i % 3 == 2)
                processor->setStateInformation (document.getData(), (int) document.getSize());
            ++done;
        }
    });

    for (int round = 0; round < rounds; ++round)
    {
        allowed += savesPerRound;
        if (round % 3 == 2)
            host().unloadPlugin();
        else
            editor->loadHostedPluginFile (testInstrumentBundle().getFullPathName());

        pumpUntil ([&] { tick(); return done.load() == allowed.load(); }, 60000);
    }

    allowed = rounds * savesPerRound; // lets the thread end, should a round have timed out
    pumpUntil ([&] { tick(); return done.load() == rounds * savesPerRound; }, 60000);
    hostThread.join();

    EXPECT_EQ (done.load(), rounds * savesPerRound);
    EXPECT_EQ (unreadable.load(), 0);
    EXPECT_EQ (withoutState.load(), 0);

    // The last word is the host's: its document's instrument shows again.
    onHostThread ([&] { processor->setStateInformation (document.getData(), (int) document.getSize()); });
    EXPECT_TRUE (pumpUntil ([this] { return showsTheEditorOfTheLoadedInstrument(); }));
}
} // namespace
