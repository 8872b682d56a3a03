/*
 * Checks how audio becomes a level for each piano key, first on single frames and then on whole
 * files. The frame tests feed generated sines or silence to a FrameAnalyser and compare its levels
 * with values worked out from the window. The file tests write WAV files to a temporary folder,
 * start an analysis on a ReferenceAudio, wait for it to end and read the published frames and
 * sample count. The analysis runs in the background, so the waiting has to come before the
 * reading. Later tests cancel, clear and restart it, the last one while another thread keeps
 * mixing from the same track.
 */
#include "sound/ReferenceAudio.h"
#include "sound/NoteLevelAnalysis.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace
{
constexpr double pi = 3.14159265358979323846;

std::vector<float> sine (double hz, double rate, int length, float amplitude = 1.0f)
{
    std::vector<float> samples ((size_t) length);
    for (int i = 0; i < length; ++i)
        samples[(size_t) i] = amplitude * (float) std::sin (2.0 * pi * hz * i / rate);
    return samples;
}

// Writes a 32-bit float WAV file, the given mono samples on every channel (the second channel
// inverted when asked, so a mono mix of the two is silent).
void writeWav (const juce::File& file, const std::vector<float>& samples, double rate, int channels = 1,
               bool invertSecond = false)
{
    // A JUCE file output stream opens an existing file at its end, so without this a second write
    // to the same name would land behind the old data.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer takes over the released stream. It goes out of scope when the function returns,
    // which completes and closes the file before a test opens it.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), rate, (unsigned int) channels, 32, {}, 0));
    ASSERT_NE (writer, nullptr);

    juce::AudioBuffer<float> buffer (channels, (int) samples.size());
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < (int) samples.size(); ++i)
            buffer.setSample (ch, i, (ch == 1 && invertSecond) ? -samples[(size_t) i] : samples[(size_t) i]);

    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()));
}

// Waits for the track's analysis to end (a test that hangs here fails on the ctest time-out).
void waitForAnalysis (const ReferenceAudio& track)
{
    while (track.isAnalyzing())
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
}

// The level a magnitude of the 2048-point window maps to: -60 dB is 0, 0 dB is 1.
float levelOfMagnitude (double magnitude)
{
    // A magnitude of 512 is 20 log10 (512 / 2048) = -12.04 dB, which maps to 47.96 / 60 = 0.799.
    // Zero gives minus infinity, which the clamp turns into 0.
    return (float) juce::jlimit (0.0, 1.0, (20.0 * std::log10 (magnitude / 2048.0) + 60.0) / 60.0);
}

// Gives each test a temporary folder of its own, as GoogleTest builds a new fixture per test. The
// folder is created by the first wavFile call, so a test that writes to it directly has to call
// wavFile first. TearDown runs after the test's locals are gone, so no track is left using the
// files.
class ReferenceAnalysisTest : public ::testing::Test
{
protected:
    void TearDown() override { folder.deleteRecursively(); }

    juce::File wavFile (const juce::String& name) const
    {
        folder.createDirectory();
        return folder.getChildFile (name + ".wav");
    }

    const juce::File folder = juce::File::createTempFile ("kestrelune_reference");
};

//==============================================================================
TEST (NoteLevelAnalysis, HopFollowsQuality)
{
    // Qualities outside 1 to 4 fall back to 256, the hop of quality 2.
    const std::pair<int, int> cases[] = { { 1, 512 }, { 2, 256 }, { 3, 128 }, { 4, 64 }, { 0, 256 }, { 9, 256 } };
    for (const auto& [quality, hop] : cases)
        EXPECT_EQ (NoteLevelAnalysis::hopForQuality (quality), hop) << "quality " << quality;
}

TEST (NoteLevelAnalysis, KeysFallOnTheNearestBin)
{
    // Bins are rate / 2048 apart: 21.5 Hz at 44.1 kHz.
    for (int note : { 21, 45, 69, 93, 107 })
    {
        // Note 69 gives 440 x 2048 / 44100 = 20.43, so bin 20; note 21, at 27.5 Hz, gives 1.28, so
        // bin 1.
        const double hz = 440.0 * std::pow (2.0, (note - 69) / 12.0);
        EXPECT_EQ (NoteLevelAnalysis::FrameAnalyser::binForNote (note, 44100.0), (int) std::floor (hz * 2048.0 / 44100.0 + 0.5))
            << "note " << note;
    }
}

TEST (NoteLevelAnalysis, SineLevelsMatchTheWindowedMagnitude)
{
    const double rate = 44100.0;

    struct Case { const char* what; double hz; float amplitude; int note; float expected; float tolerance; };
    // Bin 20 is centred on 430.7 Hz, but it is also the nearest bin to 440 Hz, so note 69 reads it
    // in all three cases. Halving the amplitude costs 6.02 dB, or about 0.1 of the 60 dB scale.
    const Case cases[] = {
        // Exactly on bin 20: the Hann window halves a full-scale sine's N/2 peak, 512 of 2048.
        { "full scale on bin 20", 20.0 * rate / 2048.0, 1.0f, 69, levelOfMagnitude (2048.0 / 4.0), 0.002f },
        { "half scale on bin 20", 20.0 * rate / 2048.0, 0.5f, 69, levelOfMagnitude (2048.0 / 8.0), 0.002f },
        // 440 Hz lies between bins and loses a little to the window's scalloping.
        { "full scale 440 Hz", 440.0, 1.0f, 69, 0.78f, 0.01f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto samples = sine (c.hz, rate, 2048, c.amplitude);
        NoteLevelAnalysis::FrameAnalyser analyser (rate);
        std::array<float, 128> levels {};
        // Takes a bare pointer and reads a whole window from it, so the buffer must hold at least
        // 2048 samples.
        analyser.analyse (samples.data(), levels);

        EXPECT_NEAR (levels[(size_t) c.note], c.expected, c.tolerance);
        // An octave away the sine is far below it.
        EXPECT_LT (levels[(size_t) c.note - 12], levels[(size_t) c.note] - 0.3f);
        // Keys outside the piano's range are never given a level.
        for (int outside : { 0, 20, 108, 127 })
            EXPECT_EQ (levels[(size_t) outside], 0.0f);
    }
}

TEST (NoteLevelAnalysis, SilenceAndSharedLowBins)
{
    NoteLevelAnalysis::FrameAnalyser analyser (44100.0);
    std::array<float, 128> levels {};

    const std::vector<float> silence (2048, 0.0f);
    analyser.analyse (silence.data(), levels);
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ (levels[(size_t) note], 0.0f) << note;

    // Notes 21..23 all fall in bin 1 at 44.1 kHz, so they read the same level.
    const auto low = sine (21.5, 44100.0, 2048);
    analyser.analyse (low.data(), levels);
    EXPECT_GT (levels[21], 0.0f);
    // Note 23 is 30.87 Hz, or 1.43 bins, and still rounds down to bin 1. Note 24, at 1.52 bins,
    // would already round up to bin 2.
    EXPECT_EQ (levels[21], levels[22]);
    EXPECT_EQ (levels[22], levels[23]);
}

TEST (NoteLevelAnalysis, MonoMixIsTheChannelMean)
{
    juce::AudioBuffer<float> stereo (2, 3);
    const float left[] = { 1.0f, 0.5f, -1.0f };
    const float right[] = { 0.0f, 0.5f, 1.0f };
    for (int i = 0; i < 3; ++i)
    {
        stereo.setSample (0, i, left[i]);
        stereo.setSample (1, i, right[i]);
    }

    const auto mono = NoteLevelAnalysis::mixToMono (stereo);
    ASSERT_EQ (mono.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ (mono[(size_t) i], (left[i] + right[i]) / 2.0f);
}

//==============================================================================
TEST_F (ReferenceAnalysisTest, FrameCountsAndTimesOfGeneratedFiles)
{
    struct Case { const char* what; double rate; int length; double bpm, offset; };
    // The expected frame counts are 0, 1, 180 and 337. For 48000 samples, (48000 - 2048) / 256 is
    // 179.5, cut to 179, plus the first window.
    const Case cases[] = {
        { "one sample short of a window", 44100.0, 2047, 120.0, 0.0 },
        { "exactly one window", 44100.0, 2048, 120.0, 3.0 },
        { "one second at 48 kHz", 48000.0, 48000, 120.0, 0.0 },
        { "two seconds at 90 bpm, offset", 44100.0, 88200, 90.0, 1.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = wavFile ("frames");
        writeWav (file, sine (440.0, c.rate, c.length, 0.5f), c.rate);

        ReferenceAudio track;
        track.startAnalysis (file.getFullPathName(), c.bpm, c.offset);
        waitForAnalysis (track);

        // Every whole 2048-sample window, one every 256 samples.
        const int expectedFrames = c.length < 2048 ? 0 : (c.length - 2048) / 256 + 1;
        const auto frames = track.getSpectrogramFrames();
        // Has to be fatal, because the loop below indexes the frames by the expected count.
        ASSERT_EQ ((int) frames.size(), expectedFrames);
        EXPECT_EQ (track.hasSpectrogram(), expectedFrames > 0);
        EXPECT_EQ (track.getNumSamples(), c.length); // playable even without a frame
        EXPECT_FLOAT_EQ (track.getAnalysisProgress(), 1.0f);

        // The step visits only the first and last frame: 0 and 336 out of 337. The lower limit of
        // 1 keeps the loop moving when there is a single frame.
        for (int k = 0; k < expectedFrames; k += juce::jmax (1, expectedFrames - 1))
        {
            // Times are in beats and mark the start of the window. In the last case frame 336
            // starts at 86016 / 44100 = 1.9505 s, which at 90 bpm is 2.9257 beats, plus the offset
            // 1.5 makes 4.4257.
            EXPECT_NEAR (frames[(size_t) k].time, k * 256 / c.rate * c.bpm / 60.0 + c.offset, 1.0e-9) << "frame " << k;

            // A full-scale 440 Hz sine reads about 0.78 at 44.1 kHz; this one is 6 dB lower.
            if (c.rate == 44100.0)
                EXPECT_NEAR (frames[(size_t) k].levels[69], 0.78 - 20.0 * std::log10 (2.0) / 60.0, 0.01) << "frame " << k;
        }
    }
}

TEST_F (ReferenceAnalysisTest, StereoFileIsAnalysedAsItsMonoMix)
{
    // The two channels cancel in the mix: nothing is heard and nothing is drawn.
    const auto file = wavFile ("cancelling");
    writeWav (file, sine (440.0, 44100.0, 4096), 44100.0, 2, true);

    ReferenceAudio track;
    track.startAnalysis (file.getFullPathName(), 120.0, 0.0);
    waitForAnalysis (track);

    const auto frames = track.getSpectrogramFrames();
    // (4096 - 2048) / 256 + 1 = 9: silent windows still produce frames.
    ASSERT_EQ (frames.size(), 9u);
    for (const auto& frame : frames)
        EXPECT_EQ (*std::max_element (frame.levels.begin(), frame.levels.end()), 0.0f);
}

TEST_F (ReferenceAnalysisTest, UnreadableFileKeepsWhatWasThere)
{
    const auto good = wavFile ("good");
    writeWav (good, sine (440.0, 44100.0, 4096), 44100.0);
    const auto bad = folder.getChildFile ("bad.wav");
    ASSERT_TRUE (bad.replaceWithText ("RIFF but not really a wave file"));

    ReferenceAudio track;
    track.startAnalysis (good.getFullPathName(), 120.0, 0.0);
    waitForAnalysis (track);
    ASSERT_TRUE (track.hasSpectrogram());

    for (const auto& path : { bad.getFullPathName(), folder.getChildFile ("missing.wav").getFullPathName() })
    {
        SCOPED_TRACE (path);
        track.startAnalysis (path, 120.0, 0.0);
        waitForAnalysis (track);
        // A failed run sets the progress back to 0 but leaves the earlier frames and samples
        // published.
        EXPECT_EQ (track.getAnalysisProgress(), 0.0f);
        EXPECT_EQ (track.getSpectrogramFrames().size(), 9u);
        EXPECT_EQ (track.getNumSamples(), 4096);
    }
}

TEST_F (ReferenceAnalysisTest, CancelledAnalysisPublishesNothingAndClearStaysClear)
{
    // Long enough that the cancel lands while it runs.
    const auto file = wavFile ("long");
    writeWav (file, sine (220.0, 44100.0, 44100 * 60, 0.5f), 44100.0);

    ReferenceAudio track;
    track.startAnalysis (file.getFullPathName(), 120.0, 0.0);
    // The running flag must already be up when startAnalysis returns, otherwise a wait right after
    // it could end too early.
    ASSERT_TRUE (track.isAnalyzing());

    // "Clear Scan": cancel first, then clear.
    EXPECT_FALSE (track.cancelAnalysis()); // no stop had been asked for
    track.clear();
    // Waiting after the clear gives a late result the chance to show up, so the checks below would
    // catch a cancelled run that still published.
    waitForAnalysis (track);

    EXPECT_FALSE (track.hasSpectrogram());
    EXPECT_EQ (track.getNumSamples(), 0);
    EXPECT_FALSE (track.cancelAnalysis()); // nothing runs any more
}

TEST_F (ReferenceAnalysisTest, NewerAnalysisWinsOverAnOlderOne)
{
    const auto slow = wavFile ("slow");
    writeWav (slow, sine (220.0, 44100.0, 44100 * 60, 0.5f), 44100.0);
    const auto quick = wavFile ("quick");
    writeWav (quick, sine (440.0, 44100.0, 4096, 0.5f), 44100.0);

    ReferenceAudio track;
    track.startAnalysis (slow.getFullPathName(), 120.0, 0.0);
    track.startAnalysis (quick.getFullPathName(), 120.0, 0.0);
    waitForAnalysis (track);

    // The slow file would have left 10329 frames and 2646000 samples, so these counts can only
    // come from the quick one.
    EXPECT_EQ (track.getSpectrogramFrames().size(), 9u);
    EXPECT_EQ (track.getNumSamples(), 4096);
}

TEST_F (ReferenceAnalysisTest, AnalysesRestartWhileTheAudioThreadMixes)
{
    // Two files of different lengths, so whatever ends up published tells which run it came from.
    const auto first = wavFile ("first");
    writeWav (first, sine (330.0, 44100.0, 44100 * 2, 0.5f), 44100.0);
    const auto second = wavFile ("second");
    writeWav (second, sine (660.0, 48000.0, 48000 * 3, 0.5f), 48000.0, 2);

    ReferenceAudio track;
    track.playing = true;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    // The thread uses the track by reference, so it must be joined before the track goes away. A
    // fatal assertion before the join would return with the thread still joinable, which ends the
    // program.
    std::thread audio ([&track, &stop, &blocks]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        double beat = 0.0;
        while (! stop.load())
        {
            buffer.clear();
            // 2 / 44100 beats per sample is 120 bpm. The beat wraps at 4, so mixing keeps looping
            // over the first two seconds.
            track.mixIntoBuffer (buffer, beat, 2.0 / 44100.0);
            beat = std::fmod (beat + 256 * 2.0 / 44100.0, 4.0);
            ++blocks;
        }
    });

    for (int round = 0; round < 20; ++round)
    {
        track.startAnalysis ((round % 2 == 0 ? first : second).getFullPathName(), 120.0, 0.0);
        std::this_thread::sleep_for (std::chrono::milliseconds (round % 4));

        // Rounds 3, 8, 13 and 18 cancel and clear. Round 13 also fits the condition below, so only
        // round 6 gets there.
        if (round % 5 == 3)
        {
            track.cancelAnalysis();
            track.clear();
        }
        else if (round % 7 == 6)
        {
            track.gain = 0.25f;
            track.overlayOpacity = 0.7f;
        }
    }

    // One last run after the loop makes the outcome certain, whatever the rounds before it left
    // behind.
    track.startAnalysis (second.getFullPathName(), 120.0, 0.0);
    waitForAnalysis (track);

    stop.store (true);
    audio.join();

    EXPECT_GT (blocks.load(), 0);
    // The second file gives 555 frames and the first would give 337, so the count shows that the
    // last run won.
    EXPECT_EQ ((int) track.getSpectrogramFrames().size(), (48000 * 3 - 2048) / 256 + 1);
    EXPECT_EQ (track.getNumSamples(), 48000 * 3);
}
} // namespace
