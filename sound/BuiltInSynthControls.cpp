/*
 * Maps a slot's 0..1 value onto the synth's own units and passes it to the matching setter, and
 * names each control for display. The name table and the switch share one index order, so a change
 * to either must be made in both.
 */
#include "sound/BuiltInSynthControls.h"

#include "sound/BuiltInSynthEngine.h"

#include <cmath>

juce::String getBuiltInSynthControlName (int targetIndex)
{
    static const char* const names[numBuiltInSynthControls] = {
        "Cutoff", "Resonance", "Attack", "Decay", "Sustain", "Release", "Detune", "Level"
    };

    if (targetIndex < 0 || targetIndex >= numBuiltInSynthControls)
        return {};

    return names[targetIndex];
}

bool applyBuiltInSynthControl (BuiltInSynthEngine& synth, int targetIndex, float v)
{
    // Envelope times span 0..32 s; the cutoff sweeps 20 Hz..20 kHz exponentially so equal slot
    // moves give equal musical steps; the level spans -60..+6 dB.
    const double value = v;

    switch (targetIndex)
    {
        // A value of 0.5 gives 20 * sqrt (1000), about 632 Hz, the geometric middle of the sweep.
        case 0: synth.setFilterCutoff (20.0 * std::pow (1000.0, value)); return true;
        case 1: synth.setFilterResonance (value); return true;
        case 2: synth.setAttack (32.0 * value); return true;
        case 3: synth.setDecay (32.0 * value); return true;
        case 4: synth.setSustain (value); return true;
        case 5: synth.setRelease (32.0 * value); return true;
        case 6: synth.setDetune (100.0 * value); return true;
        // A value of 0.5 gives -27 dB.
        case 7: synth.setLevelDb (66.0f * v - 60.0f); return true;
        default: return false;
    }
}
