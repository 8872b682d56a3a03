/*
 * Runs one test over four cases: MIDI output on or off, with the transport stopping or playing on.
 * The fixture's run() acts as the host: it has one block processed, moves the play head and
 * appends the block's MIDI to `out`, while `buffer` keeps only the latest audio. The order of the
 * phases matters, since each starts from the notes and position the one before left.
 */
#include "engine/Processor.h"
#include "tests/app/BuiltPlugin.h"
#include "tests/engine/ProcessorHarness.h"
#include "tests/support/Points.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

// The built plug-in in the framework's VST3 hosting, bypassed with the host's bypass switch
// while its notes sound (the wrapper then runs the processor's bypassed blocks): the notes end
// on the plug-in's MIDI output at once, nothing sounds or goes out while bypassed, the
// transport stopping or not, and playback starts cleanly once the bypass is lifted.

using namespace processor_test;

namespace
{
struct Vst3Bypass
{
    bool midiOut;
    bool transportStops;
    std::string name;
};

void PrintTo (const Vst3Bypass& b, std::ostream* os) { *os << b.name; }

std::vector<Vst3Bypass> everyVst3Bypass()
{
    std::vector<Vst3Bypass> cases;
    for (const bool midiOut : { true, false })
        for (const bool stops : { true, false })
            cases.push_back ({ midiOut, stops, std::string (midiOut ? "MIDI out on" : "MIDI out off") + (stops ? ", transport stops" : ", transport plays on") });
    return cases;
}

// A project holding one long note, given to the plug-in as a host restores it.
void restoreProject (juce::AudioPluginInstance& instance, bool midiOut)
{
    // A separate processor writes the state, since the loaded plug-in is reached only through the
    // host's interface, which gives no access to its note store.
    KestreluneAudioProcessor author;
    author.noteStore.addNote (makeNote (60, 0.0, 64.0));
    author.midiOutputEnabled = midiOut;
    juce::MemoryBlock document;
    author.getStateInformation (document);
    app_test::restoreDocument (instance, document);
}

class Vst3BypassTest : public ::testing::TestWithParam<Vst3Bypass>
{
protected:
    static constexpr int blockSize = 512;

    juce::MidiBuffer run (bool bypassed)
    {
        buffer.setSize (2, blockSize);
        // Bypassed blocks start out at 0.25, so a peak of 0 shows that silence was written, not
        // that the buffer was left alone.
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), bypassed ? 0.25f : 0.0f, blockSize);

        juce::MidiBuffer midi;
        if (bypassed)
            instance->processBlockBypassed (buffer, midi);
        else
            instance->processBlock (buffer, midi);

        // Moved only after the block, so the block is processed at its own start position; 512
        // samples at 120 beats per minute are about 0.0213 beats.
        if (head.playing)
            head.ppq += blockSize / 48000.0 * head.bpm / 60.0;
        for (auto& timed : messagesOf (midi))
            out.push_back (std::move (timed));
        return midi;
    }

    float peak() const { return buffer.getMagnitude (0, buffer.getNumSamples()); }

    std::vector<TimedMessage> outFrom (size_t from) const { return { out.begin() + (std::ptrdiff_t) from, out.end() }; }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    FakePlayHead head;
    juce::AudioBuffer<float> buffer;
    std::vector<TimedMessage> out;
};

TEST_P (Vst3BypassTest, TheHostsBypassEndsTheNotesAndSilencesThePlugin)
{
    const auto& c = GetParam();
    juce::PluginDescription description;
    instance = app_test::loadBuiltPlugin (description);
    ASSERT_NE (instance, nullptr);
    ASSERT_NE (instance->getBypassParameter(), nullptr) << "the wrapper's bypass";

    restoreProject (*instance, c.midiOut);
    instance->setPlayHead (&head);
    instance->setPlayConfigDetails (0, 2, 48000.0, blockSize);
    instance->prepareToPlay (48000.0, blockSize);

    head.playing = true;
    for (int i = 0; i < 4; ++i)
        run (false);
    ASSERT_EQ (countNoteOns (out, 60), c.midiOut ? 1 : 0);
    ASSERT_GT (peak(), 0.0f) << "the built-in synth plays the note";

    // Bypass on.
    const auto first = messagesOf (run (true));
    // The note is 64 beats long and the transport still runs, so a note-off this early comes from
    // the bypass, not from the note's end.
    EXPECT_EQ (countNoteOffs (first, 60), c.midiOut ? 1 : 0);
    EXPECT_EQ (countNoteOns (first), 0);
    EXPECT_EQ (peak(), 0.0f);

    // Stopped only after the first bypassed block, so the note-off counted above cannot be the
    // stop's doing.
    if (c.transportStops)
        head.playing = false;
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ (run (true).getNumEvents(), 0) << "bypassed block " << i;
        EXPECT_EQ (peak(), 0.0f) << "bypassed block " << i;
    }

    // Bypass off.
    const auto resumedAt = out.size();
    bool silent = true;
    for (int i = 0; i < 10; ++i)
    {
        run (false);
        // Gathers the result of every resumed block, as peak() afterwards would tell only about
        // the last.
        silent = silent && peak() == 0.0f;
    }
    const auto resumed = outFrom (resumedAt);
    EXPECT_EQ (countNoteOffs (resumed), 0) << "no note-off is left over from before the bypass";

    if (c.transportStops)
    {
        EXPECT_EQ (countNoteOns (resumed), 0);
        EXPECT_TRUE (silent);
        EXPECT_TRUE (heldAfter (out).empty());
    }
    else
    {
        // The play head kept moving during the bypass and still stands inside the long note, which
        // is struck again part-way through, once.
        EXPECT_EQ (countNoteOns (resumed, 60), c.midiOut ? 1 : 0);
        EXPECT_EQ (heldAfter (out).size(), c.midiOut ? 1u : 0u);
        EXPECT_GT (peak(), 0.0f);
    }

    instance->releaseResources();
    // Destroyed here while `head`, which it holds a pointer to, still exists; left to the
    // fixture's own destruction, `head` would go first.
    instance.reset();
}

INSTANTIATE_TEST_SUITE_P (PluginLoad, Vst3BypassTest, ::testing::ValuesIn (everyVst3Bypass()));
} // namespace
