#pragma once

#include "sound/BuiltInSynthVoice.h"
#include "sound/ChannelBendRanges.h"
#include "sound/EngineBlock.h"
#include "sound/EngineSettings.h"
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
// audio thread alone. The sample rate is taken at the start of the next block too: every voice
// stops then and takes a fresh random seed, while channel bends, pressures and held keys stay.
class BuiltInSynthEngine
{
public:
    static constexpr int numVoices = 14;
    static constexpr int previewVoiceIndex = numVoices; // voice index of the preview voice

    BuiltInSynthEngine();

    // Any thread.
    void setSampleRate (double rate)          { shared.setSampleRate (rate); }

    // The pitch-bend range, in semitones, with which the MIDI this engine renders was encoded:
    // every channel reads its bends at this range from the next block on, until a pitch-bend
    // sensitivity message on the channel says otherwise. Any thread.
    void setPitchBendRange (double semitones)    { shared.setPitchBendRange (semitones); }
    double getPitchBendRange() const noexcept    { return shared.getPitchBendRange(); }

    // Audio thread. Clears the buffer, then renders the block's MIDI into it: member channels
    // 2..15 one voice each, channel-1 notes on free voices, channel 16 on the preview voice.
    // The MIDI buffer is left unchanged.
    void renderBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi);

    // 0 sine, 1 saw, 2 triangle, 3 square, 4 pulse; any other number is stored as given and
    // plays the sine table.
    void setWaveform (int waveform);
    void setUnisonVoices (int voices);      // clamped to 1..7
    void setDetune (double cents);          // unison detune, stored as given
    void setFilterDrive (double amount);    // clamped to 0..1
    void setPhaseRandom (double amount);    // clamped to 0..1
    void setPhase (double phase);           // clamped to 0..1
    void setTuningReference (double hz);    // clamped to 400..480
    // The settings the sampler has too (rules: EngineSettings).
    void setOctave (int octaves)            { shared.setOctave (octaves); }
    void setSemitones (int value)           { shared.setSemitones (value); }
    void setLevelDb (float dB)              { shared.setLevelDb (dB); }
    void setAttack (double seconds)         { shared.setAttack (seconds); }
    void setHold (double seconds)           { shared.setHold (seconds); }
    void setDecay (double seconds)          { shared.setDecay (seconds); }
    void setSustain (double level)          { shared.setSustain (level); }
    void setRelease (double seconds)        { shared.setRelease (seconds); }
    void setFilterEnabled (bool enabled)    { shared.setFilterEnabled (enabled); }
    void setFilterType (int type)           { shared.setFilterType (type); }
    void setFilterCutoff (double hz)        { shared.setFilterCutoff (hz); }
    void setFilterResonance (double amount) { shared.setFilterResonance (amount); }
    // A number that is not finite leaves a setting unchanged.

    int getWaveform() const noexcept            { return waveform.load(); }
    int getUnisonVoices() const noexcept        { return unisonVoices.load(); }
    double getDetune() const noexcept           { return detune.load(); }
    double getFilterDrive() const noexcept      { return filterDrive.load(); }
    double getPhaseRandom() const noexcept      { return phaseRandom.load(); }
    double getPhase() const noexcept            { return phase.load(); }
    double getTuningReference() const noexcept  { return tuningReference.load(); }
    int getOctave() const noexcept              { return shared.getOctave(); }
    int getSemitones() const noexcept           { return shared.getSemitones(); }
    float getLevelDb() const noexcept           { return shared.getLevelDb(); }
    double getAttack() const noexcept           { return shared.getAttack(); }
    double getHold() const noexcept             { return shared.getHold(); }
    double getDecay() const noexcept            { return shared.getDecay(); }
    double getSustain() const noexcept          { return shared.getSustain(); }
    double getRelease() const noexcept          { return shared.getRelease(); }
    bool getFilterEnabled() const noexcept      { return shared.getFilterEnabled(); }
    int getFilterType() const noexcept          { return shared.getFilterType(); }
    double getFilterCutoff() const noexcept     { return shared.getFilterCutoff(); }
    double getFilterResonance() const noexcept  { return shared.getFilterResonance(); }

    // The table a waveform number plays (the sine table outside 1..4); never changes.
    const Wavetable& getWavetable (int waveformNumber) const noexcept;

    // Voice 0..13, or previewVoiceIndex, as of the last rendered block; idle outside that range.
    VoiceDisplay getVoiceDisplay (int index) const noexcept;

    // Notes held on MIDI channel 1, written by the audio thread and read by the editor's timer
    // to mark held keys.
    std::array<std::atomic<bool>, 128> noteHeld {};

    // What the setters above write and every voice reads, any thread.
    EngineSettings shared { -8.0f, 0.7 };

private:
    void applySettings (BuiltInSynthVoice& voice) const noexcept;
    void takeChanges() noexcept;
    void renderVoices (float* left, float* right, int count) noexcept;
    void handleEvent (const EngineMidiEvent& event) noexcept;
    void handleChannelOne (const EngineMidiEvent& event) noexcept;
    void handleVoiceChannel (BuiltInSynthVoice& voice, const EngineMidiEvent& event) noexcept;
    void refreshBends() noexcept;
    BuiltInSynthVoice& voiceAt (int index) noexcept { return index == previewVoiceIndex ? previewVoice : voices[(size_t) index]; }

    std::atomic<int> waveform { sineWave };
    std::atomic<int> unisonVoices { 1 };
    std::atomic<double> detune { 25.0 };
    std::atomic<double> filterDrive { 0.0 };
    std::atomic<double> phaseRandom { 1.0 };
    std::atomic<double> phase { 0.0 };
    std::atomic<double> tuningReference { 440.0 };

    const WavetableSet wavetables;

    // Audio thread only.
    std::array<BuiltInSynthVoice, numVoices> voices;
    BuiltInSynthVoice previewVoice;
    std::array<int, numVoices> voiceNote {};      // channel-1 note of each voice, -1 for none
    std::array<int, numVoices + 1> bendChannel {}; // channel of each voice's last bend, 0 for none
    int allocationCounter = 0;
    float smoothedGain = 0.39810717f;
    ChannelBendRanges bendRanges;

    std::array<PublishedVoice, numVoices + 1> published;

    JUCE_DECLARE_NON_COPYABLE (BuiltInSynthEngine)
};
