/*
 * Drives a whole PianoRollEditor through the calls a window would make and checks what reaches the
 * note store, the MIDI queue, the saved settings and the hint. The fixture gives each test a fresh
 * roll wired to its fakes; a test puts the fakes in some state, sends a key, press, drop or timer
 * tick, then reads the fakes back. Order matters: a key that is to count as held is set in
 * keyState before its press is sent, the clock is advanced before timerCallback runs, and a paint
 * comes before a click on a hit box. Messages pile up in link.queued until a test clears it.
 */
#include "pianoroll/view/PianoRollEditor.h"

#include "formats/MidiFileImport.h"
#include "formats/MpeJsonFile.h"
#include "generators/ComputerKeyboardMap.h"
#include "pianoroll/interaction/NoteMenus.h"
#include "sound/ReferenceAudio.h"
#include "tests/generators/DialogTestSupport.h"
#include "tests/pianoroll/PanelTestSupport.h"
#include "tests/support/FakeProcessorLink.h"
#include "tests/support/ManualKeyState.h"
#include "tests/support/ManualPianoRollClock.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ModalAlerts.h"
#include "tests/support/Points.h"
#include "tests/support/NeedsDisplay.h"
#include "tests/support/MpeJsonText.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <unistd.h>

// The keyboard, the space key, file drops and the panels as the roll itself wires them: keys go
// through keyPressed, time through a clock moved by hand, MIDI into a fake processor link, edits
// into a real note store, settings into a folder of the test's own.
namespace
{
// The roll's size, shared with the test images and the panel layouts computed below. If they
// differed, a press aimed at a computed button centre would land elsewhere in the roll.
constexpr int W = 1000, H = 640;

class RollKeysWiringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the roll gets these settings, and paired with the help card being hidden
        // below, so that no card lies over the roll and takes the first key or press.
        home.settings.showQuickStartOnOpen = false;
        roll = std::make_unique<PianoRollEditor> (store);
        roll->helpCard.showHelpOverlay = false;
        roll->setSize (W, H);
        roll->settingsStore = &home.settings;
        roll->shortcutStore = &home.shortcuts;
        roll->clock = &clock;
        auto keys = std::make_unique<ManualKeyState>();
        // The roll takes ownership on the next line, so the plain pointer is kept first. It stays
        // valid just as long as the roll lives.
        keyState = keys.get();
        roll->keyState = std::move (keys);
        roll->attachProcessor (link, nullptr, nullptr);
        // Playback is only recorded here, as the beat it was asked to start from. An empty
        // playedFrom therefore means that play was never requested.
        roll->onPlayFromBeat = [this] (double beat) { playedFrom.push_back (beat); };
    }

    void TearDown() override
    {
        // The roll goes first, while the link, clock, settings and store it was given still exist,
        // and before the folder with the files it was handed is deleted.
        roll.reset();
        folder.deleteRecursively();
    }

    // Returns what keyPressed returns, which is true when the roll took the key. It does not touch
    // keyState, so a test that needs the key to count as held must press it there too.
    bool press (int keyCode, int mods = 0, juce::juce_wchar text = 0)
    {
        return roll->keyPressed (juce::KeyPress (keyCode, juce::ModifierKeys (mods), text));
    }

    // A paint lays out the roll's buttons, banners and panels.
    void paintRoll()
    {
        juce::Image image (juce::Image::ARGB, W, H, true);
        juce::Graphics g (image);
        roll->paintEntireComponent (g, true);
    }

    // Sends down and up at the same point with no drag between them, so the roll sees a plain
    // click. Hit boxes are filled in by a paint, so call paintRoll before reading one for p.
    void clickAt (juce::Point<float> p)
    {
        roll->pointerDown (PanelTest::at (p));
        roll->pointerUp (PanelTest::at (p));
    }

    // Creates the folder on first use and overwrites a file of the same name. The size is passed
    // explicitly because the data may hold zero bytes.
    juce::File writeFile (const juce::String& name, const void* data, size_t size)
    {
        folder.createDirectory();
        auto file = folder.getChildFile (name);
        file.replaceWithData (data, size);
        return file;
    }

    // One note message reduced to what the tests compare; velocity is left out.
    struct Sent
    {
        bool on;
        int channel, note;
    };
    // Lists the note messages in the order they were queued and skips the rest, such as
    // controllers. JUCE's isNoteOn is false for a note-on with velocity 0, so such a message is
    // listed as an off.
    std::vector<Sent> notesSent() const
    {
        std::vector<Sent> sent;
        for (const auto& m : link.queued)
            if (m.isNoteOnOrOff())
                sent.push_back ({ m.isNoteOn(), m.getChannel(), m.getNoteNumber() });
        return sent;
    }

    PanelTest::SettingsHome home;
    // The process id keeps test programs running side by side apart, and getNonexistentChildFile
    // avoids a folder left by an earlier run. The name is only chosen here; writeFile creates the
    // folder.
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("kestrelune_drop_test_" + juce::String (getpid()), "") };
    NoteStore store;
    FakeProcessorLink link;
    ManualPianoRollClock clock;
    // Not owned: it points into the roll's key state and must not be used after the roll is reset.
    ManualKeyState* keyState = nullptr;
    std::unique_ptr<PianoRollEditor> roll;
    std::vector<double> playedFrom;
};

TEST_F (RollKeysWiringTest, CtrlZUndoesAndCtrlShiftZRedoesWhateverCaseTheLetterArrivesIn)
{
    // X11 gives the letter lower case without Shift and upper case with it; other systems give
    // upper-case codes either way.
    for (const int z : { (int) 'z', (int) 'Z' })
    {
        SCOPED_TRACE (z);
        store.replaceAll ({});
        // The snapshot is taken while the store is empty and before the note goes in, so one undo
        // must lead to no notes and one redo must bring the single note back.
        store.pushUndoSnapshot();
        store.addNote (makeNote (60, 0.0, 1.0));
        roll->syncNotesFromModel();

        EXPECT_TRUE (press (z, juce::ModifierKeys::ctrlModifier));
        EXPECT_TRUE (store.getNotes().empty());
        EXPECT_TRUE (roll->viewNotes().empty()) << "the view follows the undo";

        EXPECT_TRUE (press (z, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier));
        ASSERT_EQ (store.getNotes().size(), 1u);
        EXPECT_EQ (roll->viewNotes().size(), 1u);
    }
}

TEST_F (RollKeysWiringTest, DeleteAndBackspaceRemoveTheSelectionInOneUndoStep)
{
    for (const int key : { juce::KeyPress::deleteKey, juce::KeyPress::backspaceKey })
    {
        SCOPED_TRACE (key);
        store.replaceAll ({});
        const int kept = store.addNote (makeNote (60, 0.0, 1.0));
        const int a = store.addNote (makeNote (62, 1.0, 1.0));
        const int b = store.addNote (makeNote (64, 2.0, 1.0));
        roll->syncNotesFromModel();
        roll->selection.selectedNoteId = a;
        // The single selected id and the set are both filled, as the roll keeps the two side by
        // side. The note in kept is in neither and has to survive the key.
        roll->selection.selectedNoteIds = { a, b };

        EXPECT_TRUE (press (key));
        ASSERT_EQ (store.getNotes().size(), 1u);
        EXPECT_EQ (store.getNotes()[0].id, kept);
        EXPECT_TRUE (roll->selection.selectedNoteIds.empty());

        // Three notes after a single undo show that the two removals shared one snapshot. With a
        // snapshot per note, the first undo would give back just one and the count would be 2.
        EXPECT_TRUE (press ('z', juce::ModifierKeys::ctrlModifier));
        EXPECT_EQ (store.getNotes().size(), 3u) << "one undo brings both back";
    }
}

TEST_F (RollKeysWiringTest, EscapeClosesTheDesignPanelThenCameraSettingsThenPanics)
{
    // Both panels are open from the start, so each Escape has to pick one thing to close. The
    // panic count must stay at 0 until neither is left.
    roll->designPanel.showDesignPanel = true;
    roll->settingsPanels.cameraSettingsPanelVisible = true;

    EXPECT_TRUE (press (juce::KeyPress::escapeKey));
    EXPECT_FALSE (roll->getOpenPanels().design);
    EXPECT_TRUE (roll->getOpenPanels().cameraSettings);
    EXPECT_EQ (link.panics, 0);

    EXPECT_TRUE (press (juce::KeyPress::escapeKey));
    EXPECT_FALSE (roll->getOpenPanels().cameraSettings);
    EXPECT_EQ (link.panics, 0);

    EXPECT_TRUE (press (juce::KeyPress::escapeKey));
    EXPECT_EQ (link.panics, 1);
}

TEST_F (RollKeysWiringTest, ComputerKeyboardPlaysLinuxLetterCodesOnMemberChannels)
{
    roll->setComputerKeyboardEnabled (true);
    const int octave = roll->keys.keyboardOctave;
    const int noteZ = keyToMidiNote ('Z', octave), noteS = keyToMidiNote ('S', octave);
    // A negative result would mean that the letter has no note at this octave, and the comparisons
    // further down would then prove nothing.
    ASSERT_GE (noteZ, 0);
    ASSERT_GE (noteS, 0);

    // X11 spells the letters lower case: they must still play.
    keyState->press ('Z');
    EXPECT_TRUE (press ('z', 0, 'z'));
    // The repeat must still return true, or the key would travel on to other handlers, yet it must
    // not queue a second note-on.
    EXPECT_TRUE (press ('z', 0, 'z')) << "auto-repeat is swallowed";
    keyState->press ('S');
    EXPECT_TRUE (press ('s', 0, 's'));

    auto sent = notesSent();
    ASSERT_EQ (sent.size(), 2u) << "one note-on per held key, none for the repeat";
    // Typed notes start at channel 2 and the next held key gets channel 3. In MPE's lower zone
    // channel 1 is the master channel, so a bend on one member channel leaves the other note
    // alone.
    EXPECT_TRUE (sent[0].on && sent[0].channel == 2 && sent[0].note == noteZ);
    EXPECT_TRUE (sent[1].on && sent[1].channel == 3 && sent[1].note == noteS);
    EXPECT_EQ (roll->keys.heldComputerKeys.size(), 2u) << "the keyboard column sees the held keys";

    // 'Z' comes up: only its note ends.
    link.queued.clear();
    keyState->release ('Z');
    // This call carries no key code, so the roll has to compare its held keys with keyState. S is
    // still down there, which is why just one note-off may appear.
    roll->keyStateChanged (false);
    sent = notesSent();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_TRUE (! sent[0].on && sent[0].channel == 2 && sent[0].note == noteZ);

    // Losing the focus ends the rest.
    link.queued.clear();
    // keyState still reports S as down. The note must end on the loss of focus itself, since the
    // key's release may go to another window and never be seen here.
    roll->focusLost (juce::Component::focusChangedDirectly);
    bool sOff = false;
    for (const auto& s : notesSent())
        sOff = sOff || (! s.on && s.channel == 3 && s.note == noteS);
    EXPECT_TRUE (sOff);
    EXPECT_TRUE (roll->keys.heldComputerKeys.empty());

    // With the input off the letters play nothing.
    roll->setComputerKeyboardEnabled (false);
    link.queued.clear();
    press ('x', 0, 'x');
    EXPECT_TRUE (notesSent().empty());
}

TEST_F (RollKeysWiringTest, SpaceCountsInABarThenPlaysFromTheStartMarker)
{
    link.recordArmed = true; // a recording takes a count-in
    link.bpm = 100.0;
    // At 100 beats a minute a beat lasts 60000 / 100 = 600 ms, so the beat clicks fall at 600,
    // 1200 and 1800 ms and playback starts at 2400 ms.
    const double beatMs = 60000.0 / link.bpm;
    roll->transport.playStartMarker = 4.0;

    EXPECT_TRUE (press (juce::KeyPress::spaceKey));
    // The bar click sounds on the key press itself, without waiting for a tick, and counts as the
    // first of the four beats.
    EXPECT_EQ (link.barClicks, 1);
    EXPECT_EQ (link.beatClicks, 0);
    EXPECT_TRUE (roll->isTimerRunning());

    for (int click = 1; click <= 3; ++click)
    {
        // Stops 1 ms short of the beat, at 599 ms in the first round, then steps onto it. This
        // catches a click that comes early as well as one that comes late.
        clock.advance (beatMs - 1.0);
        roll->timerCallback();
        EXPECT_EQ (link.beatClicks, click - 1) << "not before its beat";
        clock.advance (1.0);
        roll->timerCallback();
        EXPECT_EQ (link.beatClicks, click);
        EXPECT_TRUE (playedFrom.empty());
    }

    // The fourth beat ends the count-in: playback starts from the marker and no further click is
    // added.
    clock.advance (beatMs);
    roll->timerCallback();
    ASSERT_EQ (playedFrom.size(), 1u);
    EXPECT_DOUBLE_EQ (playedFrom[0], 4.0);
    EXPECT_EQ (link.barClicks, 1);
    EXPECT_EQ (link.beatClicks, 3);
}

TEST_F (RollKeysWiringTest, ASecondSpaceCancelsTheCountIn)
{
    link.recordArmed = true;
    press (juce::KeyPress::spaceKey);
    press (juce::KeyPress::spaceKey);

    // Moves 5000 ms in ten ticks, so a count-in that was still alive would have many chances to
    // click or to start playback.
    for (int i = 0; i < 10; ++i)
    {
        clock.advance (500.0);
        roll->timerCallback();
    }
    EXPECT_EQ (link.beatClicks, 0);
    EXPECT_TRUE (playedFrom.empty());
}

TEST_F (RollKeysWiringTest, ADroppedMidiFileReplacesTheNotesInOneUndoStep)
{
    const int before = store.addNote (makeNote (48, 8.0, 1.0));
    roll->syncNotesFromModel();

    // Note 64 from beat 1 for 2 beats at 960 ticks a beat (the tempo left at its default).
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 960.0);
    // The off at tick 2880 is beat 3 and the on at tick 960 is beat 1, which gives the length of 2
    // beats checked below.
    track.addEvent (juce::MidiMessage::noteOff (1, 64), 960.0 * 3.0);
    track.updateMatchedPairs();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (track);
    juce::MemoryOutputStream out;
    ASSERT_TRUE (midi.writeTo (out));
    const auto file = writeFile ("phrase.mid", out.getData(), out.getDataSize());

    ASSERT_TRUE (roll->isInterestedInFileDrag ({ file.getFullPathName() }));
    roll->filesDropped ({ file.getFullPathName() }, 300, 300);

    const auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].noteNumber, 64);
    EXPECT_NEAR (notes[0].startBeat, 1.0, 1e-6);
    EXPECT_NEAR (notes[0].lengthBeats, 2.0, 1e-6);
    EXPECT_EQ (roll->viewNotes().size(), 1u);

    roll->undo();
    ASSERT_EQ (store.getNotes().size(), 1u);
    // The old note returns under its old id, so the undo restores the note itself and not a fresh
    // copy with a new number.
    EXPECT_EQ (store.getNotes()[0].id, before);
    // Adding the first note straight to the store made no undo step, so the history is empty again
    // once the drop is undone.
    EXPECT_FALSE (store.canUndo()) << "the drop was one step";
}

// A dropped audio file is scanned, once the user says "Scan", at the host's tempo; a host that
// reports none (0) gives the tempo a scan is otherwise aligned to, 120, never a division by 0.
TEST_F (RollKeysWiringTest, ADroppedAudioFileIsScannedAtTheHostTempoOr120WithoutOne)
{
    SKIP_WITHOUT_DISPLAY();

    juce::MemoryBlock wav;
    {
        // The writer needs its own scope: its destructor completes the WAV header and releases the
        // stream, which writes through to the block. Reading the block earlier could give a file
        // with an unfinished header.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (new juce::MemoryOutputStream (wav, false), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        // Half a second of mono sound: 22050 samples at 44100 Hz. A step of 0.0627 radians per
        // sample gives a sine near 440 Hz.
        juce::AudioBuffer<float> tone (1, 22050);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.5f * std::sin ((float) i * 0.0627f));
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples()));
    }
    const auto file = writeFile ("loop.wav", wav.getData(), wav.getSize());

    // The number of rounds is bounded, so a scan that never finishes fails a later check instead
    // of hanging the test run.
    const auto finish = [] (ReferenceAudio& audio)
    {
        for (int i = 0; i < 2000 && audio.isAnalyzing(); ++i)
            pumpMessages (10);
    };
    // The frame times stand in for the tempo a scan was aligned to, which the test compares
    // through them rather than asking for it.
    const auto frameTimes = [] (const ReferenceAudio& audio)
    {
        std::vector<double> times;
        for (const auto& frame : audio.getSpectrogramFrames())
            times.push_back (frame.time);
        return times;
    };

    // The tempo the fake host reports, and the tempo the scan is expected to use for it.
    struct Case
    {
        double hostTempo, scannedAt;
    };
    for (const auto& c : { Case { 0.0, 120.0 }, Case { 90.0, 90.0 } })
    {
        SCOPED_TRACE (c.hostTempo);
        ReferenceAudio dropped, expected;
        roll->attachProcessor (link, nullptr, &dropped);
        link.bpm = c.hostTempo;

        roll->filesDropped ({ file.getFullPathName() }, 300, 300);
        auto* question = openAlert();
        ASSERT_NE (question, nullptr);
        question->exitModalState (1); // "Scan"
        // JUCE delivers the result of a modal box asynchronously, so messages must be pumped
        // before the roll hears the answer and starts the scan.
        pumpMessages (50);
        ASSERT_EQ (openAlert(), nullptr);
        finish (dropped);
        ASSERT_FALSE (dropped.isAnalyzing());

        // A second scan of the same file, started directly with the expected tempo, is the
        // reference. The same input must give the same frame times, so they are compared exactly.
        expected.startAnalysis (file.getFullPathName(), c.scannedAt, 0.0);
        finish (expected);
        ASSERT_TRUE (expected.hasSpectrogram());
        EXPECT_EQ (frameTimes (dropped), frameTimes (expected));
        // dropped dies at the end of this round, so the roll has to let go of it first.
        roll->attachProcessor (link, nullptr, nullptr);
    }
}

TEST_F (RollKeysWiringTest, ADamagedNoteFileChangesNothingAndSaysSo)
{
    store.addNote (makeNote (48, 8.0, 1.0));
    roll->syncNotesFromModel();

    // The text goes wrong in several ways: a number too large for a double, a string where a beat
    // belongs, and brackets that are never closed.
    const char damagedMpe[] = "{\"notes\": [ {\"noteNumber\": 1e999, \"startBeat\": \"x\" ";
    const char damagedMid[] = "MThd\0\0\0\6\0\1\0\1\3\300MTrk\0\0\7\377";
    // The sizes come from the arrays, less the terminating zero. Measuring the MIDI bytes as a C
    // string would stop at the first zero inside them.
    for (const auto& [name, data, size] : { std::tuple { "broken.mpe", (const void*) damagedMpe, sizeof (damagedMpe) - 1 },
                                            std::tuple { "broken.mid", (const void*) damagedMid, sizeof (damagedMid) - 1 } })
    {
        SCOPED_TRACE (name);
        // Cleared for each file, so the hint from the first one cannot pass for the second one's
        // message.
        roll->hint.visible = false;
        const auto file = writeFile (name, data, size);
        roll->filesDropped ({ file.getFullPathName() }, 300, 300);

        ASSERT_EQ (store.getNotes().size(), 1u);
        EXPECT_EQ (store.getNotes()[0].noteNumber, 48);
        // A failed read must not leave a snapshot behind, or the next undo would appear to do
        // nothing.
        EXPECT_FALSE (store.canUndo());
        EXPECT_TRUE (roll->hint.visible) << "the user is told";
        EXPECT_TRUE (roll->hint.subtitle.isNotEmpty());
    }
}

// A note file holding more than the readers take replaces the notes with what was read, and the
// hint names the file and says how much of such a file is read.
TEST_F (RollKeysWiringTest, ADroppedNoteFileReadInPartIsTakenAndSaysSo)
{
    juce::MidiMessageSequence track;
    // The bound is inclusive, so the file holds exactly one note more than the limit. Notes start
    // 240 ticks apart and last 120, so at 960 ticks a beat they never overlap on the shared pitch.
    for (size_t i = 0; i <= MidiImportLimits::maxNotes; ++i)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 240.0 * (double) i);
        track.addEvent (juce::MidiMessage::noteOff (1, 60), 240.0 * (double) i + 120.0);
    }
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (track);
    juce::MemoryOutputStream midiBytes;
    ASSERT_TRUE (midi.writeTo (midiBytes));

    NoteData longCurve = makeNote (62, 1.0, 4.0);
    // Again one over the limit: the points run from position 0 to 1 with both ends included, which
    // makes maxPointsPerCurve + 1 of them.
    for (size_t i = 0; i <= MpeJsonLimits::maxPointsPerCurve; ++i)
        longCurve.pitchPoints.push_back (PitchPoint { (double) i / (double) MpeJsonLimits::maxPointsPerCurve, 0.5 });
    const auto mpeText = notesToMpeJsonText ({ longCurve }, {});

    struct Case
    {
        juce::File file;
        size_t notesRead;
        juce::String limitNamed; // how much of such a file is read, as the hint gives it
    };
    const Case cases[] = {
        { writeFile ("many.mid", midiBytes.getData(), midiBytes.getDataSize()), MidiImportLimits::maxNotes, "100,000 notes" },
        { writeFile ("long.mpe", mpeText.data(), mpeText.size()), 1, "10,000 points" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        store.clear();
        store.addNote (makeNote (48, 8.0, 1.0));
        roll->syncNotesFromModel();
        roll->hint.visible = false;

        roll->filesDropped ({ c.file.getFullPathName() }, 300, 300);

        EXPECT_EQ (c.notesRead, store.getNotes().size());
        EXPECT_TRUE (roll->hint.visible) << "the user is told";
        EXPECT_EQ (juce::String ("Only part of the dropped file was imported"), roll->hint.title);
        EXPECT_TRUE (roll->hint.subtitle.contains (c.file.getFileName())) << roll->hint.subtitle;
        EXPECT_TRUE (roll->hint.subtitle.contains (c.limitNamed)) << roll->hint.subtitle;
    }
}

TEST_F (RollKeysWiringTest, APressOnOpenPreferencesWritesTheSettingsAndNotTheNoteArea)
{
    // With the pencil chosen, a press that fell through the panel could draw a note in the store,
    // which the check for an empty store would reveal.
    roll->currentTool = PianoRollEditor::Tool::pencil;
    roll->openPanel (PianoRollEditor::Panel::preferences);
    ASSERT_TRUE (roll->getOpenPanels().preferences);

    juce::Image image (juce::Image::ARGB, W, H, true);
    juce::Graphics g (image);
    roll->paintEntireComponent (g, true);

    const auto layout = SettingsPanels::preferencesLayout ((float) W, (float) H);
    // The button at index 3 is the one for a range of 96. The test takes its place from the same
    // layout function as the panel, so moving the button does not break it.
    const auto bend96 = layout.bendButtons[3].getCentre();
    roll->pointerDown (PanelTest::at (bend96));
    roll->pointerUp (PanelTest::at (bend96));

    EXPECT_EQ ((int) home.saved()["pitchBendRange"], 96);
    EXPECT_EQ (link.bendRange, 96) << "the processor's range follows";
    EXPECT_TRUE (store.getNotes().empty());
    EXPECT_TRUE (roll->getOpenPanels().preferences);

    // Camera Settings opened as well is drawn on top and takes the presses in its card.
    roll->openPanel (PianoRollEditor::Panel::cameraSettings);
    const auto camera = SettingsPanels::cameraSettingsLayout ((float) W, (float) H);
    // The starting value is read and not assumed; the test asks that one press flips it and that
    // the saved copy agrees.
    const bool followBefore = home.settings.cameraRightClickFollow;
    roll->pointerDown (PanelTest::at (camera.followRow.getCentre()));
    roll->pointerUp (PanelTest::at (camera.followRow.getCentre()));
    EXPECT_NE (home.settings.cameraRightClickFollow, followBefore);
    EXPECT_EQ ((bool) home.saved()["cameraRightClickFollow"], ! followBefore);
}
} // namespace

namespace
{
TEST_F (RollKeysWiringTest, SwitchingTheKeyboardOffWithAFullQueueSilencesItsChannelsOnALaterTick)
{
    roll->setComputerKeyboardEnabled (true);
    keyState->press ('Z');
    press ('z', 0, 'z');
    ASSERT_EQ (notesSent().size(), 1u);

    // With the capacity set to the one message already queued, the note-off has no room when the
    // keyboard is switched off. The roll must remember the channel and try again.
    link.queueCapacity = (int) link.queued.size(); // full: the note-off is refused
    roll->setComputerKeyboardEnabled (false);
    EXPECT_TRUE (roll->isTimerRunning()) << "the roll keeps ticking for the refused silence";

    link.queueCapacity = 1 << 20;
    // One tick with room in the queue is enough. The whole queue is searched, since other messages
    // may sit next to the controller.
    roll->timerCallback();
    bool silenced = false;
    for (const auto& m : link.queued)
        silenced = silenced || (m.isController() && m.getControllerNumber() == 123 && m.getChannel() == 2);
    EXPECT_TRUE (silenced) << "all-notes-off on the channel the held key used";
}

TEST_F (RollKeysWiringTest, ShiftSpaceWithTheStampToolSoundsTheTriadOnTheTopChannels)
{
    roll->currentTool = PianoRollEditor::Tool::stamp;
    // Space must count as held before the press: the later ticks look here to learn whether the
    // chord should go on sounding.
    keyState->press (' ');
    EXPECT_TRUE (press (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, ' '));

    std::vector<int> channels;
    for (const auto& s : notesSent())
        if (s.on)
            channels.push_back (s.channel);
    // The chord takes its channels from 15 downwards, while typed notes start at 2 and go up,
    // which keeps the two apart.
    EXPECT_EQ (channels, (std::vector<int> { 15, 14, 13 }));
    EXPECT_EQ (roll->gestures.stampPreviewNotes.size(), 3u) << "the keyboard column lights the chord";
    EXPECT_TRUE (roll->isTimerRunning());

    // Space comes up: the timer's tick releases every note it sounded.
    keyState->release (' ');
    link.queued.clear();
    // No keyStateChanged is sent, so the release has to be found by the ticks themselves. Three of
    // them, 33 ms apart, leave room for it.
    for (int i = 0; i < 3; ++i)
    {
        clock.advance (33.0);
        roll->timerCallback();
    }
    std::vector<int> released;
    for (const auto& s : notesSent())
        if (! s.on)
            released.push_back (s.channel);
    // The order in which the notes end does not matter, just that each channel gets its off, so
    // the list is sorted before comparing.
    std::sort (released.begin(), released.end());
    EXPECT_EQ (released, (std::vector<int> { 13, 14, 15 }));
    EXPECT_TRUE (roll->gestures.stampPreviewNotes.empty());
}

TEST_F (RollKeysWiringTest, ADroppedPictureBecomesTheOverlayAndLeavesTheNotes)
{
    store.addNote (makeNote (48, 8.0, 1.0));
    roll->syncNotesFromModel();
    juce::Image picture (juce::Image::RGB, 8, 6, true);
    juce::MemoryOutputStream out;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
    const auto png = writeFile ("trace.png", out.getData(), out.getDataSize());

    roll->filesDropped ({ png.getFullPathName() }, 10, 10);
    EXPECT_TRUE (roll->getOpenPanels().overlayPicture);
    EXPECT_EQ (roll->imageOverlay.overlayImage.getWidth(), 8);
    EXPECT_EQ (store.getNotes().size(), 1u);
    // A picture is not an edit to the notes, so it must not add an undo step either.
    EXPECT_FALSE (store.canUndo());
}

TEST_F (RollKeysWiringTest, APressOnTheKeyboardWarningOpensTheKeyboardDialog)
{
    roll->setComputerKeyboardEnabled (true);
    paintRoll();
    const auto warning = roll->hitBoxes.keyboardWarning;
    // Checked first because the centre of an empty box is still a point, and a click there would
    // test something else.
    ASSERT_FALSE (warning.isEmpty());

    clickAt (warning.getCentre());
    ASSERT_NE (roll->floatingDialogs.getKeyboardMidiDialog(), nullptr);
    EXPECT_TRUE (store.getNotes().empty());
}
} // namespace

namespace
{
TEST_F (RollKeysWiringTest, TheKeyboardDialogsOctaveButtonsMoveTheOctaveAndNeverSwitchTheInputOn)
{
    // Opened from the warning while the input is on, then switched off with its own switch.
    roll->setComputerKeyboardEnabled (true);
    paintRoll();
    clickAt (roll->hitBoxes.keyboardWarning.getCentre());
    auto* dialog = roll->floatingDialogs.getKeyboardMidiDialog();
    ASSERT_NE (dialog, nullptr);
    juce::ignoreUnused (dialogtest::paintToImage (*dialog)); // lays out its buttons
    // Presses straight on the dialog, not through the roll, since the dialog handles its own
    // mouse. The areas are filled by the paint above.
    const auto pressOn = [dialog] (juce::Rectangle<float> area)
    {
        dialog->mouseDown (dialogtest::mouseAt (*dialog, area.getCentre()));
        dialog->mouseUp (dialogtest::mouseAt (*dialog, area.getCentre(), {}));
    };
    pressOn (dialog->toggleArea);
    ASSERT_FALSE (roll->keys.computerKeyboardEnabled);

    const int octave = roll->keys.keyboardOctave;
    // The octave is the value expected after the press. Starting from 4, up, down and down must
    // read 5, 4 and 3, so the last step also goes below the start.
    struct Step { juce::Rectangle<float> area; int octave; };
    for (const auto& step : { Step { dialog->octaveUpArea, octave + 1 }, Step { dialog->octaveDownArea, octave },
                              Step { dialog->octaveDownArea, octave - 1 } })
    {
        pressOn (step.area);
        EXPECT_EQ (roll->keys.keyboardOctave, step.octave);
        EXPECT_FALSE (roll->keys.computerKeyboardEnabled) << "an octave button switched the input on";
    }

    // Letters still play nothing: they stay the shortcut keys.
    link.queued.clear();
    keyState->press ('Z');
    press ('z', 0, 'z');
    EXPECT_TRUE (notesSent().empty());
}

TEST_F (RollKeysWiringTest, TheToolsMenusComputerKeyboardOpensItsDialogOverTheHelpCard)
{
    std::vector<std::function<void (int)>> answers;
    // Replaces the real menu: nothing is shown, and the callback is kept so that the test can
    // choose an item by calling it.
    roll->showMenu = [&answers] (const MenuModel&, juce::Point<float>, std::function<void (int)> onResult)
    {
        answers.push_back (std::move (onResult));
    };
    paintRoll();
    clickAt (roll->hitBoxes.helpButton.getCentre());
    ASSERT_TRUE (roll->helpCard.showHelpOverlay);

    roll->openToolsMenu ({ 20.0f, 20.0f });
    // Exactly one menu may have been asked for, so the click on the help button opened none and
    // answers[0] belongs to the tools menu.
    ASSERT_EQ (answers.size(), 1u);
    answers[0] (ToolsMenuItem::computerKeyboard);
    EXPECT_NE (roll->floatingDialogs.getKeyboardMidiDialog(), nullptr);
    EXPECT_FALSE (roll->helpCard.showHelpOverlay) << "the help card stays over the dialog";
}
} // namespace
