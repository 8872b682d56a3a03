/*
 * Maps between the engine's settings and the sixteen knobs: label, value text, arc position, drag
 * and reset. The per-knob functions select by the same SynthKnob index, so a new knob needs a case
 * in each switch and a label at the same place. Values are read from the engine at each call and
 * written back through its setters; nothing is cached here. The one exception is SynthDragStart,
 * which has to be taken at mouse-down and passed unchanged to each applySynthKnobDrag of that
 * drag. Arc positions and drag limits share their ranges, so change them together.
 */
#include "sound/SynthPanelKnobs.h"

#include "sound/BuiltInSynthEngine.h"
#include "sound/PanelLook.h"

#include <algorithm>
#include <cmath>

// Filled by position, so the order here must follow the member order in SynthDragStart.
SynthDragStart SynthDragStart::from (const BuiltInSynthEngine& engine) noexcept
{
    return { engine.getWaveform(), engine.getOctave(), engine.getSemitones(), engine.getUnisonVoices() };
}

juce::String synthKnobLabel (int index)
{
    // Indexed by the enum value, so the order must match SynthKnob::Index exactly.
    static const char* const labels[SynthKnob::count] = {
        "WAVE", "OCT", "SEMI", "LEVEL", "PHASE", "RAND", "VOICES", "DETUNE",
        "ATK", "HOLD", "DEC", "SUS", "REL", "CUTOFF", "RES", "DRIVE"
    };
    return index >= 0 && index < SynthKnob::count ? juce::String (labels[index]) : juce::String();
}

juce::String formatEnvelopeTime (double seconds)
{
    // Milliseconds are cut off, not rounded: 0.0129 s reads "12 ms", and 0.9999 s reads "999 ms"
    // rather than "1000 ms".
    if (seconds < 0.001)
        return "0 ms";
    if (seconds < 1.0)
        return juce::String ((int) (seconds * 1000.0)) + " ms";
    return juce::String (seconds, 2) + " s";
}

juce::String formatSignedWhole (int value)
{
    return PanelLook::signedWhole (value);
}

juce::String formatSynthLevel (float dB)
{
    // The knob's lowest value is -60 dB, so its last decibel of travel reads as silence.
    return dB <= -59.0f ? juce::String ("-inf") : juce::String (dB, 1) + " dB";
}

juce::String formatSynthCutoff (double hz)
{
    return hz >= 1000.0 ? juce::String (hz / 1000.0, 1) + " kHz" : juce::String ((int) hz) + " Hz";
}

namespace
{
using PanelLook::wholePercent;

juce::String degrees (double phase)
{
    // The phase is a fraction of a cycle, cut to whole degrees: 0.5 gives 180, and a full 1.0
    // gives 360 rather than 0.
    return juce::String ((int) (phase * 360.0)) + juce::String::charToString ((juce::juce_wchar) 0x00b0);
}
} // namespace

juce::String synthKnobValueText (int index, const BuiltInSynthEngine& e)
{
    using namespace SynthKnob;
    switch (index)
    {
        case wave:
        {
            static const char* const names[] = { "Sine", "Saw", "Triangle", "Square", "Pulse" };
            const int w = e.getWaveform();
            return w >= 0 && w <= 4 ? juce::String (names[w]) : juce::String ("?");
        }
        case octave:      return formatSignedWhole (e.getOctave());
        case semitones:   return formatSignedWhole (e.getSemitones());
        case level:       return formatSynthLevel (e.getLevelDb());
        case phase:       return degrees (e.getPhase());
        case phaseRandom: return wholePercent (e.getPhaseRandom());
        case voices:      return juce::String (e.getUnisonVoices());
        case detune:      return juce::String ((int) e.getDetune()) + " ct";
        case attack:      return formatEnvelopeTime (e.getAttack());
        case hold:        return formatEnvelopeTime (e.getHold());
        case decay:       return formatEnvelopeTime (e.getDecay());
        case sustain:     return wholePercent (e.getSustain());
        case release:     return formatEnvelopeTime (e.getRelease());
        case cutoff:      return formatSynthCutoff (e.getFilterCutoff());
        case resonance:   return wholePercent (e.getFilterResonance());
        case drive:       return wholePercent (e.getFilterDrive());
        default:          return {};
    }
}

// Each case maps the knob's range linearly onto 0..1, apart from cutoff. Octave covers -3..3,
// semitones -24..24, level -60..6 dB, voices 1..7 and the times 0..32 s; for example -8 dB gives
// 52 / 66, about 0.79.
float synthKnobPosition (int index, const BuiltInSynthEngine& e)
{
    using namespace SynthKnob;
    switch (index)
    {
        case wave:        return (float) e.getWaveform() * 0.25f;
        case octave:      return (float) (e.getOctave() + 3) / 6.0f;
        case semitones:   return (float) (e.getSemitones() + 24) / 48.0f;
        case level:       return (e.getLevelDb() + 60.0f) / 66.0f;
        case phase:       return (float) e.getPhase();
        case phaseRandom: return (float) e.getPhaseRandom();
        case voices:      return (float) (e.getUnisonVoices() - 1) / 6.0f;
        case detune:      return (float) (e.getDetune() / 100.0);
        case attack:      return (float) (e.getAttack() / 32.0);
        case hold:        return (float) (e.getHold() / 32.0);
        case decay:       return (float) (e.getDecay() / 32.0);
        case sustain:     return (float) e.getSustain();
        case release:     return (float) (e.getRelease() / 32.0);
        // Logarithmic over 20 Hz to 20 kHz, a ratio of 1000, so each decade takes a third of the
        // arc: 200 Hz gives 0.33 and 2 kHz gives 0.67.
        case cutoff:      return (float) (std::log (e.getFilterCutoff() / 20.0) / std::log (1000.0));
        case resonance:   return (float) e.getFilterResonance();
        case drive:       return (float) e.getFilterDrive();
        // Negative on purpose: drawKnob leaves out the arc for a value below 0.
        default:          return -1.0f;
    }
}

namespace
{
// Time knobs move by 2 % of their value per pixel plus 0.1 ms, so they can leave 0.
double dragTime (double v, float dy)
{
    // From 0.1 s, 10 pixels up give 0.1 + 0.02 + 0.001 = 0.121 s; from 0 they give 1 ms. The upper
    // limit matches the 32 s that synthKnobPosition divides by.
    return std::clamp (v + v * 0.02 * dy + 0.0001 * dy, 0.0, 32.0);
}

int steps (float total, int pixelsPerStep)
{
    // The start value therefore holds until a full step is covered in either direction: at 30
    // pixels per step, -29 gives 0 and 59 gives 1.
    return (int) (total / (float) pixelsPerStep); // toward zero
}
} // namespace

// Stepped knobs use the total because the few pixels of a single event would be cut to zero steps
// each time, and the knob would not move.
void applySynthKnobDrag (BuiltInSynthEngine& e, int index, const SynthDragStart& start, float dy, float total)
{
    using namespace SynthKnob;
    switch (index)
    {
        case wave:
        {
            // The waveform wraps around in both directions. The remainder keeps the sign of a
            // negative sum, so one step down from 0 gives -1, which the next line turns into 4.
            const int w = (start.waveform + steps (total, 30)) % 5;
            e.setWaveform (w < 0 ? w + 5 : w);
            break;
        }
        case octave:      e.setOctave (start.octave + steps (total, 25)); break;
        case semitones:   e.setSemitones (start.semitones + steps (total, 12)); break;
        // At 0.3 dB per pixel the 66 dB range takes 220 pixels. Clamping at each event lets a
        // reversed drag respond at once instead of first undoing the overshoot.
        case level:       e.setLevelDb (std::clamp (e.getLevelDb() + 0.3f * dy, -60.0f, 6.0f)); break;
        case phase:       e.setPhase (std::clamp (e.getPhase() + 0.003 * dy, 0.0, 1.0)); break;
        case phaseRandom: e.setPhaseRandom (std::clamp (e.getPhaseRandom() + 0.005 * dy, 0.0, 1.0)); break;
        case voices:      e.setUnisonVoices (start.voices + steps (total, 25)); break;
        case detune:      e.setDetune (std::clamp (e.getDetune() + 0.5 * dy, 0.0, 100.0)); break;
        case attack:      e.setAttack (dragTime (e.getAttack(), dy)); break;
        case hold:        e.setHold (dragTime (e.getHold(), dy)); break;
        case decay:       e.setDecay (dragTime (e.getDecay(), dy)); break;
        case sustain:     e.setSustain (std::clamp (e.getSustain() + 0.005 * dy, 0.0, 1.0)); break;
        case release:     e.setRelease (dragTime (e.getRelease(), dy)); break;
        // Adding to the logarithm multiplies the frequency, so a pixel changes the pitch equally
        // anywhere in the range: 10 pixels up give a factor of e^0.3, about 1.35.
        case cutoff:      e.setFilterCutoff (std::exp (std::log (e.getFilterCutoff()) + 0.03 * dy)); break;
        case resonance:   e.setFilterResonance (e.getFilterResonance() + 0.005 * dy); break;
        case drive:       e.setFilterDrive (e.getFilterDrive() + 0.005 * dy); break;
        default:          break;
    }
}

// Values are in the setters' own units: decibels, cents, seconds, hertz and fractions of 1. An
// unknown index changes nothing.
void resetSynthKnob (BuiltInSynthEngine& e, int index)
{
    using namespace SynthKnob;
    switch (index)
    {
        case wave:        e.setWaveform (0); break;
        case octave:      e.setOctave (0); break;
        case semitones:   e.setSemitones (0); break;
        case level:       e.setLevelDb (-8.0f); break;
        case phase:       e.setPhase (0.0); break;
        case phaseRandom: e.setPhaseRandom (1.0); break;
        case voices:      e.setUnisonVoices (1); break;
        case detune:      e.setDetune (25.0); break;
        case attack:      e.setAttack (0.005); break;
        case hold:        e.setHold (0.0); break;
        case decay:       e.setDecay (0.1); break;
        case sustain:     e.setSustain (0.7); break;
        case release:     e.setRelease (0.05); break;
        case cutoff:      e.setFilterCutoff (20000.0); break;
        case resonance:   e.setFilterResonance (0.0); break;
        case drive:       e.setFilterDrive (0.0); break;
        default:          break;
    }
}
