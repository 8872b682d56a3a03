/*
 * Checks how a reference track is mixed into a block at a musical position, and what state it is
 * in when new, loaded or cleared. Samples are loaded with their rate, tempo and beat offset,
 * playing is switched on, and one mix call adds the track to a buffer prepared by the test. The
 * samples form a ramp, so the value that comes out reveals the file position that was read.
 */
#include "sound/ReferenceAudio.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr double fileRate = 44100.0;

// Two seconds and a bit of a ramp, so each sample value tells which file position was played.
std::vector<float> rampSamples (int count)
{
    std::vector<float> samples ((size_t) count);
    // Starting at 1 / count rather than 0 keeps the first sample apart from silence. With a count
    // of 100000, index 44100 holds 0.44101.
    for (int i = 0; i < count; ++i)
        samples[(size_t) i] = (float) (i + 1) / (float) count;
    return samples;
}

// The file position in seconds is (beat - offsetBeats) * 60 / bpm. At 120 bpm with an offset of 1,
// beat 3 gives 1 second, which is sample 44100.
struct MixCase
{
    const char* what;
    double offsetBeats;
    double beat;           // beat of the block's only sample
    int expectedIndex;     // file sample it plays, -1 for none
};

TEST (ReferenceAudio, MixPlaysTheFilePositionOfEachBeat)
{
    // 100000 samples last 2.27 seconds, about 4.54 beats at 120 bpm, so beat 5 lies past the end.
    const int length = 100000;
    const auto samples = rampSamples (length);

    const MixCase cases[] = {
        { "start of the file", 0.0, 0.0, 0 },
        { "beat 2 at 120 bpm is second 1", 0.0, 2.0, 44100 },
        { "before the file", 0.0, -1.0, -1 },
        { "offset moves the file later", 1.0, 3.0, 44100 },
        { "before an offset file starts", 4.0, 3.5, -1 },
        { "past the end", 0.0, 5.0, -1 },
        { "last sample", 0.0, (length - 1) / fileRate * 2.0, length - 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ReferenceAudio track;
        track.setSamples (std::make_shared<const std::vector<float>> (samples), fileRate, 120.0, c.offsetBeats);
        track.playing = true;

        juce::AudioBuffer<float> buffer (2, 1);
        // Mixing adds to what the buffer holds, and a new AudioBuffer isn't cleared by itself.
        buffer.clear();
        track.mixIntoBuffer (buffer, c.beat, 2.0 / fileRate);

        // The 0.5 is the gain a new track starts with, which StartsEmptyWithHalfGain pins down.
        const float expected = c.expectedIndex < 0 ? 0.0f : 0.5f * samples[(size_t) c.expectedIndex];
        EXPECT_FLOAT_EQ (buffer.getSample (0, 0), expected);
        EXPECT_FLOAT_EQ (buffer.getSample (1, 0), expected);
    }
}

TEST (ReferenceAudio, MixAddsGainTimesSampleOverTheBlock)
{
    const auto samples = rampSamples (50000);
    ReferenceAudio track;
    track.setSamples (std::make_shared<const std::vector<float>> (samples), fileRate, 90.0, 0.0);
    track.playing = true;
    track.gain = 0.25f;

    const int blockLength = 64;
    const double beatsPerSample = 90.0 / 60.0 / fileRate; // playing back at the file's own speed
    const double startBeat = 1.5;                          // one second at 90 bpm
    juce::AudioBuffer<float> buffer (3, blockLength);
    // Filling with 1 instead of 0 shows that the mix adds and doesn't overwrite; the third channel
    // shows that it isn't limited to stereo.
    for (int ch = 0; ch < 3; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, blockLength);

    track.mixIntoBuffer (buffer, startBeat, beatsPerSample);

    for (int i = 0; i < blockLength; ++i)
    {
        // Works out to 44100 + i, but rounding can leave it a hair below the whole number, and
        // truncation then picks the sample before. One ramp step is 0.25 / 50000 = 0.000005 here,
        // more than EXPECT_FLOAT_EQ forgives, so the index must match exactly.
        const double position = (60.0 / 90.0) * (startBeat + i * beatsPerSample) * fileRate;
        const float expected = 1.0f + 0.25f * samples[(size_t) (int) position];
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_FLOAT_EQ (buffer.getSample (ch, i), expected) << "channel " << ch << " sample " << i;
    }
}

TEST (ReferenceAudio, SilentWhileSwitchedOffOrEmpty)
{
    struct Case
    {
        const char* what;
        bool load;
        bool playing;
        bool clearAfterLoad;
    };

    const Case cases[] = {
        { "switched off", true, false, false },
        { "nothing loaded", false, true, false },
        { "cleared", true, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ReferenceAudio track;
        if (c.load)
            track.setSamples (std::make_shared<const std::vector<float>> (rampSamples (1000)), fileRate, 120.0, 0.0);
        if (c.clearAfterLoad)
            track.clear();
        // Set after clear(), so in the "cleared" row the silence must come from the missing
        // samples and not from the switch.
        track.playing = c.playing;

        juce::AudioBuffer<float> buffer (2, 32);
        buffer.clear();
        track.mixIntoBuffer (buffer, 0.0, 2.0 / fileRate);

        EXPECT_EQ (buffer.getMagnitude (0, 32), 0.0f);
    }
}

TEST (ReferenceAudio, StartsEmptyWithHalfGain)
{
    ReferenceAudio track;
    EXPECT_FALSE (track.playing.load());
    EXPECT_FLOAT_EQ (track.gain.load(), 0.5f);
    EXPECT_EQ (track.getNumSamples(), 0);
    EXPECT_FALSE (track.hasSpectrogram());
    EXPECT_FALSE (track.isAnalyzing());
}

TEST (ReferenceAudio, ClearEmptiesTheSamples)
{
    ReferenceAudio track;
    track.setSamples (std::make_shared<const std::vector<float>> (rampSamples (1234)), fileRate, 120.0, 0.0);
    EXPECT_EQ (track.getNumSamples(), 1234);

    track.clear();
    EXPECT_EQ (track.getNumSamples(), 0);
    EXPECT_FALSE (track.hasSpectrogram());
}

TEST (ReferenceAudio, CancelWithoutAnalysisChangesNothing)
{
    ReferenceAudio track;
    track.cancelAnalysis();
    EXPECT_FALSE (track.isAnalyzing());
}
} // namespace
