#include <gtest/gtest.h>

#include "engine/CurveBounds.h"
#include "engine/LfoGenerator.h"
#include "engine/Processor.h"
#include "engine/WaveParts.h"
#include "NoteFixtures.h"
#include "NoteXmlText.h"
#include "tests/support/DocumentsPlayAlike.h"
#include "tests/support/ExactReading.h"
#include "tests/support/NoteEquality.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// What a document keeps of the LFO regions a cut went through reads back as written: the host's
// second save equals its first byte for byte, and after the load every note plays, and every
// region laid again from what it keeps plays, what it did before the save. A document never cut
// loads and saves as it always did.
namespace
{
using documentsalike::laidAgain;
using documentsalike::playsAsBefore;

// The LFO dialog's sine: a bezier through 0, 1, 0, -1, 0.
PointList sineShape()
{
    constexpr double hx = 0.091, hy = 0.524;
    return { pt (0.0, 0.0, 0, 0, hx, hy), pt (0.25, 1.0, -hx, 0, hx, 0), pt (0.5, 0.0, -hx, hy, hx, -hy),
             pt (0.75, -1.0, -hx, 0, hx, 0), pt (1.0, 0.0, -hx, -hy, 0, 0) };
}

// An LFO over pitch points `from` and `to` of the note, laid as the dialog lays it.
PitchLfoRegion pitchLfoOver (const NoteData& note, int from, int to, double depth, double cycles)
{
    PitchLfoRegion r;
    r.t0 = note.pitchPoints[(size_t) from].time;
    r.t1 = note.pitchPoints[(size_t) to].time;
    r.p0 = note.pitchPoints[(size_t) from].value;
    r.p1 = note.pitchPoints[(size_t) to].value;
    r.depth = depth;
    r.cycles = cycles;
    r.shapePoints = sineShape();
    return r;
}

juce::MemoryBlock saved (KestreluneAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Two texts alike; else where they part, with some text on each side.
::testing::AssertionResult sameText (const std::string& x, const std::string& y)
{
    if (x == y)
        return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < x.size() && at < y.size() && x[at] == y[at])
        ++at;
    const size_t from = at > 120 ? at - 120 : 0;
    return ::testing::AssertionFailure() << "they differ from byte " << at << ":\n  " << x.substr (from, 240) << "\n  "
                                         << y.substr (from, 240);
}

// Two saves alike byte for byte.
::testing::AssertionResult sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    if (a == b)
        return ::testing::AssertionSuccess();
    auto differ = sameText (textOfBlock (a), textOfBlock (b));
    return differ ? ::testing::AssertionFailure() << "their headers differ" : differ;
}

// The notes in time order (a load gives them new ids).
NoteList notesOf (KestreluneAudioProcessor& p)
{
    auto notes = p.noteStore.getNotes();
    std::stable_sort (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b) { return a.startBeat < b.startBeat; });
    return notes;
}

// The regions of the document's notes.
std::vector<PitchLfoRegion> regionsOf (const NoteList& notes)
{
    std::vector<PitchLfoRegion> regions;
    for (const auto& n : notes)
        regions.insert (regions.end(), n.pitchLfos.begin(), n.pitchLfos.end());
    return regions;
}

//==============================================================================
// Documents whose pitch runs to hundreds of semitones, cut through an LFO region where it reaches
// what a document keeps: each builds its note, says whether the case is reached (what would leave
// the band) and where the cut goes.
struct NearTheBounds
{
    const char* name;
    std::function<NoteData()> note;
    double cutBeat;
    // Whether the document, once cut, holds what the case is about.
    std::function<bool (const NoteList&)> reached;
};

const NearTheBounds nearTheBounds[] = {
    { "AWaveNearTheLowerBound",
      []
      {
          // Depth 4 over points at -998 and -997: the wave's troughs lie near -1002.
          auto n = makeNote (60, 1.0, 12.0);
          n.pitchPoints = { pt (0.0, -998.0), pt (1.0, -997.0) };
          auto r = pitchLfoOver (n, 0, 1, 4.0, 3.3);
          r.generatedPoints = laidAgain (n, r);
          n.pitchLfos = { r };
          return n;
      },
      7.3,
      [] (const NoteList& notes)
      {
          const auto regions = regionsOf (notes);
          return regions.size() == 2 && regions[0].p0 - regions[0].depth < -maxCurveValue;
      } },
    { "APerpendicularWaveFarFromTheCurveBeneathAtTheCut",
      []
      {
          // Across a rise from -998 to 998 the turned wave lies hundreds of semitones off the curve.
          auto n = makeNote (60, 0.0, 8.0);
          n.pitchPoints = { pt (0.0, 0.0), pt (0.2, -998.0), pt (0.8, 998.0), pt (1.0, 0.0) };
          auto r = pitchLfoOver (n, 1, 2, 4.0, 3.3);
          r.perp = true;
          r.generatedPoints = laidAgain (n, r);
          n.pitchLfos = { r };
          return n;
      },
      6.388,
      [] (const NoteList& notes)
      {
          for (const auto& r : regionsOf (notes))
              if (std::abs (r.waveAtStart) > maxCurveValue || std::abs (r.waveAtEnd) > maxCurveValue)
                  return true;
          return false;
      } },
    { "ARegionCutByAnOlderVersionKeepingNoCurveOfItsWholeItsShareAtTheCap",
      []
      {
          // Carried on along its slope over ten million of its lengths, its base reaches tens of
          // millions of semitones.
          auto n = makeNote (60, 2.0, 6.0);
          n.pitchPoints = { pt (0.0, 0.0), pt (0.2, 1.0), pt (0.8, 3.0), pt (1.0, 0.0) };
          auto r = pitchLfoOver (n, 1, 2, 1.5, 2.6);
          r.waveBefore = maxWaveShare;
          r.generatedPoints = laidAgain (n, r);
          n.pitchLfos = { r };
          return n;
      },
      5.3,
      [] (const NoteList& notes)
      {
          const auto regions = regionsOf (notes);
          if (regions.empty())
              return false;
          const auto& first = regions.front();
          // Where its whole started, on the line its own ends draw.
          return std::abs (first.p0 - first.waveBefore * (first.p1 - first.p0)) > maxCurveValue;
      } },
};

class ADocumentCutNearTheBounds : public ::testing::TestWithParam<const NearTheBounds*>
{
};
} // namespace

TEST_P (ADocumentCutNearTheBounds, SavesAgainAsItSavedAndPlaysAsBeforeAfterTheLoad)
{
    const auto& c = *GetParam();
    KestreluneAudioProcessor source;
    const int id = source.noteStore.addNote (c.note());
    const auto pieces = source.noteStore.splitNote (id, c.cutBeat);
    ASSERT_GE (pieces.first, 0) << "the note was cut";
    const auto cut = notesOf (source);
    ASSERT_TRUE (c.reached (cut)) << "the case is reached";

    const auto first = saved (source);
    KestreluneAudioProcessor loaded;
    loaded.setStateInformation (first.getData(), (int) first.getSize());
    const auto second = saved (loaded);
    EXPECT_TRUE (sameBytes (first, second)) << "the second save equals the first";
    EXPECT_TRUE (playsAsBefore (cut, notesOf (loaded)));

    // What the host loads is what plays and is saved from then on.
    loaded.setStateInformation (second.getData(), (int) second.getSize());
    EXPECT_TRUE (sameBytes (saved (loaded), second));
}

INSTANTIATE_TEST_SUITE_P (SavedState, ADocumentCutNearTheBounds, ::testing::ValuesIn ([] {
                              std::vector<const NearTheBounds*> cases;
                              for (const auto& c : nearTheBounds)
                                  cases.push_back (&c);
                              return cases;
                          }()),
                          [] (const auto& info) { return std::string (info.param->name); });

// A document of notes never cut, written by the build before waves were held within the band: waves
// reaching past what a document keeps (laid near the bounds, turned, running backwards, with
// envelopes) beside notes that use every field of the format. Loaded, it saves exactly as that
// build saved it once loaded (data/uncut_document_resaved.xml), and that again as itself.
TEST (SavedState, ADocumentNeverCutLoadsAndSavesAsItAlwaysDid)
{
    const auto read = [] (const char* name)
    {
        const juce::File file (juce::String (KESTRELUNE_SOURCE_DIR) + "/tests/engine/data/" + name);
        return file.loadFileAsString().toStdString();
    };
    const auto document = read ("uncut_document.xml");
    const auto resaved = read ("uncut_document_resaved.xml");
    ASSERT_FALSE (document.empty());
    ASSERT_FALSE (resaved.empty());

    KestreluneAudioProcessor p;
    const auto block = blockOfText (document);
    p.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_TRUE (sameText (resaved, textOfBlock (saved (p))));

    const auto again = blockOfText (resaved);
    p.setStateInformation (again.getData(), (int) again.getSize());
    EXPECT_TRUE (sameText (resaved, textOfBlock (saved (p))));
}

//==============================================================================
// What a damaged document says of a region's wave beyond its ends is read as the nearest value
// that leaves a wave to lay, and what is read saves again identically: shares past what a document
// keeps or leaving none of the wave (either alone or the two together), a wave at an end with no
// share beyond it, the note the wave was laid on out of all proportion.
namespace
{
struct DamagedWave
{
    const char* name;
    const char* attributes;
    double waveBefore, waveAfter, waveAtStart, waveAtEnd, waveNoteScale;
    bool keepsItsCurve; // its WBP points stay
};

const DamagedWave damagedWaves[] = {
    { "AShareBeyondTheCap", R"(wb="2.5e7" ws="0.3")", maxWaveShare, 0.0, 0.3, 0.0, 1.0, true },
    { "AShareThatIsNoNumber", R"(wb="nan" wa="0.3" ws="0.2" we="-0.4")", 0.0, 0.3, 0.0, -0.4, 1.0, true },
    { "AShareOfAllTheWaveLessThanNone", R"(wb="-1" wa="0.6")", 0.0, 0.6, 0.0, 0.0, 1.0, true },
    { "AShareBelowAllTheWave", R"(wa="-3" wb="0.45")", 0.45, 0.0, 0.0, 0.0, 1.0, true },
    { "SharesLessThanNoneLeavingSomeWave", R"(wb="-0.75" wa="0.5" ws="1.25" we="-0.6")", -0.75, 0.5, 1.25, -0.6, 1.0, true },
    { "SharesLessThanNoneLeavingNoWave", R"(wb="-0.6" wa="-0.55" ws="1" we="2")", 0.0, 0.0, 0.0, 0.0, 1.0, false },
    { "SharesLessThanNoneLeavingExactlyNone", R"(wb="-0.5" wa="-0.5")", 0.0, 0.0, 0.0, 0.0, 1.0, false },
    { "WavesAtEndsWithoutShares", R"(wa="0.4" ws="0.7" we="0.2")", 0.0, 0.4, 0.0, 0.2, 1.0, true },
    { "AWaveAtACutEndBeyondTwoBands", R"(wb="0.2" ws="2500" wa="0.1" we="-1e9")", 0.2, 0.1, 2.0 * maxCurveValue, -2.0 * maxCurveValue, 1.0, true },
    { "ANoteScaleOfNothing", R"(wb="0.3" ns="0")", 0.3, 0.0, 0.0, 0.0, minWaveNoteScale, true },
    { "ANoteScaleBelowNothing", R"(wb="0.3" ns="-4")", 0.3, 0.0, 0.0, 0.0, minWaveNoteScale, true },
    { "ANoteScaleBeyondAllProportion", R"(wb="0.3" ns="3e12")", 0.3, 0.0, 0.0, 0.0, maxWaveNoteScale, true },
    { "ANoteScaleThatIsNoNumber", R"(wb="0.3" ns="inf")", 0.3, 0.0, 0.0, 0.0, 1.0, true },
    { "NoShareWithACurveOfItsWhole", R"(ns="2.75")", 0.0, 0.0, 0.0, 0.0, 2.75, false },
};

// A document of one note whose pitch LFO carries these attributes, and points of the curve its
// whole rode.
std::string documentWithWave (const char* attributes)
{
    return std::string (R"(<?xml version="1.0" encoding="UTF-8"?><Kestrelune version="0.9.7.1"><Notes>)")
           + R"(<Note nn="60" start="1" len="3"><PP t="0" p="0"/><PP t="0.2" p="0.4"/><PP t="0.7" p="1.4"/><PP t="1" p="0"/>)"
           + R"(<LFO t0="0.2" t1="0.7" p0="0.4" p1="1.4" cy="2.3" dp="1.5" tied="1" )" + attributes + ">"
           + R"(<SP t="0" p="0"/><SP t="0.25" p="1"/><SP t="0.75" p="-1"/><SP t="1" p="0"/>)"
           + R"(<GP t="0.2" p="0.4"/><GP t="0.45" p="2.4"/><GP t="0.7" p="1.4"/>)"
           + R"(<WBP t="0" p="-0.35"/><WBP t="1" p="2.15"/></LFO></Note></Notes></Kestrelune>)";
}

class ADamagedWave : public ::testing::TestWithParam<const DamagedWave*>
{
};
} // namespace

TEST_P (ADamagedWave, ReadsAsTheNearestSoundValueAndSavesAgainAsItWasRead)
{
    const auto& c = *GetParam();
    KestreluneAudioProcessor p;
    const auto document = blockOfText (documentWithWave (c.attributes));
    p.setStateInformation (document.getData(), (int) document.getSize());
    const auto notes = notesOf (p);
    ASSERT_EQ (notes.size(), 1u);
    ASSERT_EQ (notes[0].pitchLfos.size(), 1u);
    const auto& r = notes[0].pitchLfos.front();
    EXPECT_EQ (r.waveBefore, c.waveBefore);
    EXPECT_EQ (r.waveAfter, c.waveAfter);
    EXPECT_EQ (r.waveAtStart, c.waveAtStart);
    EXPECT_EQ (r.waveAtEnd, c.waveAtEnd);
    EXPECT_EQ (r.waveNoteScale, c.waveNoteScale);
    EXPECT_EQ (r.waveBase.size(), c.keepsItsCurve ? 2u : 0u);

    const auto first = saved (p);
    p.setStateInformation (first.getData(), (int) first.getSize());
    EXPECT_TRUE (sameBytes (first, saved (p))) << "what was read saves again as it was saved";
    EXPECT_TRUE (playsAsBefore (notes, notesOf (p)));
}

INSTANTIATE_TEST_SUITE_P (SavedState, ADamagedWave, ::testing::ValuesIn ([] {
                              std::vector<const DamagedWave*> cases;
                              for (const auto& c : damagedWaves)
                                  cases.push_back (&c);
                              return cases;
                          }()),
                          [] (const auto& info) { return std::string (info.param->name); });
