#include "engine/HostEventBudget.h"
#include "engine/Processor.h"
#include "tests/app/BuiltPlugin.h"
#include "tests/engine/ProcessorHarness.h"
#include "tests/support/Points.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

// The built plug-in in the framework's VST3 hosting, prepared for 512 samples, handed one block
// longer than that while its notes play, as some hosts do when they render. Every sample the
// host gets back is the plug-in's own: played, the block sounds as the same notes do in blocks
// of 512; bypassed, it is silent. Nothing is read or written past a buffer on the way (the
// AddressSanitizer build runs these too).

using namespace processor_test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int preparedSize = 512;

struct LongBlock
{
    int length;
    bool bypassed;
};

void PrintTo (const LongBlock& b, std::ostream* os) { *os << b.length << " samples" << (b.bypassed ? ", bypassed" : ""); }

std::vector<LongBlock> everyLongBlock()
{
    std::vector<LongBlock> cases;
    for (const bool bypassed : { false, true })
        for (const int length : { 513, 600, 4096, 65536, 1048576 })
            cases.push_back ({ length, bypassed });
    return cases;
}

// A project that sounds all through the longest block (about 44 beats at 120 beats per minute):
// one long note under a short one struck on every beat, so notes start and end inside the block
// (between two samples, so that no rounding of the position moves them).
juce::MemoryBlock soundingDocument()
{
    KestreluneAudioProcessor author;
    author.noteStore.addNote (makeNote (48, 0.0, 64.0));
    for (int beat = 0; beat < 64; ++beat)
        author.noteStore.addNote (makeNote (60 + (beat * 5) % 12, beat + 0.1003, 0.6));
    juce::MemoryBlock document;
    author.getStateInformation (document);
    return document;
}

// One loaded plug-in playing the project from its start, the host's transport running.
struct PlayingPlugin
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    FakePlayHead head;

    bool load (const juce::MemoryBlock& document = soundingDocument())
    {
        juce::PluginDescription description;
        instance = app_test::loadBuiltPlugin (description);
        if (instance == nullptr)
            return false;

        app_test::restoreDocument (*instance, document);
        head.playing = true;
        instance->setPlayHead (&head);
        instance->setPlayConfigDetails (0, 2, sampleRate, preparedSize);
        instance->prepareToPlay (sampleRate, preparedSize);
        return true;
    }

    // One host block over `length` samples of `buffer` from `start`; its MIDI out is added to
    // `midiOut`, placed from `start` on.
    void play (juce::AudioBuffer<float>& buffer, int start, int length, bool bypassed,
               std::vector<TimedMessage>* midiOut = nullptr)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        juce::MidiBuffer midi;
        if (bypassed)
            instance->processBlockBypassed (block, midi);
        else
            instance->processBlock (block, midi);

        // A looping host goes back to its loop start at the loop end, also inside a block: its
        // next block stands at the loop start plus however far this one ran past the end.
        const double blockStart = head.ppq;
        head.ppq += length / sampleRate * head.bpm / 60.0;
        if (head.looping && blockStart < head.loopEnd && head.ppq >= head.loopEnd)
            head.ppq = head.loopStart + std::fmod (head.ppq - head.loopStart, head.loopEnd - head.loopStart);

        if (midiOut != nullptr)
            for (auto timed : messagesOf (midi))
            {
                timed.sample += start;
                midiOut->push_back (std::move (timed));
            }
    }

    ~PlayingPlugin()
    {
        if (instance != nullptr)
            instance->releaseResources();
    }
};

float peakOf (const juce::AudioBuffer<float>& buffer)
{
    float peak = 0.0f;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            peak = std::max (peak, std::abs (buffer.getSample (channel, i)));
    return peak;
}

// The first sample that is not a finite number, or -1.
int firstNonFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return i;
    return -1;
}

class Vst3LongBlockTest : public ::testing::TestWithParam<LongBlock>
{
};

TEST_P (Vst3LongBlockTest, EverySampleIsThePluginsOwnOutput)
{
    const auto& c = GetParam();

    // The plug-in's own output: the same notes in the blocks it was prepared for.
    PlayingPlugin reference;
    ASSERT_TRUE (reference.load());
    juce::AudioBuffer<float> own (2, c.length);
    own.clear();
    if (! c.bypassed)
    {
        for (int start = 0; start < c.length; start += preparedSize)
            reference.play (own, start, std::min (preparedSize, c.length - start), false);
        const int tail = std::min (preparedSize, c.length);
        ASSERT_GT (own.getMagnitude (c.length - tail, tail), 0.0f) << "the notes sound to the block's end";
    }

    PlayingPlugin plugin;
    ASSERT_TRUE (plugin.load());
    if (c.bypassed)
    {
        // The notes sound until the host bypasses the plug-in with the long block.
        juce::AudioBuffer<float> before (2, preparedSize);
        for (int block = 0; block < 4; ++block)
            plugin.play (before, 0, preparedSize, false);
        ASSERT_GT (before.getMagnitude (0, preparedSize), 0.0f) << "the notes sound";
    }

    juce::AudioBuffer<float> heard (2, c.length);
    heard.clear();
    plugin.play (heard, 0, c.length, c.bypassed);

    ASSERT_EQ (firstNonFinite (heard), -1);
    EXPECT_LE (peakOf (heard), peakOf (own) * 1.001f) << "no louder than the plug-in itself";

    float largestDifference = 0.0f;
    int at = -1;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < c.length; ++i)
        {
            const float difference = std::abs (heard.getSample (channel, i) - own.getSample (channel, i));
            if (difference > largestDifference)
            {
                largestDifference = difference;
                at = i;
            }
        }
    EXPECT_LE (largestDifference, 1.0e-4f) << "at sample " << at;
}

INSTANTIATE_TEST_SUITE_P (PluginLoad, Vst3LongBlockTest, ::testing::ValuesIn (everyLongBlock()));
} // namespace

//==============================================================================
// The plug-in's MIDI out of one long host block reaches the host whole in what matters: a host
// takes at most 2,048 events a process call, and the long block's notes with moving curves make
// many more. Every note-on and note-off comes out in order at the sample it has in blocks of the
// prepared size, each channel's bend, pressure and slide stand at every note event where they
// stand there, and once the notes are over none is left hanging.
namespace
{
// 12 notes whose pitch, pressure and slide move all through the long block, and 8 short notes
// that start and end within it.
juce::MemoryBlock movingDocument()
{
    KestreluneAudioProcessor author;
    for (int i = 0; i < 12; ++i)
    {
        auto note = makeNote (48 + i, i * 0.01 + 0.0002, 2.0); // between two samples
        note.pitchPoints = { pt (0.0, 0.0), pt (1.0, 12.0 - i) };
        note.pressurePoints = { pt (0.0, 0.0), pt (1.0, 1.0) };
        note.slidePoints = { pt (0.0, 1.0), pt (1.0, 0.0) };
        note.pressureEdited = note.slideEdited = true;
        author.noteStore.addNote (note);
    }
    for (int i = 0; i < 8; ++i)
        author.noteStore.addNote (makeNote (72 + i, 0.1003 + i * 0.15, 0.05));

    juce::MemoryBlock document;
    author.getStateInformation (document);
    return document;
}

bool isNoteEvent (const juce::MidiMessage& m) { return m.isNoteOn() || m.isNoteOff(); }

// Every note event, and where its channel's bend, pressure and slide stand at it.
struct NoteEvent
{
    int sample;
    juce::String message;
    int bend, pressure, slide;
    bool operator== (const NoteEvent& o) const
    {
        return sample == o.sample && message == o.message && bend == o.bend && pressure == o.pressure && slide == o.slide;
    }
};

void PrintTo (const NoteEvent& e, std::ostream* os)
{
    *os << e.sample << " " << e.message << " bend " << e.bend << " pressure " << e.pressure << " slide " << e.slide;
}

std::vector<NoteEvent> noteEventsOf (const std::vector<TimedMessage>& messages, int until)
{
    std::array<int, 17> bend {}, pressure {}, slide {};
    bend.fill (-1);
    pressure.fill (-1);
    slide.fill (-1);

    std::vector<NoteEvent> events;
    for (const auto& [m, sample] : messages)
    {
        if (sample >= until)
            break;
        const auto c = (size_t) m.getChannel();
        if (m.isPitchWheel())
            bend[c] = m.getPitchWheelValue();
        else if (m.isChannelPressure())
            pressure[c] = m.getChannelPressureValue();
        else if (m.isControllerOfType (74))
            slide[c] = m.getControllerValue();
        else if (isNoteEvent (m))
            events.push_back ({ sample, m.getDescription(), bend[c], pressure[c], slide[c] });
    }
    return events;
}

TEST (PluginLoad, Vst3LongBlocksMidiOutKeepsEveryNoteEvent)
{
    constexpr int longBlock = 32768;
    constexpr int after = 80; // blocks of the prepared size that follow, until every note is over
    juce::AudioBuffer<float> audio (2, longBlock + after * preparedSize);

    PlayingPlugin reference;
    ASSERT_TRUE (reference.load (movingDocument()));
    std::vector<TimedMessage> own;
    for (int start = 0; start < longBlock + after * preparedSize; start += preparedSize)
        reference.play (audio, start, preparedSize, false, &own);

    PlayingPlugin plugin;
    ASSERT_TRUE (plugin.load (movingDocument()));
    std::vector<TimedMessage> heard;
    plugin.play (audio, 0, longBlock, false, &heard);
    const auto inTheLongBlock = heard.size();
    for (int start = longBlock; start < longBlock + after * preparedSize; start += preparedSize)
        plugin.play (audio, start, preparedSize, false, &heard);

    const std::vector<TimedMessage> ownLongBlock (own.begin(), std::find_if (own.begin(), own.end(), [] (const TimedMessage& t)
                                                                               { return t.sample >= longBlock; }));
    ASSERT_GT (ownLongBlock.size(), (size_t) HostEventBudget::hostListCapacity) << "more events than a host takes at once";
    EXPECT_LE (inTheLongBlock, (size_t) HostEventBudget::hostListCapacity);

    EXPECT_EQ (countNoteOns (ownLongBlock), 20);
    EXPECT_EQ (countNoteOffs (ownLongBlock), 8);
    EXPECT_EQ (noteEventsOf (heard, longBlock), noteEventsOf (own, longBlock));

    EXPECT_EQ (countNoteOffs (own), 20) << "the notes are over";
    EXPECT_TRUE (heldAfter (heard).empty());
}
} // namespace

//==============================================================================
// A long block while the host loops, and a long block over notes exactly where its pieces meet:
// the host hears what it hears in blocks of the prepared size. Past the loop end of a long block
// the loop's start plays, from the sample where the loop end falls, and the note at the loop end
// never sounds; every note where two pieces meet is struck once, within a sample of where the
// prepared size's blocks strike it.
namespace
{
struct LongBlockOverNotes
{
    const char* name;
    int length;
    double loopStart, loopEnd; // the host loops when loopEnd > loopStart
};

void PrintTo (const LongBlockOverNotes& c, std::ostream* os)
{
    *os << c.name << ", " << c.length << " samples";
    if (c.loopEnd > c.loopStart)
        *os << ", loop " << c.loopStart << "-" << c.loopEnd;
}

constexpr double beatsPerSample = 120.0 / 60.0 / sampleRate;
constexpr int atTheLoopEnd = 67;

// Notes between two samples all through the loop, one held across its end, one struck at its
// start and one at its end.
juce::MemoryBlock loopingDocument (double loopStart, double loopEnd)
{
    KestreluneAudioProcessor author;
    author.noteStore.addNote (makeNote (48, loopStart, 0.5));
    author.noteStore.addNote (makeNote (55, loopEnd - 0.7003, 2.0));
    author.noteStore.addNote (makeNote (atTheLoopEnd, loopEnd, 0.5));
    for (double beat = loopStart; beat < loopEnd; beat += 0.25)
        author.noteStore.addNote (makeNote (72 + (int) (beat * 4) % 12, beat + 0.1003, 0.2));
    juce::MemoryBlock document;
    author.getStateInformation (document);
    return document;
}

// A short note exactly where every two pieces of the prepared size meet in a block from beat 0.
juce::MemoryBlock notesWherePiecesMeet (int length)
{
    KestreluneAudioProcessor author;
    for (int piece = 1; piece * preparedSize < length; ++piece)
        author.noteStore.addNote (makeNote (40 + piece % 48, piece * preparedSize * beatsPerSample, 0.002));
    juce::MemoryBlock document;
    author.getStateInformation (document);
    return document;
}

class Vst3LongBlockOverNotesTest : public ::testing::TestWithParam<LongBlockOverNotes>
{
};

TEST_P (Vst3LongBlockOverNotesTest, SoundsAsBlocksOfThePreparedSize)
{
    const auto& c = GetParam();
    const bool looping = c.loopEnd > c.loopStart;
    const auto document = looping ? loopingDocument (c.loopStart, c.loopEnd) : notesWherePiecesMeet (c.length);

    // The loop end falls half a sample into the block's middle, so no rounding moves the wrap.
    const double start = looping ? c.loopEnd - (c.length / 2 + 0.5) * beatsPerSample : 0.0;
    constexpr int after = 8; // blocks of the prepared size after the long one: the wrap's aftermath
    const int total = c.length + after * preparedSize;

    const auto loadAt = [&] (PlayingPlugin& plugin)
    {
        if (! plugin.load (document))
            return false;
        plugin.head.ppq = start;
        plugin.head.looping = looping;
        plugin.head.loopStart = c.loopStart;
        plugin.head.loopEnd = c.loopEnd;
        return true;
    };

    PlayingPlugin reference;
    ASSERT_TRUE (loadAt (reference));
    juce::AudioBuffer<float> own (2, total);
    own.clear();
    std::vector<TimedMessage> ownMidi;
    for (int at = 0; at < total; at += preparedSize)
        reference.play (own, at, preparedSize, false, &ownMidi);

    PlayingPlugin plugin;
    ASSERT_TRUE (loadAt (plugin));
    juce::AudioBuffer<float> heard (2, total);
    heard.clear();
    std::vector<TimedMessage> heardMidi;
    plugin.play (heard, 0, c.length, false, &heardMidi);
    for (int at = c.length; at < total; at += preparedSize)
        plugin.play (heard, at, preparedSize, false, &heardMidi);

    const auto noteOns = [] (const std::vector<TimedMessage>& midi)
    {
        std::vector<std::pair<int, int>> ons; // note, sample
        for (const auto& timed : midi)
            if (timed.message.isNoteOn())
                ons.push_back ({ timed.message.getNoteNumber(), timed.sample });
        return ons;
    };
    const auto ownOns = noteOns (ownMidi);
    const auto heardOns = noteOns (heardMidi);
    ASSERT_FALSE (ownOns.empty());
    ASSERT_EQ (heardOns.size(), ownOns.size());
    for (size_t i = 0; i < ownOns.size(); ++i)
    {
        EXPECT_EQ (heardOns[i].first, ownOns[i].first) << i;
        EXPECT_NEAR (heardOns[i].second, ownOns[i].second, 1) << "note-on " << i << " of " << ownOns[i].first;
    }

    if (! looping)
    {
        const int piecesMeet = (c.length - 1) / preparedSize;
        EXPECT_EQ ((int) heardOns.size(), piecesMeet) << "every note where two pieces meet";
        return;
    }

    // Past the loop end the loop's start plays: the note at the loop start is struck where the
    // loop end falls, and the note at the loop end never.
    const int wrapSample = c.length / 2 + 1;
    int struckAtWrap = 0;
    for (const auto& [note, sample] : heardOns)
    {
        EXPECT_NE (note, atTheLoopEnd);
        struckAtWrap += note == 48 && sample == wrapSample ? 1 : 0;
    }
    EXPECT_EQ (struckAtWrap, 1);

    EXPECT_EQ (noteEventsOf (heardMidi, total), noteEventsOf (ownMidi, total));
    ASSERT_EQ (firstNonFinite (heard), -1);
    float largestDifference = 0.0f;
    int at = -1;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < total; ++i)
            if (const float d = std::abs (heard.getSample (channel, i) - own.getSample (channel, i)); d > largestDifference)
            {
                largestDifference = d;
                at = i;
            }
    EXPECT_LE (largestDifference, 1.0e-4f) << "at sample " << at;
}

std::vector<LongBlockOverNotes> everyLongBlockOverNotes()
{
    std::vector<LongBlockOverNotes> cases;
    for (const int length : { 4096, 8192, 32768, 65536 })
        cases.push_back ({ "looping", length, 0.0, 4.0 });
    cases.push_back ({ "looping", 32768, 4.0, 12.0 });
    cases.push_back ({ "looping over a loop shorter than the block", 65536, 0.0, 1.0 });
    for (const int length : { 8192, 65536 })
        cases.push_back ({ "notes where pieces meet", length, 0.0, 0.0 });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (PluginLoad, Vst3LongBlockOverNotesTest, ::testing::ValuesIn (everyLongBlockOverNotes()));
} // namespace
