/*
 * Checks the note file's JSON code against JUCE's in both directions, using pseudo-random notes
 * from fixed seeds. In one direction the text from notesToMpeJson is parsed by JUCE and compared
 * with the reference object through sameJson, then read back by parseMpeJson and compared with the
 * original notes. In the other, JUCE writes the reference object and parseMpeJson reads it. A last
 * table feeds hand-written text to both parsers and checks that they agree on accepting it and
 * that parseMpeJson gives the listed values.
 */
#include "formats/MpeJsonFile.h"
#include "tests/support/NoteEquality.h"
#include "tests/support/MpeJsonText.h"
#include "tests/formats/MpeJsonReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

// The note file's own writer and reader against the framework's JSON writer and parser.
namespace
{
// Notes with every stored field set, values inside the ranges the reader keeps them to. With
// `decimal` set, numbers have at most six significant digits (what the framework's writer keeps
// exactly); otherwise they are any double in range.
NoteList randomNotes (unsigned seed, bool decimal)
{
    // All the lambdas below draw from this one generator, so adding, removing or reordering a draw
    // changes every later value for the same seed. The distributions may also give other numbers
    // with another standard library.
    std::mt19937 rng (seed);
    const auto integer = [&] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (rng); };
    const auto number = [&] (double lo, double hi)
    {
        const auto v = std::uniform_real_distribution<double> (lo, hi) (rng);
        if (! decimal)
            return v;
        // Scales so that six significant digits stand before the decimal point: 123.456789 has
        // exponent 2, is multiplied by 1000 and comes back as 123.457. The lower bound of 0.001
        // keeps log10 away from zero.
        const auto scale = std::pow (10.0, 5 - (int) std::floor (std::log10 (std::max (std::abs (v), 1.0e-3))));
        // Clamped because rounding can move a value to the edge of its range, and one beyond it
        // would be limited by the reader and no longer compare equal.
        return std::clamp (std::round (v * scale) / scale, lo, hi);
    };
    const auto curve = [&] (double lo, double hi, double handleY, bool alwaysHandles)
    {
        PointList points;
        // Zero points is a possible outcome, so empty curves are covered too. Times are drawn
        // independently, so the points are in no particular time order.
        for (int i = integer (0, 6); i > 0; --i)
        {
            PitchPoint p;
            p.time = number (0.0, 1.0);
            p.value = number (lo, hi);
            // Points that skip this block keep the default handles, so one curve can mix points
            // with and without handles of their own.
            if (alwaysHandles || integer (0, 1) == 1)
            {
                p.handleInX = number (-1.0, 0.0);
                p.handleInY = number (-handleY, handleY);
                p.handleOutX = number (0.0, 1.0);
                p.handleOutY = number (-handleY, handleY);
                p.handlesBroken = integer (0, 1) == 1;
            }
            points.push_back (p);
        }
        return points;
    };

    NoteList notes;
    for (int i = integer (0, 20); i > 0; --i)
    {
        NoteData n;
        n.noteNumber = integer (0, 127);
        n.startBeat = number (0.0, 1.0e4);
        n.lengthBeats = number (0.0, 64.0);
        n.velocity = integer (1, 127);
        n.releaseVelocity = integer (0, 127);
        n.ghosted = integer (0, 1) == 1;
        // Pitch spans -128 to 128 while the other three curves stay within 0 to 1; the handle
        // heights follow the same limits.
        n.pitchPoints = curve (-128.0, 128.0, 128.0, false);
        n.pressurePoints = curve (0.0, 1.0, 1.0, false);
        n.slidePoints = curve (0.0, 1.0, 1.0, false);
        n.panPoints = curve (0.0, 1.0, 1.0, false);
        n.pressureEdited = integer (0, 1) == 1;
        n.slideEdited = integer (0, 1) == 1;
        n.panEdited = integer (0, 1) == 1;
        notes.push_back (n);
    }
    return notes;
}

// Two parsed JSON values equal: numbers (and booleans) by value, the rest by kind and content.
::testing::AssertionResult sameJson (const juce::var& a, const juce::var& b, const std::string& path)
{
    // Integers and doubles count as one kind, so 1 equals 1.0. The comparison is exact, without
    // tolerance, because a written number must parse back to the same double.
    const auto isNumber = [] (const juce::var& v) { return v.isInt() || v.isInt64() || v.isDouble(); };
    if (isNumber (a) && isNumber (b))
        return (double) a == (double) b ? ::testing::AssertionSuccess()
                                        : ::testing::AssertionFailure() << path << ": " << (double) a << " vs " << (double) b;
    if (a.isArray() && b.isArray())
    {
        if (a.size() != b.size())
            return ::testing::AssertionFailure() << path << ": " << a.size() << " vs " << b.size() << " elements";
        // The path grows with each level, so a failure names its place, such as
        // root.notes[2].noteNumber. The first difference ends the comparison.
        for (int i = 0; i < a.size(); ++i)
            if (auto r = sameJson (a[i], b[i], path + "[" + std::to_string (i) + "]"); ! r)
                return r;
        return ::testing::AssertionSuccess();
    }
    if (auto* x = a.getDynamicObject())
    {
        auto* y = b.getDynamicObject();
        if (y == nullptr || x->getProperties().size() != y->getProperties().size())
            return ::testing::AssertionFailure() << path << ": objects differ in size";
        for (int i = 0; i < x->getProperties().size(); ++i)
        {
            const auto name = x->getProperties().getName (i);
            // Members are compared by position, so the same members in another order count as
            // different. The size check above keeps index i valid in both objects.
            if (y->getProperties().getName (i) != name)
                return ::testing::AssertionFailure() << path << ": member " << i << " is " << y->getProperties().getName (i).toString()
                                                     << ", expected " << name.toString();
            if (auto r = sameJson (x->getProperty (name), y->getProperty (name), path + "." + name.toString().toStdString()); ! r)
                return r;
        }
        return ::testing::AssertionSuccess();
    }
    // Reached by strings, booleans, null and mismatched kinds. Text alone is not enough: the
    // string "1" and the number 1 print alike, and only the isString test separates them.
    return a.isBool() == b.isBool() && a.isString() == b.isString() && a.toString() == b.toString()
               ? ::testing::AssertionSuccess()
               : ::testing::AssertionFailure() << path << ": " << a.toString() << " vs " << b.toString();
}

MpeJsonReadResult readText (const juce::String& text)
{
    // The length is in UTF-8 bytes without the terminating zero, not in characters, which differ
    // once the text leaves ASCII.
    return parseMpeJson (text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace

// Our text, read by the framework's parser, is the framework's own form of the same notes, with
// every number the exact value; and our reader reads it back as the notes written.
TEST (MpeJsonDifferential, OurTextIsTheFrameworksFormAndReadsBackExactly)
{
    for (unsigned seed = 1; seed <= 30; ++seed)
    {
        const auto notes = randomNotes (seed, false);
        MpeLoopSettings loop;
        // Even seeds use -1.0. Odd ones give fractions such as 0.1 * 3 = 0.30000000000000004,
        // which survive only if the writer keeps all 17 digits.
        loop.loopEndBeat = seed % 2 == 0 ? -1.0 : 0.1 * seed;
        loop.loopEndManual = seed % 3 == 0;
        loop.loopCount = 1.0 + seed;

        const auto text = notesToMpeJson (notes, loop);
        juce::var parsed;
        ASSERT_TRUE (juce::JSON::parse (text, parsed).wasOk()) << "seed " << seed;
        // The reference object goes first, because sameJson reports the names of its first
        // argument as the expected ones.
        EXPECT_TRUE (sameJson (MpeJsonReference::notesToMpeJsonObject (notes, loop), parsed, "root")) << "seed " << seed;

        const auto read = readText (text);
        ASSERT_TRUE (read.error.isEmpty()) << read.error;
        EXPECT_TRUE (sameNotes (notes, read.notes)) << "seed " << seed;
        EXPECT_EQ (read.loop.loopEndBeat, loop.loopEndBeat);
        EXPECT_EQ (read.loop.loopEndManual, loop.loopEndManual);
        EXPECT_EQ (read.loop.loopCount, loop.loopCount);
    }
}

// The framework's writer (fifteen digits, "1.0" for one, its own escapes) read by our reader:
// the same notes.
TEST (MpeJsonDifferential, TheFrameworksTextReadsBackAsTheSameNotes)
{
    for (unsigned seed = 100; seed < 130; ++seed)
    {
        // Uses the short decimal numbers: the framework's writer would round an arbitrary double,
        // and the notes would then differ without any fault of the reader.
        const auto notes = randomNotes (seed, true);
        const MpeLoopSettings loop;
        const auto text = juce::JSON::toString (MpeJsonReference::notesToMpeJsonObject (notes, loop), true);

        const auto read = readText (text);
        ASSERT_TRUE (read.error.isEmpty()) << read.error;
        EXPECT_TRUE (sameNotes (notes, read.notes)) << "seed " << seed;
    }
}

// Forms the framework's parser accepts and our writer never produces, read alike: the values
// our reader takes are the ones the framework's var conversions give.
TEST (MpeJsonDifferential, HandWrittenFormsReadAsTheFrameworkReadsThem)
{
    struct Case
    {
        const char* name;
        const char* text;
        int noteNumber;
        double startBeat;
        bool ghosted;
    };
    // The expected values are those after our reader has limited them. "- 3" parses as -3 and
    // becomes beat 0.0; 4294967296 is 2^32, which would wrap to 0 in 32 bits but must give note
    // 127 and beat 1.0e6. With a repeated member the last one counts, so the ghosted pair true, 0
    // ends as false.
    const Case cases[] = {
        { "numbers as strings", R"({"notes": [{"noteNumber": "61", "startBeat": "2.5", "ghosted": "yes"}]})", 61, 2.5, true },
        { "single quotes", R"({'notes': [{"noteNumber": 62}]})", 0, 0.0, false },
        { "later member wins", R"({"notes": [{"noteNumber": 1, "noteNumber": 63, "ghosted": true, "ghosted": 0}]})", 63, 0.0, false },
        { "trailing commas", R"({"notes": [{"noteNumber": 64, "startBeat": 1e1,},],})", 64, 10.0, false },
        { "minus and blanks", R"({"notes": [{"noteNumber": 65, "startBeat": - 3}]})", 65, 0.0, false },
        { "fraction truncated", R"({"notes": [{"noteNumber": 66.9, "startBeat": 0.000001}]})", 66, 0.000001, false },
        { "escapes", "{\"notes\": [{\"note\\u004eumber\": 67, \"ghosted\": \"\\t TRUE\"}]}", 67, 0.0, true },
        { "booleans as numbers", R"({"notes": [{"noteNumber": true, "startBeat": true, "ghosted": 2}]})", 1, 1.0, true },
        { "null is missing", R"({"notes": [{"noteNumber": null, "startBeat": null, "ghosted": null}]})", 0, 0.0, false },
        { "arrays read as zero", R"({"notes": [{"noteNumber": [5], "startBeat": {"a": 1}}]})", 0, 0.0, false },
        { "text after the object", R"({"notes": [{"noteNumber": 68}]} trailing words)", 68, 0.0, false },
        { "large integer", R"({"notes": [{"noteNumber": 4294967296, "startBeat": 4294967296}]})", 127, 1.0e6, false },
    };

    for (const auto& c : cases)
    {
        juce::var framework;
        const bool frameworkReads = juce::JSON::parse (c.text, framework).wasOk();
        const auto read = readText (c.text);
        // Both parsers must agree on whether the text is acceptable at all, before any value is
        // looked at.
        EXPECT_EQ (frameworkReads, read.error.isEmpty()) << c.name << ": " << read.error;

        const auto notesVar = framework["notes"];
        if (! notesVar.isArray())
        {
            // Where the framework finds no notes array, our reader must either refuse the text or
            // return no notes. The row's expected values are skipped then.
            EXPECT_TRUE (read.notes.empty() || ! read.error.isEmpty()) << c.name;
            continue;
        }
        // Fatal, since the checks below read notes[0].
        ASSERT_EQ (read.notes.size(), 1u) << c.name;
        EXPECT_EQ (read.notes[0].noteNumber, c.noteNumber) << c.name;
        EXPECT_EQ (read.notes[0].startBeat, c.startBeat) << c.name;
        EXPECT_EQ (read.notes[0].ghosted, c.ghosted) << c.name;
    }
}
