#pragma once

#include "sound/BuiltInSamplerVoice.h"
#include "sound/ChannelBendRanges.h"
#include "sound/EngineBlock.h"
#include "sound/EngineSettings.h"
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
// thread: at once when no block is being rendered, else by the next load after the block that
// might still read it has ended. Settings are
// atomics that the audio thread copies into its voices at the start of a block.
class BuiltInSamplerEngine
{
public:
    static constexpr int numVoices = 14;
    static constexpr int previewVoiceIndex = numVoices;

    BuiltInSamplerEngine();
    ~BuiltInSamplerEngine();

    // Any thread. Every voice stops at the start of the next block and takes the new rate.
    void setSampleRate (double rate)          { shared.setSampleRate (rate); }

    // The pitch-bend range, in semitones, of the MIDI this engine renders: every channel reads
    // its bends at this range from the next block on, until a pitch-bend sensitivity message on
    // the channel says otherwise. Any thread.
    void setPitchBendRange (double semitones) { shared.setPitchBendRange (semitones); }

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

    // Counts the samples made current; a view of the sample compares it to notice a new one.
    uint32_t getSampleGeneration() const noexcept { return sampleGeneration.load(); }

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

    //==============================================================================
    // Settings (any thread; rules: EngineSettings).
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
    void setHermiteInterpolation (bool hermite); // false: linear

    int getOctave() const noexcept             { return shared.getOctave(); }
    int getSemitones() const noexcept          { return shared.getSemitones(); }
    float getLevelDb() const noexcept          { return shared.getLevelDb(); }
    double getAttack() const noexcept          { return shared.getAttack(); }
    double getHold() const noexcept            { return shared.getHold(); }
    double getDecay() const noexcept           { return shared.getDecay(); }
    double getSustain() const noexcept         { return shared.getSustain(); }
    double getRelease() const noexcept         { return shared.getRelease(); }
    bool getFilterEnabled() const noexcept     { return shared.getFilterEnabled(); }
    int getFilterType() const noexcept         { return shared.getFilterType(); }
    double getFilterCutoff() const noexcept    { return shared.getFilterCutoff(); }
    double getFilterResonance() const noexcept { return shared.getFilterResonance(); }
    bool getHermiteInterpolation() const noexcept { return hermiteInterpolation.load(); }

    // Voice 0..13, then the preview voice (previewVoiceIndex), as of the last rendered block:
    // written by the audio thread, read with read() from any thread.
    std::array<PublishedVoice, numVoices + 1> published;

    // What the setters above write and every voice reads, any thread.
    EngineSettings shared { 0.0f, 1.0 };

private:
    void applySettings (BuiltInSamplerVoice& voice) const noexcept;
    void takeChanges() noexcept;
    void renderVoices (float* left, float* right, int count) noexcept;
    void handleEvent (const EngineMidiEvent& event) noexcept;
    BuiltInSamplerVoice& voiceAt (int index) noexcept { return index == previewVoiceIndex ? previewVoice : voices[(size_t) index]; }
    int releaseRetiredSamplesLocked();

    template <typename Edit>
    void editCurrentSample (Edit&& edit);

    // The sample that plays; owned by the engine.
    std::atomic<SamplerSample*> currentSample { nullptr };
    std::atomic<bool> sampleLoaded { false };
    std::atomic<uint32_t> sampleGeneration { 0 };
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

    std::atomic<bool> hermiteInterpolation { true };

    // Audio thread only.
    std::array<BuiltInSamplerVoice, numVoices> voices;
    BuiltInSamplerVoice previewVoice;
    float smoothedGain = 1.0f;
    ChannelBendRanges bendRanges;

    JUCE_DECLARE_NON_COPYABLE (BuiltInSamplerEngine)
};
