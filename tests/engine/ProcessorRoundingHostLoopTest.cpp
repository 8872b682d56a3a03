#include "ProcessorHarness.h"

#include "tests/support/Points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

// A looping host that reports its position and its loop points rounded to the nearest 1/1920 of a
// quarter note, and wraps as Ardour does: its loop runs between two samples, it hands over one
// block across the loop end and places the next at the loop start plus the overshoot. However
// short the loop (shorter than a block too) and wherever its end falls in a block, every pass
// strikes its notes once, within the host's rounding of where the pass begins; nothing at or past
// the loop end sounds; every note-on gets its note-off.

using namespace processor_test;

namespace
{
constexpr double hostGrid = 1920.0; // the host rounds to this part of a quarter note

double roundedToHostGrid (double beats) { return std::round (beats * hostGrid) / hostGrid; }

struct RoundingLoop
{
    double start, length; // quarter notes, as the user set the loop
    double tempo;
    double sampleRate;
    int blockSize;
    int prepared;         // the processor's prepared block size (smaller: blocks go in pieces)
    int passes;           // at least this many passes are played
    bool everyPlace;      // the loop end falls at every sample of a block over the passes
};

void PrintTo (const RoundingLoop& c, std::ostream* os)
{
    *os << "loop " << c.start << " + " << c.length << " beats at " << c.tempo << " bpm, " << c.sampleRate << " Hz, blocks of "
        << c.blockSize << " prepared for " << c.prepared;
}

// The host's own timeline: a loop between two samples, positions reported rounded.
struct RoundingHost
{
    RoundingHost (const RoundingLoop& c)
        : samplesPerBeat (c.sampleRate * 60.0 / c.tempo),
          loopStart (std::llround (c.start * samplesPerBeat)),
          loopEnd (std::llround ((c.start + c.length) * samplesPerBeat)),
          position (loopStart)
    {
    }

    double reported (long long sample) const { return roundedToHostGrid ((double) sample / samplesPerBeat); }
    double reportedStart() const { return reported (loopStart); }
    double reportedEnd() const { return reported (loopEnd); }
    double reportedMiddle() const { return (reportedStart() + reportedEnd()) / 2.0; }

    // Plays `length` samples from `position`; returns, for each time the host went back to its
    // loop start, how far into the block that was (the block's length when the next block starts
    // there).
    std::vector<int> advance (int length)
    {
        std::vector<int> wraps;
        int done = 0;
        for (;;)
        {
            const long long toEnd = loopEnd - position;
            if (toEnd > length - done)
            {
                position += length - done;
                return wraps;
            }
            done += (int) toEnd;
            wraps.push_back (done);
            position = loopStart;
            if (done == length)
                return wraps;
        }
    }

    double samplesPerBeat;
    long long loopStart, loopEnd; // samples: where the host really goes back, and to
    long long position;           // the sample the next block starts at
};

constexpr int loopStartNote = 48, middleNote = 60, heldNote = 55, endNote = 67;

struct Played
{
    std::vector<std::pair<long long, juce::MidiMessage>> midi; // sample from the first block's start
    std::vector<long long> passStarts;                         // the first sample of each pass
    long long lastWrap = 0;                                    // where the last pass played began
    std::set<int> wrapPlaces;                                  // samples of a block the host went back at
    std::vector<std::pair<int, int>> unended;                  // (channel, note) of note-ons never ended
};

Played playTheLoop (const RoundingLoop& c)
{
    RoundingHost host (c);

    FakePlayHead head;
    head.bpm = c.tempo;
    head.playing = true;
    head.looping = true;
    head.loopStart = host.reportedStart();
    head.loopEnd = host.reportedEnd();

    auto processor = std::make_unique<KestreluneAudioProcessor>();
    processor->builtInActive = false; // the MIDI is what is looked at
    processor->setPlayHead (&head);
    processor->setPlayConfigDetails (0, 2, c.sampleRate, c.prepared);
    processor->prepareToPlay (c.sampleRate, c.prepared);

    // Struck at the loop start, in its middle, held across its end, and at its end (which never
    // sounds while the host loops).
    const double length = head.loopEnd - head.loopStart;
    processor->noteStore.addNote (makeNote (loopStartNote, head.loopStart, 0.3 * length));
    processor->noteStore.addNote (makeNote (middleNote, host.reportedMiddle(), 0.2 * length));
    processor->noteStore.addNote (makeNote (heldNote, head.loopStart + 0.75 * length, 0.5 * length));
    processor->noteStore.addNote (makeNote (endNote, head.loopEnd, 0.5 * length));

    Played played;
    played.passStarts.push_back (0);

    juce::AudioBuffer<float> audio (2, c.blockSize);
    long long sample = 0;
    const auto play = [&]
    {
        juce::MidiBuffer midi;
        audio.clear();
        processor->processBlock (audio, midi);
        for (const auto meta : midi)
            played.midi.emplace_back (sample + meta.samplePosition, meta.getMessage());
    };

    // The passes, and a little more so that the last one's start is heard; a block whose last
    // sample is where the host goes back counts as that place, one that ends there as the first.
    while ((int) played.passStarts.size() <= c.passes)
    {
        head.ppq = host.reported (host.position);
        play();
        for (const int wrap : host.advance (c.blockSize))
        {
            played.passStarts.push_back (sample + wrap);
            played.wrapPlaces.insert (wrap % c.blockSize);
        }
        sample += c.blockSize;
    }
    played.lastWrap = played.passStarts.back();
    played.passStarts.pop_back();

    while (sample < played.lastWrap + (long long) (0.25 * length * host.samplesPerBeat) + c.blockSize)
    {
        head.ppq = host.reported (host.position);
        play();
        host.advance (c.blockSize);
        sample += c.blockSize;
    }

    // The host stops: every note still sounding ends.
    head.playing = false;
    play();

    // A note-on while the same note sounds on its channel is one without a note-off of its own.
    std::set<std::pair<int, int>> sounding;
    for (const auto& [at, message] : played.midi)
    {
        const std::pair<int, int> key { message.getChannel(), message.getNoteNumber() };
        if (message.isNoteOn() && ! sounding.insert (key).second)
            played.unended.push_back (key);
        else if (message.isNoteOff())
            sounding.erase (key);
    }
    played.unended.insert (played.unended.end(), sounding.begin(), sounding.end());

    processor->releaseResources();
    return played;
}

// Samples of the note's note-ons (or note-offs) before `before`.
std::vector<long long> eventsOf (const Played& played, int noteNumber, bool noteOn, long long before)
{
    std::vector<long long> samples;
    for (const auto& [at, message] : played.midi)
        if (at < before && message.getNoteNumber() == noteNumber
            && (noteOn ? message.isNoteOn() : message.isNoteOff()))
            samples.push_back (at);
    return samples;
}

class RoundingHostLoopTest : public ::testing::TestWithParam<RoundingLoop>
{
};

TEST_P (RoundingHostLoopTest, EveryPassIsStruckOnceAndNothingAtTheLoopEndSounds)
{
    const auto& c = GetParam();
    const auto played = playTheLoop (c);
    const RoundingHost host (c);

    if (c.everyPlace)
        ASSERT_EQ ((int) played.wrapPlaces.size(), c.blockSize) << "the loop end falls at every sample of a block";

    // The host's rounding of a pass's start, and a sample for the note-on's own. Where the host
    // goes back more than once in a block, the later passes begin where the loop's rounded length
    // puts them, each by that rounding further off.
    const double step = host.samplesPerBeat / hostGrid;
    const double lengthRounding = std::abs ((host.reportedEnd() - host.reportedStart()) * host.samplesPerBeat
                                            - (double) (host.loopEnd - host.loopStart));
    const double wrapsInABlock = std::ceil ((double) c.blockSize / (double) (host.loopEnd - host.loopStart));
    const double rounding = std::ceil (step + wrapsInABlock * lengthRounding) + 2.0;
    const double passLength = (double) (host.loopEnd - host.loopStart);
    const double middleAt = host.reportedMiddle() * host.samplesPerBeat - (double) host.loopStart;

    // Each pass strikes the note at its start and the one in its middle once, where the pass
    // puts them; the note held across the loop end ends where the host goes back. What happens
    // where the last pass played begins is left out.
    const auto before = played.lastWrap - (long long) rounding;
    const auto through = played.lastWrap + (long long) rounding + 1;
    struct Expected
    {
        int note;
        bool noteOn;
        double offset; // samples into each pass
        long long until;
    };
    for (const auto& e : { Expected { loopStartNote, true, 0.0, before }, Expected { middleNote, true, middleAt, before },
                           Expected { heldNote, false, passLength, through } })
    {
        SCOPED_TRACE (testing::Message() << "note " << e.note << (e.noteOn ? " on" : " off"));
        const auto events = eventsOf (played, e.note, e.noteOn, e.until);
        EXPECT_EQ (events.size(), played.passStarts.size()) << "once per pass";
        int misplaced = 0;
        for (size_t pass = 0; pass < std::min (events.size(), played.passStarts.size()); ++pass)
        {
            const double wanted = (double) played.passStarts[pass] + e.offset;
            if (std::abs ((double) events[pass] - wanted) > rounding && ++misplaced <= 3)
                ADD_FAILURE() << "pass " << pass << " of " << played.passStarts.size() << ": at " << events[pass]
                              << ", wanted " << wanted << " (block " << events[pass] / c.blockSize << ", sample "
                              << events[pass] % c.blockSize << ")";
        }
        EXPECT_EQ (misplaced, 0);
    }

    for (const auto at : eventsOf (played, endNote, true, std::numeric_limits<long long>::max()))
    {
        const auto next = std::lower_bound (played.passStarts.begin(), played.passStarts.end(), at);
        ADD_FAILURE() << "the note at the loop end sounds at " << at << " (block " << at / c.blockSize << ", sample "
                      << at % c.blockSize << "); the host went back at "
                      << (next != played.passStarts.end() ? *next : played.lastWrap);
    }
    EXPECT_TRUE (played.unended.empty()) << played.unended.size() << " note-ons without their note-off";
}

std::vector<RoundingLoop> everyRoundingLoop()
{
    return {
        // A loop of a fifth of a beat or less, where nearly every block both ends near the loop
        // end and starts near the loop start.
        { 0.0, 0.12, 120.0, 48000.0, 256, 256, 300, false },
        { 0.0, 0.12, 120.0, 48000.0, 1024, 1024, 300, false },
        { 0.0, 0.18, 120.0, 48000.0, 256, 256, 300, false },
        // A block that starts a few samples before the loop end, reported at it.
        { 0.0, 0.9005, 120.0, 48000.0, 256, 256, 300, false },
        // Loops shorter than a block, wrapping a few samples before a block's end.
        { 0.0, 0.02, 120.0, 48000.0, 1024, 1024, 400, false },
        { 0.0, 0.05, 120.0, 48000.0, 2048, 2048, 300, false },
        // Lengths of no whole number of samples, the loop end at every sample of a block.
        { 0.0, 0.021, 97.0, 44100.0, 32, 32, 300, true },
        { 1.0, 0.17, 121.0, 44100.0, 256, 256, 300, true },
        { 0.5, 0.25, 97.0, 48000.0, 512, 512, 600, true },
        { 1.25, 0.02, 121.0, 44100.0, 2048, 2048, 2100, true },
        { 0.0, 4.0, 97.0, 48000.0, 1024, 1024, 1100, true },
        { 1.25, 4.5, 97.0, 44100.0, 128, 128, 300, true },
        // A block longer than prepared goes in pieces, each placed as the host's own blocks are.
        { 0.5, 0.0731, 97.0, 48000.0, 2048, 512, 2100, true },
        { 0.0, 3.3, 120.0, 44100.0, 2048, 512, 2100, true },
    };
}

INSTANTIATE_TEST_SUITE_P (RoundingHost, RoundingHostLoopTest, ::testing::ValuesIn (everyRoundingLoop()));
} // namespace
