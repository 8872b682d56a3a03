/*
 * Turns the LFO dialog's point lists and settings into JSON text and back. Writing builds a
 * juce::var tree, turns it into text and replaces the target file; reading runs the other way,
 * from capped bytes through text checks to a JSON object and then to points. Both formats share
 * the same point code, so a change to a key or a check affects presets and waveforms alike. A
 * refusal travels as a message in the result's error string, and an empty string means success, so
 * each stage must look at it before it uses what the stage before delivered.
 */
#include "generators/LfoFiles.h"
#include "formats/CappedFileRead.h"

#include "engine/JsonNesting.h"
#include "platform/AtomicFileWrite.h"

#include <cmath>
#include <cstring>

namespace
{
namespace Keys
{
// Writer and reader share these names. Changing one cuts off files already saved: a missing number
// reads as 0 without any error.
const juce::Identifier version ("version");
const juce::Identifier cycles ("cycles");
const juce::Identifier depth ("depth");
const juce::Identifier shape ("shape");
const juce::Identifier points ("points");
const juce::Identifier time ("t");
const juce::Identifier value ("v");
const juce::Identifier inX ("hix");
const juce::Identifier inY ("hiy");
const juce::Identifier outX ("hox");
const juce::Identifier outY ("hoy");
const juce::Identifier broken ("hb");
} // namespace Keys

juce::var pointListToJson (const PointList& points)
{
    juce::Array<juce::var> list;
    list.ensureStorageAllocated ((int) points.size());
    for (const auto& p : points)
        list.add (lfoPointToJson (p));
    return list;
}

// CR LF is reduced to LF first, because expanding every LF directly would turn an existing CR LF
// into CR CR LF.
juce::String toFileText (const juce::var& object)
{
    // The framework writes its default CR LF line ends; normalising keeps it so whatever the
    // platform's default.
    return juce::JSON::toString (object, false, 15).replace ("\r\n", "\n").replace ("\n", "\r\n");
}

juce::Result writeText (const juce::File& target, const juce::String& text)
{
    // The two false flags ask for UTF-8 without a byte-order mark, and the null line ending leaves
    // the CR LF ends from toFileText as they are.
    const bool ok = replaceFileAtomically (target, [&text] (juce::OutputStream& out) {
        return out.writeText (text, false, false, nullptr);
    });
    return ok ? juce::Result::ok() : juce::Result::fail ("Couldn't write " + target.getFullPathName());
}

// Asks for the stored type because juce::var converts on demand: the string "1" or a true would
// otherwise pass as 1.0.
bool isNumber (const juce::var& v)
{
    return v.isInt() || v.isInt64() || v.isDouble();
}

// A number that the file may leave out (read as 0) but must not spoil.
bool readNumber (const juce::DynamicObject& object, const juce::Identifier& key, double& out, double limit)
{
    out = 0.0;
    if (! object.hasProperty (key))
        return true;
    const auto& v = object.getProperty (key);
    // A key that is present but null fails here, while a key that is left out has already been
    // accepted as 0.
    if (! isNumber (v))
        return false;
    out = (double) v;
    return std::isfinite (out) && std::abs (out) <= limit;
}

// The shape's points, checked as a one-cycle curve; an empty string when they are usable.
juce::String readPointList (const juce::Array<juce::var>& list, PointList& out)
{
    if ((size_t) list.size() > LfoFileLimits::maxPoints)
        return "it holds more than " + juce::String ((int) LfoFileLimits::maxPoints) + " points";

    // After a refusal the points read so far are still in the list; both parse functions clear it
    // before they return.
    out.clear();
    out.reserve ((size_t) list.size());
    for (const auto& element : list)
    {
        PitchPoint p;
        if (auto* object = element.getDynamicObject())
        {
            const double limit = LfoFileLimits::maxMagnitude;
            if (! readNumber (*object, Keys::time, p.time, limit) || ! readNumber (*object, Keys::value, p.value, limit)
                || ! readNumber (*object, Keys::inX, p.handleInX, limit)
                || ! readNumber (*object, Keys::inY, p.handleInY, limit)
                || ! readNumber (*object, Keys::outX, p.handleOutX, limit)
                || ! readNumber (*object, Keys::outY, p.handleOutY, limit))
                return "a point holds a value that is not a usable number";

            if (object->hasProperty (Keys::broken))
            {
                // Numbers are accepted as well as true and false: 0 reads as false, anything else
                // as true.
                const auto& b = object->getProperty (Keys::broken);
                if (! b.isBool() && ! isNumber (b))
                    return "a point's \"hb\" is not true or false";
                p.handlesBroken = (bool) b;
            }
        }

        // The limit in readNumber still lets a time of 5 through; this narrows times to the one
        // cycle a shape covers.
        if (p.time < 0.0 || p.time > 1.0)
            return "a point's time lies outside 0..1";
        // Equal times are allowed, so 0.25, 0.5, 0.5 passes, while 0.5 followed by 0.25 is
        // refused.
        if (! out.empty() && p.time < out.back().time)
            return "the points are not in time order";
        out.push_back (p);
    }
    return {};
}

// The file's bytes as a JSON object, or the reason why not.
juce::var parseObject (const void* data, size_t numBytes, juce::String& error)
{
    // Checked here too because the parse functions also take bytes that did not come through
    // readCappedFile. It also keeps the casts of numBytes to int below within range.
    if (numBytes > LfoFileLimits::maxFileBytes)
    {
        error = "the file is too large";
        return {};
    }

    auto* bytes = static_cast<const char*> (data);
    if (bytes == nullptr)
        numBytes = 0;

    // Files written here carry no byte-order mark, but one added by a text editor is skipped so
    // that the parser starts at the JSON itself.
    if (numBytes >= 3 && (juce::uint8) bytes[0] == 0xef && (juce::uint8) bytes[1] == 0xbb
        && (juce::uint8) bytes[2] == 0xbf)
    {
        bytes += 3;
        numBytes -= 3;
    }

    // A juce::String ends at its first zero byte, so whatever followed one would be dropped
    // silently. The length test keeps a null pointer away from memchr.
    if (numBytes > 0 && std::memchr (bytes, 0, numBytes) != nullptr)
    {
        error = "the file is not text";
        return {};
    }

    if (! juce::CharPointer_UTF8::isValidString (bytes, (int) numBytes))
    {
        error = "the file is not UTF-8 text";
        return {};
    }

    const auto text = juce::String::fromUTF8 (bytes, (int) numBytes);
    // Must come before the parse: the JSON parser calls itself for each level, so deep nesting
    // would use up the stack.
    if (jsonNestsDeeperThan (text, LfoFileLimits::maxNesting))
    {
        error = "the file is not valid JSON";
        return {};
    }

    juce::var parsed;
    if (juce::JSON::parse (text, parsed).failed())
    {
        error = "the file is not valid JSON";
        return {};
    }

    // An array is valid JSON at the top level too. Both parse functions dereference the object
    // without a test of their own and rely on this one.
    if (parsed.getDynamicObject() == nullptr)
    {
        error = "the file does not hold a JSON object";
        return {};
    }
    return parsed;
}

// Result needs an error string and a default constructor. When the read fails, parse is not called
// and the result carries only the message.
template <typename Result, typename Parse>
Result readFile (const juce::File& file, Parse&& parse)
{
    Result result;
    juce::MemoryBlock data;
    result.error = readCappedFile (file, LfoFileLimits::maxFileBytes, data,
                                   { "the file does not exist", "the file is too large", "the file cannot be read" });
    if (result.error.isNotEmpty())
        return result;
    return parse (data.getData(), data.getSize());
}
} // namespace

juce::File getLfoPresetFolder()
{
    auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    if (documents.getFullPathName().isEmpty())
        documents = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    const auto folder = documents.getChildFile ("Kestrelune").getChildFile ("LFO Presets");
    folder.createDirectory();
    return folder;
}

juce::Array<juce::File> findLfoPresetFiles (const juce::File& folder)
{
    // Hidden files are left out: a save interrupted half-way leaves its hidden temporary file.
    return folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false,
                                  juce::String ("*") + lfoPresetExtension);
}

juce::var lfoPointToJson (const PitchPoint& point)
{
    // The var made on return takes over the reference-counted object, so nothing here deletes it.
    // Properties are written in the order they are set, which fixes the key order in the file.
    auto* object = new juce::DynamicObject();
    object->setProperty (Keys::time, point.time);
    object->setProperty (Keys::value, point.value);
    object->setProperty (Keys::inX, point.handleInX);
    object->setProperty (Keys::inY, point.handleInY);
    object->setProperty (Keys::outX, point.handleOutX);
    object->setProperty (Keys::outY, point.handleOutY);
    object->setProperty (Keys::broken, point.handlesBroken);
    return juce::var (object);
}

juce::String lfoPresetToJson (double cycles, double depth, const PointList& shape)
{
    auto* object = new juce::DynamicObject();
    // Neither parser looks at the version, so raising it does not change which files are accepted.
    object->setProperty (Keys::version, 1);
    object->setProperty (Keys::cycles, cycles);
    object->setProperty (Keys::depth, depth);
    object->setProperty (Keys::shape, pointListToJson (shape));
    return toFileText (juce::var (object));
}

juce::String waveformToJson (const PointList& points)
{
    auto* object = new juce::DynamicObject();
    object->setProperty (Keys::points, pointListToJson (points));
    object->setProperty (Keys::version, 1);
    return toFileText (juce::var (object));
}

juce::Result writeLfoPresetFile (const juce::File& target, double cycles, double depth, const PointList& shape)
{
    return writeText (target, lfoPresetToJson (cycles, depth, shape));
}

juce::Result writeWaveformFile (const juce::File& target, const PointList& points)
{
    return writeText (target, waveformToJson (points));
}

LfoPresetReadResult parseLfoPreset (const void* data, size_t numBytes)
{
    LfoPresetReadResult result;
    const auto parsed = parseObject (data, numBytes, result.error);
    if (! result.wasOk())
        return result;

    // Refers into the object that parsed keeps alive, so it must not outlive parsed.
    const auto& object = *parsed.getDynamicObject();
    const double sliderLimit = 1.0e9; // far beyond both sliders, which clamp what they get
    if (! readNumber (object, Keys::cycles, result.cycles, sliderLimit)
        || ! readNumber (object, Keys::depth, result.depth, sliderLimit))
    {
        result.error = "\"cycles\" or \"depth\" is not a usable number";
        return result;
    }

    // A shape that is missing, not an array or empty is no error: the preset then brings only its
    // cycles and depth.
    if (auto* list = object.getProperty (Keys::shape).getArray(); list != nullptr && ! list->isEmpty())
        result.error = readPointList (*list, result.shape);

    if (! result.wasOk())
        result.shape.clear();
    return result;
}

LfoPresetReadResult readLfoPresetFile (const juce::File& file)
{
    return readFile<LfoPresetReadResult> (file, [] (const void* d, size_t n) { return parseLfoPreset (d, n); });
}

WaveformReadResult parseWaveform (const void* data, size_t numBytes)
{
    WaveformReadResult result;
    const auto parsed = parseObject (data, numBytes, result.error);
    if (! result.wasOk())
        return result;

    auto* list = parsed.getDynamicObject()->getProperty (Keys::points).getArray();
    // Unlike a preset, a waveform has nothing to offer without points, so an empty list is an
    // error here.
    if (list == nullptr || list->isEmpty())
    {
        result.error = "the file holds no waveform points";
        return result;
    }

    result.error = readPointList (*list, result.points);
    if (! result.wasOk())
        result.points.clear();
    return result;
}

WaveformReadResult readWaveformFile (const juce::File& file)
{
    return readFile<WaveformReadResult> (file, [] (const void* d, size_t n) { return parseWaveform (d, n); });
}
