/*
 * Checks how LFO presets and waveforms turn into JSON and back: round trips, the exact bytes
 * written, the refusal of bad input and the listing of preset files. Tests that write files do so
 * in a folder of their own, while the parsing tests hand text or raw bytes straight to the
 * parsers. The two formats share the point layout but keep it under different keys, "shape" and
 * "points". They also treat missing points differently: a preset is accepted with an empty shape,
 * a waveform is refused.
 */
#include "generators/LfoFiles.h"

#include "generators/PointAssertions.h"
#include "support/Points.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Gives a test its own folder and deletes it with its contents when the test ends, also when a
// failed ASSERT returns early. The member initialiser picks an unused name before the constructor
// body creates the folder.
struct TempFolder
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("lfo-files", "", false);
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
};

LfoPresetReadResult parsePresetText (const juce::String& text)
{
    // The pointer belongs to the caller's string, which outlives this call. The length comes from
    // strlen, so text with a zero byte inside would be cut there; such input has to go to the
    // parser directly, as in RawBytesAreCheckedBeforeParsing.
    const auto utf8 = text.toRawUTF8();
    return parseLfoPreset (utf8, std::strlen (utf8));
}

WaveformReadResult parseWaveformText (const juce::String& text)
{
    const auto utf8 = text.toRawUTF8();
    return parseWaveform (utf8, std::strlen (utf8));
}

// The arguments of pt are time, value, incoming handle x and y, outgoing handle x and y, then the
// broken flag. Numbers such as 0.1 and -0.03 have no exact binary form, so an exact comparison
// after a round trip notices lost digits.
const PointList sampleShape { pt (0, 0, 0, 0, 0.0625, 0.5), pt (0.25, 1, -0.125, 0.25, 0.1, -0.3, true),
                              pt (0.75, -0.875, -0.03, 0.0, 0.02, 0.0), pt (1, 0, -0.0625, -0.5, 0, 0) };

TEST (LfoFiles, PresetRoundTripKeepsEverything)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("wobble.kqlfop");
    ASSERT_TRUE (writeLfoPresetFile (file, 6.3, 0.7, sampleShape).wasOk());
    const auto read = readLfoPresetFile (file);
    ASSERT_TRUE (read.wasOk()) << read.error;
    EXPECT_EQ (read.cycles, 6.3);
    EXPECT_EQ (read.depth, 0.7);
    expectSamePoints (read.shape, sampleShape);

    // Numbers of awkward binary form survive too.
    const PointList odd { pt (0, 0.1 + 0.2), pt (1.0 / 3.0, -2.0 / 3.0, -0.0001, 1e-7, 0.00012345678901234, 123.456) };
    // Writing to the same file again also shows that an existing preset is replaced: the second
    // read finds two points instead of the four of sampleShape.
    ASSERT_TRUE (writeLfoPresetFile (file, 1.0 / 7.0, 11.9, odd).wasOk());
    const auto again = readLfoPresetFile (file);
    ASSERT_TRUE (again.wasOk()) << again.error;
    EXPECT_DOUBLE_EQ (again.cycles, 1.0 / 7.0);
    ASSERT_EQ (again.shape.size(), 2u);
    EXPECT_DOUBLE_EQ (again.shape[1].time, 1.0 / 3.0);
    // A writer with a fixed, small number of decimals would pass the simpler values and lose
    // digits here.
    EXPECT_DOUBLE_EQ (again.shape[1].handleOutX, 0.00012345678901234);
}

TEST (LfoFiles, WaveformRoundTripKeepsEverything)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("shape.kqwav");
    ASSERT_TRUE (writeWaveformFile (file, sampleShape).wasOk());
    const auto read = readWaveformFile (file);
    ASSERT_TRUE (read.wasOk()) << read.error;
    expectSamePoints (read.points, sampleShape);
}

TEST (LfoFiles, PresetTextIsTheFrameworksMultiLineJsonWithCrLf)
{
    // Whole numbers keep their ".0", every point field is written even when it is zero or false,
    // and no line break follows the last brace. The comparison covers the whole text, so a change
    // in key order or indentation fails too.
    const auto text = lfoPresetToJson (4.0, 2.0, { pt (0.25, 1.0), pt (1.0, -0.5, -0.125, 0.0, 0.0, 0.0, true) });
    const char* expected = "{\r\n"
                           "  \"version\": 1,\r\n"
                           "  \"cycles\": 4.0,\r\n"
                           "  \"depth\": 2.0,\r\n"
                           "  \"shape\": [\r\n"
                           "    {\r\n"
                           "      \"t\": 0.25,\r\n"
                           "      \"v\": 1.0,\r\n"
                           "      \"hix\": 0.0,\r\n"
                           "      \"hiy\": 0.0,\r\n"
                           "      \"hox\": 0.0,\r\n"
                           "      \"hoy\": 0.0,\r\n"
                           "      \"hb\": false\r\n"
                           "    },\r\n"
                           "    {\r\n"
                           "      \"t\": 1.0,\r\n"
                           "      \"v\": -0.5,\r\n"
                           "      \"hix\": -0.125,\r\n"
                           "      \"hiy\": 0.0,\r\n"
                           "      \"hox\": 0.0,\r\n"
                           "      \"hoy\": 0.0,\r\n"
                           "      \"hb\": true\r\n"
                           "    }\r\n"
                           "  ]\r\n"
                           "}";
    EXPECT_EQ (text, juce::String (expected));

    // A waveform puts its points before the version, the reverse of a preset, so only the start
    // and the end are compared here.
    const auto wave = waveformToJson ({ pt (0, 0) });
    EXPECT_TRUE (wave.startsWith ("{\r\n  \"points\": [\r\n    {\r\n      \"t\": 0.0,\r\n")) << wave;
    EXPECT_TRUE (wave.endsWith ("    }\r\n  ],\r\n  \"version\": 1\r\n}")) << wave;
}

TEST (LfoFiles, WrittenBytesHaveNoByteOrderMarkAndOnlyCrLf)
{
    TempFolder temp;
    // The preset has to come first: both files share one folder, and the file count below expects
    // 1 after the first pass and 2 after the second.
    for (bool preset : { true, false })
    {
        const auto file = temp.folder.getChildFile (preset ? "a.kqlfop" : "a.kqwav");
        ASSERT_TRUE ((preset ? writeLfoPresetFile (file, 4, 2, sampleShape) : writeWaveformFile (file, sampleShape)).wasOk());
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        const auto* b = static_cast<const unsigned char*> (bytes.getData());
        // Must stop the test on failure, because the lines below read the first three bytes
        // without another check.
        ASSERT_GT (bytes.getSize(), 3u);
        EXPECT_EQ (b[0], '{');
        EXPECT_EQ (b[1], '\r');
        EXPECT_EQ (b[2], '\n');
        // The test i > 0 comes first so that b[i - 1] is not read before the start of the block.
        for (size_t i = 0; i < bytes.getSize(); ++i)
            if (b[i] == '\n')
                ASSERT_TRUE (i > 0 && b[i - 1] == '\r') << "lone line feed at " << i;
        EXPECT_EQ (temp.folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(),
                   preset ? 1 : 2)
            << "no temporary file left behind";
    }
}

TEST (LfoFiles, FailedWriteIsReportedAndKeepsTheOldFile)
{
    TempFolder temp;
    // An ordinary file stands where the target's parent folder should be, so nothing can be
    // created below it and both writers have to report failure.
    const auto blocker = temp.folder.getChildFile ("not-a-folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    EXPECT_TRUE (writeLfoPresetFile (blocker.getChildFile ("p.kqlfop"), 4, 2, sampleShape).failed());
    EXPECT_TRUE (writeWaveformFile (blocker.getChildFile ("w.kqwav"), sampleShape).failed());

    // A target that cannot be replaced (a folder with contents in its place) stays as it was.
    const auto folderInTheWay = temp.folder.getChildFile ("taken.kqlfop");
    // create() also makes the missing parent, so "taken.kqlfop" becomes a folder that is not
    // empty. The check on "inside" proves that the failed write did not clear it away.
    ASSERT_TRUE (folderInTheWay.getChildFile ("inside").create().wasOk());
    EXPECT_TRUE (writeLfoPresetFile (folderInTheWay, 4, 2, sampleShape).failed());
    EXPECT_TRUE (folderInTheWay.getChildFile ("inside").existsAsFile());
}

TEST (LfoFiles, WaveformVersionIsNotRead)
{
    // A later number, no version at all and text in its place are all accepted, so the version
    // cannot be used to turn a waveform away.
    for (const char* version : { "\"version\": 2,", "", "\"version\": \"new\"," })
    {
        const auto text = juce::String ("{") + version + "\"points\": [{\"t\": 0, \"v\": 0.5}, {\"t\": 1, \"v\": -0.5, \"hb\": true}]}";
        const auto read = parseWaveformText (text);
        ASSERT_TRUE (read.wasOk()) << version << " " << read.error;
        ASSERT_EQ (read.points.size(), 2u);
        EXPECT_EQ (read.points[0].value, 0.5);
        EXPECT_EQ (read.points[0].handleOutY, 0.0) << "missing numbers read as 0";
        EXPECT_TRUE (read.points[1].handlesBroken);
    }
}

TEST (LfoFiles, PresetWithOnlyCyclesKeepsTheShape)
{
    const auto read = parsePresetText ("{\"cycles\": 8}");
    ASSERT_TRUE (read.wasOk()) << read.error;
    EXPECT_EQ (read.cycles, 8.0);
    // A missing depth reads as 0 and a missing shape as an empty list, and neither is an error.
    // Callers can tell by the empty list that the preset brings no shape.
    EXPECT_EQ (read.depth, 0.0);
    EXPECT_TRUE (read.shape.empty());

    // An empty array, a number and a single object in place of the array all count as no shape,
    // and the other numbers are still read.
    for (const char* shape : { "\"shape\": []", "\"shape\": 3", "\"shape\": {\"t\": 0}" })
    {
        const auto r = parsePresetText (juce::String ("{\"cycles\": 2, \"depth\": 5, ") + shape + "}");
        ASSERT_TRUE (r.wasOk()) << shape << " " << r.error;
        EXPECT_EQ (r.depth, 5.0);
        EXPECT_TRUE (r.shape.empty()) << shape;
    }
}

TEST (LfoFiles, ElementThatIsNotAnObjectIsAPointOfZeros)
{
    // The 7 is kept as a point at time 0 instead of being dropped, so the list has two entries and
    // the times 0 and 0.5 are still in order.
    const auto read = parsePresetText ("{\"shape\": [7, {\"t\": 0.5, \"v\": 1}]}");
    ASSERT_TRUE (read.wasOk()) << read.error;
    ASSERT_EQ (read.shape.size(), 2u);
    EXPECT_EQ (read.shape[0].time, 0.0);
    EXPECT_EQ (read.shape[0].value, 0.0);
}

// One refused input. An "@" in the text stands for the key of the point array, which the test
// fills in for each format.
struct BadFile
{
    const char* name;
    juce::String text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadFile.
// Failures then show the short name instead of the raw bytes of the struct.
void PrintTo (const BadFile& c, std::ostream* os)
{
    *os << c.name;
}

class LfoBadFiles : public ::testing::TestWithParam<BadFile>
{
};

// Spreads the times as i / n, so they rise and stay below 1: for n = 1025 the last is 1024 / 1025,
// written 0.999024. The number of points is then the one thing left to refuse.
juce::String manyPoints (int n)
{
    juce::String s ("[");
    for (int i = 0; i < n; ++i)
        s << (i > 0 ? "," : "") << "{\"t\": " << juce::String ((double) i / n, 6) << "}";
    return s + "]";
}

// Every bad file is refused as a whole, with a reason, by both readers.
TEST_P (LfoBadFiles, AreRefusedWithAReason)
{
    const auto& c = GetParam();
    const auto preset = parsePresetText (c.text.replace ("@", "shape"));
    EXPECT_FALSE (preset.wasOk()) << c.name;
    // A refused file must not hand over the points read before the fault, as in "unsorted", where
    // the first three elements are well formed.
    EXPECT_TRUE (preset.shape.empty());
    const auto wave = parseWaveformText (c.text.replace ("@", "points"));
    EXPECT_FALSE (wave.wasOk()) << c.name;
    EXPECT_TRUE (wave.points.empty());
}

// 1e999 is beyond the range of a double, while 1e300 is finite and still refused, so checking for
// infinity alone is not enough. The tests are named by index because GoogleTest does not allow the
// spaces in the case names.
INSTANTIATE_TEST_SUITE_P (
    Cases, LfoBadFiles,
    ::testing::Values (BadFile { "empty", "" }, BadFile { "not JSON", "{\"@\": [" },
                       BadFile { "an array", "[{\"t\": 0}]" }, BadFile { "a number", "42" },
                       BadFile { "time above 1", "{\"@\": [{\"t\": 0}, {\"t\": 1.5}]}" },
                       BadFile { "negative time", "{\"@\": [{\"t\": -0.1}, {\"t\": 1}]}" },
                       BadFile { "unsorted", "{\"@\": [{\"t\": 0}, {\"t\": 0.7}, {\"t\": 0.3}, {\"t\": 1}]}" },
                       BadFile { "infinite value", "{\"@\": [{\"t\": 0, \"v\": 1e999}]}" },
                       BadFile { "huge handle", "{\"@\": [{\"t\": 0, \"hox\": 1e300}]}" },
                       BadFile { "text for a number", "{\"@\": [{\"t\": \"0.5\"}]}" },
                       BadFile { "boolean for a number", "{\"@\": [{\"t\": 0, \"v\": true}]}" },
                       BadFile { "object for hb", "{\"@\": [{\"t\": 0, \"hb\": {}}]}" },
                       BadFile { "too many points", "{\"@\": " + manyPoints (1025) + "}" },
                       BadFile { "deep nesting", juce::String::repeatedString ("[", 5000) },
                       BadFile { "not UTF-8", juce::String::fromUTF8 ("{\"@\": [{\"t\": 0}]}") + "\xff" }),
    [] (const auto& info) { return "case" + std::to_string (info.index); });

TEST (LfoFiles, PresetNumbersMustBeNumbers)
{
    EXPECT_FALSE (parsePresetText ("{\"cycles\": \"8\"}").wasOk());
    EXPECT_FALSE (parsePresetText ("{\"depth\": 1e999}").wasOk());
    // An explicit null is refused, unlike a missing key, which reads as 0.
    EXPECT_FALSE (parsePresetText ("{\"cycles\": null}").wasOk());
    // Out of the sliders' ranges is fine: the sliders clamp.
    const auto far = parsePresetText ("{\"cycles\": 500, \"depth\": -3}");
    ASSERT_TRUE (far.wasOk());
    EXPECT_EQ (far.cycles, 500.0);
}

TEST (LfoFiles, WaveformWithoutPointsIsRefused)
{
    for (const char* text : { "{}", "{\"points\": []}", "{\"points\": 1}", "{\"version\": 1}" })
        EXPECT_FALSE (parseWaveformText (text).wasOk()) << text;
}

TEST (LfoFiles, RawBytesAreCheckedBeforeParsing)
{
    // Up to the embedded zero this is a complete waveform, so a parser that stopped there would
    // accept it. sizeof minus 1 drops just the terminator the compiler adds and keeps the inner
    // zero and the brace after it.
    const char withZero[] = "{\"points\": [{\"t\": 0}]}\0{";
    EXPECT_FALSE (parseWaveform (withZero, sizeof (withZero) - 1).wasOk());
    // A leading UTF-8 byte order mark is accepted on reading, although the writers put none.
    const char bom[] = "\xef\xbb\xbf{\"points\": [{\"t\": 0}]}";
    EXPECT_TRUE (parseWaveform (bom, sizeof (bom) - 1).wasOk());
    EXPECT_FALSE (parseWaveform (nullptr, 0).wasOk());
    std::vector<char> big (LfoFileLimits::maxFileBytes + 1, ' ');
    EXPECT_FALSE (parseWaveform (big.data(), big.size()).wasOk());
}

TEST (LfoFiles, MissingOrOversizedFilesAreRefused)
{
    TempFolder temp;
    EXPECT_FALSE (readLfoPresetFile (temp.folder.getChildFile ("none.kqlfop")).wasOk());
    EXPECT_FALSE (readWaveformFile (temp.folder).wasOk()) << "a folder is not a file";

    const auto big = temp.folder.getChildFile ("big.kqwav");
    {
        // The inner scope closes the stream, so all bytes are on disk before the file is read
        // back.
        juce::FileOutputStream out (big);
        ASSERT_TRUE (out.openedOk());
        out.writeRepeatedByte (' ', LfoFileLimits::maxFileBytes + 10);
    }
    EXPECT_FALSE (readWaveformFile (big).wasOk());
}

TEST (LfoFiles, PresetFolderLivesInTheDocumentsAndIsCreated)
{
    // Takes no folder argument, so this test works on the real location and leaves the folder in
    // place.
    const auto folder = getLfoPresetFolder();
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder.getFileName(), "LFO Presets");
    EXPECT_EQ (folder.getParentDirectory().getFileName(), "Kestrelune");
}

TEST (LfoFiles, PresetListingTakesOnlyPresetFilesOfTheFolderItself)
{
    TempFolder temp;
    for (auto name : { "a.kqlfop", "b.kqlfop", "c.kqwav", "d.txt" })
        ASSERT_TRUE (temp.folder.getChildFile (name).replaceWithText ("{}"));
    ASSERT_TRUE (temp.folder.getChildFile ("sub").createDirectory().wasOk());
    ASSERT_TRUE (temp.folder.getChildFile ("sub/e.kqlfop").replaceWithText ("{}"));
    // A folder whose name ends in the preset extension must be left out too, so matching the name
    // alone is not enough.
    ASSERT_TRUE (temp.folder.getChildFile ("folder.kqlfop").createDirectory().wasOk());

    juce::StringArray names;
    for (const auto& f : findLfoPresetFiles (temp.folder))
        names.add (f.getFileName());
    // Sorted so that the test does not depend on the order in which the file system lists the
    // files.
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (","), "a.kqlfop,b.kqlfop");
}
} // namespace
