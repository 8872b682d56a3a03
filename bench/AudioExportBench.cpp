#include "bench/CannotMeasure.h"
#include "bench/OneMinutePhrase.h"
#include "sound/AudioRender.h"
#include "sound/BuiltInSynthEngine.h"
#include "sound/NoteLevelAnalysis.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

// The offline render against real time and against a widely used renderer, and the reference
// track's spectrogram analysis.
//
// FluidSynth and its General MIDI sound font are installed by `scripts/setup --bench`; without
// them that comparison is skipped.

namespace
{
constexpr double phraseBpm = oneMinutePhraseBpm;
constexpr double phraseSeconds = oneMinutePhraseSeconds;
const char* const soundFontPath = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// Seconds one render of the phrase through the built-in synth takes.
double renderPhraseOnce (const NoteList& notes, const juce::File& file, int unison)
{
    BuiltInSynthEngine synth;
    synth.setSampleRate (44100.0);
    synth.setUnisonVoices (unison);

    const auto start = std::chrono::steady_clock::now();
    const bool ok = renderNotesToWav (file, [&synth] (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
                                      { synth.renderBlock (audio, midi); },
                                      notes, oneMinutePhraseSettings());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return ok ? took.count() : -1.0;
}

// The same notes as a Standard MIDI File: each voice on a channel of its own (10, the drums,
// left out), its pitch curve as bends every sixteenth of a beat at the General MIDI range of
// two semitones.
bool writePhraseAsMidiFile (const NoteList& notes, const juce::File& file)
{
    constexpr int ticksPerBeat = 480;
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent ((int) (60000000.0 / phraseBpm)), 0.0);

    for (const auto& note : notes)
    {
        const int voice = (int) (note.noteNumber - 43) / 3;
        const int channel = voice < 9 ? voice + 1 : voice + 2;
        const double on = note.startBeat * ticksPerBeat;
        const double off = (note.startBeat + note.lengthBeats) * ticksPerBeat;

        track.addEvent (juce::MidiMessage::noteOn (channel, note.noteNumber, (juce::uint8) note.velocity), on);
        for (double beat = note.startBeat; beat < note.startBeat + note.lengthBeats; beat += 1.0 / 16.0)
        {
            const double bend = juce::jlimit (-2.0, 2.0, note.pitchOffsetAtBeat (beat));
            track.addEvent (juce::MidiMessage::pitchWheel (channel, juce::jlimit (0, 16383, 8192 + (int) (bend / 2.0 * 8191.0))),
                            beat * ticksPerBeat);
        }
        track.addEvent (juce::MidiMessage::noteOff (channel, note.noteNumber), off);
    }
    track.updateMatchedPairs();

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerBeat);
    midi.addTrack (track);

    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && midi.writeTo (out, 1);
}

// Seconds FluidSynth takes to render the file to WAV, -1 when it cannot.
double fluidSynthRender (const juce::File& midiFile, const juce::File& wavFile)
{
    wavFile.deleteFile();
    juce::ChildProcess fluid;
    const juce::StringArray command { "fluidsynth", "-ni", "-q", "-r", "44100", "-F", wavFile.getFullPathName(),
                                      soundFontPath, midiFile.getFullPathName() };

    const auto start = std::chrono::steady_clock::now();
    if (! fluid.start (command))
        return -1.0;
    fluid.readAllProcessOutput();
    fluid.waitForProcessToFinish (600000);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

    return fluid.getExitCode() == 0 && wavFile.existsAsFile() ? took.count() : -1.0;
}

bool fluidSynthAvailable()
{
    return juce::File (soundFontPath).existsAsFile()
           && (juce::File ("/usr/bin/fluidsynth").existsAsFile() || juce::File ("/usr/local/bin/fluidsynth").existsAsFile());
}

//==============================================================================
// The render of the minute to a 24-bit file; "x_realtime" is how many times faster than the
// music plays (target: at least 200).
void BM_OfflineRenderOneMinuteFourteenVoices (benchmark::State& state)
{
    const auto notes = makeOneMinutePhrase();
    juce::TemporaryFile wav (".wav");
    const int unison = (int) state.range (0);

    double seconds = 0.0;
    for (auto _ : state)
    {
        const double took = renderPhraseOnce (notes, wav.getFile(), unison);
        if (took < 0.0)
        {
            cannotMeasure (state, "render failed");
            return;
        }
        state.SetIterationTime (took);
        seconds += took;
    }

    state.counters["x_realtime"] = phraseSeconds * (double) state.iterations() / seconds;
}
BENCHMARK (BM_OfflineRenderOneMinuteFourteenVoices)->Arg (1)->Arg (7)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);

// The same notes rendered by FluidSynth from a MIDI file, in the same run as one of ours:
// "fluid_over_ours" is FluidSynth's time divided by ours (above 1: ours is faster).
void BM_OfflineRenderAgainstFluidSynth (benchmark::State& state)
{
    if (! fluidSynthAvailable())
    {
        state.SkipWithError ("fluidsynth or fluid-soundfont-gm not installed (scripts/setup --bench)");
        return;
    }

    const auto notes = makeOneMinutePhrase();
    juce::TemporaryFile midi (".mid"), fluidWav (".wav"), ourWav (".wav");
    if (! writePhraseAsMidiFile (notes, midi.getFile()))
    {
        cannotMeasure (state, "could not write the MIDI file");
        return;
    }

    double fluidTotal = 0.0, oursTotal = 0.0;
    for (auto _ : state)
    {
        const double fluid = fluidSynthRender (midi.getFile(), fluidWav.getFile());
        const double ours = renderPhraseOnce (notes, ourWav.getFile(), 1);
        if (fluid < 0.0 || ours < 0.0)
        {
            cannotMeasure (state, "a render failed");
            return;
        }
        state.SetIterationTime (fluid);
        fluidTotal += fluid;
        oursTotal += ours;
    }

    state.counters["fluid_x_realtime"] = phraseSeconds * (double) state.iterations() / fluidTotal;
    state.counters["ours_x_realtime"] = phraseSeconds * (double) state.iterations() / oursTotal;
    state.counters["fluid_over_ours"] = fluidTotal / oursTotal;
}
BENCHMARK (BM_OfflineRenderAgainstFluidSynth)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);

// The pitch spectrogram of a three-minute 44.1 kHz file (a chord with a moving melody), as the
// reference track's worker computes it after decoding.
void BM_SpectrogramThreeMinutes (benchmark::State& state)
{
    const double rate = 44100.0;
    std::vector<float> mono ((size_t) (rate * 180.0));
    for (size_t i = 0; i < mono.size(); ++i)
    {
        const double t = (double) i / rate;
        const double melody = 440.0 * std::pow (2.0, std::floor (std::fmod (t * 4.0, 12.0)) / 12.0);
        mono[i] = (float) (0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)
                           + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 277.18 * t)
                           + 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * melody * t));
    }

    std::vector<SpectrogramFrame> frames;
    for (auto _ : state)
    {
        NoteLevelAnalysis::analyse (mono, rate, 120.0, 0.0, 256, frames, {}, {});
        benchmark::DoNotOptimize (frames.data());
    }

    state.counters["frames"] = (double) frames.size();
}
BENCHMARK (BM_SpectrogramThreeMinutes)->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace
