/*
 * Drives a whole PianoRollEditor without a window: the tests set its public state, call its
 * methods or send it keys, then read back values, callbacks or painted pixels. The editor works on
 * a copy of the notes in the store, refreshed by syncNotesFromModel or by a paint, so a test that
 * changes the store has to let one of them run before it reads the view. AppSettings is shared by
 * the whole process, which is why the fixture saves two settings, pins them and puts them back.
 */
#include "pianoroll/view/PianoRollEditor.h"

#include "settings/AppSettings.h"
#include "formats/MidiExport.h"
#include "pianoroll/view/ScaleDefinitions.h"
#include "platform/PrivateTempFolder.h"
#include "tests/support/FakeProcessorLink.h"
#include "tests/support/ManualPianoRollClock.h"
#include "tests/support/Points.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <vector>

namespace
{
bool isStrongRed (juce::Colour c)
{
    // Red has to be bright and also lead the other channels by more than 80: (220, 100, 100)
    // passes, while (220, 150, 100) fails because 220 is not above 230.
    return c.getRed() > 200 && c.getRed() > c.getGreen() + 80 && c.getRed() > c.getBlue() + 80;
}

// A piano roll on a store of its own, sized so that the rows are 20 px high and note 72 tops
// the view at the default scroll, with the settings it reads pinned for the test.
class PianoRollEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings are saved before they are changed and pinned before the editor is built, so
        // the editor sees the test's values from its constructor on.
        auto& settings = AppSettings::getInstance();
        savedAutoExpand = settings.autoExpandTimeline;
        savedFollowOffset = settings.followOffset;
        settings.autoExpandTimeline = false;
        settings.followOffset = 0.0;

        roll = std::make_unique<PianoRollEditor> (store);
        // With the 40 px and 70 px that the geometry test finds left of and above the notes, this
        // leaves 760 px for the beats. Many numbers below depend on this size.
        roll->setSize (800, 570);
    }

    void TearDown() override
    {
        // The editor goes first, while the pinned settings still hold and the store it refers to
        // is alive.
        roll.reset();
        auto& settings = AppSettings::getInstance();
        settings.autoExpandTimeline = savedAutoExpand;
        settings.followOffset = savedFollowOffset;
    }

    juce::Image paintRoll()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        // Paints the component with its children straight into the image, so no window has to be
        // on screen. The image starts out cleared.
        roll->paintEntireComponent (g, true);
        return image;
    }

    // Declared before the editor, which is built on it, so the store is also destroyed after it.
    NoteStore store;
    std::unique_ptr<PianoRollEditor> roll;
    bool savedAutoExpand = false;
    double savedFollowOffset = 0.0;
};

TEST_F (PianoRollEditorTest, StartsWithTheDocumentedViewAndPlaybackValues)
{
    EXPECT_FLOAT_EQ (roll->view.scrollBeat, 0.0f);
    EXPECT_FLOAT_EQ (roll->view.scrollRow, 55.0f);
    EXPECT_FLOAT_EQ (roll->view.horizontalZoom, 2.0f);
    EXPECT_FLOAT_EQ (roll->view.verticalZoom, 5.12f);
    EXPECT_EQ (roll->view.totalBeats, 64);
    EXPECT_EQ (roll->view.followMode, PianoRollEditor::FollowMode::off);
    EXPECT_EQ (roll->currentTool, PianoRollEditor::Tool::pencil);
    EXPECT_EQ (roll->selection.selectedNoteId, -1);
    EXPECT_EQ (roll->transport.loopEndBeat, -1.0);
    EXPECT_EQ (roll->transport.triggerNote, -1);
    EXPECT_EQ (roll->lane.laneHeight, 120);
    EXPECT_EQ (roll->processor, nullptr);
    // Compared with the setting itself, since the fixture does not pin this one and its value may
    // differ between machines.
    EXPECT_EQ (roll->helpCard.showHelpOverlay, AppSettings::getInstance().showQuickStartOnOpen);
    EXPECT_TRUE (roll->getWantsKeyboardFocus());
    // The answer follows from the extension; neither path has to exist.
    EXPECT_TRUE (roll->isInterestedInFileDrag ({ "/tmp/a.mid" }));
    EXPECT_FALSE (roll->isInterestedInFileDrag ({ "/tmp/a.txt" }));
}

TEST_F (PianoRollEditorTest, GeometryFollowsTheViewValues)
{
    // These values follow from the default view. 64 beats at zoom 2 leave 32 in view, so a beat is
    // 760 / 32 = 23.75 px wide and beat 2 lies at 40 + 47.5 = 87.5. Note 72 starts at y 70, the
    // top of the note area.
    EXPECT_FLOAT_EQ (roll->getRowHeight(), 20.0f);
    EXPECT_FLOAT_EQ (roll->noteToY (72), 70.0f);
    EXPECT_FLOAT_EQ (roll->getPixelsPerBeat(), 760.0f / 32.0f);
    EXPECT_FLOAT_EQ (roll->beatToX (2.0), 40.0f + 2.0f * 23.75f);
    // Note 65 lies 7 rows below 72, so it starts at 70 + 7 * 20 = 210. Adding 10 px aims at the
    // middle of the row, away from the edges where rounding could pick the neighbour.
    EXPECT_EQ (roll->yToNote (roll->noteToY (65) + 10.0f), 65);
    EXPECT_EQ (roll->getNoteAreaBounds(), juce::Rectangle<float> (40.0f, 70.0f, 760.0f, 570.0f - 34.0f - 70.0f));

    roll->lane.laneExpanded = true;
    roll->lane.laneKind = PianoRollEditor::LaneKind::pan;
    // The open lane adds its 120 px and 18 more to the 34 px strip that is there when it is
    // closed. That makes 172, and the note area ends at 570 - 172 = 398.
    EXPECT_EQ (roll->getLaneStripHeight(), 120 + 34 + 18);
    EXPECT_FLOAT_EQ (roll->getNoteAreaBounds().getBottom(), 570.0f - 172.0f);
}

TEST_F (PianoRollEditorTest, PaintDrawsEachNoteAndItsPitchCurveWhereTheGeometryPlacesThem)
{
    auto plain = makeNote (72, 2.0, 4.0);
    const int plainId = store.addNote (plain);
    // A plain red makes the note easy to tell from the background by isStrongRed.
    store.setNoteColours (plainId, 0xffff0000u, 0xffff0000u);

    auto bent = makeNote (66, 12.0, 4.0);
    const int bentId = store.addNote (bent);
    store.setNoteColours (bentId, 0xffff0000u, 0xffff0000u);
    // The curve climbs from 0 to 4 semitones over the note, so at beat 14, half way from 12 to 16,
    // it stands at 2.
    store.setPitchPoints (bentId, { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 4.0 } });

    const auto image = paintRoll(); // the paint takes the notes from the store itself
    ASSERT_EQ (roll->viewNotes().size(), 2u);

    const float rowHeight = roll->getRowHeight();
    const float plainY = roll->noteToY (72) + rowHeight * 0.5f;

    // Beat 4 is inside the note from 2 to 6. The two checks after it look past its end and three
    // rows below it, so a paint that filled everything red would fail.
    EXPECT_TRUE (isStrongRed (image.getPixelAt ((int) roll->beatToX (4.0), (int) plainY)));
    EXPECT_FALSE (isStrongRed (image.getPixelAt ((int) roll->beatToX (8.0), (int) plainY)));
    EXPECT_FALSE (isStrongRed (image.getPixelAt ((int) roll->beatToX (4.0), (int) (plainY + 3.0f * rowHeight))));

    // Halfway along the bent note its curve has risen 2 semitones above the note's row.
    const float bentX = roll->beatToX (14.0);
    const float bentCentre = roll->noteToY (66) + rowHeight * 0.5f;
    // The centre of row 66 is at y 200, and two rows up is 160. Red there shows that the curve is
    // drawn, not just a straight bar on the note's own row.
    EXPECT_TRUE (isStrongRed (image.getPixelAt ((int) bentX, (int) (bentCentre - 2.0f * rowHeight))));
}

TEST_F (PianoRollEditorTest, PaintDrawsThePlayheadOnlyWhilePlaying)
{
    roll->appearance.playheadColour = 0xff00ff00u;
    // Where the line covers at 90 %, green reaches about 229 and whatever lies behind adds at most
    // 26 to red and blue, which fits the limits of 200 and 60.
    roll->transport.playPosition = 10.0;
    const int x = (int) roll->beatToX (10.0);
    // A height inside the note area, which runs from y 70 to 536. The store is empty, so no note
    // can cover the line.
    const int y = 300;

    // The line is the playhead colour at 90 % over its glow: strongly green.
    const auto isGreen = [] (juce::Colour c) { return c.getGreen() > 200 && c.getRed() < 60 && c.getBlue() < 60; };

    roll->transport.isPlaying = false;
    EXPECT_FALSE (isGreen (paintRoll().getPixelAt (x, y)));

    roll->transport.isPlaying = true;
    EXPECT_TRUE (isGreen (paintRoll().getPixelAt (x, y)));
}

TEST_F (PianoRollEditorTest, SyncNotesFromModelCopiesTheStoreAsItIsNow)
{
    const int a = store.addNote (makeNote (60, 0.0, 1.0));
    const int b = store.addNote (makeNote (64, 2.0, 1.0));
    roll->syncNotesFromModel();
    ASSERT_EQ (roll->viewNotes().size(), 2u);

    store.moveNote (a, 67, 3.0);
    store.removeNote (b);
    // The move and the removal have reached the store, but the list in the view is still the copy
    // made by the last sync.
    EXPECT_EQ (roll->viewNotes().size(), 2u) << "the view keeps its copy until it syncs";

    roll->syncNotesFromModel();
    ASSERT_EQ (roll->viewNotes().size(), 1u);
    EXPECT_EQ (roll->viewNotes()[0].id, a);
    EXPECT_EQ (roll->viewNotes()[0].noteNumber, 67);
    EXPECT_DOUBLE_EQ (roll->viewNotes()[0].startBeat, 3.0);
}

TEST_F (PianoRollEditorTest, UndoAndRedoKeysChangeTheStoreAndTheView)
{
    // The snapshot is taken before the note is added, so undo goes back to the empty store and
    // redo brings the note back.
    store.pushUndoSnapshot();
    store.addNote (makeNote (60, 0.0, 1.0));
    roll->syncNotesFromModel();

    // commandModifier is Cmd on macOS and Ctrl elsewhere. The view's list has to follow without a
    // sync from the test, so the key handler must refresh it.
    EXPECT_TRUE (roll->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_TRUE (store.getNotes().empty());
    EXPECT_TRUE (roll->viewNotes().empty());

    EXPECT_TRUE (roll->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (store.getNotes().size(), 1u);
    EXPECT_EQ (roll->viewNotes().size(), 1u);
}

// One editor is used for all the cases, so each round sets the fields the key handler reads and
// clears the hint before it presses the key.
TEST_F (PianoRollEditorTest, SpaceKeyTogglesPlaybackFromTheStartBeat)
{
    struct Case
    {
        const char* name;
        bool rangeActive;
        double rangeStart, rangeEnd;
        bool outputOn, hostRunning, spaceToHost;
        bool handled;
        // Empty means that playback must not start at all.
        std::optional<double> playedFrom;
        juce::String hint;
    };

    // The start marker stands at 6.5 in every case. A loop range takes its place only if it is
    // active and has a length: 8 to 12 starts at 8, while 8 to 8 falls back to 6.5. The last three
    // cases start nothing, yet the key still counts as handled.
    const Case cases[] = {
        { "marker", false, 0.0, 0.0, true, false, false, true, 6.5, {} },
        { "loop range start", true, 8.0, 12.0, true, false, false, true, 8.0, {} },
        { "empty loop range", true, 8.0, 8.0, true, false, false, true, 6.5, {} },
        { "output off", false, 0.0, 0.0, false, false, false, true, std::nullopt, "Output is disabled" },
        { "host running", false, 0.0, 0.0, true, true, false, true, std::nullopt, "Pause the DAW to use plugin playback" },
        { "space to host", false, 0.0, 0.0, true, false, true, true, std::nullopt, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FakeProcessorLink link;
        link.outputEnabled = c.outputOn;
        link.hostPlaying = c.hostRunning;
        std::vector<double> calls;

        roll->hint.visible = false;
        roll->hint.title.clear();
        roll->transport.playStartMarker = 6.5;
        roll->transport.loopRangeActive = c.rangeActive;
        roll->transport.loopRangeStart = c.rangeStart;
        roll->transport.loopRangeEnd = c.rangeEnd;
        roll->playback.spaceBarDAW = c.spaceToHost;
        roll->attachProcessor (link, nullptr, nullptr);
        // The callback only notes the beat, so the test sees where playback would start without a
        // running transport.
        roll->onPlayFromBeat = [&calls] (double beat) { calls.push_back (beat); };
        int forwarded = 0;
        roll->onForwardSpaceToHost = [&forwarded] { ++forwarded; };

        EXPECT_EQ (roll->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)), c.handled);
        EXPECT_EQ (forwarded, c.spaceToHost ? 1 : 0) << "the host's window gets the key instead";

        if (c.playedFrom)
        {
            ASSERT_EQ (calls.size(), 1u);
            EXPECT_DOUBLE_EQ (calls[0], *c.playedFrom);
        }
        else
        {
            EXPECT_TRUE (calls.empty());
        }

        EXPECT_EQ (roll->hint.title, c.hint);
        // The hint is up exactly when the case names a title; the case that passes the key to the
        // host shows none.
        EXPECT_EQ (roll->hint.visible, c.hint.isNotEmpty());

        // The link lives in this round of the loop only, so the editor has to let go of it before
        // it is destroyed.
        roll->link = nullptr;
    }
}

// The offset is taken off the marker and the result is kept at 0 or above: 5 - 2 = 3, then 1 - 2 =
// -1 becomes 0. With following off the marker is used as it is, which gives 1.
TEST_F (PianoRollEditorTest, SpaceKeyMovesTheStartBackByTheFollowOffsetWhileFollowing)
{
    AppSettings::getInstance().followOffset = 2.0;
    std::vector<double> calls;
    roll->onPlayFromBeat = [&calls] (double beat) { calls.push_back (beat); };

    roll->transport.playStartMarker = 5.0;
    roll->view.followMode = PianoRollEditor::FollowMode::playhead;
    roll->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));

    roll->transport.playStartMarker = 1.0;
    roll->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));

    roll->view.followMode = PianoRollEditor::FollowMode::off;
    roll->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));

    EXPECT_EQ (calls, (std::vector<double> { 3.0, 0.0, 1.0 }));
}

TEST_F (PianoRollEditorTest, ExportWritesTheNotesAsAMidiFileInThePrivateFolder)
{
    EXPECT_EQ (roll->exportToTempMidiFile(), juce::File()) << "no notes, no file";

    store.addNote (makeNote (60, 0.0, 1.0));
    store.addNote (makeNote (67, 1.0, 2.0));
    auto ghost = makeNote (50, 0.0, 1.0);
    // A ghosted note is left out of the export, so note 50 must not turn up among the note-ons
    // below.
    ghost.ghosted = true;
    store.addNote (ghost);

    // No sync comes between the adds and this call, so the export has to pick up the store's notes
    // by itself.
    const auto file = roll->exportToTempMidiFile();
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getFileName(), "Kestrelune_export.mid");

    juce::File privateFolder;
    // The folder comes back through the argument, and the result says whether it could be had.
    ASSERT_TRUE (getPrivateTempFolder (privateFolder).wasOk());
    EXPECT_EQ (file.getParentDirectory(), privateFolder);

    juce::FileInputStream in (file);
    juce::MidiFile midi;
    ASSERT_TRUE (midi.readFrom (in));
    // A positive time format counts ticks per quarter note, so the note on beat 1 is expected at
    // tick 480.
    EXPECT_EQ (midi.getTimeFormat(), 480);
    ASSERT_EQ (midi.getNumTracks(), 1);

    std::vector<std::pair<double, int>> noteOns;
    const auto* track = midi.getTrack (0);
    for (const auto* event : *track)
        if (event->message.isNoteOn())
            noteOns.emplace_back (event->message.getTimeStamp(), event->message.getNoteNumber());

    // The comparison covers number, order and time of the note-ons at once.
    EXPECT_EQ (noteOns, (std::vector<std::pair<double, int>> { { 0.0, 60 }, { 480.0, 67 } }));
}

TEST_F (PianoRollEditorTest, TimelineLengthFollowsLoopEndRecordingAndNotes)
{
    // With no notes and no recording the timeline is 16 beats long.
    EXPECT_DOUBLE_EQ (roll->getTimelineLengthBeats(), 16.0);

    store.addNote (makeNote (60, 3.0, 2.5));
    roll->syncNotesFromModel();
    // The note ends at 3 + 2.5 = 5.5, which is rounded up to 8. A short note can thus make the
    // timeline shorter than the empty one.
    EXPECT_DOUBLE_EQ (roll->getTimelineLengthBeats(), 8.0);

    roll->transport.recordingLength = 30.0;
    EXPECT_DOUBLE_EQ (roll->getTimelineLengthBeats(), 8.0) << "no recording runs";
    roll->transport.isPlaying = true;
    // A recording's length counts once both flags are set, and it is taken as it is, without
    // rounding.
    roll->gestures.performRecording = true;
    EXPECT_DOUBLE_EQ (roll->getTimelineLengthBeats(), 30.0);

    roll->transport.loopEndBeat = 12.0;
    EXPECT_DOUBLE_EQ (roll->getTimelineLengthBeats(), 30.0) << "the loop end counts only once dragged";
    roll->transport.loopEndManual = true;
    // A dragged loop end wins over the recording although it is shorter.
    EXPECT_DOUBLE_EQ (roll->getTimelineLengthBeats(), 12.0);
}

TEST_F (PianoRollEditorTest, TimelineOnlyGrowsWhileAutoExpandIsOff)
{
    const int id = store.addNote (makeNote (60, 90.0, 10.0));
    roll->syncNotesFromModel();
    // The note ends at beat 100 and the total comes out 32 beats beyond that.
    EXPECT_EQ (roll->computeTotalBeats(), 132);

    store.removeNote (id);
    roll->syncNotesFromModel();
    // With the setting off the total keeps its largest value, even when the note that caused it is
    // gone.
    EXPECT_EQ (roll->computeTotalBeats(), 132);

    AppSettings::getInstance().autoExpandTimeline = true;
    // With the setting on the total is worked out afresh and drops back to the 64 of an empty
    // roll.
    EXPECT_EQ (roll->computeTotalBeats(), 64);
}

TEST_F (PianoRollEditorTest, HintToastShowsAtFullAlphaAndFadesOut)
{
    roll->showOutputDisabledHint();
    EXPECT_TRUE (roll->hint.visible);
    EXPECT_FLOAT_EQ (roll->hint.alpha, 1.0f);
    EXPECT_EQ (roll->hint.subtitle, "Right-click the loop bar to re-enable output");

    // One call is one timer tick: it takes 0.0055 off the alpha and moves the phase on by 0.4.
    roll->fadeHint();
    EXPECT_FLOAT_EQ (roll->hint.alpha, 1.0f - 0.0055f);
    EXPECT_FLOAT_EQ (roll->hint.phase, 0.4f);

    // Starts at 1 for the fade already done above. The limit of 1000 ends the loop if the hint
    // should never disappear.
    int ticks = 1;
    while (roll->hint.visible && ticks < 1000)
    {
        roll->fadeHint();
        ++ticks;
    }

    EXPECT_FALSE (roll->hint.visible);
    EXPECT_EQ (roll->hint.alpha, 0.0f);
    // 1 / 0.0055 is about 181.8 ticks. The tolerance of 2 leaves room for the last partial step
    // and for float rounding.
    EXPECT_NEAR (ticks, 1.0 / 0.0055, 2.0);
}

TEST_F (PianoRollEditorTest, OverlayAnimationAdvancesOneFramePerElapsedDelay)
{
    auto frame = [] (juce::Colour colour, int delay)
    {
        GifFrame f;
        f.image = juce::Image (juce::Image::ARGB, 2, 2, true);
        f.image.clear (f.image.getBounds(), colour);
        f.delayMs = delay;
        return f;
    };

    // Time moves only when the test calls advance, so the result does not depend on how fast the
    // test runs.
    ManualPianoRollClock clock;
    roll->clock = &clock;
    roll->imageOverlay.overlayFrames = { frame (juce::Colours::red, 0), frame (juce::Colours::blue, 100) };
    roll->imageOverlay.overlayShown = true;

    roll->advanceOverlayAnimation();
    // The first call only notes the time, so the frame's delay is counted from here.
    EXPECT_EQ (roll->imageOverlay.overlayFrameIndex, 0) << "the first tick starts the clock";

    // A delay of 0 counts as 100 ms.
    clock.advance (150.0);
    roll->advanceOverlayAnimation();
    EXPECT_EQ (roll->imageOverlay.overlayFrameIndex, 1);
    // The shown image has to change together with the index.
    EXPECT_EQ (roll->imageOverlay.overlayImage.getPixelAt (0, 0), juce::Colours::blue);

    roll->imageOverlay.overlayShown = false;
    clock.advance (500.0);
    roll->advanceOverlayAnimation();
    // 500 ms is well over the 100 ms of frame 1, so a hidden overlay that still animated would
    // have moved on.
    EXPECT_EQ (roll->imageOverlay.overlayFrameIndex, 1) << "a hidden overlay does not animate";
}

TEST_F (PianoRollEditorTest, ToolStatusTextNamesTheCurrentTool)
{
    roll->currentTool = PianoRollEditor::Tool::camera;
    EXPECT_EQ (roll->getToolStatusText().text, "Camera  |  Click: Add pt  |  Drag: Move  |  RClick: Delete");

    roll->currentTool = PianoRollEditor::Tool::cut;
    // Only the end is compared; what stands before the closing bracket is left open.
    EXPECT_TRUE (roll->getToolStatusText().text.endsWith (") Cut  |  Drag: Slice  |  Shift: Snap  |  Alt: Free"));

    roll->currentTool = PianoRollEditor::Tool::perform;
    roll->gestures.performWheelTarget = 2;
    EXPECT_EQ (roll->getToolStatusText().text, "Perform  |  Press Play, then click+drag to record sliding pitch  |  Scroll: Slide");
    roll->gestures.performRecording = true;
    // 0.426 is shown as 42%, so the percentage is cut and not rounded, which would give 43%.
    roll->gestures.performWheelValue = 0.426;
    EXPECT_EQ (roll->getToolStatusText().text, "REC  |  Release to place note  |  +RClick: Lock to note  |  Esc: Cancel  |  Wheel: 42%");

    roll->hoverStatusText = "hovering";
    // Hover text comes before the tool's text, even while a recording runs.
    EXPECT_EQ (roll->getToolStatusText().text, "hovering");
}

TEST_F (PianoRollEditorTest, ScaleHighlightAndScaleLock)
{
    // Root 2 is D, counted in semitones from C.
    roll->setScaleHighlight (true, 2, 0); // D major
    EXPECT_TRUE (roll->appearance.scaleHighlight);
    EXPECT_EQ (roll->appearance.scaleRoot, 2);
    EXPECT_EQ (roll->appearance.scaleMode, 0);

    EXPECT_EQ (roll->snapNoteToScale (63), 63) << "without the lock pitches stay";
    roll->appearance.scaleLock = true;
    // 63 is D sharp, which D major lacks, while its neighbours 62 and 64 both belong to it. The
    // test therefore asks only for a note of the scale and leaves open which way it snaps.
    EXPECT_TRUE (isNoteInScale (roll->snapNoteToScale (63), 2, 0));
    // A pitch already in the scale must stay where it is.
    EXPECT_EQ (roll->snapNoteToScale (62), 62);
}

TEST_F (PianoRollEditorTest, HelpResetStartsTheOverlayFromScratch)
{
    roll->helpCard.showHelpOverlay = false;
    // The timer is stopped first, so finding it running afterwards shows that the reset started
    // it.
    roll->stopTimer();

    roll->resetHelpOverlay();

    EXPECT_TRUE (roll->helpCard.showHelpOverlay);
    EXPECT_TRUE (roll->getOpenPanels().help);
    EXPECT_TRUE (roll->isTimerRunning());
    EXPECT_EQ (roll->getTimerInterval(), 33);
}

TEST_F (PianoRollEditorTest, DesignEditorBoundsGrowWithSavedDesigns)
{
    roll->setSize (800, 1000);
    // The panel is centred: (800 - 300) / 2 = 250 and (1000 - 480) / 2 = 260.
    EXPECT_EQ (NoteDesignEditor::bounds (roll->noteDesign, roll->getWidth(), roll->getHeight()), juce::Rectangle<int> (250, 260, 300, 480));

    roll->noteDesign.savedDesigns.resize (2);
    roll->noteDesign.namingDesign = true;
    // Two saved designs add 50 px together, and the open name field adds 24.
    EXPECT_EQ (NoteDesignEditor::bounds (roll->noteDesign, roll->getWidth(), roll->getHeight()).getHeight(), 480 + 50 + 24);

    roll->setSize (800, 400);
    // The designs from above are still there, so the panel would like 554 px. The view has 400, so
    // the height is held at 380, with 10 px left free above and below.
    EXPECT_EQ (NoteDesignEditor::bounds (roll->noteDesign, roll->getWidth(), roll->getHeight()), juce::Rectangle<int> (250, 10, 300, 380));
}
} // namespace
