/*
 * Runs the processor with a real plug-in instance behind it and judges it by what comes out: the
 * pitch and level of the rendered audio, the instrument's parameter values and the XML of the
 * saved state. The fixture loads the test instrument into a first processor. The restore tests
 * carry its saved bytes into a second one, whose instance arrives only once the message loop is
 * pumped. Scan paths decide what a restored document may load, so they have to be in place before
 * the state is handed over. The last test keeps audio and automation threads running while the
 * message thread unloads and reloads the instrument.
 */
#include "tests/engine/ProcessorHarness.h"
#include "tests/hosting/HostedInstrument.h"

#include "settings/AppSettings.h"
#include "hosting/SoundEngines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace hosted_test;

namespace
{
// Scan paths name folders that hold bundles, so a test passes the bundle's parent and not the
// bundle itself.
juce::String folderOf (const juce::File& bundle) { return bundle.getParentDirectory().getFullPathName(); }

// The "HostedPlugin" element of a saved state.
std::unique_ptr<juce::XmlElement> hostedElementOf (KestreluneAudioProcessor& processor)
{
    // Goes through the same binary state a host would store, so the tests see what really ends up
    // in a project. Gives null if the binary holds no XML or the document has no hosted plug-in.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    auto root = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    if (root == nullptr)
        return nullptr;

    // The child belongs to root, which is destroyed on return, so the caller gets a copy of its
    // own.
    auto* hosted = root->getChildByName ("HostedPlugin");
    return hosted != nullptr ? std::make_unique<juce::XmlElement> (*hosted) : nullptr;
}

// The document's plug-in as the element names it: its description and its own state.
void expectSamePlugin (const juce::XmlElement& actual, const juce::XmlElement& expected)
{
    for (auto* tag : { "PLUGIN", "PluginState" })
    {
        SCOPED_TRACE (tag);
        auto* a = actual.getChildByName (tag);
        auto* e = expected.getChildByName (tag);
        // The reference is checked first, so a tag it lacks is reported as such and not as a loss
        // in the actual element. A failed ASSERT leaves only this helper; the calling test goes
        // on.
        ASSERT_NE (e, nullptr);
        ASSERT_NE (a, nullptr);
        // With false the order of the attributes counts too, so the element has to come back
        // exactly as it was written.
        EXPECT_TRUE (a->isEquivalentTo (e, false)) << a->toString() << "\nvs\n" << e->toString();
    }
    EXPECT_EQ (actual.getStringAttribute ("filePath"), expected.getStringAttribute ("filePath"));
}

// A processor playing through the test instrument, which the user loaded from the build folder.
class HostedProcessor : public processor_test::ProcessorHarness
{
protected:
    // The bundle is checked first, so an unbuilt instrument shows up as a missing path and not as
    // a failed load. The base SetUp has to run before processor is used, and the scan paths are
    // replaced so that the user's own settings play no part.
    void SetUp() override
    {
        ASSERT_TRUE (testInstrumentBundle().isDirectory()) << testInstrumentBundle().getFullPathName();
        ProcessorHarness::SetUp();
        soundEngines (*processor).pluginHost.getScanPaths = [] { return juce::StringArray (folderOf (testInstrumentBundle())); };
        load (*processor, testInstrumentBundle());
    }

    void load (KestreluneAudioProcessor& p, const juce::File& bundle)
    {
        // Waits until the load has completed, so callers can use the instance on the next line. A
        // failure here marks the test as failed but does not end the calling test.
        const auto result = loadAndWait (soundEngines (p).pluginHost, bundle);
        ASSERT_TRUE (result.success) << result.message;
    }

    // A second processor, as a host makes one to open a saved project.
    std::unique_ptr<KestreluneAudioProcessor> makeProcessor (juce::StringArray scanPaths)
    {
        auto p = std::make_unique<KestreluneAudioProcessor>();
        p->setPlayConfigDetails (0, 2, sampleRate, blockSize);
        p->prepareToPlay (sampleRate, blockSize);
        // The list is captured by value because the host asks for it later, when a state is
        // restored and this parameter is gone. An empty list means that no extra folder is
        // offered.
        soundEngines (*p).pluginHost.getScanPaths = [scanPaths] { return scanPaths; };
        return p;
    }

    // Plays the stored notes from beat 0 with the host's transport and returns the left channel
    // of the blocks after the first few (past note starts).
    std::vector<float> playAndListen (int blocks = 10)
    {
        // Idle blocks first: the plug-in takes the host's configuration before the phrase starts.
        for (int i = 0; i < 2; ++i)
            runBlock();

        // The position goes back to beat 0 each time, so a second call in one test hears the
        // phrase from its start again.
        playHead.ppq = 0.0;
        std::vector<float> left;
        for (int b = 0; b < blocks + 3; ++b)
        {
            runHostBlock();
            // The first three blocks are rendered but dropped. With the default of 10 blocks, 13
            // are run and 10 * blockSize samples are returned.
            if (b >= 3)
                left.insert (left.end(), audio.getReadPointer (0), audio.getReadPointer (0) + blockSize);
        }
        return left;
    }

    juce::MemoryBlock savedState()
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        return state;
    }
};

// The instrument hears the bend range the notes are bent with: the range in use when it loads,
// and every range chosen afterwards.
TEST_F (HostedProcessor, BentPhrasesPeakAtTheCurvesPitchAtEveryBendRange)
{
    // These print as 0, 1 and 2 in the trace below.
    enum Before { nothing, loadAgain, stopRequest };
    struct Case
    {
        int range;
        double peak;   // semitones the curve rises (or falls) to and holds
        Before before; // a fresh instance of the instrument, or a stop that makes the notes'
                       // MPE configuration go out again with the next phrase
    };

    // The rows share one processor, so their order matters. The first five take the range from 12
    // to 96 to 48 under a living instance, which has to follow each change; the loadAgain rows
    // have the new range in use before the instance exists.
    const Case cases[] = {
        { 12, 7.0, nothing },  { 12, -9.5, nothing }, { 96, 60.0, nothing },    { 96, -30.5, nothing },
        { 48, 19.0, nothing }, { 12, 5.0, loadAgain }, { 96, 40.0, loadAgain }, { 12, 7.0, stopRequest },
        { 12, -4.0, stopRequest },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("range " + juce::String (c.range) + ", peak " + juce::String (c.peak) + ", before: "
                      + juce::String ((int) c.before));
        // Set before the reload below, so that a fresh instance meets this range when it loads and
        // not as a later change.
        processor->mpePitchBendRange = c.range;

        if (c.before == loadAgain)
        {
            soundEngines (*processor).pluginHost.unloadPlugin();
            load (*processor, testInstrumentBundle());
        }
        else if (c.before == stopRequest)
        {
            // The block after the request lets the processor act on the stop before the next
            // phrase is stored.
            processor->requestStop();
            runBlock();
        }

        // The previous row's note would otherwise sound together with this one and spoil both the
        // pitch and the peak.
        processor->noteStore.clear();
        NoteData note;
        note.noteNumber = 62;
        note.startBeat = 0.0;
        note.lengthBeats = 16.0;
        // The curve is at its peak by 0.002 and flat from there on, so the blocks that
        // playAndListen keeps hold one steady pitch.
        note.pitchPoints = { { 0.0, 0.0 }, { 0.002, c.peak }, { 1.0, c.peak } };
        processor->noteStore.addNote (note);

        const auto tone = playAndListen();
        const auto expected = noteFrequency (62 + c.peak);

        // The tolerance of 0.3 percent is about 5 cents, while a range mismatch is far larger: a
        // bend of 7 semitones sent for a range of 12 but read with 96 would sound as 56 semitones.
        EXPECT_NEAR (toneFrequency (tone, sampleRate), expected, expected * 0.003);
        // The peak of exactly one voice at the default level. A note that was doubled, or one left
        // over from the row before, would not fit.
        EXPECT_NEAR (peakOf (tone), TestInstrument::voicePeak * TestInstrument::defaultLevel, 0.01);

        // Stopping ends the note.
        playHead.playing = false;
        for (int i = 0; i < 4; ++i)
            runBlock();
        EXPECT_EQ (peak(), 0.0f);
    }
}

// A slot's normalised value has to reach the parameter it is mapped to and no other. This is
// checked on the parameter itself and then on the pitch that is heard.
TEST_F (HostedProcessor, MappedSlotsMoveTheInstrumentsParameters)
{
    auto* transposeSlot = processor->getParameterSlot (5);
    auto* unmappedSlot = processor->getParameterSlot (6);
    transposeSlot->mapTo (TestInstrument::transposeIndex, "Transpose");

    // Kept so that the write to the unmapped slot can be seen to change nothing. The later
    // comparison is exact because no write at all is expected.
    const float before = hostedParameter (soundEngines (*processor).pluginHost, TestInstrument::levelIndex)->getValue();
    unmappedSlot->setValueNotifyingHost (0.9f);
    transposeSlot->setValueNotifyingHost (0.25f);

    EXPECT_FLOAT_EQ (hostedParameter (soundEngines (*processor).pluginHost, TestInstrument::transposeIndex)->getValue(), 0.25f);
    EXPECT_EQ (hostedParameter (soundEngines (*processor).pluginHost, TestInstrument::levelIndex)->getValue(), before);

    addNote (69, 0.0, 16.0);
    const auto tone = playAndListen();
    // The normalised value runs linearly over the transpose range, so 0.25 lies a quarter of the
    // way up from minTranspose. The stored note is 69 and the tone has to be that many semitones
    // away from it.
    const double semitones = TestInstrument::minTranspose + 0.25 * (TestInstrument::maxTranspose - TestInstrument::minTranspose);
    EXPECT_NEAR (toneFrequency (tone, sampleRate), noteFrequency (69 + semitones), noteFrequency (69 + semitones) * 0.003);

    // A slot mapped beyond the plug-in's parameters is ignored.
    auto* beyond = processor->getParameterSlot (7);
    // Mapping accepts an index past the end; it is the write that must be dropped. Transpose still
    // holding 0.25 shows that the value did not land on a neighbour.
    beyond->mapTo (hostedParameterCount (soundEngines (*processor).pluginHost) + 3, "Nothing");
    beyond->setValueNotifyingHost (0.6f);
    EXPECT_FLOAT_EQ (hostedParameter (soundEngines (*processor).pluginHost, TestInstrument::transposeIndex)->getValue(), 0.25f);
}

TEST_F (HostedProcessor, TheInstrumentAndItsStateComeBackWithTheDocument)
{
    // Set through the host and not through slots, so the values can only come back as part of the
    // plug-in's own state.
    soundEngines (*processor).pluginHost.setHostedParameter (TestInstrument::levelIndex, 0.8f);
    soundEngines (*processor).pluginHost.setHostedParameter (TestInstrument::transposeIndex, 0.625f);

    const auto saved = hostedElementOf (*processor);
    ASSERT_NE (saved, nullptr);
    ASSERT_NE (saved->getChildByName ("PLUGIN"), nullptr);
    ASSERT_NE (saved->getChildByName ("PluginState"), nullptr);
    EXPECT_EQ (saved->getStringAttribute ("filePath"), testInstrumentBundle().getFullPathName());

    const auto state = savedState();
    auto restored = makeProcessor (juce::StringArray (folderOf (testInstrumentBundle())));
    restored->setStateInformation (state.getData(), (int) state.getSize());

    // The instance arrives later, on the message thread.
    EXPECT_FALSE (soundEngines (*restored).pluginHost.isPluginLoaded());
    // Pumping is what lets the instance arrive; without it the wait could not succeed, because the
    // load completes on this very thread.
    ASSERT_TRUE (pumpUntil ([&] { return soundEngines (*restored).pluginHost.isPluginLoaded(); }));

    EXPECT_EQ (soundEngines (*restored).pluginHost.getPluginName(), juce::String (TestInstrument::name));
    EXPECT_FLOAT_EQ (hostedParameter (soundEngines (*restored).pluginHost, TestInstrument::levelIndex)->getValue(), 0.8f);
    EXPECT_FLOAT_EQ (hostedParameter (soundEngines (*restored).pluginHost, TestInstrument::transposeIndex)->getValue(), 0.625f);
    // A restore that worked must leave no message behind for the user.
    EXPECT_TRUE (soundEngines (*restored).pluginHost.takeRestoreProblem().isEmpty());
}

TEST_F (HostedProcessor, SavingBeforeTheRestoredPluginArrivesKeepsIt)
{
    soundEngines (*processor).pluginHost.setHostedParameter (TestInstrument::transposeIndex, 0.9f);
    const auto original = hostedElementOf (*processor);
    const auto state = savedState();

    auto restored = makeProcessor (juce::StringArray (folderOf (testInstrumentBundle())));
    restored->setStateInformation (state.getData(), (int) state.getSize());
    // An ASSERT, because the save below proves something only while the instance is still on its
    // way.
    ASSERT_FALSE (soundEngines (*restored).pluginHost.isPluginLoaded());

    // There is no instance to ask for its state yet, so the element has to come from the document
    // just read. Otherwise a host that saves right after opening would lose the plug-in.
    const auto pending = hostedElementOf (*restored);
    ASSERT_NE (pending, nullptr);
    expectSamePlugin (*pending, *original);

    ASSERT_TRUE (pumpUntil ([&] { return soundEngines (*restored).pluginHost.isPluginLoaded(); }));
    EXPECT_FLOAT_EQ (hostedParameter (soundEngines (*restored).pluginHost, TestInstrument::transposeIndex)->getValue(), 0.9f);
}

TEST_F (HostedProcessor, OfTwoQuickRestoresTheSecondDocumentWins)
{
    // The two documents differ only in transpose, 0.2 against 0.7, so its value tells which of
    // them is in effect.
    soundEngines (*processor).pluginHost.setHostedParameter (TestInstrument::transposeIndex, 0.2f);
    const auto first = savedState();
    soundEngines (*processor).pluginHost.setHostedParameter (TestInstrument::transposeIndex, 0.7f);
    const auto second = savedState();

    auto restored = makeProcessor (juce::StringArray (folderOf (testInstrumentBundle())));
    restored->setStateInformation (first.getData(), (int) first.getSize());
    restored->setStateInformation (second.getData(), (int) second.getSize());

    // Both completions run, in order: the instrument ends up with the second document's state.
    const auto transpose = [&]
    {
        auto* parameter = hostedParameter (soundEngines (*restored).pluginHost, TestInstrument::transposeIndex);
        // Parameter values lie between 0 and 1, so -1 stands for "no instance yet" and keeps the
        // wait below going.
        return parameter != nullptr ? parameter->getValue() : -1.0f;
    };
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (transpose() - 0.7f) < 1.0e-5f; })) << transpose();
    // Reaching 0.7 once is not enough: a completion of the first restore that came late would put
    // 0.2 back, so the messages run on and the value is read again.
    pumpMessages (100);
    EXPECT_FLOAT_EQ (transpose(), 0.7f);
    EXPECT_TRUE (soundEngines (*restored).pluginHost.takeRestoreProblem().isEmpty());
}

// A document whose plug-in cannot come back loads nothing, tells which plug-in it was, and
// writes its element back on the next save.
TEST_F (HostedProcessor, ADocumentsPluginThatCannotBeLoadedIsKept)
{
    // A loadable copy in a folder of its own, which is not among the reader's scan paths. It has
    // to outlive the loop because the rows refer to its path.
    const InstrumentCopy copy;
    ASSERT_TRUE (copy.bundle.isDirectory());

    struct Case
    {
        const char* what;
        juce::String fileOrIdentifier;
        bool pathInProblem;
    };

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // In the second row the three ".." lead from /usr/lib/vst3 back to the root, so the path
    // begins like a VST3 folder but ends at the copy; comparing only the beginning of the text
    // would let it through. The third lies in a proper VST3 folder where no such plug-in exists.
    const Case cases[] = {
        { "a valid plug-in outside every VST3 folder", copy.bundle.getFullPathName(), true },
        { "climbing out of a VST3 folder", "/usr/lib/vst3/../../.." + copy.bundle.getFullPathName(), true },
        { "a plug-in no longer installed", home.getChildFile (".vst3/Gone.vst3").getFullPathName(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // The document as a machine that had the plug-in saved it.
        auto writer = makeProcessor ({});
        // Loading a bundle directly works although this processor has no scan paths; they restrict
        // what a document may bring in, not what the user picks.
        load (*writer, copy.bundle);
        soundEngines (*writer).pluginHost.setHostedParameter (TestInstrument::transposeIndex, 0.125f);
        auto document = hostedElementOf (*writer);
        ASSERT_NE (document, nullptr);
        document->getChildByName ("PLUGIN")->setAttribute ("file", c.fileOrIdentifier);

        // The root takes ownership of the child added to it, so it gets a copy and document stays
        // available for the comparison at the end.
        juce::XmlElement root ("Kestrelune");
        root.addChildElement (new juce::XmlElement (*document));
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (root, state);

        // The reader has the test instrument loaded and its build folder as a scan path.
        processor->setStateInformation (state.getData(), (int) state.getSize());
        // No load is expected, so there is no condition to wait for; the messages run for a fixed
        // time to give a wrong load the chance to show up.
        pumpMessages (300);

        // In the first row this also shows that the instrument loaded by the fixture is gone, so
        // the document does not play through a plug-in that is not its own.
        EXPECT_FALSE (soundEngines (*processor).pluginHost.isPluginLoaded());
        const auto problem = soundEngines (*processor).pluginHost.takeRestoreProblem();
        EXPECT_TRUE (problem.contains (TestInstrument::name)) << problem;
        if (c.pathInProblem)
            EXPECT_TRUE (problem.contains (c.fileOrIdentifier)) << problem;
        // Taking the problem clears it, so it is told once and cannot leak into the next row.
        EXPECT_TRUE (soundEngines (*processor).pluginHost.takeRestoreProblem().isEmpty());

        const auto resaved = hostedElementOf (*processor);
        ASSERT_NE (resaved, nullptr);
        expectSamePlugin (*resaved, *document);
    }
}

TEST_F (HostedProcessor, AScanPathInTheSettingsLetsTheDocumentLoadIt)
{
    const InstrumentCopy copy;
    auto writer = makeProcessor ({});
    load (*writer, copy.bundle);
    juce::MemoryBlock state;
    writer->getStateInformation (state);

    // The reader asks the settings, as the program does.
    auto reader = std::make_unique<KestreluneAudioProcessor>();
    // The settings are one instance for the whole process, so the list is kept here and put back
    // at the end for the tests that follow. makeProcessor is not used for the reader because it
    // would replace the lookup under test.
    auto& settings = AppSettings::getInstance();
    const auto scanPathsBefore = settings.customScanPaths;

    reader->setStateInformation (state.getData(), (int) state.getSize());
    pumpMessages (300);
    EXPECT_FALSE (soundEngines (*reader).pluginHost.isPluginLoaded());
    EXPECT_TRUE (soundEngines (*reader).pluginHost.takeRestoreProblem().isNotEmpty());

    settings.customScanPaths.add (copy.folder.getFullPathName());
    // The same bytes as before; only the setting differs. The paths are asked for again at each
    // restore, so the reader need not be made anew.
    reader->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (pumpUntil ([&] { return soundEngines (*reader).pluginHost.isPluginLoaded(); }));
    EXPECT_TRUE (soundEngines (*reader).pluginHost.takeRestoreProblem().isEmpty());

    settings.customScanPaths = scanPathsBefore;
}

TEST_F (HostedProcessor, UnloadingWhileAutomatedAndPlayingIsSafe)
{
    auto* levelSlot = processor->getParameterSlot (0);
    levelSlot->mapTo (TestInstrument::levelIndex, "Level");
    // Long enough to be still sounding in every round, so the instrument is taken away in the
    // middle of a note.
    addNote (64, 0.0, 1000.0);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread audioThread ([&]
    {
        // The thread has buffers of its own, and while it runs it alone moves the play head; the
        // other threads share only the processor, the slot and the atomics with it.
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        playHead.playing = true;

        while (! stop.load())
        {
            buffer.clear();
            midi.clear();
            processor->processBlock (buffer, midi);
            playHead.ppq += blockBeats();
            ++blocks;
        }
    });

    std::thread automationThread ([&]
    {
        // Sweeps the level from 0 to 0.98 over and over, so writes to the mapped slot go on during
        // each unload and load.
        for (int i = 0; ! stop.load(); ++i)
            levelSlot->setValueNotifyingHost ((float) (i % 50) / 50.0f);
    });

    for (int round = 0; round < 3; ++round)
    {
        const auto blocksBefore = blocks.load();
        // Waits for more than 20 further blocks while the messages keep running, so the unload
        // meets an instrument in use. The same wait after it has blocks rendered with no
        // instrument at all.
        pumpUntil ([&] { return blocks.load() > blocksBefore + 20; });

        soundEngines (*processor).pluginHost.unloadPlugin();
        EXPECT_FALSE (soundEngines (*processor).pluginHost.isPluginLoaded());

        const auto blocksAfter = blocks.load();
        pumpUntil ([&] { return blocks.load() > blocksAfter + 20; });
        load (*processor, testInstrumentBundle());
    }

    // Both threads use locals of this test, so they have to be stopped and joined before it ends.
    // A failed load in the loop returns only from load, so this point is still reached.
    stop = true;
    audioThread.join();
    automationThread.join();

    EXPECT_TRUE (soundEngines (*processor).pluginHost.isPluginLoaded());
    // The mapping made at the start has outlived three unloads: the slot drives the level of the
    // newest instance.
    levelSlot->setValueNotifyingHost (0.5f);
    EXPECT_FLOAT_EQ (hostedParameter (soundEngines (*processor).pluginHost, TestInstrument::levelIndex)->getValue(), 0.5f);
}
} // namespace
