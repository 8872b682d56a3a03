/*
 * Saves the synth's settings as XML attributes and applies them again through the engine's
 * setters. The two functions are a pair: an attribute needs the same name in both, or its setting
 * comes back as the default.
 */
#include "sound/BuiltInSynthState.h"

#include "engine/NoteXml.h"
#include "engine/XmlStreamWriter.h"
#include "sound/BuiltInSynthEngine.h"

using namespace NoteXml;

void writeBuiltInSynthState (XmlStreamWriter& root, const BuiltInSynthEngine& s)
{
    // Values come from the engine's getters at the moment of saving, so edits made on the panel
    // are included without a separate copy.
    root.attribute ("bisWave", s.getWaveform());
    root.attribute ("bisOct", s.getOctave());
    root.attribute ("bisSemi", s.getSemitones());
    root.attribute ("bisUnison", s.getUnisonVoices());
    root.attribute ("bisDetune", s.getDetune());
    root.attribute ("bisLevel", (double) s.getLevelDb());
    root.attribute ("bisAtk", s.getAttack());
    root.attribute ("bisHold", s.getHold());
    root.attribute ("bisDec", s.getDecay());
    root.attribute ("bisSus", s.getSustain());
    root.attribute ("bisRel", s.getRelease());
    writeBool (root, "bisFiltOn", s.getFilterEnabled());
    root.attribute ("bisFiltType", s.getFilterType());
    root.attribute ("bisFiltCut", s.getFilterCutoff());
    root.attribute ("bisFiltRes", s.getFilterResonance());
    root.attribute ("bisFiltDrv", s.getFilterDrive());
}

void restoreBuiltInSynthState (pugi::xml_node root, BuiltInSynthEngine& s)
{
    // The setters clamp what they are given; only non-finite numbers need catching here.
    s.setWaveform (readInt (root, "bisWave", 1));
    s.setOctave (readInt (root, "bisOct", 0));
    s.setSemitones (readInt (root, "bisSemi", 0));
    s.setUnisonVoices (readInt (root, "bisUnison", 1));
    // The arguments after the name are the default, then the lower and upper limits: a missing
    // detune becomes 25, within 0 to 100.
    s.setDetune (readClamped (root, "bisDetune", 25.0, 0.0, 100.0));
    s.setLevelDb ((float) readClamped (root, "bisLevel", -6.0, -100.0, 24.0));
    s.setAttack (readClamped (root, "bisAtk", 0.005, 0.0, 600.0));
    s.setHold (readClamped (root, "bisHold", 0.0, 0.0, 600.0));
    s.setDecay (readClamped (root, "bisDec", 0.1, 0.0, 600.0));
    // No range is given here, so limiting the sustain is left to the setter, as it is for cutoff,
    // resonance and drive below.
    s.setSustain (readDouble (root, "bisSus", 0.7));
    s.setRelease (readClamped (root, "bisRel", 0.05, 0.0, 600.0));
    s.setFilterEnabled (readBool (root, "bisFiltOn", false));
    // The limits 0 and 4 match the five types the panel steps through.
    s.setFilterType (readClampedInt (root, "bisFiltType", 1, 0, 4));
    s.setFilterCutoff (readDouble (root, "bisFiltCut", 20000.0));
    s.setFilterResonance (readDouble (root, "bisFiltRes", 0.0));
    s.setFilterDrive (readDouble (root, "bisFiltDrv", 0.0));
}
