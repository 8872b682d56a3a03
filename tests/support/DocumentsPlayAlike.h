#pragma once

#include "engine/LfoGenerator.h"
#include "engine/NoteData.h"
#include "tests/support/ExactReading.h"
#include "tests/support/NoteEquality.h"

#include <gtest/gtest.h>

// Two documents' notes (in the same order) compared for what they play, to the last digit: a
// save and load, or any step that should change nothing, must give them alike.
namespace documentsalike
{
// A pitch region laid again from what it keeps: the note's pitch curve and its settings.
inline PointList laidAgain (const NoteData& note, const PitchLfoRegion& r)
{
    return generateLfoPoints (r, pitchWaveBase (note.pitchPoints, r.t0, r.p0, r.t1, r.p1));
}

// `after` plays on its pitch curve what `before` played, at each note's ends and in 1/97 steps
// between them, and each pitch region laid again from what it keeps gives the same points.
inline ::testing::AssertionResult playsAsBefore (const NoteList& before, const NoteList& after)
{
    if (before.size() != after.size())
        return ::testing::AssertionFailure() << before.size() << " notes before, " << after.size() << " after";
    for (size_t i = 0; i < before.size(); ++i)
    {
        for (int k = 0; k <= 97; ++k)
        {
            const double beat = before[i].startBeat + before[i].lengthBeats * k / 97.0;
            const double was = exactreading::pitchAtBeat (before[i], beat), is = exactreading::pitchAtBeat (after[i], beat);
            if (! (was == is))
                return ::testing::AssertionFailure() << "note " << i << " played " << was << " at beat " << beat << ", now " << is;
        }
        if (before[i].pitchLfos.size() != after[i].pitchLfos.size())
            return ::testing::AssertionFailure() << "note " << i << " lost a region";
        for (size_t r = 0; r < before[i].pitchLfos.size(); ++r)
            if (auto same = samePoints (laidAgain (before[i], before[i].pitchLfos[r]), laidAgain (after[i], after[i].pitchLfos[r])); ! same)
                return ::testing::AssertionFailure() << "note " << i << ", region " << r << " laid again: " << same.message();
    }
    return ::testing::AssertionSuccess();
}
} // namespace documentsalike
