#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

// The built-in MPE wavetable synth. Its settings are set from the message thread (panel, state
// restore) or from the host's automation thread (parameter slots) while the audio thread renders,
// so every setting is an atomic that holds the value last stored by its setter, after the
// setter's limits; the saved state reads them through the getters without a lock.
class BuiltInSynthEngine
{
public:
    BuiltInSynthEngine() = default;

    // Not called while the audio thread renders through the engine.
    void setSampleRate (double rate);
    double getSampleRate() const noexcept { return sampleRate.load(); }

    // Audio thread. Clears the buffer, then renders the block's MIDI into it: member channels
    // 2..15 one voice each, channel-1 notes on free voices, channel 16 on the preview voice.
    // The MIDI buffer is left unchanged.
    void renderBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi);

    // 0 sine, 1 saw, 2 triangle, 3 square, 4 pulse; any other number is stored as given and
    // plays the sine table.
    void setWaveform (int waveform);
    void setOctave (int octaves);           // clamped to -3..3
    void setSemitones (int semitones);      // clamped to -24..24
    void setUnisonVoices (int voices);      // clamped to 1..7
    void setDetune (double cents);          // unison detune, stored as given
    void setLevelDb (float dB);             // target gain 10^(dB/20), or 0 at -59 dB and below
    void setAttack (double seconds);        // negative values become 0
    void setHold (double seconds);          // negative values become 0
    void setDecay (double seconds);         // negative values become 0
    void setSustain (double level);         // clamped to 0..1
    void setRelease (double seconds);       // negative values become 0
    void setFilterEnabled (bool enabled);
    void setFilterType (int type);          // 0 "LP 12", 1 "LP 24", 2 "HP 12", 3 "BP 12", 4 "Notch"
    void setFilterCutoff (double hz);       // clamped to 20..20000
    void setFilterResonance (double amount);// clamped to 0..1
    void setFilterDrive (double amount);    // clamped to 0..1

    int getWaveform() const noexcept            { return waveform.load(); }
    int getOctave() const noexcept              { return octave.load(); }
    int getSemitones() const noexcept           { return semitones.load(); }
    int getUnisonVoices() const noexcept        { return unisonVoices.load(); }
    double getDetune() const noexcept           { return detune.load(); }
    float getLevelDb() const noexcept           { return levelDb.load(); }
    float getTargetGain() const noexcept        { return targetGain.load(); }
    double getAttack() const noexcept           { return attack.load(); }
    double getHold() const noexcept             { return hold.load(); }
    double getDecay() const noexcept            { return decay.load(); }
    double getSustain() const noexcept          { return sustain.load(); }
    double getRelease() const noexcept          { return release.load(); }
    bool getFilterEnabled() const noexcept      { return filterEnabled.load(); }
    int getFilterType() const noexcept          { return filterType.load(); }
    double getFilterCutoff() const noexcept     { return filterCutoff.load(); }
    double getFilterResonance() const noexcept  { return filterResonance.load(); }
    double getFilterDrive() const noexcept      { return filterDrive.load(); }

    bool isNoteHeld (int note) const noexcept;

    // Notes held on MIDI channel 1, written by the audio thread and read by the editor's timer
    // to mark held keys.
    std::array<std::atomic<bool>, 128> noteHeld {};

private:
    static float gainForLevel (float dB) noexcept;
    void handleChannelOneMessage (const juce::MidiMessage& message) noexcept;

    std::atomic<double> sampleRate { 44100.0 };

    std::atomic<int> waveform { 0 };
    std::atomic<int> octave { 0 };
    std::atomic<int> semitones { 0 };
    std::atomic<int> unisonVoices { 1 };
    std::atomic<double> detune { 25.0 };
    std::atomic<float> levelDb { -8.0f };
    std::atomic<float> targetGain { 0.39810717f };
    std::atomic<double> attack { 0.005 };
    std::atomic<double> hold { 0.0 };
    std::atomic<double> decay { 0.1 };
    std::atomic<double> sustain { 0.7 };
    std::atomic<double> release { 0.05 };
    std::atomic<bool> filterEnabled { true };
    std::atomic<int> filterType { 1 };
    std::atomic<double> filterCutoff { 20000.0 };
    std::atomic<double> filterResonance { 0.0 };
    std::atomic<double> filterDrive { 0.0 };

    JUCE_DECLARE_NON_COPYABLE (BuiltInSynthEngine)
};
