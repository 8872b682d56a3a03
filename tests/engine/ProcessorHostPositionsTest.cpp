#include "ProcessorHarness.h"

#include "tests/support/Points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

// A host's position is a rounded number, so the next block can start a hair after the last one
// ended, or a hair before it. Every note of the document, those in the gaps between the host's
// blocks among them, is still struck exactly once, at the sample it has when the host's positions
// are exact, give or take the host's rounding.

using namespace processor_test;

namespace
{
constexpr double tempo = 120.0;
constexpr int noteCount = 200;

// Where a host places a block whose exact start is `beat`; `block` counts the blocks.
using HostPosition = std::function<double (double beat, int block)>;

// Notes off any grid a host rounds to, short enough to leave voices free, and one in the middle of
// each of the first gaps the host leaves between where a block ends and where it places the next,
// away from the other notes, so that the order of the note-ons is the same however they move.
NoteList offGridDocument (double sampleRate, int blockSize, const HostPosition& position)
{
    NoteList notes;
    for (int i = 0; i < noteCount; ++i)
        notes.push_back (makeNote (36 + i % 48, 0.01 + i * 0.0917 + 0.00037 * (i % 7), 0.05));
    const double end = notes.back().startBeat;

    const double blockBeats = blockSize / sampleRate * tempo / 60.0;
    const auto awayFromTheOthers = [&] (double beat)
    {
        return std::none_of (notes.begin(), notes.end(), [beat] (const NoteData& n) { return std::abs (n.startBeat - beat) < 0.01; });
    };

    int gaps = 0;
    double lastEnd = position (0.0, 0) + blockBeats;
    int block = 1;
    for (double beat = blockBeats; beat < end && gaps < 30; beat += blockBeats, ++block)
    {
        const double start = position (beat, block);
        const double middle = (lastEnd + start) / 2.0;
        if (start > lastEnd && awayFromTheOthers (middle))
        {
            notes.push_back (makeNote (90 + gaps % 30, middle, 0.05));
            ++gaps;
        }
        lastEnd = start + blockBeats;
    }

    std::sort (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b) { return a.startBeat < b.startBeat; });
    return notes;
}

double exactPosition (double beat, int) { return beat; }

// As a host that reports its position rounded down to 1/1920 of a quarter note.
double roundedDown (double beat, int) { return std::floor (beat * 1920.0) / 1920.0; }

struct Host
{
    const char* name;
    double sampleRate;
    int blockSize;
    HostPosition position;
    double tolerance; // samples a note-on may lie from where exact positions put it
};

void PrintTo (const Host& h, std::ostream* os) { *os << h.name << ", " << h.sampleRate << " Hz, blocks of " << h.blockSize; }

// Plays the document through with the host's positions and returns every note-on's sample, counted
// from the first block's start, in order.
std::vector<double> noteOnSamples (const NoteList& notes, double sampleRate, int blockSize, const HostPosition& position)
{
    FakePlayHead head;
    head.bpm = tempo;
    head.playing = true;

    auto processor = std::make_unique<KestreluneAudioProcessor>();
    processor->builtInActive = false; // the MIDI is what is looked at
    processor->setPlayHead (&head);
    processor->setPlayConfigDetails (0, 2, sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    for (const auto& note : notes)
        processor->noteStore.addNote (note);

    const double blockBeats = blockSize / sampleRate * tempo / 60.0;
    const double end = notes.back().startBeat + 1.0;

    std::vector<double> samples;
    juce::AudioBuffer<float> audio (2, blockSize);
    int block = 0;
    for (double beat = 0.0; beat < end; beat += blockBeats, ++block)
    {
        head.ppq = position (beat, block);
        juce::MidiBuffer midi;
        processor->processBlock (audio, midi);
        for (const auto& timed : messagesOf (midi))
            if (timed.message.isNoteOn())
                samples.push_back ((double) block * blockSize + timed.sample);
    }

    processor->releaseResources();
    return samples;
}

class HostPositionsTest : public ::testing::TestWithParam<Host>
{
};

TEST_P (HostPositionsTest, EveryNoteIsStruckOnceWhereExactPositionsStrikeIt)
{
    const auto& host = GetParam();
    const auto notes = offGridDocument (host.sampleRate, host.blockSize, host.position);
    ASSERT_GT (notes.size(), (size_t) noteCount) << "the host leaves gaps between its blocks";

    const auto exact = noteOnSamples (notes, host.sampleRate, host.blockSize, exactPosition);
    ASSERT_EQ (exact.size(), notes.size()) << "with exact positions every note plays";

    const auto heard = noteOnSamples (notes, host.sampleRate, host.blockSize, host.position);
    ASSERT_EQ (heard.size(), notes.size()) << "none lost, none struck twice";
    for (size_t i = 0; i < heard.size(); ++i)
        EXPECT_NEAR (heard[i], exact[i], host.tolerance) << "note " << i;
}

std::vector<Host> everyHost()
{
    std::vector<Host> hosts;
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        // A 1/1920 quarter note in samples, and one more for the note-on's own rounding.
        const double rounding = std::ceil (rate * 60.0 / tempo / 1920.0) + 1.0;
        for (const int size : { 256, 512, 1024 })
            hosts.push_back ({ "rounded down to 1/1920 beat", rate, size, roundedDown, rounding });
    }

    // Every few blocks the host starts a little before where the last block ended (and so the
    // block after that a little after it): nothing in the overlap is struck twice, nothing in the
    // gap is lost.
    const auto backAndForth = [] (double beat, int block) { return block % 3 == 1 ? beat - 0.03 : beat; };
    for (const int size : { 256, 1024 })
        hosts.push_back ({ "now and then a little back", 48000.0, size, backAndForth, 0.03 * 48000.0 * 60.0 / tempo + 1.0 });

    return hosts;
}

INSTANTIATE_TEST_SUITE_P (Hosts, HostPositionsTest, ::testing::ValuesIn (everyHost()));
} // namespace
