/*
 * Keeps the user's preferences in memory and in one JSON file. Construction reads the file and
 * then makes sure there is a session id; reading passes a size check, a nesting check and the
 * parser before each value is tested or clamped on its own, so one bad value doesn't cost the
 * others. Saving goes the other way, building the whole JSON tree and replacing the file.
 * Shortcuts and modifiers live in the ShortcutManager but travel in the same file. The lock is
 * recursive because saving and loading call further methods that take it again.
 */
#include "settings/AppSettings.h"
#include "engine/JsonNesting.h"
#include "platform/AtomicFileWrite.h"

#include <cmath>
#include <limits>
#include <optional>

namespace
{
// settings.json is a handful of keys; anything far larger is not ours and is not read.
constexpr juce::int64 maximumFileSize = 8 * 1024 * 1024;

// The framework's JSON parser recurses once per nesting level, so a file of many thousand
// opening brackets would exhaust the stack. Our own file nests three levels deep.
constexpr int maximumNestingDepth = 64;


// Kinds of value with no sensible reading as a number or a flag; the readers below answer them
// with the default.
bool isStructured (const juce::var& v)
{
    return v.isArray() || v.isObject() || v.isMethod() || v.isBinaryData();
}

// A JSON null parses to a void value, so it counts as absent too.
bool isAbsent (const juce::var& v)
{
    return v.isVoid() || v.isUndefined();
}

// A JSON number, or a number written as text, as a double. Absent keys, arrays, objects,
// text that is not a number and NaN give no value, so the caller uses its default.
std::optional<double> readNumber (const juce::var& v)
{
    if (isAbsent (v) || isStructured (v))
        return std::nullopt;

    double d = 0.0;

    if (v.isString())
    {
        const auto text = v.toString().trim();
        // The conversion below stops at the first character it can't use, so "12px" would pass as
        // 12 without this test.
        if (text.isEmpty() || ! text.containsOnly ("0123456789+-.eE"))
            return std::nullopt;
        d = text.getDoubleValue();
    }
    else if (v.isInt() || v.isBool())
    {
        // A flag counts as a number here: true reads as 1 and false as 0.
        d = (double) (int) v;
    }
    else if (v.isInt64())
    {
        d = (double) (juce::int64) v;
    }
    else
    {
        d = (double) v;
    }

    // NaN fails both range comparisons in readInt and would reach its cast to int, which is
    // undefined for it.
    if (std::isnan (d))
        return std::nullopt;

    return d;
}

// Truncates like the framework's conversion to int, but saturates instead of overflowing.
int readInt (const juce::var& v, int fallback)
{
    const auto d = readNumber (v);
    if (! d)
        return fallback;

    // Rounds towards zero, so 2.9 gives 2 and -2.9 gives -2. The limits are tested while the value
    // is still a double, because casting one that doesn't fit is undefined: 1e300 becomes the
    // largest int, which a caller's clamp then brings into range.
    const auto t = std::trunc (*d);
    if (t <= (double) std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (t >= (double) std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return (int) t;
}

// Sets no limits of its own: a huge or infinite value comes back as it is, so callers clamp the
// result.
double readDouble (const juce::var& v, double fallback)
{
    return readNumber (v).value_or (fallback);
}

// Text follows the framework's conversion: "true", "yes" and "1" are true, while "on" is false.
bool readBool (const juce::var& v, bool fallback)
{
    if (isAbsent (v) || isStructured (v))
        return fallback;
    return (bool) v;
}

// A value outside the list gives the fallback, not its nearest neighbour.
int oneOf (int value, std::initializer_list<int> allowed, int fallback)
{
    for (auto a : allowed)
        if (value == a)
            return value;
    return fallback;
}

// The form juce::Uuid::toString() produces: 32 lower-case hex digits without dashes.
bool isValidSessionId (const juce::String& id)
{
    return id.length() == 32 && id.containsOnly ("0123456789abcdef");
}

// The heartbeat and the update check send requests here, so only a plain http(s) address
// with a host is taken from the file.
bool isValidServiceUrl (const juce::String& text)
{
    if (! (text.startsWith ("https://") || text.startsWith ("http://")))
        return false;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        // Refuses control characters, line breaks and spaces anywhere in the address.
        const auto c = p.getAndAdvance();
        if (c <= 0x20 || c == 0x7f)
            return false;
    }

    return juce::URL (text).getDomain().isNotEmpty();
}

juce::StringArray readScanPaths (const juce::var& v)
{
    juce::StringArray paths;

    if (const auto* array = v.getArray())
    {
        for (const auto& element : *array)
        {
            if (! element.isString())
                continue;

            const auto text = element.toString();
            if (text.isEmpty())
                continue;

            // An absolute path stays as it is and a relative one is resolved against the working
            // directory. Folders that don't exist at this moment are dropped, so the next save
            // leaves them out as well.
            const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (text);
            if (folder.isDirectory())
                paths.add (folder.getFullPathName());
        }
    }

    return paths;
}
} // namespace

//==============================================================================
AppSettings& AppSettings::getInstance()
{
    static AppSettings instance (getSettingsFile(), ShortcutManager::getInstance());
    return instance;
}

// Also creates the folder, so asking for the path has an effect on disk.
juce::File AppSettings::getSettingsFile()
{
    auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    if (base.getFullPathName().isEmpty())
        base = juce::File::getSpecialLocation (juce::File::tempDirectory);

    const auto folder = base.getChildFile ("Kestrelune");
    folder.createDirectory();
    return folder.getChildFile ("settings.json");
}

AppSettings::AppSettings (const juce::File& file, ShortcutManager& shortcuts)
    : settingsFile (file), shortcutManager (shortcuts)
{
    // An empty file means settings held in memory only: nothing is loaded, no session id is made,
    // and save() returns false.
    if (settingsFile == juce::File())
        return;

    // Loading has to come first: ensureSessionId() saves when it finds no id, and would overwrite
    // the stored settings with defaults before they were read.
    load();
    ensureSessionId();
}

//==============================================================================
void AppSettings::load()
{
    const std::lock_guard<std::recursive_mutex> guard (lock);

    if (settingsFile == juce::File() || ! settingsFile.existsAsFile())
        return;

    // Tested before the file is loaded, so an oversized one never takes up memory; the cap also
    // keeps the byte count below within an int.
    if (settingsFile.getSize() > maximumFileSize)
        return;

    juce::MemoryBlock bytes;
    if (! settingsFile.loadFileAsData (bytes))
        return;

    loadFromJsonText (juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()));
}

void AppSettings::loadFromJsonText (const juce::String& text)
{
    // Must run before the parse, since the parser is what recurses.
    if (jsonNestsDeeperThan (text, maximumNestingDepth))
        return;

    const auto parsed = juce::JSON::parse (text);
    // Text that doesn't parse gives a void value and leaves the current settings alone. Valid JSON
    // that isn't an object, such as [], goes on and resets the fields that have a default.
    if (isAbsent (parsed))
        return;

    loadFromJson (parsed);
}

void AppSettings::loadFromJson (const juce::var& parsed)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);

    // Reading a key of something that is not an object gives nothing, so every field then
    // takes its absent-key default.
    auto get = [&parsed] (const char* key) {
        return parsed.isObject() ? parsed.getProperty (key, {}) : juce::var();
    };

    customScanPaths = readScanPaths (get ("customScanPaths"));

    // Unlike the fields around it, a missing or empty folder keeps the current value.
    const auto midiDirectory = get ("defaultMidiDirectory");
    if (midiDirectory.isString() && midiDirectory.toString().isNotEmpty())
        defaultMidiDirectory = midiDirectory.toString();

    const auto storedSession = get ("sessionId");
    // A malformed id becomes empty, which ensureSessionId() takes as the sign to make a new one.
    sessionId = (storedSession.isString() && isValidSessionId (storedSession.toString()))
                    ? storedSession.toString()
                    : juce::String();

    showQuickStartOnOpen = readBool (get ("showQuickStartOnOpen"), true);
    // Only two modes exist; the panels and mouse handling index their labels with it.
    rightClickMode = juce::jlimit (0, 1, readInt (get ("rightClickMode"), 0));
    // A percentage: 250 is stored as 200, and 150.9 as 150.
    uiScale = juce::jlimit (100, 200, readInt (get ("uiScale"), 100));
    showSynthQuickStart = readBool (get ("showSynthQuickStart"), true);
    // 36 isn't in the list, so it becomes 48.
    pitchBendRange = oneOf (readInt (get ("pitchBendRange"), 48), { 12, 24, 48, 96 }, 48);
    followOffset = juce::jlimit (0.0, 4.0, readDouble (get ("followOffset"), 0.0));
    trackpadScrollSpeed = (float) juce::jlimit (1.0, 5.0, readDouble (get ("trackpadScrollSpeed"), 3.0));
    autoExpandTimeline = readBool (get ("autoExpandTimeline"), false);
    hideGhostsDuringPlayback = readBool (get ("hideGhostsDuringPlayback"), false);
    keyAnalysisBars = oneOf (readInt (get ("keyAnalysisBars"), 4), { 1, 4, 8, 16, 32 }, 4);
    cameraFollowSmoothing = (float) juce::jlimit (0.0, 1.0, readDouble (get ("cameraFollowSmoothing"), 0.5));
    cameraRightClickFollow = readBool (get ("cameraRightClickFollow"), true);
    cameraShakeAmount = (float) juce::jlimit (0.0, 1.0, readDouble (get ("cameraShakeAmount"), 0.0));

    const auto url = get ("serviceBaseUrl");
    serviceBaseUrl = (url.isString() && isValidServiceUrl (url.toString())) ? url.toString()
                                                                             : juce::String (defaultServiceBaseUrl);

    // Without an object under its key, the manager isn't called and keeps the bindings it has.
    const auto shortcuts = get ("shortcuts");
    if (shortcuts.isObject())
        shortcutManager.loadFromJson (shortcuts);

    const auto modifiers = get ("modifiers");
    if (modifiers.isObject())
        shortcutManager.loadModifiersFromJson (modifiers);
}

//==============================================================================
juce::var AppSettings::toJson() const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);

    auto* object = new juce::DynamicObject();
    // The var takes a counted reference at once, so the object is freed on whichever way out is
    // taken.
    juce::var root (object);

    juce::Array<juce::var> paths;
    for (const auto& path : customScanPaths)
        paths.add (path);
    object->setProperty ("customScanPaths", paths);

    if (defaultMidiDirectory.isNotEmpty())
        object->setProperty ("defaultMidiDirectory", defaultMidiDirectory);
    if (sessionId.isNotEmpty())
        object->setProperty ("sessionId", sessionId);

    object->setProperty ("showQuickStartOnOpen", showQuickStartOnOpen);
    object->setProperty ("rightClickMode", (int) rightClickMode);
    object->setProperty ("uiScale", (int) uiScale);
    object->setProperty ("showSynthQuickStart", showSynthQuickStart);
    object->setProperty ("pitchBendRange", (int) pitchBendRange);
    object->setProperty ("followOffset", followOffset);
    object->setProperty ("trackpadScrollSpeed", (double) trackpadScrollSpeed);
    object->setProperty ("autoExpandTimeline", autoExpandTimeline);
    object->setProperty ("hideGhostsDuringPlayback", hideGhostsDuringPlayback);
    object->setProperty ("keyAnalysisBars", (int) keyAnalysisBars);
    object->setProperty ("cameraFollowSmoothing", (double) cameraFollowSmoothing);
    object->setProperty ("cameraRightClickFollow", cameraRightClickFollow);
    object->setProperty ("cameraShakeAmount", (double) cameraShakeAmount);

    // The default address is left out, so a file without the key follows whatever default the
    // program has when it loads.
    if (serviceBaseUrl != defaultServiceBaseUrl)
        object->setProperty ("serviceBaseUrl", serviceBaseUrl);

    const auto shortcuts = shortcutManager.createShortcutsJson();
    // Relies on the manager returning an object even when it has nothing to store; an empty one is
    // not written.
    if (shortcuts.getDynamicObject()->getProperties().size() > 0)
        object->setProperty ("shortcuts", shortcuts);

    const auto modifiers = shortcutManager.createModifiersJson();
    if (modifiers.getDynamicObject()->getProperties().size() > 0)
        object->setProperty ("modifiers", modifiers);

    return root;
}

juce::String AppSettings::toJsonText() const
{
    return juce::JSON::toString (toJson(), true);
}

bool AppSettings::save()
{
    // Held from building the text until the file is replaced, so two saves through this object
    // can't overlap.
    const std::lock_guard<std::recursive_mutex> guard (lock);

    if (settingsFile == juce::File())
        return false;

    const auto text = toJsonText();

    return replaceFileAtomically (settingsFile, [&text] (juce::OutputStream& out)
    {
        out.setNewLineString ("\r\n");
        // Written as UTF-8 without a byte-order mark; the result tells the replacing function
        // whether the write succeeded.
        return out.writeText (text, false, false, "\r\n");
    });
}

void AppSettings::ensureSessionId()
{
    // Held across the test and the assignment, so two threads can't each make an id.
    const std::lock_guard<std::recursive_mutex> guard (lock);

    if (sessionId.isNotEmpty())
        return;

    sessionId = juce::Uuid().toString();
    // Saved right away so that the next start finds the same id.
    save();
}

juce::String AppSettings::getSessionId() const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return sessionId;
}

//==============================================================================
void AppSettings::setRightClickMode (int mode)
{
    // The same limits as in loadFromJson(), so a value set here survives a reload unchanged.
    rightClickMode = juce::jlimit (0, 1, mode);
    save();
}

// Each call rewrites the whole file, so it suits a finished choice better than every step of a
// drag.
void AppSettings::setUiScale (int percent)
{
    uiScale = juce::jlimit (100, 200, percent);
    save();
}

