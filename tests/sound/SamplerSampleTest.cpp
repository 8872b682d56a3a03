/*
 * Checks how audio files and buffers become sampler samples, and how loop, play range, crossfade
 * and zero-crossing values are derived from them. Tests about loading write a real file with
 * writeWav into a TempFolder and read it back through loadFromFile. The others skip the disk:
 * bufferOf turns plain vectors into a buffer and makeSamplerSample wraps it, so the expected
 * numbers can be worked out by hand. For crossfades the order counts, as buildCrossfade works from
 * the loop mode, range and length set before it.
 */
#include "sound/SamplerSample.h"

#include "SoundTestSupport.h"
#include "tests/support/SamplerSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace sound_test;

// The first channel sets the length for all, so there must be at least one channel and none may be
// shorter than the first, or copyFrom would read past its end.
juce::AudioBuffer<float> bufferOf (const std::vector<std::vector<float>>& channels)
{
    juce::AudioBuffer<float> buffer ((int) channels.size(), (int) channels.front().size());
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        buffer.copyFrom (c, 0, channels[(size_t) c].data(), buffer.getNumSamples());
    return buffer;
}

TEST (SamplerSample, NameIsTheFileNameWithoutFolderAndExtension)
{
    struct Case
    {
        const char* path;
        const char* name;
    };
    // Only the last extension goes, so Kick.Hard.wav keeps its inner dot. A dot in a folder name
    // does not count, a leading dot belongs to the name, and a backslash separates folders just as
    // a slash does.
    const Case cases[] = {
        { "/home/ana/Samples/Kick.Hard.wav", "Kick.Hard" },
        { "/home/ana/Samples/kick", "kick" },
        { "/home/ana/my.samples/kick", "kick" },
        { "/tmp/x/Snare 02.flac", "Snare 02" },
        { "C:\\Users\\ana\\Pad.aiff", "Pad" },
        { "Bass.ogg", "Bass" },
        { "/home/ana/.hidden", ".hidden" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (sampleNameFromPath (c.path), juce::String (c.name)) << c.path;
}

TEST (SamplerSample, LoadsRealFilesWholeWithTheirNameRateAndChannels)
{
    // Declared first and so destroyed last: the folder is deleted only after the samples loaded
    // from it are gone.
    TempFolder temp;
    const auto dotted = temp.folder.getChildFile ("my.samples");
    dotted.createDirectory();

    struct Case
    {
        juce::File file;
        int channels;
        double rate;
        const char* name;
    };
    const Case cases[] = {
        { temp.folder.getChildFile ("Kick.Hard.wav"), 1, 44100.0, "Kick.Hard" },
        { dotted.getChildFile ("kick"), 2, 48000.0, "kick" }, // no extension, in a folder with a dot
        { temp.folder.getChildFile ("Wide Pad.wav"), 4, 22050.0, "Wide Pad" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<std::vector<float>> channels;
        // Each channel gets its own pitch (100 Hz, 200 Hz and so on), so swapped or mixed channels
        // would fail the comparison at sample 777.
        for (int ch = 0; ch < c.channels; ++ch)
            channels.push_back (sineTone (100.0 * (ch + 1), c.rate, 3000, 0.5f));
        ASSERT_TRUE (writeWav (c.file, channels, c.rate));

        const auto sample = SamplerSample::loadFromFile (c.file);
        ASSERT_NE (sample, nullptr);
        EXPECT_EQ (sample->name, juce::String (c.name));
        EXPECT_EQ (sample->numSamples, 3000);
        EXPECT_EQ (sample->fileSampleRate, c.rate);
        EXPECT_EQ (sample->numChannels, std::min (c.channels, 2)); // the sampler keeps two at most
        // A newly loaded file plays once, with its loop spanning the whole file (the end is
        // exclusive) and its root at note 60.
        EXPECT_EQ (sample->loopMode.load(), SamplerSample::oneShot);
        EXPECT_EQ (sample->loopStart.load(), 0);
        EXPECT_EQ (sample->loopEnd.load(), 3000);
        EXPECT_EQ (sample->rootNote.load(), 60);
        // writeWav stores 24 bits by default, a step of about 1.2e-7, so 1e-6 leaves room for
        // rounding but not for a wrong sample.
        for (int ch = 0; ch < sample->numChannels; ++ch)
            EXPECT_NEAR (sample->channelData (ch)[777], channels[(size_t) ch][777], 1e-6f) << ch;
    }
}

TEST (SamplerSample, FilesThatCannotBeLoadedGiveNothing)
{
    TempFolder temp;
    const auto garbage = temp.folder.getChildFile ("noise.wav");
    garbage.replaceWithText ("this is not audio at all, only text pretending to be a wave file");

    const auto good = temp.folder.getChildFile ("good.wav");
    ASSERT_TRUE (writeWav (good, { sineTone (200.0, 44100.0, 4000) }, 44100.0, 16));
    juce::MemoryBlock bytes;
    good.loadFileAsData (bytes);
    const auto truncated = temp.folder.getChildFile ("truncated.wav");
    // The file still opens like a real wave file, so the reader has to notice by itself that the
    // data runs out.
    truncated.replaceWithData (bytes.getData(), 30); // cut inside the header
    const auto empty = temp.folder.getChildFile ("empty.wav");
    // This file exists with no bytes in it, which is a different case from the missing file below.
    empty.create();

    struct Case
    {
        const char* what;
        juce::File file;
    };
    const Case cases[] = {
        { "no path", juce::File() },
        { "a folder", temp.folder },
        { "a missing file", temp.folder.getChildFile ("missing.wav") },
        { "text", garbage },
        { "a header cut short", truncated },
        { "an empty file", empty },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SamplerSample::loadFromFile (c.file), nullptr) << c.what;
}

TEST (SamplerSample, FilesLongerThanTheLimitAreRefused)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("long.wav");
    ASSERT_TRUE (writeWav (file, { std::vector<float> (5000, 0.1f) }, 44100.0, 16));

    // The limit is inclusive: 5000 frames are refused at 4999 and accepted at 5000.
    EXPECT_EQ (SamplerSample::loadFromFile (file, 4999), nullptr);
    const auto fits = SamplerSample::loadFromFile (file, 5000);
    ASSERT_NE (fits, nullptr);
    EXPECT_EQ (fits->numSamples, 5000);
    // With 4-byte floats and two channels, 256 MiB is room for 33,554,432 frames.
    EXPECT_LE (SamplerSample::maxFrames * SamplerSample::maxChannels * (juce::int64) sizeof (float),
               (juce::int64) 256 * 1024 * 1024); // the largest sample stays a bounded allocation
}

// Ranges are half-open and never empty. The start is held to 0..999 first, then the end to start +
// 1..1000, so 500..100 becomes 500..501 and 2000..0 becomes 999..1000.
TEST (SamplerSample, LoopAndPlayRangesStayInsideTheFile)
{
    struct Case
    {
        const char* what;
        bool loop;
        int start, end;
        int expectedStart, expectedEnd;
    };
    const Case cases[] = {
        { "loop backwards becomes one sample", true, 500, 100, 500, 501 },
        { "loop beyond both ends", true, -5, 5000, 0, 1000 },
        { "loop inside", true, 100, 400, 100, 400 },
        { "loop starting at the end", true, 1000, 1000, 999, 1000 },
        { "play range past the end", false, 2000, 0, 999, 1000 },
        { "play range inside", false, 10, 20, 10, 20 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new sample for each case keeps the range set by one case from influencing the next.
        const auto sample = makeSamplerSample (bufferOf ({ std::vector<float> (1000, 0.0f) }), 44100.0, "s");
        if (c.loop)
        {
            sample->setLoopRange (c.start, c.end);
            EXPECT_EQ (sample->loopStart.load(), c.expectedStart);
            EXPECT_EQ (sample->loopEnd.load(), c.expectedEnd);
        }
        else
        {
            sample->setPlayRange (c.start, c.end);
            EXPECT_EQ (sample->playStart.load(), c.expectedStart);
            EXPECT_EQ (sample->playEnd.load(), c.expectedEnd);
        }
    }
}

TEST (SamplerSample, ZeroCrossingIsTheNearestSignChange)
{
    // Positive, then negative from 4, positive again from 16.
    std::vector<float> x (100, 0.5f);
    for (int i = 4; i < 16; ++i)
        x[(size_t) i] = -0.5f;
    const auto sample = makeSamplerSample (bufferOf ({ x }), 44100.0, "s");

    // A crossing is reported as the index of the first sample with the new sign.
    EXPECT_EQ (sample->findZeroCrossing (10), 4);  // 4 and 16 lie 6 away: the earlier wins
    EXPECT_EQ (sample->findZeroCrossing (14), 16);
    EXPECT_EQ (sample->findZeroCrossing (0), 4);

    // Exact zeros are not crossings, and sample 0 never is.
    std::vector<float> zeros (600, 0.0f);
    zeros[0] = -1.0f;
    zeros[1] = 1.0f; // a crossing at 1 only
    const auto quiet = makeSamplerSample (bufferOf ({ zeros }), 44100.0, "q");
    EXPECT_EQ (quiet->findZeroCrossing (5), 1);
    // With the only crossing 399 samples away, the position asked for comes back unchanged.
    EXPECT_EQ (quiet->findZeroCrossing (400), 400); // nothing within reach

    // A single sample has no neighbour to differ from, so again the position itself is returned.
    const auto tiny = makeSamplerSample (bufferOf ({ std::vector<float> { 1.0f } }), 44100.0, "t");
    EXPECT_EQ (tiny->findZeroCrossing (0), 0);
}

TEST (SamplerSample, CrossfadeBlendsTheLoopSeamAndStaysFiniteForTinyLoops)
{
    std::vector<float> ramp (1000);
    for (int i = 0; i < 1000; ++i)
        ramp[(size_t) i] = (float) i / 1000.0f;
    const auto sample = makeSamplerSample (bufferOf ({ ramp }), 44100.0, "r");
    sample->loopMode = SamplerSample::forwardLoop;
    sample->setLoopRange (100, 900);
    // With a length of 101 the fade starts at 900 - 101 = 799 in the tail, and its last entry,
    // index 100, falls on 100 + 100 = 200 in the head.
    sample->crossfadeLength = 101;
    sample->buildCrossfade();

    ASSERT_EQ (sample->crossfade.getNumSamples(), 101);
    // It starts at the loop's tail and ends at its head.
    EXPECT_FLOAT_EQ (sample->crossfade.getSample (0, 0), ramp[799]);
    EXPECT_NEAR (sample->crossfade.getSample (0, 100), ramp[200], 1e-6f);

    // Half of a loop of 2 or 3 samples is 1, so the fade shrinks to a single entry. There a fade
    // position computed as i / (length - 1) would be 0 / 0, and the finite check would catch the
    // NaN.
    for (int loopLength : { 2, 3 })
    {
        SCOPED_TRACE (loopLength);
        sample->setLoopRange (500, 500 + loopLength);
        sample->buildCrossfade();
        ASSERT_EQ (sample->crossfade.getNumSamples(), 1);
        EXPECT_TRUE (std::isfinite (sample->crossfade.getSample (0, 0)));
    }

    // Rebuilding in one-shot mode must empty the buffer, not leave the fade of the former loop in
    // place.
    sample->loopMode = SamplerSample::oneShot;
    sample->buildCrossfade();
    EXPECT_EQ (sample->crossfade.getNumSamples(), 0);
}

TEST (SamplerSample, CrossfadeLengthIsHeldToHalfTheLoop)
{
    const auto sample = makeSamplerSample (bufferOf ({ std::vector<float> (1000, 0.0f) }), 44100.0, "s");
    // The range comes first because the length is limited against the current loop: 200 samples
    // allow at most 100, and negative lengths become 0.
    sample->setLoopRange (100, 300);
    sample->setCrossfadeLength (5000);
    EXPECT_EQ (sample->crossfadeLength.load(), 100);
    sample->setCrossfadeLength (-3);
    EXPECT_EQ (sample->crossfadeLength.load(), 0);
}

TEST (SamplerSample, AutomaticLoopLiesBetweenMatchingCrossings)
{
    // 440 Hz: a period that is no whole number of samples, so no sample is an exact zero.
    const auto tone = sineTone (440.0, 44100.0, 44100);
    const auto sample = makeSamplerSample (bufferOf ({ tone }), 44100.0, "tone");
    const auto [start, end] = chooseAutomaticLoop (*sample);

    // The ends are sought around a quarter in from either side, 11025 and 33075, and may move up
    // to 256 samples to reach a crossing.
    EXPECT_NEAR (start, 44100 / 4, 256);
    EXPECT_NEAR (end, 44100 - 44100 / 4, 256);
    // One sample advances this tone by about 0.063 radians, which at amplitude 0.5 changes it by
    // at most 0.031, so the sample next to a crossing lies below 0.05.
    EXPECT_LT (std::abs (tone[(size_t) start]), 0.05f);
    // Both ends rise through zero alike, so the loop has no click in its slope.
    EXPECT_EQ (tone[(size_t) start + 1] > tone[(size_t) start], tone[(size_t) end + 1] > tone[(size_t) end]);

    // A sample this short is looped whole; quarter points would have given 20 and 60.
    const auto shortOne = makeSamplerSample (bufferOf ({ std::vector<float> (80, 0.2f) }), 44100.0, "short");
    EXPECT_EQ (chooseAutomaticLoop (*shortOne), std::make_pair (0, 80));

    const auto flat = makeSamplerSample (bufferOf ({ std::vector<float> (5000, 0.2f) }), 44100.0, "flat");
    // No crossing anywhere: the search points themselves, a quarter in from either end.
    EXPECT_EQ (chooseAutomaticLoop (*flat), std::make_pair (1250, 3750));
}
} // namespace
