/*
 * Compares notes field by field and reports the first mismatch by its path, such as
 * "pitchLfos[0].depthPoints[1].value". One collector is passed down through the note, its point
 * lists, its regions and its chop settings; it keeps the first difference and ignores what
 * follows. The functions at the end turn an empty collector into success and a filled one into a
 * failure carrying its text. Lists of notes are compared position by position, or through sorted
 * keys when order should not matter.
 */
#pragma once

#include "engine/NoteData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

// Exact equality of notes for tests: every field of NoteData and of the records inside it, each
// compared exactly (two NaNs count as equal). A field added to the records must be added here;
// the result names the first field that differs. The keys of points and regions are left out:
// they tell them apart while the program runs and are never saved.
namespace note_equality
{
// Without the NaN case a note holding a NaN would differ from its own copy. Zero and minus zero
// count as equal, as == has it.
inline bool same (double a, double b) { return a == b || (std::isnan (a) && std::isnan (b)); }
inline bool same (float a, float b) { return a == b || (std::isnan (a) && std::isnan (b)); }
// Takes the types other than double and float, such as integers, bools and sizes; for those two
// the plain overloads above win over the template.
template <typename T>
bool same (const T& a, const T& b) { return a == b; }

// Collects the names of the fields that differ, with both values.
class Comparison
{
public:
    // T needs both == and an output operator, since a mismatch is written out as text.
    template <typename T>
    void field (const std::string& name, const T& a, const T& b)
    {
        // Once a difference is held, later fields are skipped, so the order of the calls decides
        // which mismatch a failing test names.
        if (! differences.empty() || same (a, b))
            return;

        std::ostringstream text;
        // 17 significant digits tell any two doubles apart: 0.1 + 0.2 against 0.3 reads
        // 0.30000000000000004 vs 0.29999999999999999, where the default precision would print 0.3
        // for both.
        text.precision (17);
        text << name << ": " << a << " vs " << b;
        differences = text.str();
    }

    void points (const std::string& name, const PointList& a, const PointList& b)
    {
        // The size goes first, so lists of 3 and 2 points report "size: 3 vs 2" even when their
        // points differ too. The loop stops at the shorter list and never reads past its end.
        field (name + ".size", a.size(), b.size());
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        {
            const auto at = name + "[" + std::to_string (i) + "]";
            field (at + ".time", a[i].time, b[i].time);
            field (at + ".value", a[i].value, b[i].value);
            field (at + ".handleInX", a[i].handleInX, b[i].handleInX);
            field (at + ".handleInY", a[i].handleInY, b[i].handleInY);
            field (at + ".handleOutX", a[i].handleOutX, b[i].handleOutX);
            field (at + ".handleOutY", a[i].handleOutY, b[i].handleOutY);
            field (at + ".handlesBroken", a[i].handlesBroken, b[i].handlesBroken);
        }
    }

    void values (const std::string& name, const std::vector<double>& a, const std::vector<double>& b)
    {
        // Same scheme as for points: the count first, then only the positions both lists have.
        field (name + ".size", a.size(), b.size());
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            field (name + "[" + std::to_string (i) + "]", a[i], b[i]);
    }

    // Empty means equal so far. Despite the plural it holds one difference at most.
    std::string differences;
};

// What both kinds of LFO region hold beyond their own ends and centre line.
template <typename Region>
void compareLfoShape (Comparison& c, const std::string& name, const Region& a, const Region& b)
{
    // Works for either region type because both use the same field names; a field renamed in one
    // of them stops this from compiling.
    c.field (name + ".t0", a.t0, b.t0);
    c.field (name + ".t1", a.t1, b.t1);
    c.field (name + ".cycles", a.cycles, b.cycles);
    c.field (name + ".depth", a.depth, b.depth);
    c.field (name + ".tied", a.tied, b.tied);
    c.field (name + ".perp", a.perp, b.perp);
    c.field (name + ".waveBefore", a.waveBefore, b.waveBefore);
    c.field (name + ".waveAfter", a.waveAfter, b.waveAfter);
    c.points (name + ".waveBase", a.waveBase, b.waveBase);
    c.field (name + ".waveAtStart", a.waveAtStart, b.waveAtStart);
    c.field (name + ".waveAtEnd", a.waveAtEnd, b.waveAtEnd);
    c.field (name + ".waveNoteScale", a.waveNoteScale, b.waveNoteScale);
    c.field (name + ".reversed", a.reversed, b.reversed);
    c.points (name + ".shapePoints", a.shapePoints, b.shapePoints);
    c.points (name + ".depthPoints", a.depthPoints, b.depthPoints);
    c.points (name + ".speedPoints", a.speedPoints, b.speedPoints);
    // The generated points come last, so when a setting differs too, the message names the setting
    // rather than a point.
    c.points (name + ".generatedPoints", a.generatedPoints, b.generatedPoints);
}

inline void comparePitchLfo (Comparison& c, const std::string& name, const PitchLfoRegion& a, const PitchLfoRegion& b)
{
    // The region's own ends are checked before the shared fields, so a moved end is reported ahead
    // of any change in shape.
    c.field (name + ".p0", a.p0, b.p0);
    c.field (name + ".p1", a.p1, b.p1);
    compareLfoShape (c, name, a, b);
}

inline void compareExprLfo (Comparison& c, const std::string& name, const ExprLfoRegion& a, const ExprLfoRegion& b)
{
    // Passed as a number because field has to print it.
    c.field (name + ".type", (int) a.type, (int) b.type);
    c.field (name + ".v0", a.v0, b.v0);
    c.field (name + ".v1", a.v1, b.v1);
    c.field (name + ".anchorIndex0", a.anchorIndex0, b.anchorIndex0);
    c.field (name + ".anchorIndex1", a.anchorIndex1, b.anchorIndex1);
    compareLfoShape (c, name, a, b);
}

inline void compareRegions (Comparison& c, const NoteData& a, const NoteData& b)
{
    // A missing region shows up here as a size mismatch; regions are paired by index, so the same
    // regions in another order count as different.
    c.field ("pitchLfos.size", a.pitchLfos.size(), b.pitchLfos.size());
    for (size_t i = 0; i < a.pitchLfos.size() && i < b.pitchLfos.size(); ++i)
        comparePitchLfo (c, "pitchLfos[" + std::to_string (i) + "]", a.pitchLfos[i], b.pitchLfos[i]);
    c.field ("exprLfos.size", a.exprLfos.size(), b.exprLfos.size());
    for (size_t i = 0; i < a.exprLfos.size() && i < b.exprLfos.size(); ++i)
        compareExprLfo (c, "exprLfos[" + std::to_string (i) + "]", a.exprLfos[i], b.exprLfos[i]);
}

inline void compareChop (Comparison& c, const ChopSettings& a, const ChopSettings& b)
{
    c.field ("chop.slices", a.slices, b.slices);
    c.field ("chop.gap", a.gap, b.gap);
    c.field ("chop.followCurve", a.followCurve, b.followCurve);
    c.points ("chop.speedPoints", a.speedPoints, b.speedPoints);
    c.points ("chop.velocityPoints", a.velocityPoints, b.velocityPoints);
    c.points ("chop.gapPoints", a.gapPoints, b.gapPoints);
    c.values ("chop.slicePositions", a.slicePositions, b.slicePositions);
}
} // namespace note_equality

// A named choice rather than a bool, so that a call reads CompareIds::yes instead of a bare true.
enum class CompareIds
{
    no,
    yes
};

// Every field of the two notes equal (the ids only when asked: stored notes get fresh ones).
inline ::testing::AssertionResult sameNote (const NoteData& a, const NoteData& b, CompareIds ids = CompareIds::no)
{
    // One collector serves the whole note, so a failure names a single field however many differ.
    note_equality::Comparison c;
    c.field ("noteNumber", a.noteNumber, b.noteNumber);
    c.field ("startBeat", a.startBeat, b.startBeat);
    c.field ("lengthBeats", a.lengthBeats, b.lengthBeats);
    c.field ("velocity", a.velocity, b.velocity);
    c.points ("pitchPoints", a.pitchPoints, b.pitchPoints);
    c.points ("pressurePoints", a.pressurePoints, b.pressurePoints);
    c.points ("slidePoints", a.slidePoints, b.slidePoints);
    c.points ("panPoints", a.panPoints, b.panPoints);
    c.field ("pressureEdited", a.pressureEdited, b.pressureEdited);
    c.field ("slideEdited", a.slideEdited, b.slideEdited);
    c.field ("panEdited", a.panEdited, b.panEdited);
    c.field ("releaseVelocity", a.releaseVelocity, b.releaseVelocity);
    // When asked for, the id is checked after the musical fields, so a changed pitch or length is
    // reported before a changed id.
    if (ids == CompareIds::yes)
        c.field ("id", a.id, b.id);
    c.field ("ghosted", a.ghosted, b.ghosted);
    c.field ("customColour", a.customColour, b.customColour);
    c.field ("colourA", a.colourA, b.colourA);
    c.field ("colourB", a.colourB, b.colourB);
    c.field ("lineWidth", a.lineWidth, b.lineWidth);
    c.field ("customPointColour", a.customPointColour, b.customPointColour);
    c.field ("pointColour", a.pointColour, b.pointColour);
    note_equality::compareRegions (c, a, b);
    c.field ("chopEnabled", a.chopEnabled, b.chopEnabled);
    // Checked even when chopping is off in both notes: the settings of a disabled chop have to
    // match as well.
    note_equality::compareChop (c, a.chop, b.chop);

    if (c.differences.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << c.differences;
}

// Every LFO region of the two notes equal, field by field.
inline ::testing::AssertionResult sameLfoRegions (const NoteData& a, const NoteData& b)
{
    // For tests in which other parts of the notes may differ, such as position or velocity, but
    // the regions must not.
    note_equality::Comparison c;
    note_equality::compareRegions (c, a, b);
    if (c.differences.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << c.differences;
}

inline ::testing::AssertionResult sameNotes (const NoteList& a, const NoteList& b, CompareIds ids = CompareIds::no)
{
    // Must come before the loop, which uses a's size to index b.
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "note count: " << a.size() << " vs " << b.size();

    // Stops at the first unequal pair and puts its index in front, for example "note 3: startBeat:
    // 1 vs 2".
    for (size_t i = 0; i < a.size(); ++i)
        if (auto result = sameNote (a[i], b[i], ids); ! result)
            return ::testing::AssertionFailure() << "note " << i << ": " << result.message();

    return ::testing::AssertionSuccess();
}

// Two point lists equal in every field of every point.
inline ::testing::AssertionResult samePoints (const PointList& a, const PointList& b)
{
    note_equality::Comparison c;
    // Paths start with "points" here, as the caller's name for the list is not known.
    c.points ("points", a, b);
    if (c.differences.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << c.differences;
}

// What places a note (number, start, length), for comparing note lists as sets of places
// whatever their ids and order.
using NoteKey = std::tuple<int, double, double>;

// Notes in the same place each keep their key, so a doubled note still makes two lists unequal.
inline std::vector<NoteKey> keysOf (const NoteList& notes)
{
    std::vector<NoteKey> keys;
    for (const auto& note : notes)
        keys.emplace_back (note.noteNumber, note.startBeat, note.lengthBeats);
    // Sorts by number, then start, then length, so equal sets of places give equal vectors. The
    // beats are compared exactly, with no tolerance.
    std::sort (keys.begin(), keys.end());
    return keys;
}
