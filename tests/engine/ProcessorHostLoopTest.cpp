#include "ProcessorHarness.h"

#include "tests/support/Points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

// A host that loops says so on its play head. While it loops, nothing at or past its loop end
// sounds or goes out, whichever sample of a block the loop end falls on, in a block of the
// prepared size or one longer (played in pieces): the part of the block past the loop end is the
// loop's start. The note at the loop start is struck at the loop end's sample and not again,
// whether the host then places its next block at the loop start plus the overshoot, at the loop
// start itself, or cut its block at the loop end. A host that does not loop plays the note at the
// loop end.

using namespace processor_test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double tempo = 120.0;
constexpr double beatsPerSample = tempo / 60.0 / sampleRate;
constexpr int blocksBefore = 3; // played before the block that reaches the loop end

// Where a looping host places the block after the one that reaches its loop end.
enum class Wrap
{
    overshoot,   // at the loop start plus however far the block ran past the loop end
    loopStart,   // at the loop start itself
    cutAtLoopEnd // the host cuts the block at the loop end and goes on from the loop start
};

struct HostLoop
{
    double start, end; // quarter notes
    int blockSize;
    int prepared;      // the block size the processor was prepared for (smaller: blocks go in pieces)
    int endSample;     // the loop end falls on this sample of a block (0: between two blocks)
    bool looping;      // false: the host plays on past the loop end
    Wrap wrap = Wrap::overshoot;
};

void PrintTo (const HostLoop& c, std::ostream* os)
{
    static const char* const wraps[] { "past the overshoot", "at the loop start", "cut at the loop end" };
    *os << (c.looping ? "looping " : "not looping ") << c.start << "-" << c.end << ", blocks of " << c.blockSize
        << " prepared for " << c.prepared << ", the end at sample " << c.endSample;
    if (c.looping)
        *os << ", next block " << wraps[(int) c.wrap];
}

std::vector<HostLoop> everyHostLoop()
{
    std::vector<HostLoop> cases;
    for (const auto wrap : { Wrap::overshoot, Wrap::loopStart, Wrap::cutAtLoopEnd })
        for (const auto& [start, end] : { std::pair { 0.0, 4.0 }, std::pair { 4.0, 12.0 } })
            for (const auto& [blockSize, prepared] : { std::pair { 512, 512 }, std::pair { 1000, 1000 }, std::pair { 1000, 512 } })
                for (const int endSample : { 0, 1, blockSize / 2, blockSize - 1 })
                    if (endSample > 0 || wrap == Wrap::overshoot) // between two blocks every host is the same
                        cases.push_back ({ start, end, blockSize, prepared, endSample, true, wrap });

    // The control: the host plays on, and the note at the loop end sounds.
    cases.push_back ({ 0.0, 4.0, 512, 512, 256, false });
    cases.push_back ({ 4.0, 12.0, 1000, 512, 999, false });
    return cases;
}

// What one block gave: its MIDI out and its audio, and where it began, in samples from the first
// block's start.
struct BlockResult
{
    std::vector<TimedMessage> midi;
    juce::AudioBuffer<float> audio;
    int firstSample = 0;
};

// Plays the host's blocks up to the loop end and three more, with or without a note struck at the
// loop end, on a processor prepared for the host's block size.
std::vector<BlockResult> playAcrossTheLoopEnd (const HostLoop& c, bool withTheNoteAtTheEnd)
{
    FakePlayHead head;
    head.bpm = tempo;
    head.playing = true;
    head.looping = c.looping;
    head.loopStart = c.start;
    head.loopEnd = c.end;

    auto processor = std::make_unique<KestreluneAudioProcessor>();
    processor->setPlayHead (&head);
    processor->setPlayConfigDetails (0, 2, sampleRate, c.prepared);
    processor->prepareToPlay (sampleRate, c.prepared);

    // Struck at the loop start, held across the loop end, struck inside the loop.
    processor->noteStore.addNote (makeNote (48, c.start, 0.5));
    processor->noteStore.addNote (makeNote (55, c.end - 1.0, 2.0));
    processor->noteStore.addNote (makeNote (60, c.end - 0.05, 0.02));
    if (withTheNoteAtTheEnd)
        processor->noteStore.addNote (makeNote (67, c.end, 0.5));

    std::vector<BlockResult> results;
    int played = 0;
    const auto play = [&] (int length)
    {
        BlockResult result { {}, juce::AudioBuffer<float> (2, length), played };
        result.audio.clear();
        juce::MidiBuffer midi;
        processor->processBlock (result.audio, midi);
        result.midi = messagesOf (midi);
        results.push_back (std::move (result));
        head.ppq += length * beatsPerSample;
        played += length;
    };

    head.ppq = c.end - (blocksBefore * c.blockSize + c.endSample) * beatsPerSample;
    for (int i = 0; i < blocksBefore; ++i)
        play (c.blockSize);

    // The block that reaches the loop end, and where the host goes on.
    if (c.endSample > 0 && c.looping && c.wrap == Wrap::cutAtLoopEnd)
    {
        play (c.endSample);
        head.ppq = c.start;
        play (c.blockSize - c.endSample);
    }
    else if (c.endSample > 0)
    {
        play (c.blockSize);
        if (c.looping)
            head.ppq = c.wrap == Wrap::loopStart ? c.start : c.start + (c.blockSize - c.endSample) * beatsPerSample;
    }
    else if (c.looping)
    {
        head.ppq = c.start;
    }

    for (int i = 0; i < 3; ++i)
        play (c.blockSize);

    processor->releaseResources();
    return results;
}

class HostLoopTest : public ::testing::TestWithParam<HostLoop>
{
};

TEST_P (HostLoopTest, NothingPastTheLoopEndPlays)
{
    const auto& c = GetParam();
    const auto with = playAcrossTheLoopEnd (c, true);
    const auto without = playAcrossTheLoopEnd (c, false);
    ASSERT_EQ (with.size(), without.size());

    if (! c.looping)
    {
        // The host plays on: the note at the loop end starts at its sample.
        const auto& reaching = with[(size_t) blocksBefore];
        EXPECT_EQ (countNoteOns (reaching.midi, 67), 1);
        EXPECT_EQ (countNoteOns (without[(size_t) blocksBefore].midi, 67), 0);
        for (const auto& timed : reaching.midi)
            if (timed.message.isNoteOn() && timed.message.getNoteNumber() == 67)
                EXPECT_EQ (timed.sample, c.endSample);
        return;
    }

    int noteOns = 0;
    for (size_t block = 0; block < with.size(); ++block)
    {
        SCOPED_TRACE (testing::Message() << "block " << block);
        const auto& a = with[block];
        const auto& b = without[block];
        noteOns += countNoteOns (a.midi);

        EXPECT_EQ (a.midi.size(), b.midi.size());
        for (size_t i = 0; i < std::min (a.midi.size(), b.midi.size()); ++i)
        {
            EXPECT_EQ (a.midi[i].sample, b.midi[i].sample) << i;
            EXPECT_EQ (a.midi[i].message.getDescription(), b.midi[i].message.getDescription()) << i;
        }

        float largest = 0.0f;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < a.audio.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (a.audio.getSample (channel, i) - b.audio.getSample (channel, i)));
        EXPECT_LE (largest, 1.0e-6f);
    }

    EXPECT_GT (noteOns, 0) << "the notes inside the loop play";

    // Where the host goes back, the note held across the loop end ends and the note at the loop
    // start is struck, each once.
    const int wrapSample = blocksBefore * c.blockSize + c.endSample;
    std::vector<int> loopStartStruck, heldEnded;
    for (const auto& block : with)
        for (const auto& timed : block.midi)
        {
            if (timed.message.isNoteOn() && timed.message.getNoteNumber() == 48)
                loopStartStruck.push_back (block.firstSample + timed.sample);
            if (timed.message.isNoteOff() && timed.message.getNoteNumber() == 55)
                heldEnded.push_back (block.firstSample + timed.sample);
        }
    EXPECT_EQ (loopStartStruck, std::vector<int> { wrapSample });
    EXPECT_EQ (heldEnded, std::vector<int> { wrapSample });
}

INSTANTIATE_TEST_SUITE_P (Blocks, HostLoopTest, ::testing::ValuesIn (everyHostLoop()));
} // namespace
