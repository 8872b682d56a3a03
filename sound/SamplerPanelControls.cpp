/*
 * Maps the sampler panel's control ids, marker ids and pointer movement to reads and writes of the
 * engine, and the waveform's shown range to sample positions. The value text and knob position
 * functions only read, while the adjust, click and marker functions read the current setting, work
 * out the new one and hand it to an engine setter. No state is kept here: the caller owns the step
 * remainder and the view. The ranges used for knob positions and for clamping must stay the same,
 * or a knob would no longer reach its ends.
 */
#include "sound/SamplerPanelControls.h"

#include "sound/BuiltInSamplerEngine.h"
#include "sound/PanelLook.h"
#include "sound/SamplerSample.h"

#include <algorithm>
#include <cmath>

juce::String formatSamplerTime (double seconds)
{
    if (seconds < 1.0)
        return juce::String (juce::roundToInt (seconds * 1000.0)) + "ms";
    return juce::String (seconds, 2) + "s";
}

juce::String samplerNoteName (int note)
{
    static const char* const names[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Negative notes are raised to 0 because a negative remainder would index before the table; 61
    // gives "C#" and 5.
    note = std::max (note, 0);
    return juce::String (names[note % 12]) + juce::String (note / 12);
}

namespace
{
using PanelLook::signedWhole;
using PanelLook::wholePercent;
} // namespace

juce::String samplerControlValueText (int id, const BuiltInSamplerEngine& e)
{
    using namespace SamplerControl;
    switch (id)
    {
        case loopMode:
        {
            const auto* sample = e.getCurrentSample();
            // Without a sample the mode reads as 0, so the cell shows "1-Shot"; clickSamplerCell
            // makes the same choice.
            const int mode = sample != nullptr ? sample->loopMode.load() : 0;
            return mode == 1 ? "Loop" : mode == 2 ? "Ping-Pong" : "1-Shot";
        }
        case octave:        return signedWhole (e.getOctave());
        case semitones:     return signedWhole (e.getSemitones());
        case level:         return juce::String (e.getLevelDb(), 1) + "dB";
        case interpolation: return e.getHermiteInterpolation() ? "Hermite" : "Linear";
        case attack:        return formatSamplerTime (e.getAttack());
        case hold:          return formatSamplerTime (e.getHold());
        case decay:         return formatSamplerTime (e.getDecay());
        case sustain:       return wholePercent (e.getSustain());
        case release:       return formatSamplerTime (e.getRelease());
        case filterPower:   return e.getFilterEnabled() ? "ON" : "OFF";
        case filterType:
        {
            // The order is the engine's type number, and clickSamplerCell steps through the same
            // 0..4, so a new type has to be added in both places.
            static const char* const names[] = { "LP12", "LP24", "HP12", "BP12", "Notch" };
            const int type = e.getFilterType();
            return type >= 0 && type <= 4 ? names[type] : "?";
        }
        case cutoff:
        {
            const double hz = e.getFilterCutoff();
            return hz >= 1000.0 ? juce::String (hz / 1000.0, 1) + "k" : juce::String ((int) hz) + "Hz";
        }
        case resonance:     return wholePercent (e.getFilterResonance());
        default:            return {};
    }
}

float samplerKnobPosition (int id, const BuiltInSamplerEngine& e)
{
    using namespace SamplerControl;
    switch (id)
    {
        case octave:    return (float) (e.getOctave() + 3) / 6.0f;
        case semitones: return (float) (e.getSemitones() + 24) / 48.0f;
        // Spans -60..12 dB, so 0 dB sits at 60/72, about 0.83 of the travel.
        case level:     return (e.getLevelDb() + 60.0f) / 72.0f;
        case attack:    return (float) (e.getAttack() / 5.0);
        case hold:      return (float) (e.getHold() / 5.0);
        case decay:     return (float) (e.getDecay() / 10.0);
        case sustain:   return (float) e.getSustain();
        case release:   return (float) (e.getRelease() / 10.0);
        // Logarithmic over 20..20000 Hz, a ratio of 1000: 20 Hz gives 0, about 632 Hz gives 0.5
        // and 20000 Hz gives 1.
        case cutoff:    return (float) (std::log2 (e.getFilterCutoff() / 20.0) / std::log2 (1000.0));
        case resonance: return (float) e.getFilterResonance();
        // A negative position tells drawKnob to leave out the arc.
        default:        return -1.0f;
    }
}

namespace
{
// Whole steps of a stepped control; the part a step drops stays for the next event.
int takeSteps (float amount, float& remainder)
{
    const float total = amount + remainder;
    // Cutting toward zero treats both directions alike. With semitones, a delta of 3 gives 0.75,
    // so no step; the next 3 makes 1.5, so one step with 0.5 kept.
    const int whole = (int) total; // toward zero
    remainder = total - (float) whole;
    return whole;
}
} // namespace

bool adjustSamplerControl (BuiltInSamplerEngine& e, int id, float delta, float& remainder)
{
    using namespace SamplerControl;
    switch (id)
    {
        // Eight units of delta make one octave, four make one semitone. Whole steps past a limit
        // are dropped by the clamp and not saved, so turning back responds without first undoing
        // them.
        case octave:    e.setOctave (std::clamp (e.getOctave() + takeSteps (delta * 0.125f, remainder), -3, 3)); return true;
        case semitones: e.setSemitones (std::clamp (e.getSemitones() + takeSteps (delta * 0.25f, remainder), -24, 24)); return true;
        case level:     e.setLevelDb (std::clamp (e.getLevelDb() + delta * 0.15f, -60.0f, 12.0f)); return true;
        case attack:    e.setAttack (std::clamp (e.getAttack() + delta * 0.002, 0.0, 5.0)); return true;
        case hold:      e.setHold (std::clamp (e.getHold() + delta * 0.002, 0.0, 5.0)); return true;
        // Decay and release stop at 0.001 s and not at 0, unlike attack and hold.
        case decay:     e.setDecay (std::clamp (e.getDecay() + delta * 0.005, 0.001, 10.0)); return true;
        case sustain:   e.setSustain (std::clamp (e.getSustain() + delta * 0.005, 0.0, 1.0)); return true;
        case release:   e.setRelease (std::clamp (e.getRelease() + delta * 0.005, 0.001, 10.0)); return true;
        // Scales the frequency instead of adding to it, to suit the logarithmic knob: a delta of
        // 10 takes 100 Hz to 105 and 1000 Hz to 1050.
        case cutoff:    e.setFilterCutoff (std::clamp (e.getFilterCutoff() * (1.0 + delta * 0.005), 20.0, 20000.0)); return true;
        case resonance: e.setFilterResonance (std::clamp (e.getFilterResonance() + delta * 0.005, 0.0, 1.0)); return true;
        default:        return false;
    }
}

bool clickSamplerCell (BuiltInSamplerEngine& e, int id)
{
    using namespace SamplerControl;
    switch (id)
    {
        case loopMode:
        {
            const auto* sample = e.getCurrentSample();
            const int mode = sample != nullptr ? sample->loopMode.load() : 0;
            // Cycles 0, 1, 2 and back to 0; an unexpected mode also returns to 0.
            e.setLoopMode (mode == 0 ? 1 : mode == 1 ? 2 : 0);
            return true;
        }
        case interpolation: e.setHermiteInterpolation (! e.getHermiteInterpolation()); return true;
        case filterPower:   e.setFilterEnabled (! e.getFilterEnabled()); return true;
        case filterType:
        {
            const int type = e.getFilterType();
            // The last type and any number out of range both go to 0.
            e.setFilterType (type >= 0 && type < 4 ? type + 1 : 0);
            return true;
        }
        default: return false;
    }
}

bool isSamplerAudioFile (const juce::String& path)
{
    const int dot = path.lastIndexOfChar ('.');
    // A dot before the last separator belongs to a folder name, so "takes.wav/kick" has no
    // extension.
    if (dot < 0 || dot < path.lastIndexOfChar ('/') || dot < path.lastIndexOfChar ('\\'))
        return false;

    const auto extension = path.substring (dot).toLowerCase();
    for (const char* accepted : { ".wav", ".aif", ".aiff", ".flac", ".ogg", ".mp3" })
        if (extension == accepted)
            return true;

    return false;
}

void dragSamplerMarker (BuiltInSamplerEngine& e, const SamplerSample& s, int marker, int position)
{
    using namespace SamplerMarker;
    // A stored end of 0 or less means the whole sample. Dragging the start therefore writes the
    // real length as the end.
    const int currentEnd = s.playEnd.load() > 0 ? s.playEnd.load() : s.numSamples;

    switch (marker)
    {
        case playStart: e.setPlayRange (position, currentEnd); break;
        case playEnd:   e.setPlayRange (s.playStart.load(), position); break;
        case loopStart: e.setLoopRange (position, s.loopEnd.load()); break;
        case loopEnd:   e.setLoopRange (s.loopStart.load(), position); break;
        case crossfade:
        {
            const int loopStartAt = s.loopStart.load(), loopEndAt = s.loopEnd.load();
            // The handle's distance back from the loop end is the fade length, limited to half the
            // loop. In a loop 1000..3000, position 2600 gives 400 and position 1500 gives 1000; a
            // one-shot gives 0.
            const int length = std::max (loopEndAt - position, 0);
            const int limit = s.loopMode.load() != 0 && loopEndAt > loopStartAt ? (loopEndAt - loopStartAt) / 2 : 0;
            e.setCrossfadeLength (std::max (std::min (length, limit), 0));
            break;
        }
        default: break;
    }
}

int SamplerView::positionAt (float x, float boxX, float boxWidth, int numSamples) const noexcept
{
    if (boxWidth <= 0.0f)
        return std::clamp (start, 0, numSamples);

    // With 1000..3000 shown in a box 200 wide, a point 50 pixels in gives 1000 + 500 = 1500.
    const int offset = (int) ((float) span (numSamples) * (x - boxX) / boxWidth);
    return std::clamp (start + offset, 0, numSamples);
}

void SamplerView::zoom (float deltaY, float rel, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    const int current = span (numSamples);
    const double factor = deltaY > 0.0f ? 0.8 : 1.25;
    int next = (int) (current * factor);
    // A sample shorter than the minimum also gets 256 here; its end then reaches the sample's end
    // with the start at 0 or below, so the reset at the bottom applies.
    next = next < minimumViewSpan ? minimumViewSpan : std::min (next, numSamples);

    // Keeps the sample under the pointer in place: zooming into 0..10000 at rel 0.5 gives a span
    // of 8000 and a start of 5000 - 4000 = 1000.
    int newStart = start + (int) ((float) current * rel) - (int) ((float) next * rel);
    newStart = newStart < 0 ? 0 : std::min (newStart, numSamples - next);

    start = newStart;
    end = newStart + next;
    if (end >= numSamples && start <= 0)
        start = end = 0;
}

void SamplerView::pan (float pressX, float x, float boxWidth, int startAtPress, int numSamples) noexcept
{
    if (numSamples <= 0 || boxWidth <= 0.0f)
        return;

    const int kept = span (numSamples);
    // Works from the start at the press, not the last move, so rounding does not build up.
    // Dragging 20 pixels left in a box 200 wide with a span of 1000 moves the view 100 samples
    // later.
    int newStart = (int) ((pressX - x) / boxWidth * (float) kept) + startAtPress;
    newStart = std::clamp (newStart, 0, std::max (numSamples - kept, 0));
    start = newStart;
    end = newStart + kept;
}
