#pragma once

#include "sound/ChannelBendRanges.h"
#include "sound/Envelope.h"
#include "sound/VoiceFilter.h"

#include <atomic>
#include <cstdint>

// The settings both built-in engines have: shift, level, envelope, filter, sample rate and the
// output's pitch-bend range. They are set on any thread (panel, state restore, host automation)
// while the audio thread renders, so each is an atomic holding the value last given after the
// setter's own limits; a number that is not finite leaves a setting unchanged. The audio thread
// asks once per block what changed and copies it into its voices.
class EngineSettings
{
public:
    EngineSettings (float defaultLevelDb, double defaultSustain) noexcept;

    void setOctave (int octaves);            // clamped to -3..3
    void setSemitones (int semitones);       // clamped to -24..24
    void setLevelDb (float dB);              // target gain 10^(dB/20), or 0 at -59 dB and below
    void setAttack (double seconds);         // stored as given; voices play negative times as 0
    void setHold (double seconds);
    void setDecay (double seconds);
    void setSustain (double level);          // stored as given; voices play it within 0..1
    void setRelease (double seconds);
    void setFilterEnabled (bool enabled);
    void setFilterType (int type);           // VoiceFilter modes 0..4, others stored as given
    void setFilterCutoff (double hz);        // clamped to 20..20000
    void setFilterResonance (double amount); // clamped to 0..1
    void setSampleRate (double rate);        // ignored unless above 0
    void setPitchBendRange (double semitones); // clamped to 0..127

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
    double getSampleRate() const noexcept      { return sampleRate.load(); }
    double getPitchBendRange() const noexcept  { return bendRange.load(); }

    // The envelope as voices play it: no negative time, sustain within 0..1.
    EnvelopeSettings envelope() const noexcept;

    // Gives a voice's filter the switch, the mode, and the cutoff and resonance (marking its
    // coefficients dirty only when they differ).
    void applyFilter (VoiceFilter& filter) const noexcept;

    // An engine's own setting changed: its voices take their settings again.
    void markChanged() noexcept { settingsVersion.fetch_add (1); }

    // Audio thread: what changed since it last asked.
    struct Changes
    {
        bool settings = false;
        bool sampleRate = false;
        bool bendRange = false;
    };
    Changes takeChanges() noexcept;

private:
    std::atomic<int> octave { 0 };
    std::atomic<int> semitones { 0 };
    std::atomic<float> levelDb;
    std::atomic<float> targetGain;
    std::atomic<double> attack { 0.005 };
    std::atomic<double> hold { 0.0 };
    std::atomic<double> decay { 0.1 };
    std::atomic<double> sustain;
    std::atomic<double> release { 0.05 };
    std::atomic<bool> filterEnabled { true };
    std::atomic<int> filterType { VoiceFilter::lowPass24 };
    std::atomic<double> cutoff { 20000.0 };
    std::atomic<double> resonance { 0.0 };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<double> bendRange { ChannelBendRanges::defaultRange };

    std::atomic<uint32_t> settingsVersion { 0 };
    std::atomic<uint32_t> sampleRateVersion { 0 };

    // Audio thread only: what it has taken.
    uint32_t takenSettings = 0;
    uint32_t takenSampleRate = 0;
    double takenBendRange = ChannelBendRanges::defaultRange;
};
