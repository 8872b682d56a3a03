/*
 * Loads the test instrument into a real PluginHost and judges it by what comes out: MIDI goes into
 * processBlock, the left channel is collected, and toneFrequency and peakOf turn it into a pitch
 * and a level. SetUp prepares the host first and then loads, and since a load completes through
 * the message loop, a test that starts another one has to pump messages before it can expect an
 * instance. The last test shares the host between an audio thread, an automation thread and the
 * message thread, with atomics to tell the threads' progress.
 */
#include "tests/hosting/HostedInstrument.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace hosted_test;

namespace
{
// At this rate a block of 512 samples lasts about 10.7 ms, which is the unit behind the block
// counts used in the tests.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// A host prepared as the processor prepares it, with the test instrument loaded.
class HostedInstrument : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (testInstrumentBundle().isDirectory()) << testInstrumentBundle().getFullPathName();
        host.prepareToPlay (sampleRate, blockSize);
        // A load that never completes comes back after the pump's timeout with success still false
        // and an empty message, so it fails here and the test body does not run.
        const auto result = loadAndWait (host, testInstrumentBundle());
        ASSERT_TRUE (result.success) << result.message;
    }

    // Renders blocks with the MIDI given to the first one; returns the left channel.
    std::vector<float> render (int blocks, juce::MidiBuffer firstBlockMidi = {})
    {
        std::vector<float> left;
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int b = 0; b < blocks; ++b)
        {
            // The buffer is reused, so without clearing, a block the host leaves untouched would
            // repeat the previous one instead of reading as silence.
            buffer.clear();
            host.processBlock (buffer, b == 0 ? firstBlockMidi : juce::MidiBuffer());
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }
        return left;
    }

    // The steady middle of a note: the start ramp is left out.
    std::vector<float> holdAndListen (juce::MidiBuffer midi)
    {
        // The two discarded blocks (1024 samples, about 21 ms) carry the note's start. The eight
        // that are kept give 4096 samples, about 37 periods at 440 Hz, which is enough for the
        // zero-crossing measurement.
        render (2, std::move (midi));
        return render (8);
    }

    static juce::MidiBuffer single (const juce::MidiMessage& message)
    {
        juce::MidiBuffer midi;
        midi.addEvent (message, 0);
        return midi;
    }

    PluginHost host;
};

TEST_F (HostedInstrument, LoadsFromItsFileWithItsNameParametersAndPath)
{
    EXPECT_TRUE (host.isPluginLoaded());
    EXPECT_EQ (host.getPluginName(), juce::String (TestInstrument::name));
    EXPECT_EQ (host.filePath, testInstrumentBundle().getFullPathName());
    // The recent list holds the path once after one load; the second-load test expects the same
    // single entry after loading the same file again.
    EXPECT_EQ (host.recentPaths, juce::StringArray (testInstrumentBundle().getFullPathName()));

    ASSERT_GE (hostedParameterCount (host), 2);
    EXPECT_EQ (hostedParameter (host, TestInstrument::levelIndex)->getName (32), juce::String ("Level"));
    EXPECT_EQ (hostedParameter (host, TestInstrument::transposeIndex)->getName (32), juce::String ("Transpose"));
}

TEST_F (HostedInstrument, SilentUntilANoteArrivesThenSoundsAtTheNotesPitch)
{
    EXPECT_EQ (peakOf (render (2)), 0.0f);

    const auto tone = holdAndListen (single (juce::MidiMessage::noteOn (2, 69, (juce::uint8) 100)));

    // The tolerance of 0.2 % is 0.88 Hz here, about 3.5 cents, so a neighbouring semitone cannot
    // pass.
    EXPECT_NEAR (toneFrequency (tone, sampleRate), 440.0, 440.0 * 0.002);
    EXPECT_NEAR (peakOf (tone), TestInstrument::voicePeak * TestInstrument::defaultLevel, 0.01);

    // Two blocks give the released note time to fade; the block after them must then be exactly
    // zero, not merely quiet.
    render (2, single (juce::MidiMessage::noteOff (2, 69)));
    EXPECT_EQ (peakOf (render (1)), 0.0f);
}

TEST_F (HostedInstrument, PitchFollowsTheNotesOwnBend)
{
    // The host announces an MPE lower zone, whose member channels bend 48 semitones by default.
    constexpr double memberRange = 48.0;

    struct Case
    {
        int channel;
        int noteNumber;
        int bend;
    };

    // For example, 6144 is -2048 / 8192 = -0.25 of the range, so note 69 drops 12 semitones to 220
    // Hz. The last case adds 341 steps (integer division), about 1.998 semitones, which is why the
    // expected pitch is computed and not written as a whole note.
    for (const auto c : { Case { 2, 69, 8192 }, Case { 3, 69, 6144 }, Case { 4, 60, 10240 }, Case { 5, 72, 8192 + 8191 / 24 } })
    {
        SCOPED_TRACE (juce::String (c.noteNumber) + " bent by " + juce::String (c.bend));

        // The note starts unbent and the bend arrives a block later, so the case shows that a
        // sounding note follows its channel's pitch wheel.
        render (1, single (juce::MidiMessage::noteOn (c.channel, c.noteNumber, (juce::uint8) 100)));
        const auto tone = holdAndListen (single (juce::MidiMessage::pitchWheel (c.channel, c.bend)));

        // The 14-bit wheel runs from 0 to 16383 around 8192, leaving 8192 steps below the centre
        // and 8191 above, so each side has its own divisor to reach exactly -1 and +1.
        const double normalised = c.bend < 8192 ? (c.bend - 8192) / 8192.0 : (c.bend - 8192) / 8191.0;
        const double expected = noteFrequency (c.noteNumber + normalised * memberRange);
        EXPECT_NEAR (toneFrequency (tone, sampleRate), expected, expected * 0.002);

        // The note has to be gone before the next case: two notes sounding together would have no
        // single pitch for the zero crossings to give.
        render (2, single (juce::MidiMessage::noteOff (c.channel, c.noteNumber)));
    }
}

TEST_F (HostedInstrument, HostedParametersChangeWhatItPlays)
{
    const double transposeNormalised = 0.75;
    host.setHostedParameter (TestInstrument::transposeIndex, (float) transposeNormalised);
    host.setHostedParameter (TestInstrument::levelIndex, 0.2f);

    EXPECT_FLOAT_EQ (hostedParameter (host, TestInstrument::transposeIndex)->getValue(), 0.75f);
    EXPECT_FLOAT_EQ (hostedParameter (host, TestInstrument::levelIndex)->getValue(), 0.2f);

    const auto tone = holdAndListen (single (juce::MidiMessage::noteOn (2, 57, (juce::uint8) 100)));

    // The host takes a normalised value from 0 to 1, and the semitones follow by mapping it
    // linearly onto the instrument's transpose range.
    const double semitones = TestInstrument::minTranspose + transposeNormalised * (TestInstrument::maxTranspose - TestInstrument::minTranspose);
    EXPECT_NEAR (toneFrequency (tone, sampleRate), noteFrequency (57 + semitones), noteFrequency (57 + semitones) * 0.002);
    EXPECT_NEAR (peakOf (tone), TestInstrument::voicePeak * 0.2f, 0.005);
}

TEST_F (HostedInstrument, ParameterIndicesOutsideThePluginAreIgnored)
{
    const auto count = hostedParameterCount (host);
    std::vector<float> before;
    for (int i = 0; i < count; ++i)
        before.push_back (hostedParameter (host, i)->getValue());

    // The three values are one below the first index, one past the last and well beyond the end.
    for (int index : { -1, count, count + 5 })
        host.setHostedParameter (index, 0.9f);

    for (int i = 0; i < count; ++i)
        EXPECT_EQ (hostedParameter (host, i)->getValue(), before[(size_t) i]) << i;
}

TEST_F (HostedInstrument, ASecondLoadReplacesTheFirstOnlyWhenItArrives)
{
    // The completion shares ownership of the result, so it still has somewhere to write if a
    // failed assertion ends the test before it runs.
    auto result = std::make_shared<LoadResult>();
    host.loadHostedPlugin (testInstrumentBundle().getFullPathName(), [result] (bool ok, const juce::String& message)
    {
        ++result->calls;
        result->success = ok;
        result->message = message;
    });

    // The old one is gone at once; the new one is not there yet.
    EXPECT_FALSE (host.isPluginLoaded());
    EXPECT_EQ (host.getHostedProcessor(), nullptr);
    // With no instance the host must leave the cleared buffer silent, and the note sent now is
    // lost.
    EXPECT_EQ (peakOf (render (1, single (juce::MidiMessage::noteOn (2, 69, (juce::uint8) 100)))), 0.0f);

    ASSERT_TRUE (pumpUntil ([result] { return result->calls > 0; }));
    EXPECT_EQ (result->calls, 1);
    EXPECT_TRUE (result->success) << result->message;
    EXPECT_TRUE (host.isPluginLoaded());
    EXPECT_NE (host.getHostedProcessor(), nullptr);
    EXPECT_EQ (host.recentPaths, juce::StringArray (testInstrumentBundle().getFullPathName()));
}

TEST_F (HostedInstrument, OffersItsEditor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (host.getPluginEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_GT (editor->getWidth(), 0);
    EXPECT_GT (editor->getHeight(), 0);
}

TEST_F (HostedInstrument, UnloadingWhileBlocksRunAndParametersMoveIsSafe)
{
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, automations { 0 };

    // The audio thread keeps a note sounding; the automation thread keeps moving the level.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer noteOn;
        noteOn.addEvent (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 100), 0);
        const juce::MidiBuffer none;

        while (! stop.load())
        {
            buffer.clear();
            // The note-on is repeated every 64 blocks because a newly loaded instance knows
            // nothing of the note its predecessor was playing.
            host.processBlock (buffer, blocks.load() % 64 == 0 ? noteOn : none);
            ++blocks;
        }
    });

    std::thread automation ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
        {
            host.setHostedParameter (TestInstrument::levelIndex, (float) (i % 100) / 100.0f);
            ++automations;
        }
    });

    for (int round = 0; round < 4; ++round)
    {
        const auto blocksBefore = blocks.load();
        // Waiting for more than 20 further blocks makes sure the audio thread is running through
        // the host before the instance is taken away.
        pumpUntil ([&] { return blocks.load() > blocksBefore + 20; });

        host.unloadPlugin();
        EXPECT_FALSE (host.isPluginLoaded());
        pumpMessages (20);

        const auto reload = loadAndWait (host, testInstrumentBundle());
        // This must stay a non-fatal check: an ASSERT would return from the test with both threads
        // still joinable, and destroying a joinable std::thread terminates the process.
        EXPECT_TRUE (reload.success) << reload.message;
    }

    host.unloadPlugin();
    const auto blocksAfterUnload = blocks.load();
    pumpUntil ([&] { return blocks.load() > blocksAfterUnload + 20; });

    // Both loops end only on this flag, so it is set before the joins. The render below comes
    // after them, so that this test never has two threads inside processBlock.
    stop = true;
    audio.join();
    automation.join();

    EXPECT_GT (automations.load(), 0);
    EXPECT_EQ (hostedParameterCount (host), 0);
    EXPECT_EQ (peakOf (render (1, single (juce::MidiMessage::noteOn (2, 69, (juce::uint8) 100)))), 0.0f);
}
} // namespace
