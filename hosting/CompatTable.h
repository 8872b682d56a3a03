#pragma once

#include "hosting/CatalogTypes.h"

// The built-in compatibility table, the matching of plug-in names against a table, and the
// reading of the downloaded list. Pure functions; the catalogue holds the tables.

// The 188 built-in rows (69 MPE compatible, 85 basic MIDI, 31 effects and non-synths, 3 unknown).
CompatTable makeBuiltInCompatTable();

// A plug-in name as the tables key it: lower case, trimmed.
juce::String compatKeyOf (const juce::String& name);

// The row that rates a name: the exact key, else the longest key that the name starts with
// where a word ends in the name (the key is followed by the name's end or by a character that
// is neither a letter nor a digit). So "Serum 2 Beta" takes "serum 2" rather than "serum", and
// "Chromaphone 2" takes "chromaphone" rather than the effect "chroma". A name never takes the
// row of a longer key ("Vit" is not "vital"), and an empty name matches nothing. Null when no
// row fits.
const SynthCompatInfo* findCompatRow (const CompatTable& table, const juce::String& name);

// The word a name must contain to count as a word of another name (both compared ignoring
// case): true when `word` occurs in `text` with neither a letter nor a digit on either side.
bool containsWord (const juce::String& text, const juce::String& word);

//==============================================================================
// The downloaded list.

// The server's tier words: "verified" 0, "compatible" 1, "not_synth" 2, anything else 3
// (compared exactly).
CompatTier tierFromServerWord (const juce::String& word);

// Notes from outside made safe to show and to store: control characters and the cache's field
// separator removed, surrounding blanks trimmed, at most maxCompatNotesLength characters.
juce::String sanitiseCompatNotes (const juce::String& notes);

inline constexpr int maxCompatNotesLength = 400;
inline constexpr int maxCompatKeyLength = 128;

// Rows of a downloaded list: every JSON object, at any depth, with string fields "name" and
// "tier" is a row, in document order; "notes" is its notes when it is a string, else none. Keys
// are compatKeyOf the name; a key that is empty, too long, or holds a control character or a
// path separator is skipped; a later row with the same key replaces the earlier one. Text that
// is not JSON, or nests too deeply, gives nothing (and false).
bool parseCompatList (const juce::String& body, CompatTable& rows);
