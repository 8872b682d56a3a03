#pragma once

#include "sound/BuiltInSynthVoice.h"
#include "sound/ChannelBendRanges.h"
#include "sound/EngineBlock.h"
#include "sound/VoiceDisplay.h"
#include "sound/Wavetables.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

// The built-in MPE wavetable synth: fourteen voices, one per MPE member channel 2..15 that also
// share the notes of channel 1, and a preview voice on channel 16 for notes played from the
// interface.
//
// Its settings are set from the message thread (panel, state restore) or from the host's
// automation thread (parameter slots) while the audio thread renders, so every setting is an
// atomic holding the value last given, after the setter's own limits. The audio thread copies
// them into its voices at the start of a block whenever one changed; the voices belong to the
// audio thread alone.
class BuiltInSynthEngine
{
public:
    static constexpr int numVoices = 14;
    static constexpr int previewVoiceIndex = numVoices; // voice index of the preview voice

    BuiltInSynthEngine();

    // Any thread. Every voice stops at the start of the next block, takes the new rate and a
    // fresh random seed; channel bends, pressures and held keys stay.
    void setSampleRate (double rate);
    double getSampleRate() const noexcept { return sampleRate.load(); }

    // The pitch-bend range, in semitones, with which the MIDI this engine renders was encoded:
    // every channel reads its bends at this range from the next block on, until a pitch-bend
    // sensitivity message on the channel says otherwise. Any thread.
    void setPitchBendRange (double semitones);
    double getPitchBendRange() const noexcept { return toldBendRange.load(); }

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
    void setAttack (double seconds);        // stored as given; voices play negative times as 0
    void setHold (double seconds);          // as attack
    void setDecay (double seconds);         // as attack
    void setSustain (double level);         // stored as given; voices play it within 0..1
    void setRelease (double seconds);       // as attack
    void setFilterEnabled (bool enabled);
    void setFilterType (int type);          // 0 "LP 12", 1 "LP 24", 2 "HP 12", 3 "BP 12", 4 "Notch"
    void setFilterCutoff (double hz);       // clamped to 20..20000
    void setFilterResonance (double amount);// clamped to 0..1
    void setFilterDrive (double amount);    // clamped to 0..1
    void setPhaseRandom (double amount);    // clamped to 0..1
    void setPhase (double phase);           // clamped to 0..1
    void setTuningReference (double hz);    // clamped to 400..480
    // A number that is not finite leaves a setting unchanged.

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
    double getPhaseRandom() const noexcept      { return phaseRandom.load(); }
    double getPhase() const noexcept            { return phase.load(); }
    double getTuningReference() const noexcept  { return tuningReference.load(); }

    // The table a waveform number plays (the sine table outside 1..4); never changes.
    const Wavetable& getWavetable (int waveformNumber) const noexcept;

    // Voice 0..13, or previewVoiceIndex, as of the last rendered block; idle outside that range.
    VoiceDisplay getVoiceDisplay (int index) const noexcept;

    bool isNoteHeld (int note) const noexcept;

    // Notes held on MIDI channel 1, written by the audio thread and read by the editor's timer
    // to mark held keys.
    std::array<std::atomic<bool>, 128> noteHeld {};

private:
    void settingChanged() noexcept { settingsVersion.fetch_add (1); }
    void applySettings (BuiltInSynthVoice& voice) const noexcept;
    void takeSettings() noexcept;
    void takeSampleRate() noexcept;
    void takeBendRange() noexcept;
    void renderVoices (float* left, float* right, int count) noexcept;
    void handleEvent (const EngineMidiEvent& event) noexcept;
    void handleChannelOne (const EngineMidiEvent& event) noexcept;
    void handleVoiceChannel (BuiltInSynthVoice& voice, const EngineMidiEvent& event) noexcept;
    void refreshBends() noexcept;
    BuiltInSynthVoice& voiceAt (int index) noexcept { return index == previewVoiceIndex ? previewVoice : voices[(size_t) index]; }

    // Settings (any thread writes, the audio thread reads).
    std::atomic<int> waveform { sineWave };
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
    std::atomic<int> filterType { VoiceFilter::lowPass24 };
    std::atomic<double> filterCutoff { 20000.0 };
    std::atomic<double> filterResonance { 0.0 };
    std::atomic<double> filterDrive { 0.0 };
    std::atomic<double> phaseRandom { 1.0 };
    std::atomic<double> phase { 0.0 };
    std::atomic<double> tuningReference { 440.0 };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<double> toldBendRange { ChannelBendRanges::defaultRange };

    std::atomic<uint32_t> settingsVersion { 1 };
    std::atomic<uint32_t> sampleRateVersion { 0 };

    const WavetableSet wavetables;

    // Audio thread only.
    std::array<BuiltInSynthVoice, numVoices> voices;
    BuiltInSynthVoice previewVoice;
    std::array<int, numVoices> voiceNote {};      // channel-1 note of each voice, -1 for none
    std::array<int, numVoices + 1> bendChannel {}; // channel of each voice's last bend, 0 for none
    int allocationCounter = 0;
    float smoothedGain = 0.39810717f;
    uint32_t appliedSettings = 0;
    uint32_t appliedSampleRate = 0;
    double appliedBendRange = ChannelBendRanges::defaultRange;
    ChannelBendRanges bendRanges;

    std::array<PublishedVoice, numVoices + 1> published;

    JUCE_DECLARE_NON_COPYABLE (BuiltInSynthEngine)
};
