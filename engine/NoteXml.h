#pragma once

#include "engine/NoteData.h"

#include <juce_core/juce_core.h>

// The saved state's XML form of a note, and the value readers the whole state shares.
// Every value read back is checked, so a hostile document loads what it can and never
// produces a note that could index a table out of range.
namespace NoteXml
{
    // Integers read as the C library's atoi does: leading blanks and a sign, digits up to the
    // first non-digit, 0 when there are none. Out-of-range text saturates instead of overflowing.
    int readInt (const juce::XmlElement&, const juce::String& attribute, int missing);
    // True when the first non-blank character is 1, t, T, y or Y.
    bool readBool (const juce::XmlElement&, const juce::String& attribute, bool missing);
    // A finite double, or `missing` when absent or not finite.
    double readDouble (const juce::XmlElement&, const juce::String& attribute, double missing);
    // readDouble and readInt kept within lo..hi.
    double readClamped (const juce::XmlElement&, const juce::String& attribute, double missing, double lo, double hi);
    int readClampedInt (const juce::XmlElement&, const juce::String& attribute, int missing, int lo, int hi);
    // Colours are stored as the signed decimal of the 32-bit ARGB value.
    uint32_t readColour (const juce::XmlElement&, const juce::String& attribute, uint32_t missing);
    void writeColour (juce::XmlElement&, const juce::String& attribute, uint32_t colour);
    void writeBool (juce::XmlElement&, const juce::String& attribute, bool value);

    std::unique_ptr<juce::XmlElement> createNoteElement (const NoteData&);
    // A note with the defaults for everything the element does not hold; pitch points sorted.
    NoteData readNoteElement (const juce::XmlElement&);
}
