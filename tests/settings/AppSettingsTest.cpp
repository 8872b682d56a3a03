/*
 * Checks how AppSettings reads, validates and writes its JSON settings, and how the bindings of a
 * ShortcutManager travel in the same file. The fixture-based tests put a settings.json in a
 * scratch folder, build AppSettings on it, since construction does the loading, and then read the
 * file back as raw JSON. The AppSettingsLoad tests pass an empty juce::File and feed text straight
 * to loadFromJsonText, so they touch no disk. Tests that prepare a file have to write it before
 * the AppSettings object is built. The manager handed to the constructor stays linked to the
 * settings: later edits to it appear in the next save().
 */
#include "settings/AppSettings.h"
#include "settings/ShortcutManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

namespace
{
// Every test works in a folder of its own under the temporary folder, never on the
// user's real settings.json.
class AppSettingsFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // getNonexistentChildFile picks a name that is not in use yet, so a folder left behind by
        // an interrupted run is not picked up again.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("kestrelune_settings_test", "");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without
        // its folder.
        ASSERT_TRUE (folder.createDirectory());
        settingsFile = folder.getChildFile ("settings.json");
    }

    // Runs after a failed test body too, so it cannot assume that the test put the folder back in
    // order.
    void TearDown() override
    {
        // Write permission comes back first, recursively, because a folder that a test left
        // read-only would refuse the deletion of its contents.
        folder.setReadOnly (false, true);
        folder.deleteRecursively();
    }

    // The ASSERT inside leaves only this helper: after a failed write the test is marked as
    // failed, but its body runs on.
    void writeSettings (const juce::String& text)
    {
        ASSERT_TRUE (settingsFile.replaceWithText (text));
    }

    // Goes through the framework's parser instead of AppSettings, so the checks see what is really
    // on disk. Text that does not parse gives a void var, whose properties are void as well; a
    // missing key therefore reads as empty text and not as an error.
    juce::var readSettingsJson() const
    {
        return juce::JSON::parse (settingsFile.loadFileAsString());
    }

    juce::File folder;
    juce::File settingsFile;
    // Tests edit this manager after AppSettings was built on it and expect save() to write the
    // edits. As a fixture member it outlives the settings objects, which are locals of the test
    // bodies.
    ShortcutManager shortcuts;
};

bool isLowerHex32 (const juce::String& s)
{
    // The length test is needed besides containsOnly, which also accepts an empty string.
    // Upper-case hex digits are refused.
    return s.length() == 32 && s.containsOnly ("0123456789abcdef");
}

// The names come in the order in which the object holds them, which for parsed JSON is the order
// in the text. Comparing the result with a list thus checks the order of the keys as well as their
// presence. Anything but an object gives an empty list.
juce::StringArray propertyNames (const juce::var& object)
{
    juce::StringArray names;
    if (auto* o = object.getDynamicObject())
        for (const auto& p : o->getProperties())
            names.add (p.name.toString());
    return names;
}

// The fields that a damaged file must leave at their defaults (the trackpad speed is
// checked separately: it depends on whether the text was JSON at all).
void expectDefaultsExceptTrackpad (const AppSettings& s)
{
    EXPECT_TRUE (s.customScanPaths.isEmpty());
    EXPECT_TRUE (s.defaultMidiDirectory.isEmpty());
    EXPECT_TRUE (s.showQuickStartOnOpen);
    EXPECT_EQ (s.rightClickMode, 0);
    EXPECT_EQ (s.uiScale, 100);
    EXPECT_TRUE (s.showSynthQuickStart);
    EXPECT_EQ (s.pitchBendRange, 48);
    EXPECT_DOUBLE_EQ (s.followOffset, 0.0);
    EXPECT_FALSE (s.autoExpandTimeline);
    EXPECT_FALSE (s.hideGhostsDuringPlayback);
    EXPECT_EQ (s.keyAnalysisBars, 4);
    EXPECT_FLOAT_EQ (s.cameraFollowSmoothing, 0.5f);
    EXPECT_TRUE (s.cameraRightClickFollow);
    EXPECT_FLOAT_EQ (s.cameraShakeAmount, 0.0f);
    EXPECT_EQ (s.serviceBaseUrl, juce::String (AppSettings::defaultServiceBaseUrl));
}
} // namespace

// With no file to read, construction alone has to supply the defaults, make a session id and
// create the file; save() is not called here.
TEST_F (AppSettingsFileTest, NoFileKeepsDefaultsAndWritesSessionId)
{
    AppSettings settings (settingsFile, shortcuts);

    expectDefaultsExceptTrackpad (settings);
    // 4.0 is the speed when no JSON was read at all. A file that parses but lacks the key gives
    // 3.0 instead, as the next test shows, so the two defaults must not be merged.
    EXPECT_FLOAT_EQ (settings.trackpadScrollSpeed, 4.0f);
    EXPECT_TRUE (isLowerHex32 (settings.sessionId)) << settings.sessionId;

    ASSERT_TRUE (settingsFile.existsAsFile());
    const auto text = settingsFile.loadFileAsString();
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto json = readSettingsJson();
    EXPECT_EQ (json["sessionId"].toString(), settings.sessionId);
    ASSERT_TRUE (json["customScanPaths"].isArray());
    EXPECT_EQ (json["customScanPaths"].size(), 0);
    // The exact list also proves what is left out: defaultMidiDirectory, serviceBaseUrl, shortcuts
    // and modifiers are missing while they hold their defaults. customScanPaths is written even
    // when it is empty.
    EXPECT_EQ (propertyNames (json),
               juce::StringArray ({ "customScanPaths", "sessionId", "showQuickStartOnOpen", "rightClickMode",
                                    "uiScale", "showSynthQuickStart", "pitchBendRange", "followOffset",
                                    "trackpadScrollSpeed", "autoExpandTimeline", "hideGhostsDuringPlayback",
                                    "keyAnalysisBars", "cameraFollowSmoothing", "cameraRightClickFollow",
                                    "cameraShakeAmount" }));
}

TEST_F (AppSettingsFileTest, EmptyObjectReadsAbsentKeyDefaultsAndMakesSessionId)
{
    writeSettings ("{}");
    AppSettings settings (settingsFile, shortcuts);

    expectDefaultsExceptTrackpad (settings);
    // The text is valid JSON without this key, so the absent-key default of 3.0 applies and not
    // the 4.0 of a missing file.
    EXPECT_FLOAT_EQ (settings.trackpadScrollSpeed, 3.0f);
    EXPECT_TRUE (isLowerHex32 (settings.sessionId));
    // The new id must already be in the file, or the next start would make a different one.
    EXPECT_EQ (readSettingsJson()["sessionId"].toString(), settings.sessionId);
}

TEST_F (AppSettingsFileTest, StoredSessionIdIsKeptAndMalformedOneReplaced)
{
    writeSettings (R"({"sessionId": "0123456789abcdef0123456789abcdef"})");
    AppSettings kept (settingsFile, shortcuts);
    EXPECT_EQ (kept.sessionId, "0123456789abcdef0123456789abcdef");

    // The escaped quotes keep this valid JSON, with quotes and a comma inside the value. It is the
    // form of the id that fails here, not the parsing.
    writeSettings (R"({"sessionId": "not-an-id\" , \"x"})");
    AppSettings replaced (settingsFile, shortcuts);
    EXPECT_TRUE (isLowerHex32 (replaced.sessionId)) << replaced.sessionId;
    // The replacement is written during construction, so the malformed id is gone from the file
    // without a call to save().
    EXPECT_EQ (readSettingsJson()["sessionId"].toString(), replaced.sessionId);
}

//==============================================================================
struct ValueCase
{
    const char* json;
    // Reads one field and widens it to double, so that a single table can hold int, float and
    // double settings.
    std::function<double (const AppSettings&)> field;
    double expected;
};

TEST (AppSettingsLoad, ValuesAreValidatedOnLoad)
{
    auto uiScale = [] (const AppSettings& s) { return (double) s.uiScale; };
    auto bend = [] (const AppSettings& s) { return (double) s.pitchBendRange; };
    auto bars = [] (const AppSettings& s) { return (double) s.keyAnalysisBars; };
    auto follow = [] (const AppSettings& s) { return s.followOffset; };
    auto trackpad = [] (const AppSettings& s) { return (double) s.trackpadScrollSpeed; };
    auto smoothing = [] (const AppSettings& s) { return (double) s.cameraFollowSmoothing; };
    auto shake = [] (const AppSettings& s) { return (double) s.cameraShakeAmount; };
    auto rightClick = [] (const AppSettings& s) { return (double) s.rightClickMode; };

    // Two rules are mixed here. Ranged values are clamped to the nearer end: uiScale 250 becomes
    // 200 and 50 becomes 100. pitchBendRange and keyAnalysisBars accept only certain values and
    // otherwise fall back to their default: a bend of 36 becomes 48 although 12 and 96 are both
    // accepted, and 2 bars become 4. Text that is no number counts as an absent key, so a trackpad
    // speed of "fast" gives 3.
    const ValueCase cases[] = {
        { R"({"uiScale": 250})", uiScale, 200 },
        { R"({"uiScale": 50})", uiScale, 100 },
        { R"({"uiScale": 150})", uiScale, 150 },
        { R"({"uiScale": "150"})", uiScale, 150 },          // a number written as text
        { R"({"uiScale": 150.9})", uiScale, 150 },          // truncated like an int conversion
        { R"({"uiScale": 1e300})", uiScale, 200 },          // far beyond int range
        { R"({"uiScale": -99999999999})", uiScale, 100 },
        { R"({"pitchBendRange": 36})", bend, 48 },
        { R"({"pitchBendRange": 96})", bend, 96 },
        { R"({"pitchBendRange": 12})", bend, 12 },
        { R"({"pitchBendRange": 1e20})", bend, 48 },
        { R"({"keyAnalysisBars": 2})", bars, 4 },
        { R"({"keyAnalysisBars": 32})", bars, 32 },
        { R"({"followOffset": -1})", follow, 0 },
        { R"({"followOffset": 7.5})", follow, 4 },
        { R"({"followOffset": 2.5})", follow, 2.5 },
        { R"({"followOffset": "nan"})", follow, 0 },
        { R"({"trackpadScrollSpeed": 9})", trackpad, 5 },
        { R"({"trackpadScrollSpeed": 0})", trackpad, 1 },
        { R"({"trackpadScrollSpeed": "fast"})", trackpad, 3 },
        { R"({"cameraFollowSmoothing": -0.5})", smoothing, 0 },
        { R"({"cameraShakeAmount": 3})", shake, 1 },
        { R"({"cameraShakeAmount": 1e999})", shake, 1 },
        // Only two right-click modes exist; anything else would index past their labels.
        { R"({"rightClickMode": 5})", rightClick, 1 },
        { R"({"rightClickMode": -3})", rightClick, 0 },
        { R"({"rightClickMode": 1})", rightClick, 1 },
    };

    for (const auto& c : cases)
    {
        // A new manager and new settings for each row keep a value loaded by one row from
        // satisfying the next.
        ShortcutManager shortcuts;
        // An empty juce::File means there is nothing to load or save, so the object starts from
        // its defaults and only the row's text can change them.
        AppSettings settings (juce::File(), shortcuts);
        settings.loadFromJsonText (c.json);
        // A NaN in the field fails this comparison, because no difference from NaN is within the
        // tolerance; the "nan" row relies on that.
        EXPECT_NEAR (c.field (settings), c.expected, 1e-6) << c.json;
    }
}

TEST (AppSettingsLoad, BooleansUseTheFrameworkConversion)
{
    ShortcutManager shortcuts;
    AppSettings settings (juce::File(), shortcuts);
    // Each value is the opposite of the field's default, so a key that was skipped would show up.
    // Between them the four cover a number, a text and a real boolean.
    settings.loadFromJsonText (R"({"showQuickStartOnOpen": 0, "autoExpandTimeline": "true",
                                   "hideGhostsDuringPlayback": 1, "cameraRightClickFollow": false})");

    EXPECT_FALSE (settings.showQuickStartOnOpen);
    EXPECT_TRUE (settings.autoExpandTimeline);
    EXPECT_TRUE (settings.hideGhostsDuringPlayback);
    EXPECT_FALSE (settings.cameraRightClickFollow);
}

TEST (AppSettingsLoad, DamagedTextLoadsDefaultsWithoutCrashing)
{
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    juce::Random random (20240611);
    juce::MemoryBlock noise (4096);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);

    // Nesting this deep would exhaust the stack of a parser that recursed without a limit. Neither
    // text is ever closed, so both must end up as "not JSON", with a trackpad speed of 4.0.
    const auto deepArray = juce::String::repeatedString ("[", 200000);
    const auto deepObject = "{\"shortcuts\":" + juce::String::repeatedString ("{\"a\":", 100000);

    struct Case
    {
        juce::String text;
        float trackpad;   // 4.0 when the text is not JSON, 3.0 when it parses
    };

    // A bare 5 or null counts as no JSON, whereas a top-level array parses and merely has none of
    // the keys, hence 3.0. A uiScale inside an array is not looked for, and [150] is not unwrapped
    // to 150. The last two rows hold known keys with values of the wrong type, each of which must
    // leave its own field at the default.
    const Case cases[] = {
        { juce::String::createStringFromData (noise.getData(), (int) noise.getSize()), 4.0f },
        { "", 4.0f },
        { "5", 4.0f },
        { "null", 4.0f },
        { "{\"uiScale\": 150", 4.0f },   // truncated
        { deepArray, 4.0f },
        { deepObject, 4.0f },
        { "[1, 2, 3]", 3.0f },
        { "[{\"uiScale\": 150}]", 3.0f },
        { R"({"customScanPaths": "/tmp", "uiScale": [150], "showQuickStartOnOpen": {},
              "pitchBendRange": "abc", "followOffset": {"a": 1}, "keyAnalysisBars": null,
              "autoExpandTimeline": [true], "defaultMidiDirectory": 7, "sessionId": 12,
              "serviceBaseUrl": ["https://example.invalid"], "shortcuts": [1], "modifiers": "alt"})", 3.0f },
        { R"({"customScanPaths": [{}, [], 1, null, true, ""]})", 3.0f },
    };

    for (const auto& c : cases)
    {
        ShortcutManager shortcuts;
        AppSettings settings (juce::File(), shortcuts);
        settings.loadFromJsonText (c.text);

        // Only the start of the text goes into the trace, since the nested cases run to hundreds
        // of thousands of characters.
        SCOPED_TRACE (c.text.substring (0, 60));
        expectDefaultsExceptTrackpad (settings);
        EXPECT_FLOAT_EQ (settings.trackpadScrollSpeed, c.trackpad);
        // Loading also feeds the shortcut manager, so damaged "shortcuts" and "modifiers" values
        // must leave no binding half changed.
        for (int id : getShortcutCommandOrder())
            EXPECT_TRUE (shortcuts.isDefault (id));
        for (int id : getModifierActionOrder())
            EXPECT_TRUE (shortcuts.isDefaultModifier (id));
    }
}

TEST_F (AppSettingsFileTest, RandomBytesInTheFileAreReplacedOnSave)
{
    juce::Random random (7);
    juce::MemoryBlock noise (1000);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);
    // The bytes are written raw and not through a juce::String, so sequences that are not valid
    // text reach the loader as they would from a damaged disk file.
    ASSERT_TRUE (settingsFile.replaceWithData (noise.getData(), noise.getSize()));

    AppSettings settings (settingsFile, shortcuts);
    expectDefaultsExceptTrackpad (settings);
    // Construction has to make a session id and save it, and that save replaces the noise with a
    // proper object.
    EXPECT_TRUE (readSettingsJson().isObject());
}

TEST (AppSettingsLoad, ServiceBaseUrlAcceptsOnlyHttpAddresses)
{
    const struct
    {
        const char* json;
        const char* expected;
    } cases[] = {
        { R"({"serviceBaseUrl": "https://updates.example.invalid"})", "https://updates.example.invalid" },
        { R"({"serviceBaseUrl": "http://127.0.0.1:8080"})", "http://127.0.0.1:8080" },
        { R"({"serviceBaseUrl": "ftp://example.invalid"})", AppSettings::defaultServiceBaseUrl },
        { R"({"serviceBaseUrl": "https://"})", AppSettings::defaultServiceBaseUrl },
        { R"({"serviceBaseUrl": "https://a b"})", AppSettings::defaultServiceBaseUrl },
        { R"({"serviceBaseUrl": 5})", AppSettings::defaultServiceBaseUrl },
    };

    for (const auto& c : cases)
    {
        ShortcutManager shortcuts;
        AppSettings settings (juce::File(), shortcuts);
        settings.loadFromJsonText (c.json);
        EXPECT_EQ (settings.serviceBaseUrl, juce::String (c.expected)) << c.json;
    }
}

//==============================================================================
TEST_F (AppSettingsFileTest, ScanPathsKeepOnlyExistingFolders)
{
    const auto existing = folder.getChildFile ("vst3");
    ASSERT_TRUE (existing.createDirectory());
    // This folder is never created; its path is only listed.
    const auto missing = folder.getChildFile ("gone");

    // The object is reference counted: the var made from it for writeSettings takes it over and
    // deletes it, so there is no delete here.
    auto* root = new juce::DynamicObject();
    root->setProperty ("customScanPaths",
                       juce::Array<juce::var> { missing.getFullPathName(), existing.getFullPathName() });
    // Building the text through the JSON writer escapes whatever characters the temporary path
    // contains.
    writeSettings (juce::JSON::toString (juce::var (root), true));

    AppSettings settings (settingsFile, shortcuts);
    EXPECT_EQ (settings.customScanPaths, juce::StringArray (existing.getFullPathName()));

    // The text had no session id, so construction also saved, and the filtered list has replaced
    // the stored one: the missing folder is gone from the file as well as from memory.
    const auto written = readSettingsJson()["customScanPaths"];
    ASSERT_EQ (written.size(), 1);
    EXPECT_EQ (written[0].toString(), existing.getFullPathName());
}

TEST_F (AppSettingsFileTest, FloatSettingsAreWrittenAsTheDoubleOfTheFloat)
{
    AppSettings settings (settingsFile, shortcuts);
    // Assigning the field writes nothing by itself, unlike the setters, so save() has to follow.
    settings.cameraShakeAmount = 0.38f;
    settings.save();

    const double written = readSettingsJson()["cameraShakeAmount"];
    // 0.38f is really about 0.379999995, and the comparison is exact. The file must therefore
    // carry enough digits to give back that very double, not a rounded 0.38.
    EXPECT_EQ (written, (double) 0.38f);
    EXPECT_NE (written, 0.38);
}

TEST_F (AppSettingsFileTest, SettersClampAndSave)
{
    AppSettings settings (settingsFile, shortcuts);
    // There is no save() in this test: the values found in the file prove that the setters write
    // by themselves, and that they clamp first (400 to 200, -2 to 0).
    settings.setUiScale (400);
    settings.setRightClickMode (-2);

    const auto json = readSettingsJson();
    EXPECT_EQ ((int) json["uiScale"], 200);
    EXPECT_EQ ((int) json["rightClickMode"], 0);
}

TEST_F (AppSettingsFileTest, KeysAreWrittenInOrderOnOneLine)
{
    AppSettings settings (settingsFile, shortcuts);
    // These four changes bring in the keys that are left out at their defaults, so the list below
    // shows the place of each optional key among the 15 constant ones.
    settings.defaultMidiDirectory = "/music/midi";
    settings.serviceBaseUrl = "https://updates.example.invalid";
    shortcuts.setKey (ShortcutCommand::toolCut, 'x');
    shortcuts.setModifier (ModifierAction::highlightSelect, ModifierKind::alt);
    ASSERT_TRUE (settings.save());

    const auto text = settingsFile.loadFileAsString();
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.startsWith ("{\"customScanPaths\": []"));

    const auto json = readSettingsJson();
    EXPECT_EQ (propertyNames (json),
               juce::StringArray ({ "customScanPaths", "defaultMidiDirectory", "sessionId", "showQuickStartOnOpen",
                                    "rightClickMode", "uiScale", "showSynthQuickStart", "pitchBendRange",
                                    "followOffset", "trackpadScrollSpeed", "autoExpandTimeline",
                                    "hideGhostsDuringPlayback", "keyAnalysisBars", "cameraFollowSmoothing",
                                    "cameraRightClickFollow", "cameraShakeAmount", "serviceBaseUrl", "shortcuts",
                                    "modifiers" }));
    EXPECT_EQ (json["modifiers"]["highlightSelect"].toString(), "alt");
    EXPECT_EQ (json["shortcuts"]["toolCut"]["key"].toString(), "x");
}

TEST_F (AppSettingsFileTest, BindingsAreWrittenOnlyWhenTheyDiffer)
{
    AppSettings settings (settingsFile, shortcuts);
    // Construction has already written the file, so the untouched bindings can be checked without
    // a save().
    auto json = readSettingsJson();
    EXPECT_FALSE (json.hasProperty ("shortcuts"));
    EXPECT_FALSE (json.hasProperty ("modifiers"));

    // No default binding uses Q, so quickJoin is the only command that changes. A key in use would
    // be taken from its owner, which would then be listed too.
    shortcuts.setKey (ShortcutCommand::quickJoin, 'q');
    settings.save();
    json = readSettingsJson();
    EXPECT_TRUE (json.hasProperty ("shortcuts"));
    EXPECT_FALSE (json.hasProperty ("modifiers"));
    // Only the changed binding is listed.
    EXPECT_EQ (propertyNames (json["shortcuts"]), juce::StringArray ("quickJoin"));

    // Going back to the defaults must remove the whole "shortcuts" object, not leave the old entry
    // or an empty one behind.
    shortcuts.resetToDefaults();
    settings.save();
    EXPECT_FALSE (readSettingsJson().hasProperty ("shortcuts"));
}

TEST_F (AppSettingsFileTest, ReboundToolKeySurvivesReload)
{
    {
        AppSettings settings (settingsFile, shortcuts);
        // V belongs to toolPencil by default, so this one call changes two commands.
        shortcuts.setKey (ShortcutCommand::toolPoint, 'V');
        shortcuts.clearAltKey (ShortcutCommand::toolSelect);
        shortcuts.setModifier (ModifierAction::addPitchPoints, ModifierKind::rawctrl);
        ASSERT_TRUE (settings.save());
    }

    // A second manager starts from the defaults, so any other binding checked below can only have
    // come from the file.
    ShortcutManager reloaded;
    AppSettings settings (settingsFile, reloaded);

    EXPECT_EQ (reloaded.getBinding (ShortcutCommand::toolPoint).key, 'v');
    // toolPencil was not edited directly; it lost V to toolPoint. That loss has to be stored as
    // well, while its alternative M stays.
    EXPECT_EQ (reloaded.getBinding (ShortcutCommand::toolPencil).key, 0);
    EXPECT_EQ (reloaded.getBinding (ShortcutCommand::toolPencil).altKey, 'm');
    EXPECT_EQ (reloaded.getKeyDisplayText (ShortcutCommand::toolPencil), "/M");
    EXPECT_EQ (reloaded.getBinding (ShortcutCommand::toolSelect).key, 'e');
    EXPECT_EQ (reloaded.getBinding (ShortcutCommand::toolSelect).altKey, 0);
    EXPECT_EQ (reloaded.getModifierBinding (ModifierAction::addPitchPoints).modifier, ModifierKind::rawctrl);
}

TEST_F (AppSettingsFileTest, ClearedAlternativeKeyIsSavedAsEmptyText)
{
    AppSettings settings (settingsFile, shortcuts);
    shortcuts.clearAltKey (ShortcutCommand::toolPencil);
    ASSERT_TRUE (settings.save());

    const auto entry = readSettingsJson()["shortcuts"]["toolPencil"];
    EXPECT_EQ (entry["key"].toString(), "v");
    // Presence is checked separately because a missing property would also read as empty text. The
    // difference matters on loading: an absent "alt" keeps the default alternative, so M would
    // come back, while an empty one clears it.
    ASSERT_TRUE (entry.hasProperty ("alt"));
    EXPECT_EQ (entry["alt"].toString(), "");
}

//==============================================================================
TEST_F (AppSettingsFileTest, FailedReplaceKeepsWhatWasThere)
{
    // A folder stands where the file should be and cannot be replaced by a file.
    ASSERT_TRUE (settingsFile.getChildFile ("keep.txt").create());

    // create() made the missing parent folder too, so settings.json is now a folder with something
    // in it. Construction has to get past that without throwing.
    AppSettings settings (settingsFile, shortcuts);
    EXPECT_FALSE (settings.save());

    EXPECT_TRUE (settingsFile.isDirectory());
    EXPECT_TRUE (settingsFile.getChildFile ("keep.txt").existsAsFile());
    // No temporary file is left beside it.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST_F (AppSettingsFileTest, UnwritableFolderKeepsTheOldFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";

    writeSettings (R"({"uiScale": 150})");
    AppSettings settings (settingsFile, shortcuts);
    ASSERT_TRUE (folder.setReadOnly (true));

    settings.setUiScale (200);

    folder.setReadOnly (false);
    EXPECT_EQ (settingsFile.loadFileAsString(), R"({"uiScale": 150})");
}

TEST (AppSettingsLoad, SettingsWithoutFileNeverWrite)
{
    ShortcutManager shortcuts;
    AppSettings settings (juce::File(), shortcuts);
    EXPECT_FALSE (settings.save());
    // Without a file an id is still made, but it lives only in memory.
    settings.ensureSessionId();
    EXPECT_TRUE (isLowerHex32 (settings.getSessionId()));
}
