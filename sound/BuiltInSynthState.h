#pragma once

#include <pugixml.hpp>

class BuiltInSynthEngine;
class XmlStreamWriter;

// The built-in synth's settings as attributes of the saved state's root ("bisWave", "bisOct", ...).
void writeBuiltInSynthState (XmlStreamWriter& root, const BuiltInSynthEngine& synth);

// Reads them back; the synth's setters clamp what they are given, and a missing or non-finite
// value takes its default.
void restoreBuiltInSynthState (pugi::xml_node root, BuiltInSynthEngine& synth);
