#pragma once

#include "sound/BuiltInSamplerVoice.h"
#include "sound/ChannelBendRanges.h"
#include "sound/EngineBlock.h"
#include "sound/SamplerSample.h"
#include "sound/VoiceDisplay.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// The built-in MPE sampler: plays one loaded sample chromatically on fourteen voices, one per
// MPE member channel 2..15, and a preview voice on channel 16. Channel 1 is ignored. Until a
// sample is loaded it renders silence.
//
// Threads: the audio thread renders; samples are loaded and edited, and settings set, on other
// threads (the message thread in the program). A new sample is published with an atomic
// exchange. The one it replaces is freed on the thread that replaced it, never on the audio
// thread: at once when no block is being rendered, else by the next load or
// releaseRetiredSamples() after the block that might still read it has ended. Settings are
// atomics that the audio thread copies into its voices at the start of a block.
class BuiltInSamplerEngine
{
public:
    static constexpr int numVoices = 14;
    static constexpr int previewVoiceIndex = numVoices;

    BuiltInSamplerEngine();
    ~BuiltInSamplerEngine();

    // Any thread. Every voice stops at the start of the next block and takes the new rate.
    void setSampleRate (double rate);
    double getSampleRate() const noexcept { return sampleRate.load(); }

    // The pitch-bend range, in semitones, of the MIDI this engine renders: every channel reads
    // its bends at this range from the next block on, until a pitch-bend sensitivity message on
    // the channel says otherwise. Any thread.
    void setPitchBendRange (double semitones);
    double getPitchBendRange() const noexcept { return toldBendRange.load(); }

    // Audio thread. Clears the buffer and renders the current sample into it for the block's
    // MIDI; the MIDI buffer is left unchanged.
    void renderBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi);

    //==============================================================================
    // Samples (not the audio thread).

    // Reads the file, finds its root note and makes it the current sample. False, changing
    // nothing, when the file cannot be loaded (see SamplerSample::loadFromFile).
    bool loadSample (const juce::File& file);

    // Makes a built sample current: its root note is detected first (kept at its value when no
    // pitch is found), then it is published. False for a null sample.
    bool replaceSample (std::unique_ptr<SamplerSample> sample);

    // Set by every successful load, never cleared.
    bool isSampleLoaded() const noexcept { return sampleLoaded.load(); }

    // The current sample for the thread that loads samples (the message thread in the
    // program): it stays valid until that thread loads another or the engine is destroyed.
    const SamplerSample* getCurrentSample() const noexcept { return currentSample.load(); }

    // The current sample's name, empty without a sample.
    juce::String getSampleName() const;

    // Edits of the current sample; each does nothing without one.
    void setLoopMode (int mode);            // also rebuilds the crossfade
    void setLoopRange (int start, int end); // see SamplerSample::setLoopRange
    void setPlayRange (int start, int end);
    void setCrossfadeLength (int length);
    void setRootNote (int note);            // clamped to 0..127

    // Frees replaced samples that no block can still be reading. Returns how many still wait.
    int releaseRetiredSamples();

    //==============================================================================
    // Settings (any thread). A number that is not finite leaves a setting unchanged.
    void setOctave (int octaves);            // clamped to -3..3
    void setSemitones (int semitones);       // clamped to -24..24
    void setLevelDb (float dB);              // target gain 10^(dB/20), or 0 at -59 dB and below
    void setAttack (double seconds);         // stored as given; voices play negative times as 0
    void setHold (double seconds);
    void setDecay (double seconds);
    void setSustain (double level);          // stored as given; voices play it within 0..1
    void setRelease (double seconds);
    void setFilterEnabled (bool enabled);
    void setFilterType (int type);           // VoiceFilter modes 0..4
    void setFilterCutoff (double hz);        // clamped to 20..20000
    void setFilterResonance (double amount); // clamped to 0..1
    void setHermiteInterpolation (bool hermite); // false: linear

    int getOctave() const noexcept             { return octave.load(); }
    int getSemitones() const noexcept          { return semitones.load(); }
    float getLevelDb() const noexcept          { return levelDb.load(); }
    float getTargetGain() const noexcept       { return targetGain.load(); }
    double getAttack() const noexcept          { return attack.load(); }
    double getHold() const noexcept            { return hold.load(); }
    double getDecay() const noexcept           { return decay.load(); }
    double getSustain() const noexcept         { return sustain.load(); }
    double getRelease() const noexcept         { return release.load(); }
    bool getFilterEnabled() const noexcept     { return filterEnabled.load(); }
    int getFilterType() const noexcept         { return filterType.load(); }
    double getFilterCutoff() const noexcept    { return cutoff.load(); }
    double getFilterResonance() const noexcept { return resonance.load(); }
    bool getHermiteInterpolation() const noexcept { return hermiteInterpolation.load(); }

    // Voice 0..13, or previewVoiceIndex, as of the last rendered block; idle outside that range.
    VoiceDisplay getVoiceDisplay (int index) const noexcept;

private:
    void settingChanged() noexcept { settingsVersion.fetch_add (1); }
    void applySettings (BuiltInSamplerVoice& voice) const noexcept;
    void takeSettings() noexcept;
    void takeSampleRate() noexcept;
    void takeBendRange() noexcept;
    void renderVoices (float* left, float* right, int count) noexcept;
    void handleEvent (const EngineMidiEvent& event) noexcept;
    BuiltInSamplerVoice& voiceAt (int index) noexcept { return index == previewVoiceIndex ? previewVoice : voices[(size_t) index]; }
    int releaseRetiredSamplesLocked();

    template <typename Edit>
    void editCurrentSample (Edit&& edit);

    // The sample that plays; owned by the engine.
    std::atomic<SamplerSample*> currentSample { nullptr };
    std::atomic<bool> sampleLoaded { false };
    // Odd while the audio thread is inside renderBlock: a replaced sample may be freed once
    // this has moved past the value it had when the sample was replaced.
    std::atomic<uint64_t> renderEpoch { 0 };

    struct RetiredSample
    {
        std::unique_ptr<SamplerSample> sample;
        uint64_t epoch = 0; // the block that might still read it
    };

    // The loading side: guards the retired list and the edits of the current sample, so that
    // loads and edits from different threads never free a sample another one is editing. The
    // audio thread never takes it.
    mutable std::mutex ownerLock;
    std::vector<RetiredSample> retired;

    std::atomic<int> octave { 0 };
    std::atomic<int> semitones { 0 };
    std::atomic<float> levelDb { 0.0f };
    std::atomic<float> targetGain { 1.0f };
    std::atomic<double> attack { 0.005 };
    std::atomic<double> hold { 0.0 };
    std::atomic<double> decay { 0.1 };
    std::atomic<double> sustain { 1.0 };
    std::atomic<double> release { 0.05 };
    std::atomic<bool> filterEnabled { true };
    std::atomic<int> filterType { VoiceFilter::lowPass24 };
    std::atomic<double> cutoff { 20000.0 };
    std::atomic<double> resonance { 0.0 };
    std::atomic<bool> hermiteInterpolation { true };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<double> toldBendRange { ChannelBendRanges::defaultRange };

    std::atomic<uint32_t> settingsVersion { 1 };
    std::atomic<uint32_t> sampleRateVersion { 0 };

    // Audio thread only.
    std::array<BuiltInSamplerVoice, numVoices> voices;
    BuiltInSamplerVoice previewVoice;
    float smoothedGain = 1.0f;
    uint32_t appliedSettings = 0;
    uint32_t appliedSampleRate = 0;
    double appliedBendRange = ChannelBendRanges::defaultRange;
    ChannelBendRanges bendRanges;

    std::array<PublishedVoice, numVoices + 1> published;

    JUCE_DECLARE_NON_COPYABLE (BuiltInSamplerEngine)
};
