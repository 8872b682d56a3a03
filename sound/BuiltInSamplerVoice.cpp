/*
 * Plays one sample file as a pitched voice and adds it to a stereo output. A note-on sets the read
 * position and starts the envelope; render then steps the envelope, reads both channels at the
 * fractional position, filters and scales them, and moves on at a rate fixed for the span. The
 * voice falls idle when its envelope ends, so a note-off only begins the release.
 */
#include "sound/BuiltInSamplerVoice.h"

#include "sound/SamplerSample.h"

#include <cmath>

namespace
{
constexpr double pressureDepth = 0.3; // full pressure raises the gain by 30 %
} // namespace

void BuiltInSamplerVoice::noteOn (int noteNumber, int velocity127) noexcept
{
    note = noteNumber;
    velocity = (float) velocity127 / 127.0f;
    active = true;
    envelope.start();
    filter.clearState();

    // Without a sample, or with a negative play start, reading begins at frame 0.
    const int start = sample != nullptr ? sample->playStart.load (std::memory_order_relaxed) : 0;
    position = start > 0 ? (double) start : 0.0;
    forward = true;
}

void BuiltInSamplerVoice::noteOff() noexcept
{
    if (active)
        envelope.release();
}

void BuiltInSamplerVoice::stop() noexcept
{
    envelope.reset();
    active = false;
    filter.clearState();
}

double BuiltInSamplerVoice::playbackRate (int rootNote, double fileSampleRate) const noexcept
{
    // Twelve semitones double the rate: note 72 on root 60 with no bend or shifts gives 2, and a
    // 48 kHz file at a 96 kHz output halves that to 1 frame per sample.
    return std::pow (2.0, (note + pitchBend + 12.0 * octave + semitones - rootNote) / 12.0) * fileSampleRate / sampleRate;
}

void BuiltInSamplerVoice::render (float* left, float* right, int count) noexcept
{
    if (! active || sample == nullptr || sample->numSamples <= 0 || count <= 0)
        return;

    // The loop and play fields may be edited while this runs: one copy serves the whole span.
    SampleView view;
    view.channels[0] = sample->channelData (0);
    view.channels[1] = sample->channelData (1);
    view.numSamples = sample->numSamples;
    view.loopMode = sample->loopMode.load (std::memory_order_relaxed);
    view.loopStart = sample->loopStart.load (std::memory_order_relaxed);
    view.loopEnd = sample->loopEnd.load (std::memory_order_relaxed);
    const bool loops = view.loops();
    const int playEnd = sample->playEnd.load (std::memory_order_relaxed);
    // A play end of zero or less stands for the end of the file.
    const double end = playEnd > 0 ? playEnd : view.numSamples;
    const double rate = playbackRate (sample->rootNote.load (std::memory_order_relaxed), sample->fileSampleRate);
    const float gainScale = (float) (velocity * (1.0 + pressureDepth * pressure));

    for (int s = 0; s < count; ++s)
    {
        // Once the envelope ends, the rest of the span keeps what it already held.
        if (! envelope.step (envelopeSettings, sampleRate))
        {
            active = false;
            return;
        }

        float l = 0.0f, r = 0.0f;
        // Positions far outside the file read silence; the bound keeps the cast defined.
        if (position >= 0.0 && position < view.numSamples)
        {
            const int i = (int) position;
            const float t = (float) (position - i);
            if (loops && i >= view.loopStart)
            {
                l = readLoopedSample (view, 0, i, t, hermiteInterpolation);
                r = readLoopedSample (view, 1, i, t, hermiteInterpolation);
            }
            else
            {
                l = readSample (view, 0, i, t, hermiteInterpolation);
                r = readSample (view, 1, i, t, hermiteInterpolation);
            }
        }

        filter.processStereo (l, r);

        const float g = (float) envelope.level * gainScale;
        left[s] += g * l;
        right[s] += g * r;

        position += forward ? rate : -rate;

        // Without a loop, passing the end starts the release just once, and reading goes on into
        // frames beyond the play end while the gain fades.
        if (loops)
            keepInLoop (position, forward, view.loopMode, view.loopStart, view.loopEnd);
        else if (position >= end && ! envelope.isReleasing())
            envelope.release();
    }
}
