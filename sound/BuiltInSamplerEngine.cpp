/*
 * Renders a block of MIDI into stereo sound from one shared sample, while other threads may swap
 * or edit that sample. renderBlock gives the current sample to the voices, takes pending settings,
 * then alternates between rendering spans and handling events, and ends with gain, tanh and the
 * published voice states. A load exchanges the sample pointer under ownerLock. renderEpoch, raised
 * on entering and on leaving a block, tells the load whether the old sample can be freed at once
 * or must wait in the retired list.
 */
#include "sound/BuiltInSamplerEngine.h"

#include "sound/PitchDetection.h"

#include <algorithm>
#include <cmath>

namespace
{
// The inverse of the index computed in handleEvent, and the two must stay in step: voice 0 is
// channel 2, voice 13 is channel 15.
int channelOfVoice (int index) noexcept
{
    return index == BuiltInSamplerEngine::previewVoiceIndex ? 16 : index + 2;
}
} // namespace

BuiltInSamplerEngine::BuiltInSamplerEngine()
{
    // The loop includes numVoices itself because that index is the preview voice, which voiceAt
    // keeps outside the array.
    for (int i = 0; i <= numVoices; ++i)
    {
        auto& voice = voiceAt (i);
        voice.sampleRate = shared.getSampleRate();
        voice.filter.setSampleRate (voice.sampleRate);
        applySettings (voice);
    }
    // Drops the changes pending from construction, as the loop has just copied the rate and
    // settings into the voices.
    shared.takeChanges();
}

BuiltInSamplerEngine::~BuiltInSamplerEngine()
{
    // No block may be running by now, since the voices hold plain pointers to the sample. The
    // retired samples free themselves, but the current one sits in the atomic as a raw pointer and
    // needs its own delete.
    const std::lock_guard<std::mutex> lock (ownerLock);
    retired.clear();
    delete currentSample.exchange (nullptr);
}

//==============================================================================
bool BuiltInSamplerEngine::loadSample (const juce::File& file)
{
    return replaceSample (SamplerSample::loadFromFile (file));
}

bool BuiltInSamplerEngine::replaceSample (std::unique_ptr<SamplerSample> sample)
{
    if (sample == nullptr)
        return false;

    // The root note is known before any block can play the sample.
    if (sample->numSamples > 0)
    {
        // Only the first channel is analysed, and a negative result leaves rootNote as it was. The
        // lock is taken afterwards, so the analysis does not hold up edits.
        const int detected = detectPitch (sample->channelData (0), sample->numSamples, sample->fileSampleRate);
        if (detected >= 0)
            sample->rootNote = detected;
    }

    const std::lock_guard<std::mutex> lock (ownerLock);

    // The exchange must come before the epoch is read. renderBlock raises the epoch first and
    // loads the pointer second, so a block that this thread does not see running is bound to find
    // the new sample.
    std::unique_ptr<SamplerSample> old (currentSample.exchange (sample.release()));
    sampleLoaded.store (true);
    sampleGeneration.fetch_add (1);

    if (old != nullptr)
    {
        const auto epoch = renderEpoch.load();
        // An even epoch: no block is running, and every later block reads the new sample.
        if ((epoch & 1) == 0)
            old.reset();
        else
            retired.push_back ({ std::move (old), epoch });
    }

    releaseRetiredSamplesLocked();
    return true;
}

// The caller holds ownerLock. A sample retired at epoch 7 stays while the counter reads 7. Once
// that block ends the counter reads 8, and the next call frees the sample, even if another block
// has started at 9, because that block loaded a newer pointer. Returns how many samples still
// wait.
int BuiltInSamplerEngine::releaseRetiredSamplesLocked()
{
    const auto epoch = renderEpoch.load();
    retired.erase (std::remove_if (retired.begin(), retired.end(),
                                   [epoch] (const RetiredSample& r) { return r.epoch != epoch; }),
                   retired.end());
    return (int) retired.size();
}

juce::String BuiltInSamplerEngine::getSampleName() const
{
    // Keeps a load on another thread from freeing the sample while its name is copied.
    const std::lock_guard<std::mutex> lock (ownerLock);
    const auto* sample = currentSample.load();
    return sample != nullptr ? sample->name : juce::String();
}

template <typename Edit>
void BuiltInSamplerEngine::editCurrentSample (Edit&& edit)
{
    // Holds off loads for the whole edit, but not the audio thread, which may be playing this
    // sample meanwhile.
    const std::lock_guard<std::mutex> lock (ownerLock);
    if (auto* sample = currentSample.load())
        edit (*sample);
}

void BuiltInSamplerEngine::setLoopMode (int mode)
{
    editCurrentSample ([mode] (SamplerSample& s)
    {
        // Looping needs a range with some length: 0 to 0 gets an automatic loop, while 100 to 500
        // is kept. The range goes in before the mode, so looping is not switched on over an empty
        // range.
        if (mode != SamplerSample::oneShot && s.loopStart.load() >= s.loopEnd.load())
        {
            const auto [start, end] = chooseAutomaticLoop (s);
            s.setLoopRange (start, end);
        }
        s.loopMode = mode;
        s.buildCrossfade();
    });
}

void BuiltInSamplerEngine::setLoopRange (int start, int end)
{
    editCurrentSample ([=] (SamplerSample& s)
    {
        s.setLoopRange (start, end);
        // Comes after the new range, because the crossfade built before belongs to the old loop.
        s.buildCrossfade();
    });
}

void BuiltInSamplerEngine::setPlayRange (int start, int end)
{
    editCurrentSample ([=] (SamplerSample& s) { s.setPlayRange (start, end); });
}

void BuiltInSamplerEngine::setCrossfadeLength (int length)
{
    editCurrentSample ([=] (SamplerSample& s)
    {
        s.setCrossfadeLength (length);
        s.buildCrossfade();
    });
}

void BuiltInSamplerEngine::setRootNote (int note)
{
    editCurrentSample ([=] (SamplerSample& s) { s.rootNote = std::clamp (note, 0, 127); });
}

//==============================================================================
void BuiltInSamplerEngine::applySettings (BuiltInSamplerVoice& voice) const noexcept
{
    voice.envelopeSettings = shared.envelope();
    voice.octave = shared.getOctave();
    voice.semitones = shared.getSemitones();
    voice.hermiteInterpolation = hermiteInterpolation.load();
    shared.applyFilter (voice.filter);
    // Set after applyFilter, so zero is the value that stands.
    voice.filter.drive = 0.0;
}

void BuiltInSamplerEngine::takeChanges() noexcept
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
        }
    }

    if (changes.settings)
        for (int i = 0; i <= numVoices; ++i)
            applySettings (voiceAt (i));

    if (changes.bendRange)
    {
        bendRanges.setAll (shared.getPitchBendRange());
        // Voices hold their own copy of the bend, which would otherwise keep its old value until
        // the next bend or sensitivity message on the channel.
        for (int i = 0; i <= numVoices; ++i)
            voiceAt (i).pitchBend = bendRanges.semitonesOf (channelOfVoice (i));
    }
}

//==============================================================================
void BuiltInSamplerEngine::renderBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi)
{
    buffer.clear();

    renderEpoch.fetch_add (1); // odd: a block is running
    // Loaded only after the epoch has turned odd; if it were read earlier, a load could see an
    // even epoch and free the sample about to be played. Each voice gets the pointer anew in every
    // block, since the one left from an earlier block may refer to a freed sample.
    const auto* sample = currentSample.load();
    for (int i = 0; i <= numVoices; ++i)
        voiceAt (i).sample = sample;

    const int numSamples = buffer.getNumSamples();
    // A mono or empty buffer skips the rendering and leaves pending changes for a later block, but
    // the epoch is still raised again at the end.
    if (buffer.getNumChannels() >= 2 && numSamples >= 1)
    {
        takeChanges();

        float* left = buffer.getWritePointer (0);
        float* right = buffer.getWritePointer (1);

        walkBlockMidi (midi, numSamples,
                       [&] (int start, int count) { renderVoices (left + start, right + start, count); },
                       [&] (const EngineMidiEvent& event) { handleEvent (event); });

        // smoothedGain carries the glide from one block to the next. The gain comes before tanh,
        // so a higher level pushes further into the curve: 0.5 becomes about 0.46 and 2.0 about
        // 0.96.
        applyGainGlide (left, right, numSamples, shared.getTargetGain(), smoothedGain);

        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = std::tanh (left[i]);
            right[i] = std::tanh (right[i]);
        }

        for (int i = 0; i <= numVoices; ++i)
        {
            const auto& voice = voiceAt (i);
            published[(size_t) i].publish (voice.active, voice.note, voice.envelope);
        }
    }

    renderEpoch.fetch_add (1); // even: the block no longer reads the sample
}

void BuiltInSamplerEngine::renderVoices (float* left, float* right, int count) noexcept
{
    for (auto& voice : voices)
        voice.render (left, right, count);
    previewVoice.render (left, right, count);
}

void BuiltInSamplerEngine::handleEvent (const EngineMidiEvent& event) noexcept
{
    // Channel 1 has no voice; its index below would be -1.
    if (event.channel == 1)
        return;

    // Channel 2 gives voice 0 and channel 15 voice 13. With one voice per channel, a note-off
    // releases the voice without comparing note numbers.
    const int index = event.channel == 16 ? previewVoiceIndex : event.channel - 2;
    auto& voice = voiceAt (index);

    if (event.type == 0xB0)
    {
        if (bendRanges.handleController (event.channel, event.data1, event.data2))
            voice.pitchBend = bendRanges.semitonesOf (event.channel);
    }
    else if (event.type == 0xE0)
        voice.pitchBend = bendRanges.setBend (event.channel, event.bendValue());
    else if (event.isNoteOn())
        voice.noteOn (event.data1, event.data2);
    else if (event.isNoteOff())
        voice.noteOff();
    else if (event.type == 0xD0)
        voice.pressure = event.data1 / 127.0;
}

void BuiltInSamplerEngine::setHermiteInterpolation (bool hermite)
{
    // Stored before the change is marked, so the block that takes the mark copies the new value.
    // The flag lives outside the shared settings, and without the mark the voices would not pick
    // it up.
    hermiteInterpolation.store (hermite);
    shared.markChanged();
}
