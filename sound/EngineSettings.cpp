/*
 * Holds the engines' settings in atomics and tells the audio thread what it has to copy again.
 * Most setters limit or check a value, store it, and then raise a version counter; takeChanges
 * compares the counters with those it last took, so several changes between two calls are reported
 * once. The level raises no counter, and the bend range is compared by value instead.
 */
#include "sound/EngineSettings.h"

#include "sound/EngineBlock.h"

#include <algorithm>
#include <cmath>

EngineSettings::EngineSettings (float defaultLevelDb, double defaultSustain) noexcept
    : levelDb (defaultLevelDb), targetGain (gainForLevelDb (defaultLevelDb)), sustain (defaultSustain)
{
}

void EngineSettings::setOctave (int octaves)         { octave.store (std::clamp (octaves, -3, 3)); markChanged(); }
void EngineSettings::setSemitones (int value)        { semitones.store (std::clamp (value, -24, 24)); markChanged(); }
void EngineSettings::setFilterEnabled (bool enabled) { filterEnabled.store (enabled); markChanged(); }
void EngineSettings::setFilterType (int type)        { filterType.store (type); markChanged(); }

void EngineSettings::setLevelDb (float dB)
{
    if (! std::isfinite (dB))
        return;
    levelDb.store (dB);
    // The gain is worked out here, so a reader needs no power function: -20 dB stores 0.1.
    targetGain.store (gainForLevelDb (dB));
}

void EngineSettings::setAttack (double seconds)  { if (storeIfFinite (attack, seconds)) markChanged(); }
void EngineSettings::setHold (double seconds)    { if (storeIfFinite (hold, seconds)) markChanged(); }
void EngineSettings::setDecay (double seconds)   { if (storeIfFinite (decay, seconds)) markChanged(); }
void EngineSettings::setSustain (double level)   { if (storeIfFinite (sustain, level)) markChanged(); }
void EngineSettings::setRelease (double seconds) { if (storeIfFinite (release, seconds)) markChanged(); }

void EngineSettings::setFilterCutoff (double hz)
{
    if (storeIfFinite (cutoff, std::clamp (hz, 20.0, 20000.0)))
        markChanged();
}

void EngineSettings::setFilterResonance (double amount)
{
    if (storeIfFinite (resonance, std::clamp (amount, 0.0, 1.0)))
        markChanged();
}

void EngineSettings::setSampleRate (double rate)
{
    if (std::isfinite (rate) && rate > 0.0)
    {
        // Stored before the version rises, so a reader that sees the new version cannot load the
        // earlier rate.
        sampleRate.store (rate);
        sampleRateVersion.fetch_add (1);
    }
}

void EngineSettings::setPitchBendRange (double range)
{
    storeIfFinite (bendRange, std::clamp (range, 0.0, 127.0));
}

EnvelopeSettings EngineSettings::envelope() const noexcept
{
    // Limits apply on reading only: a sustain stored as 1.5 plays as 1 while getSustain still
    // returns 1.5.
    return { std::max (0.0, attack.load()), std::max (0.0, hold.load()), std::max (0.0, decay.load()),
             std::clamp (sustain.load(), 0.0, 1.0), std::max (0.0, release.load()) };
}

void EngineSettings::applyFilter (VoiceFilter& filter) const noexcept
{
    filter.enabled = filterEnabled.load();
    filter.mode = filterType.load();
    filter.setCutoffAndResonance (cutoff.load(), resonance.load());
}

EngineSettings::Changes EngineSettings::takeChanges() noexcept
{
    Changes changes;

    // Taken before the caller copies any setting: a change that lands later raises the version
    // again and is reported by the next call.
    const auto settingsNow = settingsVersion.load();
    changes.settings = settingsNow != takenSettings;
    takenSettings = settingsNow;

    const auto rateNow = sampleRateVersion.load();
    changes.sampleRate = rateNow != takenSampleRate;
    takenSampleRate = rateNow;

    const double rangeNow = bendRange.load();
    changes.bendRange = rangeNow != takenBendRange;
    takenBendRange = rangeNow;

    return changes;
}
