#include <gtest/gtest.h>

#include "engine/CurveBounds.h"
#include "engine/Processor.h"
#include "NoteXmlText.h"

#include <string>

// An LFO's depth in a damaged document is read within the band a curve's values keep, as every
// other value a document holds: a depth beyond it reads as its bound, one that is no number as the
// default. A depth within it reads as written. Pitch and expression LFOs alike, and what was read
// saves again as it was read.
namespace
{
struct DamagedDepth
{
    const char* name;
    const char* depth;
    double read;
};

const DamagedDepth damagedDepths[] = {
    { "FarBeyondAnyCurve", "1e300", maxCurveValue },
    { "JustBeyondTheCurves", "1000.37", maxCurveValue },
    { "FarBelowAnyCurve", "-1e300", -maxCurveValue },
    { "BelowNoneWithinTheCurves", "-2.3", -2.3 },
    { "NoNumber", "nan", 2.0 },
    { "BeyondAnyDouble", "1e400", 2.0 },
    { "Sound", "3.7", 3.7 },
};

// A document of one note with a pitch LFO and a pressure LFO of that depth.
std::string documentWithDepth (const char* depth)
{
    const std::string dp = std::string ("dp=\"") + depth + "\"";
    return std::string (R"(<?xml version="1.0" encoding="UTF-8"?><Kestrelune version="0.9.7.1"><Notes>)")
           + R"(<Note nn="60" start="1" len="3"><PP t="0.2" p="0.4"/><PP t="0.7" p="1.4"/>)"
           + R"(<PressP t="0.1" v="0.43"/><PressP t="0.8" v="0.61"/>)"
           + R"(<LFO t0="0.2" t1="0.7" p0="0.4" p1="1.4" cy="2.3" )" + dp + R"( tied="1">)"
           + R"(<SP t="0" p="0"/><SP t="0.25" p="1"/><SP t="0.75" p="-1"/><SP t="1" p="0"/></LFO>)"
           + R"(<ExprLFO type="0" t0="0.1" t1="0.8" v0="0.43" v1="0.61" cy="1.7" )" + dp + R"( tied="1">)"
           + R"(<ESP t="0" p="0"/><ESP t="0.5" p="1"/><ESP t="1" p="0"/></ExprLFO></Note></Notes></Kestrelune>)";
}

juce::MemoryBlock saved (KestreluneAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

class ADamagedDepth : public ::testing::TestWithParam<const DamagedDepth*>
{
};

TEST_P (ADamagedDepth, ReadsWithinWhatACurveReachesAndSavesAgainAsRead)
{
    const auto& c = *GetParam();
    KestreluneAudioProcessor p;
    const auto document = blockOfText (documentWithDepth (c.depth));
    p.setStateInformation (document.getData(), (int) document.getSize());
    const auto notes = p.noteStore.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    ASSERT_EQ (notes[0].pitchLfos.size(), 1u);
    ASSERT_EQ (notes[0].exprLfos.size(), 1u);
    EXPECT_EQ (notes[0].pitchLfos.front().depth, c.read) << "the pitch LFO";
    EXPECT_EQ (notes[0].exprLfos.front().depth, c.read) << "the pressure LFO";

    const auto first = saved (p);
    p.setStateInformation (first.getData(), (int) first.getSize());
    EXPECT_TRUE (first == saved (p)) << "what was read saves again as it was saved";
}

INSTANTIATE_TEST_SUITE_P (SavedState, ADamagedDepth, ::testing::ValuesIn ([] {
                              std::vector<const DamagedDepth*> cases;
                              for (const auto& c : damagedDepths)
                                  cases.push_back (&c);
                              return cases;
                          }()),
                          [] (const auto& info) { return std::string (info.param->name); });
} // namespace
