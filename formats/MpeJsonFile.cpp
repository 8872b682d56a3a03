#include "formats/MpeJsonFile.h"
#include "formats/CappedFileRead.h"
#include "engine/Utf8.h"
#include "formats/JsonDocument.h"
#include "formats/JsonStreamWriter.h"
#include "platform/AtomicFileWrite.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace
{
const char* const formatName = "Kestrelune-MPE";
constexpr int formatVersion = 2;

// JUCE's string-to-number conversion gathers exponent digits in an int without an overflow
// check; a run this long cannot be a sensible exponent anyway.
constexpr int maxExponentDigits = 9;
// JUCE's JSON parser gathers the integer digits of a number in a 64-bit int first.
constexpr int maxIntegerDigits = 18;

bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

// Skips a number token starting at p (sign already consumed) and checks the digit runs that
// the framework's number readers accumulate without overflow checks.
bool skipNumberToken (const char*& p, const char* end, bool checkIntegerPart) noexcept
{
    int integerDigits = 0;
    while (p < end && isDigit (*p))
    {
        ++integerDigits;
        ++p;
    }

    if (checkIntegerPart && integerDigits > maxIntegerDigits)
        return false;

    if (p < end && *p == '.')
        for (++p; p < end && isDigit (*p); ++p) {}

    if (p < end && (*p == 'e' || *p == 'E'))
    {
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            ++p;

        // Leading zeros of an exponent are skipped by the reader and cannot overflow it.
        while (p < end && *p == '0')
            ++p;

        int exponentDigits = 0;
        for (; p < end && isDigit (*p); ++p)
            ++exponentDigits;

        if (exponentDigits > maxExponentDigits)
            return false;
    }

    return true;
}

// The framework's JSON parser recurses once per nesting level and has no depth limit, so a
// file of a million "[" would exhaust the stack; it also reads numbers as described above.
// Both are checked on the raw text before the parser sees it.
juce::Result checkJsonShape (std::string_view text)
{
    int depth = 0;
    const auto* end = text.data() + text.size();

    for (auto* p = text.data(); p < end;)
    {
        const char c = *p;

        if (c == '"' || c == '\'')
        {
            for (++p; p < end && *p != c; ++p)
                if (*p == '\\' && p + 1 < end)
                    ++p;

            if (p < end)
                ++p;
            continue;
        }

        if (c == '[' || c == '{')
        {
            if (++depth > MpeJsonLimits::maxNesting)
                return juce::Result::fail ("The file is nested too deeply to be a note file");
        }
        else if (c == ']' || c == '}')
        {
            depth = std::max (0, depth - 1);
        }
        else if (c == '-' || isDigit (c))
        {
            if (c == '-')
                for (++p; p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'); ++p) {}

            if (! skipNumberToken (p, end, true))
                return juce::Result::fail ("The file holds a number that is out of range");
            continue;
        }

        ++p;
    }

    return juce::Result::ok();
}

// True when a numeric string can be handed to the framework's number reader.
bool isSafeNumberText (const juce::String& text)
{
    const auto* end = text.toRawUTF8() + text.getNumBytesAsUTF8();
    for (auto* p = text.toRawUTF8(); *p != 0;)
    {
        if (isDigit (*p) || *p == '.')
        {
            if (! skipNumberToken (p, end, false))
                return false;
            continue;
        }
        ++p;
    }
    return true;
}

using Json = JsonDocument::Value;

juce::String toString (std::string_view text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

// A JSON value as a finite double, by the JSON library's conversions (a string that is not a
// number reads as 0). Missing values, null and non-finite numbers give false; arrays and
// objects read as 0.
bool readFinite (Json v, double& out)
{
    double d = 0.0;

    if (v.isNumeric())
        d = v.toDouble();
    else if (v.kind() == JsonDocument::Kind::string)
    {
        const auto text = toString (v.text());
        d = isSafeNumberText (text) ? text.getDoubleValue() : std::numeric_limits<double>::quiet_NaN();
    }
    else if (v.kind() == JsonDocument::Kind::none)
        return false;

    if (! std::isfinite (d))
        return false;

    out = d;
    return true;
}

double readNumber (Json v, double fallback, double lowest, double highest)
{
    double d = 0.0;
    if (! readFinite (v, d))
        return fallback;
    return juce::jlimit (lowest, highest, d);
}

// Integers keep the library's rule that a fractional number loses its fraction.
int readInteger (Json v, int fallback, int lowest, int highest)
{
    double d = 0.0;
    if (! readFinite (v, d))
        return fallback;
    return static_cast<int> (std::trunc (juce::jlimit ((double) lowest, (double) highest, d)));
}

bool readBool (Json v, bool fallback)
{
    if (v.kind() == JsonDocument::Kind::none)
        return fallback;
    if (v.kind() == JsonDocument::Kind::boolean)
        return v.toBool();
    if (v.kind() == JsonDocument::Kind::string)
    {
        const auto s = toString (v.text()).trim();
        if (s.equalsIgnoreCase ("true") || s.equalsIgnoreCase ("yes"))
            return true;
    }

    double d = 0.0;
    return readFinite (v, d) && d != 0.0;
}

// The members of one object that a reader wants, found in one pass over its members (a later
// member of the same name wins, as with the framework's reader).
template <size_t count>
struct Members
{
    Members (Json object, const std::array<std::string_view, count>& names) : missing (object.none())
    {
        object.forEachMember ([&] (std::string_view name, Json value)
        {
            for (size_t i = 0; i < count; ++i)
                if (name == names[i])
                    values[i] = value;
        });
    }

    Json missing;
    std::array<std::optional<Json>, count> values;

    Json operator[] (size_t i) const noexcept { return values[i] ? *values[i] : missing; }
};

// How one kind of curve point is stored: the keys of its time and value, and the ranges its
// values are kept within.
struct PointFormat
{
    std::string_view timeKey;
    std::string_view valueKey;
    double valueLow, valueHigh, handleYLimit;
};

const PointFormat pitchFormat { "time", "pitchOffset", -MpeJsonLimits::maxPitchOffset,
                                MpeJsonLimits::maxPitchOffset, MpeJsonLimits::maxPitchOffset };
const PointFormat expressionFormat { "t", "v", 0.0, 1.0, 1.0 };

PitchPoint readPoint (Json p, const PointFormat& format)
{
    const Members<7> m (p, { format.timeKey, format.valueKey, "handleInX", "handleInY", "handleOutX",
                             "handleOutY", "handlesBroken" });
    PitchPoint point;
    point.time = readNumber (m[0], 0.0, 0.0, 1.0);
    point.value = readNumber (m[1], 0.0, format.valueLow, format.valueHigh);

    // Handle keys are shared by pitch points and (when present) expression points. A handle's
    // time offset never usefully exceeds the note's length, its height never the curve's range.
    point.handleInX = readNumber (m[2], 0.0, -1.0, 1.0);
    point.handleInY = readNumber (m[3], 0.0, -format.handleYLimit, format.handleYLimit);
    point.handleOutX = readNumber (m[4], 0.0, -1.0, 1.0);
    point.handleOutY = readNumber (m[5], 0.0, -format.handleYLimit, format.handleYLimit);
    point.handlesBroken = readBool (m[6], false);
    return point;
}

void readPointArray (Json list, PointList& out, bool* truncated, const PointFormat& format)
{
    if (! list.isArray())
        return;

    size_t objects = 0;
    for (size_t i = 0; i < list.size(); ++i)
        objects += list.at (i).isObject() ? 1u : 0u;
    out.reserve (std::min (objects, MpeJsonLimits::maxPointsPerCurve));

    size_t taken = 0;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto element = list.at (i);
        if (! element.isObject())
            continue;

        if (taken == MpeJsonLimits::maxPointsPerCurve)
        {
            if (truncated != nullptr)
                *truncated = true;
            break;
        }

        out.push_back (readPoint (element, format));
        ++taken;
    }
}

NoteData readNote (Json noteObject, bool* truncated)
{
    using namespace MpeJsonLimits;

    const Members<13> m (noteObject, { "noteNumber", "startBeat", "lengthBeats", "velocity", "releaseVelocity",
                                       "ghosted", "pitchPoints", "pressurePoints", "slidePoints", "panPoints",
                                       "prEd", "slEd", "paEd" });
    NoteData note;
    note.noteNumber = readInteger (m[0], 0, 0, 127);
    note.startBeat = readNumber (m[1], 0.0, 0.0, maxBeat);
    note.lengthBeats = readNumber (m[2], 0.0, 0.0, maxBeat);
    note.velocity = readInteger (m[3], note.velocity, 1, 127);
    note.releaseVelocity = readInteger (m[4], note.releaseVelocity, 0, 127);
    note.ghosted = readBool (m[5], false);

    readPointArray (m[6], note.pitchPoints, truncated, pitchFormat);
    readPointArray (m[7], note.pressurePoints, truncated, expressionFormat);
    readPointArray (m[8], note.slidePoints, truncated, expressionFormat);
    readPointArray (m[9], note.panPoints, truncated, expressionFormat);

    note.pressureEdited = readBool (m[10], false);
    note.slideEdited = readBool (m[11], false);
    note.panEdited = readBool (m[12], false);
    return note;
}

void writeHandles (JsonStreamWriter& w, const PitchPoint& point)
{
    w.member ("handleInX", point.handleInX);
    w.member ("handleInY", point.handleInY);
    w.member ("handleOutX", point.handleOutX);
    w.member ("handleOutY", point.handleOutY);
    w.member ("handlesBroken", point.handlesBroken);
}

void writePitchPoint (JsonStreamWriter& w, const PitchPoint& point)
{
    w.beginObject();
    w.member ("time", point.time);
    w.member ("pitchOffset", point.value);
    writeHandles (w, point);
    w.endObject();
}

void writeExpressionPoint (JsonStreamWriter& w, const PitchPoint& point)
{
    w.beginObject();
    w.member ("t", point.time);
    w.member ("v", point.value);
    if (point.hasHandles() || point.handlesBroken)
        writeHandles (w, point);
    w.endObject();
}

void writePoints (JsonStreamWriter& w, std::string_view name, const PointList& points,
                  void (*writePoint) (JsonStreamWriter&, const PitchPoint&))
{
    w.key (name);
    w.beginArray();
    for (const auto& p : points)
        writePoint (w, p);
    w.endArray();
}

void writeNote (JsonStreamWriter& w, const NoteData& note)
{
    w.beginObject();
    w.member ("noteNumber", (int) note.noteNumber);
    w.member ("startBeat", note.startBeat);
    w.member ("lengthBeats", note.lengthBeats);
    w.member ("velocity", (int) note.velocity);
    w.member ("releaseVelocity", (int) note.releaseVelocity);
    if (note.ghosted)
        w.member ("ghosted", true);

    writePoints (w, "pitchPoints", note.pitchPoints, writePitchPoint);
    if (! note.pressurePoints.empty())
        writePoints (w, "pressurePoints", note.pressurePoints, writeExpressionPoint);
    if (! note.slidePoints.empty())
        writePoints (w, "slidePoints", note.slidePoints, writeExpressionPoint);
    if (! note.panPoints.empty())
        writePoints (w, "panPoints", note.panPoints, writeExpressionPoint);

    if (note.pressureEdited)
        w.member ("prEd", true);
    if (note.slideEdited)
        w.member ("slEd", true);
    if (note.panEdited)
        w.member ("paEd", true);
    w.endObject();
}

} // namespace

// The whole text, handed to `flush` a piece at a time: whenever `text` has grown past
// `pieceBytes` (at the end of a note) and once at the end. `text` is emptied after each piece
// that `flush` took (it returns true), and otherwise keeps growing.
template <typename Flush>
void writeMpeJsonPieces (std::string& text, size_t pieceBytes, const NoteList& notes, const MpeLoopSettings& loop,
                         Flush&& flush)
{
    JsonStreamWriter w (text);
    w.beginObject();
    w.member ("format", juce::String (formatName));
    w.member ("version", formatVersion);
    w.member ("loopEndBeat", loop.loopEndBeat);
    w.member ("loopEndManual", loop.loopEndManual);
    w.member ("loopCount", loop.loopCount);
    w.key ("notes");
    w.beginArray();
    for (const auto& note : notes)
    {
        writeNote (w, note);
        if (text.size() >= pieceBytes && flush (text))
            text.clear();
    }
    w.endArray();
    w.endObject();
    if (flush (text))
        text.clear();
}

bool writeMpeJson (juce::OutputStream& out, const NoteList& notes, const MpeLoopSettings& loop)
{
    // Written a piece at a time through one small buffer: no copy of the whole file is ever made.
    constexpr size_t pieceBytes = 64 * 1024;
    std::string piece;
    piece.reserve (pieceBytes + 64 * 1024);
    bool written = true;
    writeMpeJsonPieces (piece, pieceBytes, notes, loop, [&] (const std::string& text)
    {
        written = written && out.write (text.data(), text.size());
        return true;
    });
    return written;
}

juce::Result writeMpeJsonFile (const juce::File& target, const NoteList& notes, const MpeLoopSettings& loop)
{
    const auto failure = juce::Result::fail ("Couldn't write " + target.getFullPathName());

    const bool written = replaceFileAtomically (target, [&] (juce::OutputStream& out)
    {
        return writeMpeJson (out, notes, loop);
    });

    return written ? juce::Result::ok() : failure;
}

bool hasMpeExtension (const juce::File& file)
{
    return file.getFileExtension().equalsIgnoreCase (".mpe");
}

// --- Reading -------------------------------------------------------------------------------

namespace
{
// The text holds no zero byte.
MpeJsonReadResult parseMpeJsonText (std::string_view text)
{
    MpeJsonReadResult result;

    const auto shape = checkJsonShape (text);
    if (shape.failed())
    {
        result.error = shape.getErrorMessage();
        return result;
    }

    // The notes are read one at a time as the parser reaches them, so a large file never needs
    // memory for the tree of all its notes at once.
    bool full = false;
    const JsonDocument::ArrayStream notesStream {
        "notes",
        [&]
        {
            result.notes.clear();
            result.truncated = full = false;
        },
        [&] (Json element)
        {
            if (! element.isObject() || full)
                return;
            if (result.notes.size() == MpeJsonLimits::maxNotes)
            {
                result.truncated = full = true;
                return;
            }
            result.notes.push_back (readNote (element, &result.truncated));
        }
    };

    juce::String error;
    const auto document = JsonDocument::parse (text, MpeJsonLimits::maxNesting, error, notesStream);
    if (error.isNotEmpty())
    {
        result = {};
        result.error = "The file is not valid JSON: " + error;
        return result;
    }

    const auto root = document.root();
    const Members<4> m (root, { "notes", "loopEndBeat", "loopEndManual", "loopCount" });
    if (! m[0].isArray())
    {
        result = {};
        result.error = "The file holds no list of notes";
        return result;
    }

    result.loop.loopEndBeat = readNumber (m[1], -1.0, -1.0, MpeJsonLimits::maxBeat);
    result.loop.loopEndManual = readBool (m[2], false);
    result.loop.loopCount = readNumber (m[3], 1.0, 1.0, std::numeric_limits<double>::max());
    return result;
}
} // namespace

MpeJsonReadResult parseMpeJson (const void* data, size_t numBytes)
{
    MpeJsonReadResult result;

    if (numBytes > MpeJsonLimits::maxFileBytes)
    {
        result.error = "The file is too large to be a note file";
        return result;
    }

    auto* bytes = static_cast<const char*> (data);
    if (bytes == nullptr)
        numBytes = 0;

    // Editors on some systems put a byte-order mark in front of UTF-8 text.
    if (numBytes >= 3 && (juce::uint8) bytes[0] == 0xef && (juce::uint8) bytes[1] == 0xbb
        && (juce::uint8) bytes[2] == 0xbf)
    {
        bytes += 3;
        numBytes -= 3;
    }

    // The JSON text ends at a zero byte, whatever follows it.
    if (auto* zero = numBytes > 0 ? static_cast<const char*> (std::memchr (bytes, 0, numBytes)) : nullptr)
        numBytes = (size_t) (zero - bytes);

    if (! Utf8::isValid (bytes, numBytes))
    {
        result.error = "The file is not UTF-8 text";
        return result;
    }

    return parseMpeJsonText (std::string_view (bytes, numBytes));
}

MpeJsonReadResult readMpeJsonFile (const juce::File& file)
{
    MpeJsonReadResult result;
    juce::MemoryBlock data;
    result.error = readCappedFile (file, MpeJsonLimits::maxFileBytes, data,
                                   { "Couldn't open " + file.getFullPathName(), "The file is too large to be a note file",
                                     "Couldn't read " + file.getFullPathName() });
    if (result.error.isNotEmpty())
        return result;

    return parseMpeJson (data.getData(), data.getSize());
}
