#pragma once

#include "engine/NoteData.h"
#include "engine/XmlBlockReader.h"

class XmlStreamWriter;

// The saved state's XML form of a note, and the value readers the whole state shares.
// Every value read back is checked, so a hostile document loads what it can and never
// produces a note that could index a table out of range.
namespace NoteXml
{
    // Integers read as the C library's atoi does: leading blanks and a sign, digits up to the
    // first non-digit, 0 when there are none. Out-of-range text saturates instead of overflowing.
    int readInt (pugi::xml_node, const char* attribute, int missing);
    // True when the first non-blank character is 1, t, T, y or Y.
    bool readBool (pugi::xml_node, const char* attribute, bool missing);
    // A finite double, or `missing` when absent or not finite.
    double readDouble (pugi::xml_node, const char* attribute, double missing);
    // The same rules on an attribute's text (null when the attribute is missing).
    int readInt (const char* value, int missing);
    bool readBool (const char* value, bool missing);
    double readDouble (const char* value, double missing);
    double readClamped (const char* value, double missing, double lo, double hi);
    int readClampedInt (const char* value, int missing, int lo, int hi);
    uint32_t readColour (const char* value, uint32_t missing);
    // readDouble and readInt kept within lo..hi.
    double readClamped (pugi::xml_node, const char* attribute, double missing, double lo, double hi);
    int readClampedInt (pugi::xml_node, const char* attribute, int missing, int lo, int hi);
    // Colours are stored as the signed decimal of the 32-bit ARGB value.
    uint32_t readColour (pugi::xml_node, const char* attribute, uint32_t missing);
    void writeColour (XmlStreamWriter&, const char* attribute, uint32_t colour);
    void writeBool (XmlStreamWriter&, const char* attribute, bool value);

    void writeNoteElement (XmlStreamWriter&, const NoteData&);
    // A note with the defaults for everything the element does not hold; pitch points sorted.
    // The same note from the element in the full parser's tree and in a FlatXmlTree.
    NoteData readNoteElement (pugi::xml_node);
    NoteData readNoteElement (FlatXmlTree::Node);
}
