#include "formats/MpeJsonFile.h"
#include "platform/AtomicFileWrite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
const juce::Identifier keyFormat ("format");
const juce::Identifier keyVersion ("version");
const juce::Identifier keyLoopEndBeat ("loopEndBeat");
const juce::Identifier keyLoopEndManual ("loopEndManual");
const juce::Identifier keyLoopCount ("loopCount");
const juce::Identifier keyNotes ("notes");

const juce::Identifier keyNoteNumber ("noteNumber");
const juce::Identifier keyStartBeat ("startBeat");
const juce::Identifier keyLengthBeats ("lengthBeats");
const juce::Identifier keyVelocity ("velocity");
const juce::Identifier keyReleaseVelocity ("releaseVelocity");
const juce::Identifier keyGhosted ("ghosted");
const juce::Identifier keyPitchPoints ("pitchPoints");
const juce::Identifier keyPressurePoints ("pressurePoints");
const juce::Identifier keySlidePoints ("slidePoints");
const juce::Identifier keyPanPoints ("panPoints");
const juce::Identifier keyPressureEdited ("prEd");
const juce::Identifier keySlideEdited ("slEd");
const juce::Identifier keyPanEdited ("paEd");

const juce::Identifier keyTime ("time");
const juce::Identifier keyPitchOffset ("pitchOffset");
const juce::Identifier keyHandleInX ("handleInX");
const juce::Identifier keyHandleInY ("handleInY");
const juce::Identifier keyHandleOutX ("handleOutX");
const juce::Identifier keyHandleOutY ("handleOutY");
const juce::Identifier keyHandlesBroken ("handlesBroken");
const juce::Identifier keyT ("t");
const juce::Identifier keyV ("v");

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
bool skipNumberToken (const char*& p, bool checkIntegerPart) noexcept
{
    int integerDigits = 0;
    while (isDigit (*p))
    {
        ++integerDigits;
        ++p;
    }

    if (checkIntegerPart && integerDigits > maxIntegerDigits)
        return false;

    if (*p == '.')
        for (++p; isDigit (*p); ++p) {}

    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;

        // Leading zeros of an exponent are skipped by the reader and cannot overflow it.
        while (*p == '0')
            ++p;

        int exponentDigits = 0;
        for (; isDigit (*p); ++p)
            ++exponentDigits;

        if (exponentDigits > maxExponentDigits)
            return false;
    }

    return true;
}

// The framework's JSON parser recurses once per nesting level and has no depth limit, so a
// file of a million "[" would exhaust the stack; it also reads numbers as described above.
// Both are checked on the raw text before the parser sees it.
juce::Result checkJsonShape (const char* text)
{
    int depth = 0;

    for (auto* p = text; *p != 0;)
    {
        const char c = *p;

        if (c == '"' || c == '\'')
        {
            for (++p; *p != 0 && *p != c; ++p)
                if (*p == '\\' && p[1] != 0)
                    ++p;

            if (*p != 0)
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
                for (++p; *p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'; ++p) {}

            if (! skipNumberToken (p, true))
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
    for (auto* p = text.toRawUTF8(); *p != 0;)
    {
        if (isDigit (*p) || *p == '.')
        {
            if (! skipNumberToken (p, false))
                return false;
            continue;
        }
        ++p;
    }
    return true;
}

// A JSON value as a finite double, by the JSON library's conversions (a string that is not a
// number reads as 0). Missing values, containers and non-finite numbers give false.
bool readFinite (const juce::var& v, double& out)
{
    double d = 0.0;

    if (v.isInt() || v.isInt64() || v.isDouble() || v.isBool())
        d = static_cast<double> (v);
    else if (v.isString())
        d = isSafeNumberText (v.toString()) ? v.toString().getDoubleValue()
                                            : std::numeric_limits<double>::quiet_NaN();
    else if (v.isVoid() || v.isUndefined())
        return false;
    else
        d = 0.0; // arrays and objects convert to 0, as the library does

    if (! std::isfinite (d))
        return false;

    out = d;
    return true;
}

double readNumber (const juce::var& object, const juce::Identifier& key, double fallback,
                   double lowest, double highest)
{
    double d = 0.0;
    if (! readFinite (object.getProperty (key, juce::var()), d))
        return fallback;
    return juce::jlimit (lowest, highest, d);
}

// Integers keep the library's rule that a fractional number loses its fraction.
int readInteger (const juce::var& object, const juce::Identifier& key, int fallback,
                 int lowest, int highest)
{
    double d = 0.0;
    if (! readFinite (object.getProperty (key, juce::var()), d))
        return fallback;
    return static_cast<int> (std::trunc (juce::jlimit ((double) lowest, (double) highest, d)));
}

bool readBool (const juce::var& object, const juce::Identifier& key, bool fallback)
{
    const auto v = object.getProperty (key, juce::var());

    if (v.isVoid() || v.isUndefined())
        return fallback;
    if (v.isBool())
        return static_cast<bool> (v);
    if (v.isString())
    {
        const auto s = v.toString().trim();
        if (s.equalsIgnoreCase ("true") || s.equalsIgnoreCase ("yes"))
            return true;
    }

    double d = 0.0;
    return readFinite (v, d) && d != 0.0;
}

// The framework counts arrays as objects too; a JSON object is one with properties.
bool isJsonObject (const juce::var& v)
{
    return v.getDynamicObject() != nullptr;
}

bool hasProperty (const juce::var& object, const juce::Identifier& key)
{
    if (auto* o = object.getDynamicObject())
        return o->hasProperty (key);
    return false;
}

// How one kind of curve point is stored: the keys of its time and value, and the ranges its
// values are kept within.
struct PointFormat
{
    const juce::Identifier& timeKey;
    const juce::Identifier& valueKey;
    double valueLow, valueHigh, handleYLimit;
};

const PointFormat pitchFormat { keyTime, keyPitchOffset, -MpeJsonLimits::maxPitchOffset,
                                MpeJsonLimits::maxPitchOffset, MpeJsonLimits::maxPitchOffset };
const PointFormat expressionFormat { keyT, keyV, 0.0, 1.0, 1.0 };

PitchPoint readPoint (const juce::var& p, const PointFormat& format)
{
    PitchPoint point;
    point.time = readNumber (p, format.timeKey, 0.0, 0.0, 1.0);
    point.value = readNumber (p, format.valueKey, 0.0, format.valueLow, format.valueHigh);

    // Handle keys are shared by pitch points and (when present) expression points. A handle's
    // time offset never usefully exceeds the note's length, its height never the curve's range.
    point.handleInX = readNumber (p, keyHandleInX, 0.0, -1.0, 1.0);
    point.handleInY = readNumber (p, keyHandleInY, 0.0, -format.handleYLimit, format.handleYLimit);
    point.handleOutX = readNumber (p, keyHandleOutX, 0.0, -1.0, 1.0);
    point.handleOutY = readNumber (p, keyHandleOutY, 0.0, -format.handleYLimit, format.handleYLimit);
    point.handlesBroken = readBool (p, keyHandlesBroken, false);
    return point;
}

void readPointArray (const juce::var& noteObject, const juce::Identifier& key, PointList& out,
                     bool* truncated, const PointFormat& format)
{
    const auto list = noteObject.getProperty (key, juce::var());
    auto* array = list.getArray();
    if (array == nullptr)
        return;

    size_t taken = 0;
    for (const auto& element : *array)
    {
        if (! isJsonObject (element))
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

void addHandleProperties (juce::DynamicObject& o, const PitchPoint& point)
{
    o.setProperty (keyHandleInX, point.handleInX);
    o.setProperty (keyHandleInY, point.handleInY);
    o.setProperty (keyHandleOutX, point.handleOutX);
    o.setProperty (keyHandleOutY, point.handleOutY);
    o.setProperty (keyHandlesBroken, point.handlesBroken);
}

juce::var pointArray (const PointList& points, juce::var (*convert) (const PitchPoint&))
{
    juce::Array<juce::var> array;
    array.ensureStorageAllocated ((int) points.size());
    for (const auto& p : points)
        array.add (convert (p));
    return array;
}
} // namespace

// --- Writing -------------------------------------------------------------------------------

juce::var pitchPointToMpeJson (const PitchPoint& point)
{
    auto* o = new juce::DynamicObject();
    juce::var result (o);
    o->setProperty (keyTime, point.time);
    o->setProperty (keyPitchOffset, point.value);
    addHandleProperties (*o, point);
    return result;
}

juce::var expressionPointToMpeJson (const PitchPoint& point)
{
    auto* o = new juce::DynamicObject();
    juce::var result (o);
    o->setProperty (keyT, point.time);
    o->setProperty (keyV, point.value);

    // Bezier handles of expression curves are kept too; plain points stay as short as ever.
    if (point.hasHandles() || point.handlesBroken)
        addHandleProperties (*o, point);

    return result;
}

juce::var noteToMpeJson (const NoteData& note)
{
    auto* o = new juce::DynamicObject();
    juce::var result (o);

    o->setProperty (keyNoteNumber, (int) note.noteNumber);
    o->setProperty (keyStartBeat, note.startBeat);
    o->setProperty (keyLengthBeats, note.lengthBeats);
    o->setProperty (keyVelocity, (int) note.velocity);
    o->setProperty (keyReleaseVelocity, (int) note.releaseVelocity);

    if (note.ghosted)
        o->setProperty (keyGhosted, true);

    o->setProperty (keyPitchPoints, pointArray (note.pitchPoints, pitchPointToMpeJson));

    if (! note.pressurePoints.empty())
        o->setProperty (keyPressurePoints, pointArray (note.pressurePoints, expressionPointToMpeJson));
    if (! note.slidePoints.empty())
        o->setProperty (keySlidePoints, pointArray (note.slidePoints, expressionPointToMpeJson));
    if (! note.panPoints.empty())
        o->setProperty (keyPanPoints, pointArray (note.panPoints, expressionPointToMpeJson));

    if (note.pressureEdited)
        o->setProperty (keyPressureEdited, true);
    if (note.slideEdited)
        o->setProperty (keySlideEdited, true);
    if (note.panEdited)
        o->setProperty (keyPanEdited, true);

    return result;
}

juce::var notesToMpeJsonObject (const NoteList& notes, const MpeLoopSettings& loop)
{
    auto* root = new juce::DynamicObject();
    juce::var result (root);

    root->setProperty (keyFormat, formatName);
    root->setProperty (keyVersion, formatVersion);
    root->setProperty (keyLoopEndBeat, loop.loopEndBeat);
    root->setProperty (keyLoopEndManual, loop.loopEndManual);
    root->setProperty (keyLoopCount, loop.loopCount);

    juce::Array<juce::var> noteArray;
    noteArray.ensureStorageAllocated ((int) notes.size());
    for (const auto& note : notes)
        noteArray.add (noteToMpeJson (note));
    root->setProperty (keyNotes, noteArray);

    return result;
}

juce::String notesToMpeJson (const NoteList& notes, const MpeLoopSettings& loop)
{
    return juce::JSON::toString (notesToMpeJsonObject (notes, loop), true);
}

juce::Result writeMpeJsonFile (const juce::File& target, const NoteList& notes, const MpeLoopSettings& loop)
{
    const auto text = notesToMpeJson (notes, loop);
    const auto failure = juce::Result::fail ("Couldn't write " + target.getFullPathName());

    const bool written = replaceFileAtomically (target, [&text] (juce::OutputStream& out)
    {
        return out.writeText (text, false, false, "\r\n");
    });

    return written ? juce::Result::ok() : failure;
}

bool hasMpeExtension (const juce::File& file)
{
    return file.getFileExtension().equalsIgnoreCase (".mpe");
}

juce::File withMpeExtension (const juce::File& file)
{
    return hasMpeExtension (file) ? file : file.withFileExtension (".mpe");
}

// --- Reading -------------------------------------------------------------------------------

void readExpressionPoints (const juce::var& noteObject, const juce::Identifier& key,
                           PointList& out, bool* truncated)
{
    readPointArray (noteObject, key, out, truncated, expressionFormat);
}

NoteData noteFromMpeJson (const juce::var& noteObject, bool* truncated)
{
    using namespace MpeJsonLimits;

    NoteData note;
    note.noteNumber = readInteger (noteObject, keyNoteNumber, 0, 0, 127);
    note.startBeat = readNumber (noteObject, keyStartBeat, 0.0, 0.0, maxBeat);
    note.lengthBeats = readNumber (noteObject, keyLengthBeats, 0.0, 0.0, maxBeat);
    note.velocity = readInteger (noteObject, keyVelocity, note.velocity, 1, 127);
    note.releaseVelocity = readInteger (noteObject, keyReleaseVelocity, note.releaseVelocity, 0, 127);
    note.ghosted = readBool (noteObject, keyGhosted, false);

    readPointArray (noteObject, keyPitchPoints, note.pitchPoints, truncated, pitchFormat);

    readExpressionPoints (noteObject, keyPressurePoints, note.pressurePoints, truncated);
    readExpressionPoints (noteObject, keySlidePoints, note.slidePoints, truncated);
    readExpressionPoints (noteObject, keyPanPoints, note.panPoints, truncated);

    note.pressureEdited = readBool (noteObject, keyPressureEdited, false);
    note.slideEdited = readBool (noteObject, keySlideEdited, false);
    note.panEdited = readBool (noteObject, keyPanEdited, false);
    return note;
}

MpeJsonReadResult parseMpeJson (const juce::String& text)
{
    MpeJsonReadResult result;

    const auto shape = checkJsonShape (text.toRawUTF8());
    if (shape.failed())
    {
        result.error = shape.getErrorMessage();
        return result;
    }

    juce::var root;
    const auto parsed = juce::JSON::parse (text, root);
    if (parsed.failed())
    {
        result.error = "The file is not valid JSON: " + parsed.getErrorMessage();
        return result;
    }

    if (! hasProperty (root, keyNotes) || ! root[keyNotes].isArray())
    {
        result.error = "The file holds no list of notes";
        return result;
    }

    result.loop.loopEndBeat = readNumber (root, keyLoopEndBeat, -1.0, -1.0, MpeJsonLimits::maxBeat);
    result.loop.loopEndManual = readBool (root, keyLoopEndManual, false);
    result.loop.loopCount = readNumber (root, keyLoopCount, 1.0, 1.0, std::numeric_limits<double>::max());

    const auto notes = root[keyNotes];
    for (const auto& element : *notes.getArray())
    {
        if (! isJsonObject (element))
            continue;

        if (result.notes.size() == MpeJsonLimits::maxNotes)
        {
            result.truncated = true;
            break;
        }

        result.notes.push_back (noteFromMpeJson (element, &result.truncated));
    }

    return result;
}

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

    if (! juce::CharPointer_UTF8::isValidString (bytes, (int) numBytes))
    {
        result.error = "The file is not UTF-8 text";
        return result;
    }

    return parseMpeJson (juce::String::fromUTF8 (bytes, (int) numBytes));
}

MpeJsonReadResult readMpeJsonFile (const juce::File& file)
{
    MpeJsonReadResult result;

    if (! file.existsAsFile())
    {
        result.error = "Couldn't open " + file.getFullPathName();
        return result;
    }

    if (file.getSize() > (juce::int64) MpeJsonLimits::maxFileBytes)
    {
        result.error = "The file is too large to be a note file";
        return result;
    }

    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
    {
        result.error = "Couldn't read " + file.getFullPathName();
        return result;
    }

    return parseMpeJson (data.getData(), data.getSize());
}
