#include "bench/OneMinutePhrase.h"
#include "sound/AudioRender.h"
#include "sound/BuiltInSynthEngine.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

// The built-in synth must keep its sound while its rendering is made faster: the one-minute
// phrase of the offline-render benchmarks, exported through a set of synth settings that
// between them play every waveform, unison count, filter mode and the drive, must come out as
// it did when data/phrase_reference.wav was made.
//
// That file holds, for each row of the table below in order, the same four windows of 1024
// frames of the exported minute, one after the other, as 24-bit stereo at 44.1 kHz (200 kB
// instead of 10 MB a row for the whole minutes). It was made with the DISABLED_MakeReference
// test below, run on the synth as it was before its vectorised rendering (commit 6ab71e8, with
// this file and bench/OneMinutePhrase.h copied in), with
//   kestrelune_tests_sound --gtest_also_run_disabled_tests --gtest_filter='RenderReference.DISABLED_MakeReference'
// which writes the file into the source tree. The whole minutes of that render and of the
// vectorised one differed by -134 to -140 dB in every row.

namespace
{
struct SynthSettings
{
    const char* name;
    int waveform;
    int unison;
    double detune;
    bool filterOn;
    int filterType;
    double cutoff;
    double resonance;
    double drive;
};

const SynthSettings settingsRows[] = {
    // name                         wave unison detune filter type cutoff  res   drive
    { "defaults, unison 1",           0,    1,  25.0, true,  1, 20000.0, 0.0,  0.0 },
    { "defaults, unison 7",           0,    7,  25.0, true,  1, 20000.0, 0.0,  0.0 },
    { "saw LP 24 driven",             1,    7,  40.0, true,  1,  2500.0, 0.4,  0.5 },
    { "square HP 12 full drive",      3,    4,  60.0, true,  2,  1000.0, 0.7,  1.0 },
    { "triangle BP 12",               2,    2,  10.0, true,  3,   800.0, 0.9,  0.0 },
    { "pulse notch driven",           4,    5, 100.0, true,  4,  3000.0, 0.2,  0.3 },
    { "saw LP 12 barely driven",      1,    3,  25.0, true,  0,  5000.0, 0.5,  0.0015 },
    { "saw filter off",               1,    6,  80.0, false, 1,  2500.0, 0.4,  0.5 },
};
constexpr int numRows = (int) std::size (settingsRows);

// Where the windows start, in seconds of the minute: the first notes starting, note ends and
// starts overlapping (every voice changes notes every two seconds, a little after the last),
// and the middle and the end of the minute.
const double windowStarts[] = { 0.0, 1.74, 29.8, 58.0 };
constexpr int numWindows = (int) std::size (windowStarts);
constexpr int windowFrames = 1024;
constexpr int referenceFrames = numRows * numWindows * windowFrames;

juce::File referenceFile()
{
    return juce::File (KESTRELUNE_SOURCE_DIR).getChildFile ("tests/sound/data/phrase_reference.wav");
}

std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return {};
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (stream.release(), true));
}

// The minute exported through the built-in synth with the row's settings, as the file reads
// back; an empty buffer when the render failed.
juce::AudioBuffer<float> renderPhrase (const SynthSettings& row, const NoteList& notes)
{
    BuiltInSynthEngine synth;
    synth.setSampleRate (44100.0);
    synth.setWaveform (row.waveform);
    synth.setUnisonVoices (row.unison);
    synth.setDetune (row.detune);
    synth.setFilterEnabled (row.filterOn);
    synth.setFilterType (row.filterType);
    synth.setFilterCutoff (row.cutoff);
    synth.setFilterResonance (row.resonance);
    synth.setFilterDrive (row.drive);

    juce::TemporaryFile wav (".wav");
    if (! renderNotesToWav (wav.getFile(), [&synth] (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
                            { synth.renderBlock (audio, midi); },
                            notes, oneMinutePhraseSettings()))
        return {};

    auto reader = openWav (wav.getFile());
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

int windowStartFrame (int window)
{
    return (int) (windowStarts[window] * 44100.0);
}

// Level of the difference against the level of the reference, in dB, over the row's windows.
double differenceDb (const juce::AudioBuffer<float>& rendered, const juce::AudioBuffer<float>& reference, int row)
{
    double signal = 0.0, difference = 0.0;
    for (int w = 0; w < numWindows; ++w)
    {
        const int from = windowStartFrame (w);
        const int referenceFrom = (row * numWindows + w) * windowFrames;
        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < windowFrames; ++i)
            {
                const double expected = reference.getSample (c, referenceFrom + i);
                const double got = rendered.getSample (c, from + i);
                signal += expected * expected;
                difference += (got - expected) * (got - expected);
            }
        }
    }
    if (difference == 0.0)
        return -std::numeric_limits<double>::infinity();
    return 10.0 * std::log10 (difference / signal);
}
} // namespace

TEST (RenderReference, ThePhraseSoundsAsItDidForEverySetting)
{
    auto reader = openWav (referenceFile());
    ASSERT_NE (reader, nullptr) << referenceFile().getFullPathName();
    ASSERT_EQ (reader->numChannels, 2u);
    ASSERT_EQ (reader->lengthInSamples, (juce::int64) referenceFrames);
    juce::AudioBuffer<float> reference (2, referenceFrames);
    reader->read (&reference, 0, referenceFrames, 0, true, true);

    const auto notes = makeOneMinutePhrase();
    for (int row = 0; row < numRows; ++row)
    {
        SCOPED_TRACE (settingsRows[row].name);
        const auto rendered = renderPhrase (settingsRows[row], notes);
        ASSERT_EQ (rendered.getNumSamples(), (int) (oneMinutePhraseSeconds * 44100.0));

        // The reference is not silence, so the comparison means something.
        EXPECT_GT (reference.getRMSLevel (0, row * numWindows * windowFrames, numWindows * windowFrames), 0.01f);
        EXPECT_LT (differenceDb (rendered, reference, row), -80.0);
    }
}

TEST (RenderReference, DISABLED_MakeReference)
{
    juce::AudioBuffer<float> reference (2, referenceFrames);
    const auto notes = makeOneMinutePhrase();
    for (int row = 0; row < numRows; ++row)
    {
        const auto rendered = renderPhrase (settingsRows[row], notes);
        ASSERT_GT (rendered.getNumSamples(), windowStartFrame (numWindows - 1) + windowFrames);
        for (int w = 0; w < numWindows; ++w)
            for (int c = 0; c < 2; ++c)
                reference.copyFrom (c, (row * numWindows + w) * windowFrames, rendered, c, windowStartFrame (w), windowFrames);
    }

    const auto file = referenceFile();
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::WavAudioFormat wav;
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (stream->openedOk());
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), 44100.0, juce::AudioChannelSet::stereo(), 24, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (reference, 0, referenceFrames));
}
