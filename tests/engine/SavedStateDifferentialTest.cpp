/*
 * Fills a processor with settings and notes drawn from a seed, saves it, sends the saved bytes
 * through JUCE's XML parser and writer, and loads the result into a second, fresh processor. The
 * two sides are then compared twice: note by note, and byte by byte on the state each processor
 * saves. The last two tests use fixed texts instead and take what JUCE reads from them as the
 * expected value. All random values of a document come from one generator, so the order of the
 * draws is part of what a seed means: a draw added or moved changes the values that follow it.
 */
#include "engine/Processor.h"
#include "hosting/SoundEngines.h"
#include "engine/SavedState.h"
#include "engine/XmlBlockReader.h"
#include "NoteXmlText.h"
#include "tests/support/NoteEquality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

// The saved state's own writer and reader against the framework's: random documents written by
// one side and read by the other must come back as the same document.
namespace
{
// Random documents. With `decimal` set, every number has at most six significant digits, the
// precision of the framework's writer; otherwise numbers are any double in their range.
class RandomDocument
{
public:
    RandomDocument (unsigned seed, bool decimal) : rng (seed), decimal (decimal) {}

    // Overwrites the notes, view, transport settings, synth and saved designs of p. Parameter
    // slots and recent plugin paths are only added to, so p should be a newly made processor if
    // the seed alone is to decide the document.
    void fill (KestreluneAudioProcessor& p)
    {
        NoteList notes;
        // Zero is a possible count, so some seeds save a document without notes.
        const int count = integer (0, 12);
        for (int i = 0; i < count; ++i)
            notes.push_back (note());
        p.noteStore.replaceAll (std::move (notes));

        // This is a copy: the edits below reach the processor only through setViewState at the
        // end.
        auto view = p.getViewState();
        view.editor.width = integer (600, 2000);
        view.editor.height = integer (400, 1200);
        view.loop.endBeat = number (-1.0, 1.0e4);
        view.loop.endManual = flag();
        view.scale.highlight = flag();
        view.scale.root = integer (0, 11);
        view.scale.mode = integer (0, 11);
        view.scale.lock = flag();
        view.scale.predictor = flag();
        // A multiple of 1/8 up to 1.0e4 is at most 80000 eighths, well inside a float's 24-bit
        // significand, so the cast loses nothing.
        view.viewport.scrollBeat = (float) eighths (0.0, 1.0e4);
        view.viewport.scrollRow = (float) eighths (0.0, 128.0);
        view.viewport.zoomX = (float) eighths (0.125, 1000.0);
        view.viewport.zoomY = (float) eighths (0.125, 1000.0);
        view.viewport.follow = integer (0, 3);
        view.join.length = number (0.0, 1.0e4);
        view.join.randomize = flag();
        view.join.randomMin = number (0.0, 1.0e4);
        view.join.randomMax = number (0.0, 1.0e4);
        view.display.noteWidthFactor = (float) number (0.0, 10.0);
        view.display.pitchPointSize = (float) number (0.0, 200.0);
        // Takes all 32 bits of a draw, so the top byte varies as well and values above the signed
        // int range turn up.
        view.display.playheadColour = (uint32_t) rng();
        view.display.playheadOpacity = (float) number (0.0, 1.0);
        view.display.spaceBarToHost = flag();
        view.display.cleanInterface = flag();
        view.display.reveal = flag();
        view.grid.triplet = flag();
        view.grid.visible = flag();
        view.grid.opacity = (float) number (0.0, 1.0);
        view.tools.tool = integer (0, 7);
        view.tools.playStartMarker = number (0.0, 1.0e7);
        view.tools.expressionLaneHeight = integer (0, 2000);
        view.tools.noteLength = number (1.0 / 64.0, 1.0e4);
        view.tools.keyboardOctave = integer (0, 8);
        view.ramp.depth = number (-1000.0, 1000.0);
        view.ramp.time = number (0.0, 1.0e4);
        view.ramp.extendMidi = flag();
        view.ramp.atEnd = flag();
        view.strum.amount = number (0.0, 1.0e4);
        view.strum.direction = integer (0, 2);
        view.strum.keepEnds = flag();
        p.setViewState (view);

        p.loopStartBar = number (1.0, 1.0e6);
        p.loopCount = number (1.0, 1.0e6);
        p.outputEnabled = flag();
        p.midiOutputEnabled = flag();
        p.internalAudioEnabled = flag();
        p.mpePitchBendRange = integer (1, 96);
        p.triggerNote = integer (-1, 127);

        auto& synth = soundEngines (p).builtInSynth;
        synth.setWaveform (integer (0, 4));
        synth.setOctave (integer (-3, 3));
        synth.setSemitones (integer (-12, 12));
        synth.setUnisonVoices (integer (1, 7));
        synth.setDetune (number (0.0, 100.0));
        synth.setLevelDb ((float) eighths (-60.0, 12.0));
        synth.setAttack (number (0.0, 10.0));
        synth.setHold (number (0.0, 10.0));
        synth.setDecay (number (0.0, 10.0));
        synth.setSustain (number (0.0, 1.0));
        synth.setRelease (number (0.0, 10.0));
        synth.setFilterEnabled (flag());
        synth.setFilterType (integer (0, 4));
        synth.setFilterCutoff (number (20.0, 20000.0));
        synth.setFilterResonance (number (0.0, 1.0));
        synth.setFilterDrive (number (0.0, 1.0));

        p.savedDesigns.clear();
        // The count is drawn once, in the loop's initialiser; drawing it in the condition would
        // use up a random value on every pass. Braced initialisers are evaluated left to right, so
        // the name, two colours and flag of a design come from the generator in that fixed order.
        for (int i = integer (0, 3); i > 0; --i)
            p.savedDesigns.push_back ({ text(), (uint32_t) rng(), (uint32_t) rng(), flag() });

        for (int i = integer (0, 2); i > 0; --i)
        {
            // Both passes may draw the same index, in which case the second mapping is applied to
            // the slot already mapped.
            const int index = integer (0, KestreluneAudioProcessor::numParameterSlots - 1);
            p.mapParameterSlot (index, integer (0, 500), text());
            auto* slot = p.getParameterSlot (index);
            auto callback = std::move (slot->onValueChanged); // only the slot's value, nothing driven
            slot->setValueNotifyingHost ((float) eighths (0.0, 1.0));
            slot->onValueChanged = std::move (callback);
        }

        for (int i = integer (0, 2); i > 0; --i)
            soundEngines (p).pluginHost.rememberRecentPluginPath ("/synths/" + text (false) + ".vst3");
    }

private:
    // Both ends are included, which is why callers picking an index pass the size minus one.
    int integer (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (rng); }
    bool flag() { return integer (0, 1) == 1; }

    // One draw is made whether or not the result is rounded, so the decimal flag does not shift
    // the values drawn later.
    double number (double lo, double hi)
    {
        const auto v = std::uniform_real_distribution<double> (lo, hi) (rng);
        if (! decimal)
            return v;
        // Scales so that six digits stand before the point, rounds, and scales back: 1234.5678 has
        // a floored log10 of 3, so the scale is 100 and the result 1234.57. The 1.0e-3 minimum
        // keeps log10 away from zero; smaller values simply keep fewer digits, 0.0001234567
        // becoming 0.00012346.
        const auto scale = std::pow (10.0, 5 - (int) std::floor (std::log10 (std::max (std::abs (v), 1.0e-3))));
        // The clamp guarantees that rounding cannot carry a value past the limits the caller asked
        // for.
        return std::clamp (std::round (v * scale) / scale, lo, hi);
    }

    // Exact in binary and in short decimal text alike (the float settings are stored as floats).
    double eighths (double lo, double hi) { return std::clamp (std::round (number (lo, hi) * 8.0) / 8.0, lo, hi); }

    // Names with every kind of character a writer must escape. (Element text, such as a path,
    // never keeps a carriage return: the framework's parser reads one there as a line feed.)
    juce::String text (bool withCarriageReturn = true)
    {
        // The last piece is plain text that looks like an escape: its ampersand has to be escaped
        // again, or the reader would hand back a bare "&".
        static const char* const pieces[] = { "Lead", " & ", "<Pad>", "\"quoted\"", "'single'", "tab\there",
                                              "line\nbreak", "cr\rhere", u8"\u00e9t\u00e9", u8"\u2713", u8"\U0001D11E",
                                              "a;b", "]]>", "&amp;" };
        juce::String s;
        // Joins one to four pieces, repeats allowed, so special characters also meet each other
        // and the ends of the text.
        for (int i = integer (1, 4); i > 0; --i)
            s += juce::String::fromUTF8 (pieces[integer (0, (int) std::size (pieces) - 1)]);
        return withCarriageReturn ? s : s.removeCharacters ("\r");
    }

    PitchPoint point (double time, double lo, double hi, bool handles, bool broken)
    {
        PitchPoint p;
        p.time = time;
        p.value = number (lo, hi);
        // About half the points keep their default handles, so curves mix points with and without
        // them. The incoming handle reaches back in time (x from -1 to 0) and the outgoing one
        // forward (0 to 1).
        if (handles && flag())
        {
            p.handleInX = number (-1.0, 0.0);
            p.handleInY = number (-10.0, 10.0);
            p.handleOutX = number (0.0, 1.0);
            p.handleOutY = number (-10.0, 10.0);
            // With broken false the flag stays false and no random value is drawn for it.
            p.handlesBroken = broken && flag();
        }
        return p;
    }

    // Times ascending, as a curve is kept.
    PointList curve (double lo, double hi, bool handles, bool broken)
    {
        std::vector<double> times;
        for (int i = integer (0, 6); i > 0; --i)
            times.push_back (number (0.0, 1.0));
        // Sorting comes before the points are built, so each value is drawn for a time already in
        // its final place. With no times the curve is empty, which is a case worth saving too.
        std::sort (times.begin(), times.end());
        PointList points;
        for (auto t : times)
            points.push_back (point (t, lo, hi, handles, broken));
        return points;
    }

    // Chop velocity and gap curves store each handle part only when it is not zero, and no
    // broken flag.
    PointList sparseHandleCurve()
    {
        // Clearing one part at random gives points whose other three handle parts are set while
        // this one is zero, so a reader has to treat each part as separately absent.
        auto points = curve (0.0, 1.0, true, false);
        for (auto& p : points)
            if (flag())
                p.handleInY = 0.0;
        return points;
    }

    // Fills the fields that both region types share; the caller sets the time span and end values
    // itself. The lo and hi limits apply to generatedPoints only, as the other curves have fixed
    // ranges.
    template <typename Region>
    void lfoShape (Region& r, double lo, double hi, bool generatedBroken)
    {
        r.cycles = number (0.0, 64.0);
        r.depth = number (-100.0, 100.0);
        r.tied = flag();
        r.perp = flag();
        r.shapePoints = curve (-1.0, 1.0, true, true);
        r.depthPoints = curve (0.0, 2.0, true, false);
        r.speedPoints = curve (0.0, 4.0, true, false);
        r.generatedPoints = curve (lo, hi, true, generatedBroken);
    }

    NoteData note()
    {
        NoteData n;
        n.noteNumber = integer (0, 127);
        n.startBeat = number (0.0, 1.0e4);
        // The smallest length is 1/64 beat, so no note is empty.
        n.lengthBeats = number (1.0 / 64.0, 64.0);
        n.velocity = integer (1, 127);
        n.releaseVelocity = integer (0, 127);
        n.pitchPoints = curve (-48.0, 48.0, true, true);
        n.pressurePoints = curve (0.0, 1.0, true, true);
        n.slidePoints = curve (0.0, 1.0, true, true);
        n.panPoints = curve (0.0, 1.0, true, true);
        n.pressureEdited = flag();
        n.slideEdited = flag();
        n.panEdited = flag();
        n.ghosted = flag();
        n.customColour = flag();
        // The colours are drawn only when the flag is on. Otherwise they keep their defaults, so a
        // note never carries a colour that its flag does not announce.
        if (n.customColour)
        {
            n.colourA = (uint32_t) rng();
            n.colourB = (uint32_t) rng();
        }
        n.lineWidth = flag() ? -1.0f : (float) number (0.0, 100.0);
        n.customPointColour = flag();
        if (n.customPointColour)
            n.pointColour = (uint32_t) rng();

        for (int i = integer (0, 2); i > 0; --i)
        {
            PitchLfoRegion r;
            // The two ranges meet at 0.5, so t0 can never lie after t1.
            r.t0 = number (0.0, 0.5);
            r.t1 = number (0.5, 1.0);
            r.p0 = number (-24.0, 24.0);
            r.p1 = number (-24.0, 24.0);
            lfoShape (r, -24.0, 24.0, true);
            n.pitchLfos.push_back (r);
        }
        for (int i = integer (0, 2); i > 0; --i)
        {
            ExprLfoRegion r;
            r.type = (ExpressionKind) integer (0, 2);
            r.t0 = number (0.0, 0.5);
            r.t1 = number (0.5, 1.0);
            r.v0 = number (0.0, 1.0);
            r.v1 = number (0.0, 1.0);
            // Covers -1 and each index of a six-point curve, the longest that curve() makes. The
            // index is drawn without regard to the actual curve lengths, so it may lie past the
            // end of a shorter one.
            r.anchorIndex0 = integer (-1, 5);
            r.anchorIndex1 = integer (-1, 5);
            lfoShape (r, 0.0, 1.0, true);
            n.exprLfos.push_back (r);
        }
        n.chopEnabled = flag();
        // As with the colours, the chop settings stay at their defaults while chopping is off.
        if (n.chopEnabled)
        {
            n.chop.slices = integer (1, 1024);
            n.chop.gap = number (0.0, 1.0);
            n.chop.followCurve = flag();
            n.chop.speedPoints = curve (0.0, 4.0, false, false);
            n.chop.velocityPoints = sparseHandleCurve();
            n.chop.gapPoints = sparseHandleCurve();
            for (int i = integer (0, 5); i > 0; --i)
                n.chop.slicePositions.push_back (number (0.0, 1.0));
            // Positions are kept ascending like curve times. Their number, up to five, is
            // independent of slices.
            std::sort (n.chop.slicePositions.begin(), n.chop.slicePositions.end());
        }
        return n;
    }

    // Advances with each draw, so a second fill from the same object gives a different document.
    // The standard fixes this engine's output but not the algorithms of the distributions, so a
    // seed repeats its document only with the same standard library.
    std::mt19937 rng;
    bool decimal;
};

juce::MemoryBlock saveState (KestreluneAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Attribute text that is one number as a whole.
bool isNumberText (const juce::String& text)
{
    const auto s = text.toStdString();
    // Without this check empty text would count as a number: strtod reads nothing and leaves end
    // at the start, which is also the end of an empty string.
    if (s.empty())
        return false;
    char* end = nullptr;
    std::strtod (s.c_str(), &end);
    // For "12a" strtod stops at the letter, two characters in, and the size is three, so the text
    // is not a number. Spellings such as "inf" do pass, since strtod accepts them.
    return end == s.c_str() + s.size();
}

// Every attribute of the tree, visited in document order.
template <typename Visit>
void forEachAttribute (juce::XmlElement& root, Visit&& visit)
{
    // An explicit stack in place of recursion. Children are pushed in order and taken from the
    // back, so the last child's subtree is visited first; visitors should not rely on sibling
    // order. A visitor may replace an attribute's value but must not add or remove attributes,
    // because the loop walks them by index.
    std::vector<juce::XmlElement*> pending { &root };
    while (! pending.empty())
    {
        auto* e = pending.back();
        pending.pop_back();
        for (int i = 0; i < e->getNumAttributes(); ++i)
            visit (*e, i);
        for (auto* child : e->getChildIterator())
            pending.push_back (child);
    }
}

// What the restored document looks like: its notes and its whole state as the writer puts it.
struct Restored
{
    NoteList notes;
    juce::MemoryBlock state;
};

// Where two blocks first differ, with some text around it in each.
std::string firstDifference (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    const auto x = textOfBlock (a), y = textOfBlock (b);
    size_t at = 0;
    // Stops at the shorter text's end if one is the start of the other, so at is never past either
    // size and the substr calls below stay valid.
    while (at < x.size() && at < y.size() && x[at] == y[at])
        ++at;
    if (at == x.size() && at == y.size())
        return "the same";
    // Up to 120 characters before the difference and about as many after it: a difference at 500
    // shows 380 to 619. The test on at keeps the unsigned subtraction from wrapping when the
    // difference is near the start.
    const auto from = at > 120 ? at - 120 : 0;
    return "at " + std::to_string (at) + ":\n  " + x.substr (from, 240) + "\n  " + y.substr (from, 240);
}

// Loads into a new processor, so a value the reader misses shows up as a default rather than as a
// leftover from the source. The notes and state are returned by value and outlive the processor.
Restored restore (const juce::MemoryBlock& block)
{
    KestreluneAudioProcessor target;
    target.setStateInformation (block.getData(), (int) block.getSize());
    return { target.noteStore.getNotes(), saveState (target) };
}
} // namespace

// Our text, read by the framework's parser and written again by the framework's writer, reads
// back through our reader as the document that was saved; the framework reads every number in
// it as exactly the value our reader takes.
TEST (SavedStateDifferential, OurTextThroughTheFrameworkGivesTheSameDocument)
{
    for (unsigned seed = 1; seed <= 24; ++seed)
    {
        KestreluneAudioProcessor source;
        RandomDocument (seed, false).fill (source);
        const auto saved = saveState (source);

        // Gives null if the block lacks the binary header JUCE puts before its XML, so this also
        // checks that our writer keeps that layout.
        const auto tree = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        ASSERT_NE (tree, nullptr) << "seed " << seed;

        int numbers = 0;
        forEachAttribute (*tree, [&] (juce::XmlElement& e, int i)
        {
            const auto& value = e.getAttributeValue (i);
            if (! isNumberText (value))
                return;
            ++numbers;
            // Compared exactly, without tolerance: a difference in the last bit would change the
            // text written on the next save.
            EXPECT_EQ (value.getDoubleValue(), XmlValues::toDouble (value.toRawUTF8()))
                << e.getTagName() << "@" << e.getAttributeName (i) << "=" << value;
        });
        // Keeps the comparison above from passing on a nearly empty tree. A seed may draw no notes
        // at all, so the settings alone have to supply this many numbers.
        EXPECT_GT (numbers, 60) << "seed " << seed;

        juce::MemoryBlock rewritten;
        juce::AudioProcessor::copyXmlToBinary (*tree, rewritten);
        const auto back = restore (rewritten);

        // The notes are compared with those held in the source itself. The byte comparison below
        // sets saved text against saved text, so it could not notice a value that never reached
        // the text.
        EXPECT_TRUE (sameNotes (back.notes, source.noteStore.getNotes())) << "seed " << seed;
        // The difference is worked out only on failure, as the message is not evaluated when the
        // expectation holds.
        EXPECT_TRUE (back.state == saved) << "seed " << seed << " " << firstDifference (back.state, saved);
    }
}

// The framework's writer, numbers and all (at most fifteen digits, "1.0" for one, its own
// escapes), read by our reader: the same document.
TEST (SavedStateDifferential, TheFrameworksWriterReadsBackAsTheSameDocument)
{
    for (unsigned seed = 100; seed < 124; ++seed)
    {
        KestreluneAudioProcessor source;
        RandomDocument (seed, true).fill (source);
        const auto saved = saveState (source);

        auto tree = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        ASSERT_NE (tree, nullptr) << "seed " << seed;

        // Every number written again the way the framework writes a double.
        int renumbered = 0;
        forEachAttribute (*tree, [&] (juce::XmlElement& e, int i)
        {
            // A copy, not a reference: setAttribute replaces the stored text, and the old text is
            // still needed to see whether it changed.
            const auto value = e.getAttributeValue (i);
            // Text made only of digits and minus signs is left alone, since writing an integer as
            // a double would change its form. Only numbers with a point or an exponent are
            // rewritten.
            if (! isNumberText (value) || value.containsOnly ("-0123456789"))
                return;
            const juce::String name = e.getAttributeName (i);
            // The name already exists, so its value is replaced in place and the indexes of the
            // walk stay valid.
            e.setAttribute (name, value.getDoubleValue());
            renumbered += e.getStringAttribute (name) != value ? 1 : 0;
        });

        juce::MemoryBlock framework;
        juce::AudioProcessor::copyXmlToBinary (*tree, framework);
        const auto back = restore (framework);

        EXPECT_TRUE (sameNotes (back.notes, source.noteStore.getNotes())) << "seed " << seed;
        EXPECT_TRUE (back.state == saved) << "seed " << seed << " " << firstDifference (back.state, saved);
        // Shows that the rewriting really alters some text; otherwise the test would only read our
        // own writer's numbers again. One seed is enough to prove it.
        if (seed == 100)
            EXPECT_GT (renumbered, 0) << "the framework writes numbers differently somewhere";
    }
}

// Escaped text in every form the framework's writer and a hand-written file may hold.
TEST (SavedStateDifferential, EscapedNamesReadAsTheFrameworkReadsThem)
{
    // These are pasted between the quotes as they stand, so each must already be valid attribute
    // text. The same character appears in several forms: 119070 is hexadecimal 1D11E, which the
    // last entry holds unescaped, and it takes four bytes in UTF-8.
    const char* names[] = { "plain", "a &amp; b", "&lt;tag&gt;", "&quot;q&quot; &apos;a&apos;", "&#233;t&#233; &#x2713;",
                            "&#119070;", "line&#10;break&#13;", u8"raw \u00e9 and \U0001D11E" };
    for (const char* name : names)
    {
        const std::string text = std::string ("<Kestrelune><SavedDesigns><Design name=\"") + name
                                 + "\"/></SavedDesigns></Kestrelune>";
        const auto block = blockOfText (text);
        const auto framework = juce::parseXML (text);
        ASSERT_NE (framework, nullptr) << name;
        const auto expected = framework->getChildByName ("SavedDesigns")->getChildElement (0)->getStringAttribute ("name");

        KestreluneAudioProcessor target;
        target.setStateInformation (block.getData(), (int) block.getSize());
        // Stops here if the design was not read, since the next line indexes the list.
        ASSERT_EQ (target.savedDesigns.size(), 1u) << name;
        EXPECT_EQ (target.savedDesigns[0].name, expected) << name;
    }
}

// Number text as the framework reads it, for the forms no writer of ours produces as well.
TEST (SavedStateDifferential, NumbersReadAsTheFrameworkReadsThem)
{
    // Covers signs and zeros, text that stops being a number partway, overflow and underflow, the
    // largest and smallest doubles, and values between two doubles, such as 9007199254740993,
    // which is 2^53 + 1. Nothing is expected of these beyond agreement with JUCE, right or wrong.
    const char* texts[] = { "0", "-0", "0.0", "-0.0", "1", "1.0", "-2.5", "0.1", "1e-05", "1.5e+20", "1E3", "  7.25",
                            "+3", "3abc", ".5", "-.5", "5.", "", "-", "abc", "nan", "inf", "-inf", "1e400", "1e-400",
                            "123456789012345678901234567890", "0.00000000000000000000123", "1.7976931348623157e308",
                            "4.9406564584124654e-324", "0x10", "1e", "1e+", "99999999999999999999e-10",
                            "0.30000000000000004", "2.2250738585072014e-308", "9007199254740992", "9007199254740993",
                            "-0.1234567890123456", "1e22", "1e23", "123456e-22", "1234567e-23", "0.000001",
                            "4503599627370497.5", "-12.5e-3" };
    for (const char* text : texts)
    {
        const auto expected = juce::String (text).getDoubleValue();
        const auto actual = XmlValues::toDouble (text);
        // NaN is unequal even to itself, so an equality check would fail where both readers agree.
        if (std::isnan (expected))
            EXPECT_TRUE (std::isnan (actual)) << text;
        else
            EXPECT_EQ (expected, actual) << text;
        // 0.0 and -0.0 compare equal, so the sign needs its own check; it tells "-0" from "0".
        EXPECT_EQ (std::signbit (expected), std::signbit (actual)) << text;
    }
}
