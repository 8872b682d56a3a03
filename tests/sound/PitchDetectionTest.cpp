/*
 * Checks the note number detectPitch gives for generated signals whose pitch is known, and the -1
 * it gives when there is none to report. Tables of signals cover different rates, levels and
 * harmonics, while the last test places a tone inside silence to pin down which part of a long
 * file is examined.
 */
#include "sound/PitchDetection.h"

#include "SoundTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
using namespace sound_test;

// One signal with its expected MIDI note, or -1 where no pitch may be reported. The nearest note
// counts: 441 Hz is still 69.
struct PitchCase
{
    const char* what;
    std::vector<float> signal;
    double rate;
    int note;
};

TEST (PitchDetection, FindsTheFundamentalOfGeneratedTones)
{
    // The rate matters as much as the samples: 440 Hz at 48 kHz has a period of 109.1 samples,
    // which taken as 44.1 kHz would be about 404 Hz, over a semitone low.
    const PitchCase cases[] = {
        { "441 Hz sine: a period of exactly 100 samples", sineTone (441.0, 44100.0, 44100), 44100.0, 69 },
        { "220 Hz sawtooth of ten harmonics", sawTone (220.0, 44100.0, 44100, 10), 44100.0, 57 },
        { "110 Hz sawtooth", sawTone (110.0, 44100.0, 44100, 10), 44100.0, 45 },
        { "middle C sine", sineTone (noteFrequency (60), 44100.0, 20000), 44100.0, 60 },
        { "880 Hz sawtooth", sawTone (880.0, 44100.0, 20000, 10), 44100.0, 81 },
        { "440 Hz sine at 48 kHz", sineTone (440.0, 48000.0, 48000), 48000.0, 69 },
        { "low E sawtooth at 96 kHz", sawTone (noteFrequency (40), 96000.0, 96000, 10), 96000.0, 40 },
        { "quiet 330 Hz sine", sineTone (330.0, 44100.0, 8000, 0.001f), 44100.0, 64 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (detectPitch (c.signal.data(), (int) c.signal.size(), c.rate), c.note);
    }
}

TEST (PitchDetection, ReportsNothingWithoutAPitch)
{
    // The noise is far louder than the quiet sine that must be found above, so level alone can't
    // decide. The fixed seed keeps the signal the same from run to run.
    std::mt19937 generator (7);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    std::vector<float> noise (44100);
    for (auto& s : noise)
        s = uniform (generator);

    const PitchCase cases[] = {
        { "silence", std::vector<float> (44100, 0.0f), 44100.0, -1 },
        { "white noise", noise, 44100.0, -1 },
        // At 44.1 kHz the shortest lag is 11: a window under 2 x 11 + 2 samples has no lag to try.
        { "too short", sineTone (1000.0, 44100.0, 23), 44100.0, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (detectPitch (c.signal.data(), (int) c.signal.size(), c.rate), c.note);
    }

    const auto tone = sineTone (440.0, 44100.0, 4096);
    EXPECT_EQ (detectPitch (nullptr, 4096, 44100.0), -1);
    EXPECT_EQ (detectPitch (tone.data(), 0, 44100.0), -1);
    EXPECT_EQ (detectPitch (tone.data(), 4096, 0.0), -1);
    // Every ordered comparison with NaN is false, so a check such as rate <= 0 alone would let
    // this one through.
    EXPECT_EQ (detectPitch (tone.data(), 4096, std::nan ("")), -1);
}

TEST (PitchDetection, LooksAQuarterIntoALongFile)
{
    // Silence for the first quarter, then a tone: the window starts where the tone is.
    std::vector<float> signal (40000, 0.0f);
    const auto tone = sineTone (441.0, 44100.0, 30000);
    // 10000 + 30000 fills the vector exactly to its end.
    std::copy (tone.begin(), tone.end(), signal.begin() + 10000);
    EXPECT_EQ (detectPitch (signal.data(), (int) signal.size(), 44100.0), 69);

    // A tone only in the first tenth of a long file is not where the detector looks.
    std::vector<float> early (100000, 0.0f);
    // A quarter of 100000 is 25000, well past the tone's last sample at 9999.
    std::copy (tone.begin(), tone.begin() + 10000, early.begin());
    EXPECT_EQ (detectPitch (early.data(), (int) early.size(), 44100.0), -1);
}
} // namespace
