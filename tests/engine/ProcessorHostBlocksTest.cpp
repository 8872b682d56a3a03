#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

// Blocks as hosts hand them over when they bend the rules: events placed outside the block, and
// a block longer than the size the host prepared the processor for.

using namespace processor_test;

namespace
{
class ProcessorHostBlocksTest : public ProcessorHarness
{
protected:
    // A processor made afresh, as the given wrapper makes it, prepared at the usual block size.
    void remake (juce::AudioProcessor::WrapperType wrapper)
    {
        processor->releaseResources();
        processor.reset();

        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
        processor = std::make_unique<KestreluneAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        playHead.ppq = 0.0;
        playHead.bpm = 120.0;
        playHead.playing = false;
        processor->setPlayHead (&playHead);
        processor->setPlayConfigDetails (0, 2, sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    static juce::MidiMessage on (int channel, int note) { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100); }
    static juce::MidiMessage off (int channel, int note) { return juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0); }

    static int sampleOf (const std::vector<TimedMessage>& messages, bool noteOn, int noteNumber)
    {
        for (const auto& timed : messages)
            if (timed.message.getNoteNumber() == noteNumber && (noteOn ? timed.message.isNoteOn() : timed.message.isNoteOff()))
                return timed.sample;
        return -1;
    }
};

// The audio storage the framework's VST3 wrapper hands processBlock: room for the prepared size
// only, whatever number of samples the block claims. Here a guard zone, filled with a value no
// engine produces, stands where the wrapper's storage ends, so any write past it shows.
class WrapperScratch
{
public:
    WrapperScratch (int prepared, int claimed) : preparedSize (prepared), claimedSize (claimed)
    {
        for (auto& channel : storage)
            channel.assign ((size_t) std::max (prepared, claimed), guardValue);
    }

    juce::AudioBuffer<float> block()
    {
        float* channels[] = { storage[0].data(), storage[1].data() };
        return juce::AudioBuffer<float> (channels, 2, claimedSize);
    }

    // Samples past the prepared size that something wrote to.
    int writesPastTheEnd() const
    {
        int written = 0;
        for (const auto& channel : storage)
            written += (int) std::count_if (channel.begin() + preparedSize, channel.end(), [] (float x) { return x != guardValue; });
        return written;
    }

    const std::vector<float>& channel (int index) const { return storage[(size_t) index]; }

private:
    static constexpr float guardValue = 12345.0f;
    int preparedSize, claimedSize;
    std::vector<float> storage[2];
};
} // namespace

// A host places a note's event before the block's first sample or past its end: it happens at
// the block's first or last sample, on the MIDI out (so the note-off reaches whatever heard the
// note-on) and in the recording alike.
TEST_F (ProcessorHostBlocksTest, EventsOutsideTheBlockHappenAtItsEdges)
{
    const struct
    {
        const char* name;
        int noteOnAt;  // in the first block
        int noteOffAt; // in the second
    } cases[] = {
        { "note-off 5 samples before the block", 10, -5 },
        { "note-off 4000 samples before the block", 10, -4000 },
        { "note-off at the block's end", 10, blockSize },
        { "note-off far past the block's end", 10, 5000 },
        { "note-on before the block", -5, 300 },
        { "note-on past the block's end", 700, 500 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        remake (juce::AudioProcessor::wrapperType_Undefined);
        playHead.bpm = 480.0; // a block of 0.085 beat: the notes are longer than the shortest kept
        processor->recordArmed = true;
        const double b = blockBeats();

        juce::MidiBuffer first, second;
        first.addEvent (on (2, 60), c.noteOnAt);
        second.addEvent (off (2, 60), c.noteOffAt);

        std::vector<TimedMessage> everything;
        const auto firstOut = messagesOf (runHostBlock (first));
        const auto secondOut = messagesOf (runHostBlock (second));
        playHead.playing = false;
        const auto thirdOut = messagesOf (runBlock());
        for (const auto* out : { &firstOut, &secondOut, &thirdOut })
            everything.insert (everything.end(), out->begin(), out->end());

        const int onSample = juce::jlimit (0, blockSize - 1, c.noteOnAt);
        const int offSample = juce::jlimit (0, blockSize - 1, c.noteOffAt);
        EXPECT_EQ (sampleOf (firstOut, true, 60), onSample);
        EXPECT_EQ (sampleOf (secondOut, false, 60), offSample);
        for (const auto& timed : everything)
            EXPECT_TRUE (timed.sample >= 0 && timed.sample < blockSize) << timed.sample;
        EXPECT_TRUE (heldAfter (everything).empty());

        NoteList notes;
        processor->drainRecordedNotes (notes);
        ASSERT_EQ (notes.size(), 1u);
        EXPECT_NEAR (notes[0].startBeat, onSample * b / blockSize, 1e-12);
        EXPECT_NEAR (notes[0].lengthBeats, b + (offSample - onSample) * b / blockSize, 1e-12);
    }
}

// A host prepares for 512 samples and then hands over one longer block. The block is played
// through in pieces no longer than what was prepared: the document's notes start at their own
// samples, the host's events come back out where they were, and the synth sounds. Into the
// VST3 wrapper's storage nothing is written past the prepared size; storage of the block's own
// length is filled to its end.
TEST_F (ProcessorHostBlocksTest, BlockLongerThanPreparedIsPlayedInPieces)
{
    const int lengths[] = { 513, 600, 1024, 2048, 4096 };
    const struct
    {
        const char* name;
        juce::AudioProcessor::WrapperType wrapper;
        bool storageIsPrepared; // the block's audio storage holds only the prepared size
    } callers[] = {
        { "VST3 wrapper", juce::AudioProcessor::wrapperType_VST3, true },
        { "storage of the block's length", juce::AudioProcessor::wrapperType_Undefined, false },
    };

    for (const auto& caller : callers)
    {
        for (const int length : lengths)
        {
            SCOPED_TRACE (testing::Message() << caller.name << ", " << length << " samples");
            remake (caller.wrapper);

            // One note sounds from the start; another starts half a sample after the block's
            // sample length - 20, in its last piece.
            const double beatsPerSample = playHead.bpm / 60.0 / sampleRate;
            const int lateSample = length - 20;
            addNote (60, 0.0, 1000.0);
            addNote (72, (lateSample + 0.5) * beatsPerSample, 1000.0);

            juce::MidiBuffer midi;
            const int inputAt[] = { 0, length / 2, length - 1 };
            for (const int at : inputAt)
                midi.addEvent (juce::MidiMessage::controllerEvent (16, 1, 64), at);

            WrapperScratch scratch (blockSize, length);
            juce::AudioBuffer<float> own (2, length);
            own.clear();
            auto wrapperBlock = scratch.block();
            auto& block = caller.storageIsPrepared ? wrapperBlock : own;

            playHead.playing = true;
            processor->processBlock (block, midi);
            const auto out = messagesOf (midi);

            EXPECT_EQ (sampleOf (out, true, 72), lateSample);
            EXPECT_GE (sampleOf (out, true, 60), 0);

            std::vector<int> echoed;
            for (const auto& timed : out)
                if (timed.message.isControllerOfType (1))
                    echoed.push_back (timed.sample);
            EXPECT_EQ (echoed, std::vector<int> (std::begin (inputAt), std::end (inputAt)));

            if (caller.storageIsPrepared)
            {
                EXPECT_EQ (scratch.writesPastTheEnd(), 0);
                const auto& left = scratch.channel (0);
                EXPECT_GT (*std::max_element (left.begin() + blockSize / 2, left.begin() + blockSize), 0.0f);
            }
            else
            {
                EXPECT_GT (own.getMagnitude (0, length - 64, 64), 0.0f);
                EXPECT_GT (own.getMagnitude (0, blockSize / 2, blockSize / 2), 0.0f);
            }

            // The next block, of the prepared size, carries on where the long one ended.
            playHead.ppq += length * beatsPerSample;
            const auto next = messagesOf (runBlock());
            EXPECT_EQ (countNoteOns (next), 0);
            EXPECT_EQ (countNoteOffs (next), 0);
        }
    }
}

// The same oversized blocks while the host bypasses the instrument: the bypassed block is
// silenced as far as the wrapper's storage reaches, and nothing is written past it.
TEST_F (ProcessorHostBlocksTest, BypassedBlockLongerThanPreparedKeepsToThePreparedSize)
{
    for (const int length : { 513, 600, 1024, 2048, 4096 })
    {
        SCOPED_TRACE (testing::Message() << length << " samples");
        remake (juce::AudioProcessor::wrapperType_VST3);
        addNote (60, 0.0, 1000.0);

        // A played block first, so the bypass has a sounding note to end.
        playHead.playing = true;
        runBlock();

        WrapperScratch scratch (blockSize, length);
        auto block = scratch.block();
        juce::MidiBuffer midi;
        processor->processBlockBypassed (block, midi);

        EXPECT_EQ (scratch.writesPastTheEnd(), 0);
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto& samples = scratch.channel (channel);
            EXPECT_TRUE (std::all_of (samples.begin(), samples.begin() + blockSize, [] (float x) { return x == 0.0f; }));
        }
    }
}
