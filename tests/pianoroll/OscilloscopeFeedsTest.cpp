/*
 * Checks what the oscilloscope is fed: which note it follows, and that note's frequency at the
 * playhead. Two tests run tables of cases through plain functions on hand-made note lists. The
 * others open the scope from a piano roll editor joined to a real processor, then read the scope's
 * own fields to see that the values arrived. Closing it must both delete the component and switch
 * the processor's scope flag off.
 */
#include "pianoroll/view/OscilloscopeFeeds.h"
#include "hosting/SoundEngines.h"
#include "pianoroll/view/PianoRollEditor.h"
#include "pianoroll/view/ProcessorRollLink.h"

#include "engine/Processor.h"
#include "sound/Oscilloscope.h"
#include "tests/pianoroll/RollMouseFixture.h"
#include "tests/support/Points.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// These lists never pass through a store, so the id is set by hand to let the cases name notes by
// it.
NoteData noteWithId (int id, int noteNumber, double start, double length, PointList pitch = {})
{
    auto note = makeNote (noteNumber, start, length);
    note.id = id;
    note.pitchPoints = std::move (pitch);
    return note;
}

// Note 69 is 440 Hz and 12 semitones double the frequency, so 57 gives 220 and 81 gives 880.
float equalTempered (double semitones)
{
    return (float) (440.0 * std::pow (2.0, (semitones - 69.0) / 12.0));
}

TEST (OscilloscopeFeeds, NoteFrequencyAtThePlayhead)
{
    // Pitch points hold time as a fraction of the note's length and value in semitones above its
    // number. Note 4 starts at beat 4 and lasts 4 beats, so beat 6 is time 0.5, where the ramp
    // from 0 to 2 stands at 1: pitch 61.
    const NoteList notes {
        noteWithId (1, 69, 0.0, 4.0),
        noteWithId (2, 57, 0.0, 4.0),
        noteWithId (3, 69, 0.0, 4.0, { pt (0.0, 12.0), pt (1.0, 12.0) }),
        noteWithId (4, 60, 4.0, 4.0, { pt (0.0, 0.0), pt (1.0, 2.0) }),
    };

    struct Case { const char* what; int id; double beat; float expected; };
    const Case cases[] = {
        { "pitch 69 without points", 1, 1.0, 440.0f },
        { "pitch 57", 2, 1.0, 220.0f },
        { "curve an octave up", 3, 2.0, 880.0f },
        { "half way up a two-semitone ramp", 4, 6.0, equalTempered (61.0) },
        { "playhead before the note: its start", 4, 0.0, equalTempered (60.0) },
        { "playhead after the note: its end", 4, 20.0, equalTempered (62.0) },
        { "no such note", 99, 1.0, 0.0f },
    };

    // The tolerance scales with the expected value. For the missing note it becomes zero, so the
    // result must be exactly 0.
    for (const auto& c : cases)
        EXPECT_NEAR (noteFrequencyAtBeat (notes, c.id, c.beat), c.expected, c.expected * 1.0e-5f) << c.what;
}

TEST (OscilloscopeFeeds, NoteToFollow)
{
    const NoteList notes { noteWithId (5, 64, 0.0, 1.0), noteWithId (9, 67, 1.0, 1.0), noteWithId (12, 71, 2.0, 1.0) };

    // The expected pair is note id and note number, with -1 for both when there is nothing to
    // follow. If the smallest selected id no longer exists, the next one is not tried: { 3, 12 }
    // gives no note although 12 exists.
    struct Case { const char* what; int selected; std::set<int> selection; std::pair<int, int> expected; };
    const Case cases[] = {
        { "the last clicked note", 9, { 5, 12 }, { 9, 67 } },
        { "a deleted note falls back to the smallest selected id", 42, { 12, 5 }, { 5, 64 } },
        { "nothing clicked", -1, { 12 }, { 12, 71 } },
        { "smallest selected id gone", -1, { 3, 12 }, { -1, -1 } },
        { "nothing at all", -1, {}, { -1, -1 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (noteToFollow (notes, c.selected, c.selection), c.expected) << c.what;
}

TEST (OscilloscopeFeeds, ToggleShowsAndRemovesTheScope)
{
    KestreluneAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.currentBpm.store (96.0);
    PianoRollEditor roll (processor.noteStore);
    roll.setSize (1000, 600);

    // Without a processor nothing opens.
    roll.toggleOscilloscope();
    EXPECT_EQ (roll.dialogs.oscilloscope, nullptr);

    ProcessorRollLink link (processor);
    // The first toggle ran before this call and had to open nothing. Only with the processor
    // attached can the scope take over the sample rate, tempo and note.
    roll.attachProcessor (link, &processor, &soundEngines (processor).referenceAudio);
    auto note = makeNote (69, 0.0, 4.0);
    const int id = processor.noteStore.addNote (note);
    // The note went straight into the store, so the editor is told to read the store again before
    // the note is selected.
    roll.syncNotesFromModel();
    roll.selection.selectedNoteId = id;

    roll.toggleOscilloscope();
    auto* scope = dynamic_cast<Oscilloscope*> (roll.dialogs.oscilloscope.get());
    ASSERT_NE (scope, nullptr);
    EXPECT_TRUE (scope->isVisible());
    EXPECT_TRUE (scope->active);
    EXPECT_TRUE (processor.scopeEnabled.load());
    EXPECT_TRUE (scope->isTimerRunning());
    EXPECT_EQ (scope->sampleRate, 48000.0);
    EXPECT_EQ (scope->bpm, 96.0);
    EXPECT_EQ (scope->midiNoteId, id);
    EXPECT_FLOAT_EQ (scope->noteFrequency, 440.0f);
    // The scope is centred in the width to the right of a 40 px strip: 40 + 960 / 2 - 210 = 310,
    // with 210 being half its width of 420.
    EXPECT_EQ (scope->getBounds(), juce::Rectangle<int> (40 + (1000 - 40) / 2 - 210, 100, 420, 220));
    // The scope also holds callbacks, which must give the same note and frequency as the values
    // set when it opened.
    EXPECT_EQ (scope->getLearnNote(), std::make_pair (id, 69));
    EXPECT_FLOAT_EQ (scope->getNoteFrequency (id), 440.0f);

    // The close button's callback is the toggle, which deletes the scope.
    auto close = scope->onClose; // it deletes the scope, and the callback with it
    close();
    EXPECT_EQ (roll.dialogs.oscilloscope, nullptr);
    EXPECT_FALSE (processor.scopeEnabled.load());
}
} // namespace

namespace
{
TEST (OscilloscopeFeeds, OpenedByKeyOverABoxedSelectionItFollowsTheLowestSelectedId)
{
    KestreluneAudioProcessor processor;
    PianoRollEditor roll (processor.noteStore);
    roll.setSize (1960, 570); // the handy view of RollMouseFixture.h: at (beat, pitch)
    ProcessorRollLink link (processor);
    roll.attachProcessor (link, &processor, &soundEngines (processor).referenceAudio);
    const int lower = processor.noteStore.addNote (makeNote (64, 1.0, 1.0));
    const int higher = processor.noteStore.addNote (makeNote (69, 2.0, 1.0));
    // The fallback picks by id, not by pitch or position, so the test first makes sure that the
    // note it calls lower has the smaller id.
    ASSERT_LT (lower, higher);
    roll.syncNotesFromModel();

    // The select tool's box over both notes selects them; an edit undone keeps them selected
    // and focuses neither.
    EXPECT_TRUE (roll.keyPressed (juce::KeyPress ('e', {}, 'e')));
    ASSERT_EQ (roll.currentTool, PianoRollEditor::Tool::select);
    // The box spans beats 0.5 to 4.5 and pitches 71 to 62, which encloses both notes, 64 at beat 1
    // and 69 at beat 2.
    const auto from = at (0.5, 71), to = at (4.5, 62);
    roll.pointerDown (pointer (from.x, from.y, juce::ModifierKeys::leftButtonModifier, from));
    roll.pointerDrag (pointer (to.x, to.y, juce::ModifierKeys::leftButtonModifier, from));
    roll.pointerUp (pointer (to.x, to.y, {}, from));
    EXPECT_TRUE (roll.keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys (juce::ModifierKeys::shiftModifier), 0)));
    EXPECT_TRUE (roll.keyPressed (juce::KeyPress ('z', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), 0)));
    // The case depends on this state: two notes in the set and no focused note. With a focused
    // note the scope would follow that one and the fallback would go untested.
    ASSERT_EQ (roll.selection.selectedNoteIds, (std::set<int> { lower, higher }));
    ASSERT_EQ (roll.selection.selectedNoteId, -1);

    EXPECT_TRUE (roll.keyPressed (juce::KeyPress ('o', {}, 'o')));
    auto* scope = dynamic_cast<Oscilloscope*> (roll.dialogs.oscilloscope.get());
    ASSERT_NE (scope, nullptr);
    EXPECT_EQ (scope->midiNoteId, lower);
    // The note has no pitch points, so its frequency is that of note 64 wherever the playhead
    // stands.
    EXPECT_FLOAT_EQ (scope->noteFrequency, equalTempered (64.0));

    EXPECT_TRUE (roll.keyPressed (juce::KeyPress ('o', {}, 'o')));
    EXPECT_EQ (roll.dialogs.oscilloscope, nullptr);
}
} // namespace
