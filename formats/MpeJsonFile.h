#pragma once

#include "engine/NoteData.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>

// The ".mpe" note file: the document's notes with every curve point, plus three loop values,
// as one JSON object on a single line of UTF-8 text ("format" "Kestrelune-MPE", "version" 2).
//
// Reading is defensive: the file comes from outside, so every number is checked before it is
// used and list sizes are bounded. A file that is partly damaged yields the notes that could
// be read; only a file that cannot be read at all reports an error.

// The loop values that travel with an exported file. Reading reports what the file held, but
// an import never applies them to the document.
struct MpeLoopSettings
{
    double loopEndBeat = -1.0; // -1 = no loop end was dragged
    bool loopEndManual = false;
    double loopCount = 1.0;
};

struct MpeJsonReadResult
{
    NoteList notes;
    MpeLoopSettings loop;   // defaults where the file has no usable value
    juce::String error;     // empty when the file could be read
    bool truncated = false; // notes or points beyond the limits below were left out
};

// Bounds applied while reading a note file.
namespace MpeJsonLimits
{
constexpr size_t maxFileBytes = 64u * 1024u * 1024u;
constexpr size_t maxNotes = 100000;
constexpr size_t maxPointsPerCurve = 10000;
constexpr int maxNesting = 32;          // the format itself needs 5 levels
constexpr double maxBeat = 1.0e6;       // start and length, in beats
constexpr double maxPitchOffset = 128.0; // semitones, for values and handle heights
} // namespace MpeJsonLimits

// --- Writing -------------------------------------------------------------------------------

// The file's text is the framework's single-line JSON form of the notes, no line end, with
// numbers as the shortest text that reads back to the same value: written to a stream as it is
// made, a small piece at a time; false when the stream failed.
bool writeMpeJson (juce::OutputStream& out, const NoteList& notes, const MpeLoopSettings& loop);

// Writes the file to exactly `target` through a hidden temporary file beside it, which then
// replaces the target in one step; on failure the target keeps its old content.
juce::Result writeMpeJsonFile (const juce::File& target, const NoteList& notes, const MpeLoopSettings& loop);

// True when the extension is ".mpe", letter case ignored.
bool hasMpeExtension (const juce::File& file);

// --- Reading -------------------------------------------------------------------------------

// Missing or unusable values take the format's defaults; the text is read in one pass into a
// compact tree, by the framework's JSON grammar.
MpeJsonReadResult parseMpeJson (const void* data, size_t numBytes);
MpeJsonReadResult readMpeJsonFile (const juce::File& file);
