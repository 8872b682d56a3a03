/*
 * Checks two ways of cutting a note into parts, and the rhythm patterns behind one of them. Slice
 * positions divide the range 0 to 1 so that every slice holds the same area under a speed curve.
 * Gate pieces repeat a pattern's hits across a note, shorten them by a gap percentage and return
 * start and end beats. Patterns come from a fixed table addressed by index, or from MIDI files
 * whose ticks are turned into beats. Input that yields no usable hits gives an empty result.
 */
#include "generators/ChopSlices.h"
#include "generators/RhythmPatterns.h"

#include "support/Points.h"

#include <gtest/gtest.h>

namespace
{
const PointList flatSpeed { pt (0, 1.0), pt (1, 1.0) };

TEST (SlicePositions, FlatCurveGivesEqualSlices)
{
    const auto positions = computeSlicePositions (flatSpeed, 4);
    const double expected[] = { 0.0, 0.25, 0.5, 0.75, 1.0 };
    // Four slices have five boundaries, because both 0 and 1 are included.
    ASSERT_EQ (positions.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR (positions[i], expected[i], 1e-9);
}

TEST (SlicePositions, ZeroCurveIsFlooredToEqualSlices)
{
    // An all-zero curve has no area to share out; raising it to a small minimum density makes it
    // an ordinary flat curve.
    const auto positions = computeSlicePositions ({ pt (0, 0.0), pt (1, 0.0) }, 5);
    ASSERT_EQ (positions.size(), 6u);
    for (size_t i = 0; i < positions.size(); ++i)
        EXPECT_NEAR (positions[i], i / 5.0, 1e-9);
}

TEST (SlicePositions, DenseFirstHalfGivesShortSlicesThere)
{
    // Density 1 on the first half and 0.05 on the second: the first half holds 1 / 1.05 of the
    // total, so 20 of 21 slices lie there.
    const PointList speed { pt (0, 1.0), pt (0.5, 1.0), pt (0.5001, 0.0), pt (1, 0.0) };
    // The area is 0.5 * 1 + 0.5 * 0.05 = 0.525, so each of the 21 slices takes 0.025. The first 20
    // use up the dense half at a width of 0.025 each, and the last needs the whole sparse half.
    const auto positions = computeSlicePositions (speed, 21);
    ASSERT_EQ (positions.size(), 22u);
    EXPECT_NEAR (positions[20], 0.5, 0.002);
    EXPECT_NEAR (positions[1] - positions[0], 0.5 / 20.0, 0.001);
    EXPECT_GT (positions[21] - positions[20], 0.49);
    for (size_t i = 1; i < positions.size(); ++i)
        EXPECT_GT (positions[i], positions[i - 1]);
    EXPECT_NEAR (positions.back(), 1.0, 1e-9);
}

TEST (SlicePositions, FewerThanTwoSlicesGiveNothing)
{
    // One slice would leave the note uncut, so the result is empty rather than the pair 0 and 1.
    EXPECT_TRUE (computeSlicePositions (flatSpeed, 1).empty());
    EXPECT_TRUE (computeSlicePositions (flatSpeed, 0).empty());
    EXPECT_EQ (computeSlicePositions (flatSpeed, 64).size(), 65u);
}

// Takes the preset's index in the table, the gap in percent, and the note's start and length in
// beats. An index outside the table throws from at().
std::vector<std::pair<double, double>> piecesOf (int preset, double gap, double offset, double length)
{
    return gatePieces (rhythmPresets().at ((size_t) preset), gap, offset, length);
}

void expectPieces (const std::vector<std::pair<double, double>>& actual,
                   const std::vector<std::pair<double, double>>& expected)
{
    // A failed ASSERT leaves only this helper, not the calling test, but that is enough to keep
    // the loop from reading past the shorter list.
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_NEAR (actual[i].first, expected[i].first, 1e-9) << "piece " << i;
        EXPECT_NEAR (actual[i].second, expected[i].second, 1e-9) << "piece " << i;
    }
}

TEST (GatePieces, Straight8thsAtTenPercentOverTwoBeats)
{
    // Hits of 0.4 keep 90 %: 0.36.
    expectPieces (piecesOf (0, 10, 0, 2), { { 0, 0.36 }, { 0.5, 0.86 }, { 1, 1.36 }, { 1.5, 1.86 } });
}

TEST (GatePieces, QuarterNotesAtFiftyPercent)
{
    // Each hit is 0.85 long before the gap, and half of that is 0.425.
    expectPieces (piecesOf (2, 50, 0, 4), { { 0, 0.425 }, { 1, 1.425 }, { 2, 2.425 }, { 3, 3.425 } });
}

TEST (GatePieces, WaltzTilesFromTheNoteStartAndStopsAtItsEnd)
{
    // The pattern is 3 beats long and starts at the note's beat 8, not at beat 0 of the song. The
    // piece at 11 is therefore the first hit again: 0.85 * 0.9 = 0.765, where the other two hits
    // keep 0.6 * 0.9 = 0.54. The repeat's later hits would start at 12 or after, where the note
    // ends.
    expectPieces (piecesOf (9, 10, 8, 4), { { 8, 8.765 }, { 9, 9.54 }, { 10, 10.54 }, { 11, 11.765 } });
}

TEST (GatePieces, ShortNotesAndEmptyPatterns)
{
    EXPECT_TRUE (piecesOf (5, 10, 0, 0.5).empty()); // Off-Beat's first hit starts at 0.5
    EXPECT_TRUE (gatePieces (RhythmPreset { "empty", 4, {} }, 10, 0, 4).empty());
    // A pattern of 0.0005 beats would have to repeat 8000 times to fill these 4 beats; it gives
    // nothing instead.
    EXPECT_TRUE (gatePieces (RhythmPreset { "tiny", 0.0005, { { 0, 0.0004 } } }, 10, 0, 4).empty());

    // A hit starting just before the end keeps the 0.01 floor.
    const auto last = piecesOf (1, 0, 0, 0.251);
    // The hit that is nearly cut off is not dropped: it counts as a second piece and gets the
    // minimum length.
    ASSERT_EQ (last.size(), 2u);
    EXPECT_NEAR (last[1].second - last[1].first, 0.01, 1e-12);
}

TEST (RhythmPresets, TableHoldsTwelvePatternsWithDotted8thByItsRule)
{
    const auto presets = rhythmPresets();
    // The tests above pick presets by number, so inserting or reordering entries changes what they
    // check.
    ASSERT_EQ (presets.size(), 12u);
    EXPECT_EQ (presets[0].name, "Straight 8ths");
    EXPECT_EQ (presets[11].name, "Euclidean 5/8");
    EXPECT_EQ (presets[9].lengthBeats, 3.0);
    EXPECT_EQ (presets[10].lengthBeats, 1.0);

    // Each beat holds a slot of 0.75 and one of 0.25, and a hit fills 85 % of its slot. The first
    // ends at 0.75 * 0.85 = 0.6375 and the second at 0.75 + 0.25 * 0.85 = 0.9625. Four beats make
    // eight hits, the last starting at 3.75.
    const auto& dotted = presets[3].hits;
    ASSERT_EQ (dotted.size(), 8u);
    EXPECT_NEAR (dotted[0].second, 0.6375, 1e-12);
    EXPECT_NEAR (dotted[1].first, 0.75, 1e-12);
    EXPECT_NEAR (dotted[1].second, 0.9625, 1e-12);
    EXPECT_NEAR (dotted[7].first, 3.75, 1e-12);

    for (const auto& p : presets)
        for (size_t i = 1; i < p.hits.size(); ++i)
            EXPECT_LE (p.hits[i - 1].first, p.hits[i].first) << p.name;
}

// With the default of 480 ticks per quarter note, tick 480 is beat 1.
juce::MidiFile fileWithTrack (const juce::MidiMessageSequence& track, int ticksPerQuarter = 480)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);
    file.addTrack (track);
    return file;
}

TEST (RhythmImport, NotesEndingAtBeatFiveGiveAnEightBeatPattern)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 480);
    // This note starts on channel 2 and is ended on channel 1, yet it must come out as one hit:
    // notes are paired by number, whatever their channel.
    track.addEvent (juce::MidiMessage::noteOn (2, 62, (juce::uint8) 100), 960 * 2);
    track.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 0), 480 * 5); // velocity 0 ends it
    // The later import tests skip this call and still get their hits, so a caller need not link
    // the note pairs first.
    track.updateMatchedPairs();

    const auto preset = rhythmPresetFromMidi (fileWithTrack (track), "groove");
    ASSERT_TRUE (preset.has_value());
    EXPECT_EQ (preset->name, "groove");
    // The last note ends at beat 5, and the pattern length goes up to the next multiple of four.
    EXPECT_EQ (preset->lengthBeats, 8.0);
    ASSERT_EQ (preset->hits.size(), 2u);
    EXPECT_NEAR (preset->hits[0].first, 0.0, 1e-9);
    EXPECT_NEAR (preset->hits[0].second, 1.0, 1e-9);
    EXPECT_NEAR (preset->hits[1].first, 4.0, 1e-9);
    EXPECT_NEAR (preset->hits[1].second, 5.0, 1e-9);
}

TEST (RhythmImport, TempoEventsTurnSecondsBackIntoBeats)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (1000000), 0); // 60 bpm
    track.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 90), 480);
    track.addEvent (juce::MidiMessage::noteOff (1, 40), 960);

    const auto preset = rhythmPresetFromMidi (fileWithTrack (track), "slow");
    ASSERT_TRUE (preset.has_value());
    // Tick 480 is beat 1 at any tempo. At 60 bpm it also falls at 1 second, which a reader
    // assuming 120 bpm would take for beat 2.
    EXPECT_NEAR (preset->hits[0].first, 1.0, 1e-9);
    EXPECT_NEAR (preset->hits[0].second, 2.0, 1e-9);
    EXPECT_EQ (preset->lengthBeats, 4.0);
}

// Beats are counted in the file's ticks, as the note import counts them: a tempo change moves
// no note off its quarter-note grid, wherever the tempo events are.
TEST (RhythmImport, TempoChangesKeepNotesOnTheirBeats)
{
    const struct
    {
        const char* name;
        bool tempoInOwnTrack;
    } layouts[] = { { "tempo in the notes' track", false }, { "tempo map in a track of its own", true } };

    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (layout.name);
        juce::MidiMessageSequence tempo, notes;
        tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);        // 120 bpm
        tempo.addEvent (juce::MidiMessage::tempoMetaEvent (1000000), 480 * 2); // 60 bpm from beat 2
        tempo.addEvent (juce::MidiMessage::tempoMetaEvent (250000), 480 * 5);  // 240 bpm from beat 5
        notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 480);
        notes.addEvent (juce::MidiMessage::noteOff (1, 60), 480 * 3 / 2);
        notes.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 480 * 4);
        // This note runs from beat 4 to 6, across the tempo change at beat 5, so its two ends are
        // timed at different tempos.
        notes.addEvent (juce::MidiMessage::noteOff (1, 62), 480 * 6);

        juce::MidiFile file;
        file.setTicksPerQuarterNote (480);
        // With a separate tempo track, the tempo events must still apply to the notes of the other
        // track.
        if (layout.tempoInOwnTrack)
        {
            file.addTrack (tempo);
            file.addTrack (notes);
        }
        else
        {
            notes.addSequence (tempo, 0);
            notes.sort();
            file.addTrack (notes);
        }

        const auto preset = rhythmPresetFromMidi (file, "changes");
        ASSERT_TRUE (preset.has_value());
        ASSERT_EQ (preset->hits.size(), 2u);
        EXPECT_NEAR (preset->hits[0].first, 1.0, 1e-9);
        EXPECT_NEAR (preset->hits[0].second, 1.5, 1e-9);
        EXPECT_NEAR (preset->hits[1].first, 4.0, 1e-9);
        EXPECT_NEAR (preset->hits[1].second, 6.0, 1e-9);
        EXPECT_EQ (preset->lengthBeats, 8.0);
    }
}

TEST (RhythmImport, FileWhoseTimingGivesNoFiniteBeatsAddsNothing)
{
    // A time-code division without ticks per frame puts every event at an infinite time.
    juce::MidiMessageSequence track;
    // The note is properly released, so only its timing can be the reason for the empty result.
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 20);
    juce::MidiFile file;
    file.setSmpteTimeFormat (25, 0);
    file.addTrack (track);

    EXPECT_FALSE (rhythmPresetFromMidi (file, "broken").has_value());
}

TEST (RhythmImport, UnreleasedNotesAndUnreadableFilesAddNothing)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // Without a matching release note 60 yields no hit, and a pattern without hits is not
    // returned.
    track.addEvent (juce::MidiMessage::noteOff (1, 61), 480); // not the held note
    EXPECT_FALSE (rhythmPresetFromMidi (fileWithTrack (track), "open").has_value());

    // createTempFile only chooses an unused name; the folder exists once createDirectory has run.
    const auto dir = juce::File::createTempFile ("rhythm");
    ASSERT_TRUE (dir.createDirectory());
    const auto garbage = dir.getChildFile ("garbage.mid");
    // The text begins with the chunk name of a real MIDI file, so recognising those four letters
    // is not enough to accept it.
    ASSERT_TRUE (garbage.replaceWithText ("MThd this is not a midi file"));
    EXPECT_FALSE (importRhythmMidiFile (garbage).has_value());
    EXPECT_FALSE (importRhythmMidiFile (dir.getChildFile ("missing.mid")).has_value());

    juce::MidiMessageSequence good;
    good.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    good.addEvent (juce::MidiMessage::noteOff (1, 60), 240);
    const auto saved = dir.getChildFile ("Clave Two.mid");
    {
        // The stream lives in its own block so that it is flushed and closed before the import
        // opens the same file.
        juce::FileOutputStream out (saved);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (fileWithTrack (good).writeTo (out));
    }
    const auto imported = importRhythmMidiFile (saved);
    ASSERT_TRUE (imported.has_value());
    // The preset's name is the file name without its extension, spaces included.
    EXPECT_EQ (imported->name, "Clave Two");
    EXPECT_NEAR (imported->hits[0].second, 0.5, 1e-9);
    dir.deleteRecursively();
}
} // namespace
