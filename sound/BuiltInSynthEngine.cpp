/*
 * Turns a block of MIDI into stereo sound from fourteen shared voices and a preview voice. Setters
 * store atomics and mark a change; renderBlock picks the changes up first, then alternates between
 * rendering spans and handling events, and finishes with the level, the soft clip and the voice
 * states for display. Channel 1 picks voices by itself, while each other channel is tied to one
 * voice. Two arrays tell these uses apart: the channel-1 note a voice holds, and the channel that
 * last bent it.
 */
#include "sound/BuiltInSynthEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
// A seed per voice, so that no two voices share a random sequence.
uint32_t seedForVoice (int index) noexcept
{
    // Multiplying by an odd number modulo 2^32 and XORing a constant are both one-to-one, so
    // different indexes give different seeds.
    const uint32_t seed = ((uint32_t) index + 1u) * 2654435761u ^ 0xdeadbeefu;
    return seed == 0 ? 1u : seed;
}

} // namespace

//==============================================================================
BuiltInSynthEngine::BuiltInSynthEngine()
    : wavetables (makeWavetables (0.25))
{
    // Note 0 is a real key, so an empty entry has to be -1 and not the array's initial zero.
    voiceNote.fill (-1);

    // The bound is inclusive here and in the loops below, because index numVoices is the preview
    // voice.
    for (int i = 0; i <= numVoices; ++i)
    {
        auto& voice = voiceAt (i);
        voice.randomState = seedForVoice (i);
        voice.sampleRate = shared.getSampleRate();
        voice.filter.setSampleRate (voice.sampleRate);
        applySettings (voice);
    }
    // The loop above has just copied the settings, so the changes reported here are dropped.
    shared.takeChanges();
}

const Wavetable& BuiltInSynthEngine::getWavetable (int waveformNumber) const noexcept
{
    return wavetableFor (wavetables, waveformNumber);
}

VoiceDisplay BuiltInSynthEngine::getVoiceDisplay (int index) const noexcept
{
    if (index < 0 || index > numVoices)
        return {};
    return published[(size_t) index].read();
}

//==============================================================================
void BuiltInSynthEngine::applySettings (BuiltInSynthVoice& voice) const noexcept
{
    voice.envelopeSettings = shared.envelope();
    // The voice keeps a pointer into the engine's constant table set, so switching waveform copies
    // no samples.
    voice.wavetable = &wavetableFor (wavetables, waveform.load());
    voice.octave = shared.getOctave();
    voice.semitones = shared.getSemitones();
    voice.unisonVoices = unisonVoices.load();
    voice.detune = detune.load();
    voice.phaseRandom = phaseRandom.load();
    voice.phase = phase.load();
    voice.tuningReference = tuningReference.load();
    shared.applyFilter (voice.filter);
    voice.filter.drive = filterDrive.load();
}

void BuiltInSynthEngine::takeChanges() noexcept
{
    const auto changes = shared.takeChanges();

    if (changes.sampleRate)
    {
        const double rate = shared.getSampleRate();
        for (int i = 0; i <= numVoices; ++i)
        {
            auto& voice = voiceAt (i);
            voice.sampleRate = rate;
            voice.filter.setSampleRate (rate);
            voice.stop();
            voice.randomState = seedForVoice (i);
        }
    }

    if (changes.settings)
        for (int i = 0; i <= numVoices; ++i)
            applySettings (voiceAt (i));

    if (changes.bendRange)
    {
        // This replaces the range on every channel; the bends already in force are then worked out
        // again, so that held notes move to the new range without waiting for another bend
        // message.
        bendRanges.setAll (shared.getPitchBendRange());
        refreshBends();
    }
}

void BuiltInSynthEngine::refreshBends() noexcept
{
    // A voice that has never been bent has channel 0 here and keeps its pitch bend as it is.
    for (int i = 0; i <= numVoices; ++i)
        if (bendChannel[(size_t) i] > 0)
            voiceAt (i).pitchBend = bendRanges.semitonesOf (bendChannel[(size_t) i]);
}

//==============================================================================
void BuiltInSynthEngine::renderBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi)
{
    // Clearing comes before the size check, so a buffer with fewer than two channels still comes
    // back silent.
    buffer.clear();

    const int numSamples = buffer.getNumSamples();
    if (buffer.getNumChannels() < 2 || numSamples < 1)
        return;

    // A block turned away above leaves its changes pending for the next one that renders.
    takeChanges();

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);

    walkBlockMidi (midi, numSamples,
                   [&] (int start, int count) { renderVoices (left + start, right + start, count); },
                   [&] (const EngineMidiEvent& event) { handleEvent (event); });

    // The gain comes before the soft clip, so the level decides how hard the clip is driven. The
    // smoothed gain is a member, which lets a glide carry on from block to block.
    applyGainGlide (left, right, numSamples, shared.getTargetGain(), smoothedGain);

    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = softClip (left[i]);
        right[i] = softClip (right[i]);
    }

    for (int i = 0; i <= numVoices; ++i)
    {
        const auto& voice = voiceAt (i);
        published[(size_t) i].publish (voice.active, voice.note, voice.envelope);
    }
}

void BuiltInSynthEngine::renderVoices (float* left, float* right, int count) noexcept
{
    // The fourteen in index order, then the preview voice, rendered side by side.
    std::array<BuiltInSynthVoice*, numVoices + 1> all;
    for (int i = 0; i <= numVoices; ++i)
        all[(size_t) i] = &voiceAt (i);
    BuiltInSynthVoice::renderTogether (all.data(), (int) all.size(), left, right, count);
}

//==============================================================================
void BuiltInSynthEngine::handleEvent (const EngineMidiEvent& event) noexcept
{
    // Controllers are offered to the bend ranges on every channel, channel 1 included, and the
    // event still goes on to the normal handling below.
    if (event.type == 0xB0 && bendRanges.handleController (event.channel, event.data1, event.data2))
        refreshBends();

    if (event.channel == 1)
    {
        handleChannelOne (event);
        return;
    }

    // Channels 2..15 give voices 0..13, and channel 16 gives the preview voice, index 14.
    const int index = event.channel == 16 ? previewVoiceIndex : event.channel - 2;
    auto& voice = voiceAt (index);

    if (event.type == 0xE0)
    {
        voice.pitchBend = bendRanges.setBend (event.channel, event.bendValue());
        // Voices 0..13 can be bent by channel 1 or by their own channel, so the last one is
        // remembered for refreshBends.
        bendChannel[(size_t) index] = event.channel;
        return;
    }

    handleVoiceChannel (voice, event);
}

// The channel stands for the voice, so a note-off is not compared with the note being played.
// Controller 123, all notes off, releases the voice in the same way and does not cut it.
void BuiltInSynthEngine::handleVoiceChannel (BuiltInSynthVoice& voice, const EngineMidiEvent& event) noexcept
{
    if (event.isNoteOn())
        voice.noteOn (event.data1, event.data2);
    else if (event.isNoteOff())
        voice.noteOff();
    else if (event.type == 0xD0)
        voice.pressure = event.data1 / 127.0;
    else if (event.type == 0xB0 && event.data1 == 123)
        voice.noteOff();
}

void BuiltInSynthEngine::handleChannelOne (const EngineMidiEvent& event) noexcept
{
    if (event.isNoteOn())
    {
        // The first idle voice is taken. With all fourteen sounding, the running count of note-ons
        // picks one in turn: a count of 16 gives 16 % 14 = voice 2, which restarts with the new
        // note.
        int chosen = -1;
        for (int i = 0; i < numVoices && chosen < 0; ++i)
            if (! voices[(size_t) i].active)
                chosen = i;
        if (chosen < 0)
            chosen = allocationCounter % numVoices;
        ++allocationCounter;

        voices[(size_t) chosen].noteOn (event.data1, event.data2);
        voiceNote[(size_t) chosen] = event.data1;
        noteHeld[(size_t) event.data1].store (true);
    }
    else if (event.isNoteOff())
    {
        // The search does not stop at the first match, since a key struck twice may sound on two
        // voices. Setting the entry to -1 also takes the fading voice out of later channel-1
        // bends.
        for (int i = 0; i < numVoices; ++i)
        {
            if (voiceNote[(size_t) i] == event.data1 && voices[(size_t) i].active)
            {
                voices[(size_t) i].noteOff();
                voiceNote[(size_t) i] = -1;
            }
        }
        noteHeld[(size_t) event.data1].store (false);
    }
    else if (event.type == 0xE0)
    {
        const double bend = bendRanges.setBend (1, event.bendValue());
        for (int i = 0; i < numVoices; ++i)
        {
            if (voiceNote[(size_t) i] >= 0)
            {
                voices[(size_t) i].pitchBend = bend;
                bendChannel[(size_t) i] = 1;
            }
        }
    }
    else if (event.type == 0xB0 && event.data1 == 123)
    {
        // Only voices with a channel-1 note are released; the held-key marks are cleared for all
        // 128 keys.
        for (int i = 0; i < numVoices; ++i)
        {
            if (voiceNote[(size_t) i] >= 0)
            {
                voices[(size_t) i].noteOff();
                voiceNote[(size_t) i] = -1;
            }
        }
        for (auto& held : noteHeld)
            held.store (false);
    }
}

// The setters store before they mark: in the other order, a block falling between the two could
// use up the mark and copy the old value.
void BuiltInSynthEngine::setWaveform (int value)      { waveform.store (value); shared.markChanged(); }
void BuiltInSynthEngine::setUnisonVoices (int count)  { unisonVoices.store (std::clamp (count, 1, BuiltInSynthVoice::maxUnison)); shared.markChanged(); }
void BuiltInSynthEngine::setDetune (double cents)     { if (storeIfFinite (detune, cents)) shared.markChanged(); }

void BuiltInSynthEngine::setFilterDrive (double amount)
{
    // Clamping lets NaN through, as it fails both comparisons, so the finite check has to come
    // after it. A rejected value marks no change.
    if (storeIfFinite (filterDrive, std::clamp (amount, 0.0, 1.0)))
        shared.markChanged();
}

void BuiltInSynthEngine::setPhaseRandom (double amount)
{
    if (storeIfFinite (phaseRandom, std::clamp (amount, 0.0, 1.0)))
        shared.markChanged();
}

void BuiltInSynthEngine::setPhase (double value)
{
    if (storeIfFinite (phase, std::clamp (value, 0.0, 1.0)))
        shared.markChanged();
}

void BuiltInSynthEngine::setTuningReference (double hz)
{
    // A request for 300 Hz is stored as 400.
    if (storeIfFinite (tuningReference, std::clamp (hz, 400.0, 480.0)))
        shared.markChanged();
}
