#include "sound/BuiltInSynthEngine.h"

#include <cmath>

void BuiltInSynthEngine::setSampleRate (double rate)
{
    sampleRate.store (rate);
}

void BuiltInSynthEngine::renderBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi)
{
    buffer.clear();

    if (buffer.getNumChannels() < 2 || buffer.getNumSamples() < 1)
        return;

    for (const auto metadata : midi)
    {
        // Only channel messages matter here, and reading a longer one (a host's sysex) as a
        // MidiMessage would allocate on the audio thread.
        if (metadata.numBytes > 3)
            continue;

        const auto message = metadata.getMessage();

        if (message.getChannel() == 1)
            handleChannelOneMessage (message);
    }
}

void BuiltInSynthEngine::handleChannelOneMessage (const juce::MidiMessage& message) noexcept
{
    if (message.isNoteOn())
    {
        noteHeld[(size_t) message.getNoteNumber()].store (true);
    }
    else if (message.isNoteOff())
    {
        noteHeld[(size_t) message.getNoteNumber()].store (false);
    }
    else if (message.isControllerOfType (123))
    {
        for (auto& held : noteHeld)
            held.store (false);
    }
}

bool BuiltInSynthEngine::isNoteHeld (int note) const noexcept
{
    return note >= 0 && note < 128 && noteHeld[(size_t) note].load();
}

float BuiltInSynthEngine::gainForLevel (float dB) noexcept
{
    // The bottom of the level range means silence rather than a faint -59 dB.
    return dB <= -59.0f ? 0.0f : std::pow (10.0f, dB / 20.0f);
}

void BuiltInSynthEngine::setWaveform (int newWaveform)        { waveform.store (newWaveform); }
void BuiltInSynthEngine::setOctave (int octaves)              { octave.store (juce::jlimit (-3, 3, octaves)); }
void BuiltInSynthEngine::setSemitones (int newSemitones)      { semitones.store (juce::jlimit (-24, 24, newSemitones)); }
void BuiltInSynthEngine::setUnisonVoices (int voices)         { unisonVoices.store (juce::jlimit (1, 7, voices)); }
void BuiltInSynthEngine::setDetune (double cents)             { detune.store (cents); }

void BuiltInSynthEngine::setLevelDb (float dB)
{
    levelDb.store (dB);
    targetGain.store (gainForLevel (dB));
}

void BuiltInSynthEngine::setAttack (double seconds)           { attack.store (juce::jmax (0.0, seconds)); }
void BuiltInSynthEngine::setHold (double seconds)             { hold.store (juce::jmax (0.0, seconds)); }
void BuiltInSynthEngine::setDecay (double seconds)            { decay.store (juce::jmax (0.0, seconds)); }
void BuiltInSynthEngine::setSustain (double level)            { sustain.store (juce::jlimit (0.0, 1.0, level)); }
void BuiltInSynthEngine::setRelease (double seconds)          { release.store (juce::jmax (0.0, seconds)); }
void BuiltInSynthEngine::setFilterEnabled (bool enabled)      { filterEnabled.store (enabled); }
void BuiltInSynthEngine::setFilterType (int type)             { filterType.store (type); }
void BuiltInSynthEngine::setFilterCutoff (double hz)          { filterCutoff.store (juce::jlimit (20.0, 20000.0, hz)); }
void BuiltInSynthEngine::setFilterResonance (double amount)   { filterResonance.store (juce::jlimit (0.0, 1.0, amount)); }
void BuiltInSynthEngine::setFilterDrive (double amount)       { filterDrive.store (juce::jlimit (0.0, 1.0, amount)); }
