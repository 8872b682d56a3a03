/*
 * Paints a piano roll into an off-screen image and checks single pixels, or feeds it pointer
 * events and checks the state they leave. Notes go into a real store, the roll takes a snapshot of
 * them when it paints, and a fake processor link stands in for the host side. Painting also lays
 * out the rectangles that presses are tested against, which is why many tests paint once before
 * they press. Tests that deal with other instances register fake keys in the process-wide registry
 * and attach the roll a second time under one of those keys.
 */
#include "pianoroll/view/PianoRollEditor.h"

#include "settings/AppSettings.h"
#include "tests/pianoroll/PlainPaintSettings.h"
#include "engine/InstanceRegistry.h"
#include "pianoroll/view/RollPainting.h"
#include "tests/support/FakeProcessorLink.h"
#include "tests/support/Points.h"
#include "support/SharedNotes.h"

#include <gtest/gtest.h>

namespace
{
// Registry keys for instances that exist only in a test: the registry compares them and never
// follows them.
KestreluneAudioProcessor* fakeKey (int& slot)
{
    // The address of the int is the whole identity: two separate ints give two different keys, and
    // the value in the slot plays no part.
    return reinterpret_cast<KestreluneAudioProcessor*> (&slot);
}

bool isRed (juce::Colour c)
{
    // The margins leave room for blended edges and shading, yet a translucent red fails the test
    // because its red channel stays too low.
    return c.getRed() > 220 && c.getGreen() < 40 && c.getBlue() < 40;
}

// A 1000 x 640 roll over a real store and a fake processor: rows of (640 - 70) / 25 = 22.8 px,
// 30 px per beat, note 72 on top, so note 60's row starts at 70 + 12 x 22.8.
class RollPaintingTest : public ::testing::Test
{
protected:
    // Attached without a registry key here. A test that needs the roll to be one of several linked
    // instances calls attachProcessor again with the key it registered.
    void SetUp() override
    {
        roll = std::make_unique<PianoRollEditor> (store);
        roll->setSize (1000, 640);
        roll->attachProcessor (link, nullptr, nullptr);
    }

    void TearDown() override
    {
        // The roll goes first, while the keys it may be attached with are still registered. The
        // registry outlives the fixture, so a key left in it would turn up as another instance in
        // later tests, such as the one that expects the small link panel when the roll is alone.
        roll.reset();
        auto& registry = InstanceRegistry::getInstance();
        for (auto* key : registered)
            registry.unregisterProcessor (key);
    }

    juce::Image paintRoll()
    {
        // Each call starts from a new, fully transparent image, so nothing from an earlier paint
        // can satisfy a pixel check.
        juce::Image image (juce::Image::ARGB, 1000, 640, true);
        juce::Graphics g (image);
        roll->paintEntireComponent (g, true);
        return image;
    }

    // A flat red note at note 60 from beat 4 for 4 beats: x 160..280.
    int addRedNote (NoteData note = makeNote (60, 4.0, 4.0))
    {
        // Equal start and end colours make the fill flat, which lets tests compare the centre
        // pixel with an exact colour. The note is taken by value, so a caller can pass one with a
        // bend, slices or a ghost flag already set.
        note.customColour = true;
        note.colourA = note.colourB = 0xffff0000u;
        return store.addNote (note);
    }

    KestreluneAudioProcessor* registerInstance (int& slot)
    {
        InstanceRegistry::getInstance().registerProcessor (fakeKey (slot));
        // Remembered so that TearDown can unregister it even when an assertion ends the test
        // early.
        registered.push_back (fakeKey (slot));
        return fakeKey (slot);
    }

    // Note 60 gives 70 + 12 x 22.8 + 11.4 = 355 and note 62 gives 309.4, so a check two rows away
    // is well clear of the note's own row.
    float rowCentre (int note) const { return roll->noteToY (note) + roll->getRowHeight() * 0.5f; }

    PlainPaintSettings plainSettings;
    NoteStore store;
    FakeProcessorLink link;
    // Declared after the store and the link it works on, so it would be destroyed before them even
    // without the reset in TearDown.
    std::unique_ptr<PianoRollEditor> roll;
    std::vector<KestreluneAudioProcessor*> registered;
};

TEST_F (RollPaintingTest, ConstructedHeadlessWithTheDefaults)
{
    // The fixture's geometry rests on these defaults: 64 beats / 2.0 shows 32 beats over the 960
    // px right of the keyboard, which is 30 px per beat, and 128 / 5.12 gives the 25 rows. If a
    // default changes, the fixed pixel positions in the other tests have to change with it.
    EXPECT_EQ (roll->view.horizontalZoom, 2.0f);
    EXPECT_EQ (roll->view.verticalZoom, 5.12f);
    EXPECT_EQ (roll->view.scrollRow, 55.0f);
    EXPECT_EQ (roll->view.totalBeats, 64);
    EXPECT_EQ (roll->lane.laneHeight, 120);
    EXPECT_FALSE (roll->lane.laneExpanded);
    EXPECT_EQ (roll->playback.loopStartBar, 1.0);
    EXPECT_EQ (roll->transport.loopEndBeat, -1.0);
    EXPECT_EQ (roll->appearance.pitchPointSize, 14.0f);
    EXPECT_EQ (roll->appearance.playheadColour, 0xfffbbf24u);
    EXPECT_EQ (roll->keys.keyboardOctave, 3);
    EXPECT_EQ (roll->strumSettings.seed, 42);
    EXPECT_EQ (roll->joinSettings.length, 0.5);
    EXPECT_EQ (roll->lastChopSettings.slices, 4);
    EXPECT_FALSE (roll->isTimerRunning()) << "no help overlay, no timer";

    // Must be set before the second roll is constructed, since the help card and its timer are
    // checked straight after construction, with no paint in between.
    AppSettings::getInstance().showQuickStartOnOpen = true;
    PianoRollEditor withHelp (store);
    EXPECT_TRUE (withHelp.helpCard.showHelpOverlay);
    EXPECT_TRUE (withHelp.isTimerRunning());
    EXPECT_EQ (withHelp.getTimerInterval(), 33);
}

TEST_F (RollPaintingTest, AnEmptyDocumentPaintsTheFrame)
{
    const auto image = paintRoll();
    // Keyboard keys, ruler and note area are all drawn: the picture is not one colour.
    EXPECT_NE (image.getPixelAt (20, 300), image.getPixelAt (500, 300));
    // A default Colour is transparent black, the same as the untouched image, so this fails if
    // nothing was drawn at the ruler.
    EXPECT_NE (image.getPixelAt (500, 60), juce::Colour());
    EXPECT_EQ (roll->getNotesSnapshot().get(), store.snapshot().get()) << "the view shares the store's snapshot";
}

TEST_F (RollPaintingTest, PaintReadsTheSnapshotOnlyAfterAChange)
{
    addRedNote();
    paintRoll();
    // Kept for its address alone. Comparing addresses shows whether a paint took another snapshot,
    // which comparing the notes could not show when they are equal.
    const auto* shown = roll->getNotesSnapshot().get();
    paintRoll();
    EXPECT_EQ (roll->getNotesSnapshot().get(), shown) << "a repaint alone takes nothing new";

    store.moveNote (roll->viewNotes()[0].id, 62, 4.0);
    paintRoll();
    EXPECT_NE (roll->getNotesSnapshot().get(), shown);
    EXPECT_EQ (roll->viewNotes()[0].noteNumber, 62);
}

TEST_F (RollPaintingTest, APlainNoteIsFilledAtItsCentre)
{
    addRedNote();
    const auto image = paintRoll();
    // The note covers x 160 to 280, so 220 is its middle, and 300 lies 20 px past its end.
    EXPECT_EQ (image.getPixelAt (220, (int) rowCentre (60)), juce::Colour (0xffff0000u));
    EXPECT_FALSE (isRed (image.getPixelAt (220, (int) rowCentre (62))));
    EXPECT_FALSE (isRed (image.getPixelAt (300, (int) rowCentre (60)))) << "past its end";
}

TEST_F (RollPaintingTest, ASelectedNoteIsDrawnOverAnOverlappingOne)
{
    const int red = addRedNote();
    auto blue = makeNote (60, 4.0, 4.0);
    blue.customColour = true;
    blue.colourA = blue.colourB = 0xff0000ffu;
    store.addNote (blue); // later in the list: drawn over the red one unless the red is selected

    // Both notes cover the same rectangle, so the sampled pixel belongs to whichever was drawn
    // last.
    auto pixel = paintRoll().getPixelAt (220, (int) rowCentre (60));
    EXPECT_GT (pixel.getBlue(), pixel.getRed());

    // The store is left alone here: the next paint has to pick up the new selection although the
    // notes have not changed.
    roll->selection.selectedNoteIds = { red };
    roll->selection.selectedNoteId = red;
    pixel = paintRoll().getPixelAt (220, (int) rowCentre (60));
    EXPECT_GT (pixel.getRed(), pixel.getBlue() + 60) << "the selection's glow of the red note is on top";
}

TEST_F (RollPaintingTest, OutOfScaleRowsAreBlanked)
{
    roll->setScaleHighlight (true, 0, 0); // C major
    const auto image = paintRoll();
    // Beat lines fall at 40 + 30 per beat, here at 190 and 220, so a sample at 203 meets the row's
    // own colour.
    const int x = 203; // between grid lines
    EXPECT_EQ (image.getPixelAt (x, (int) rowCentre (61)), juce::Colour (0xff0c1018u)) << "C# is outside C major";
    EXPECT_EQ (image.getPixelAt (x, (int) rowCentre (66)), juce::Colour (0xff0c1018u)) << "F# too";
    EXPECT_NE (image.getPixelAt (x, (int) rowCentre (62)), juce::Colour (0xff0c1018u));

    // The two values are handled differently: a root of 40 is held at the highest one, 11, while a
    // mode of 99 goes back to 0 instead of the last mode.
    roll->setScaleHighlight (true, 40, 99); // out of range: read as B, first scale
    EXPECT_EQ (roll->appearance.scaleRoot, 11);
    EXPECT_EQ (roll->appearance.scaleMode, 0);
    const auto clamped = paintRoll();
    EXPECT_NE (clamped.getPixelAt (x, (int) rowCentre (61)), juce::Colour (0xff0c1018u)) << "C# is in B major";
}

TEST_F (RollPaintingTest, ABentNoteFollowsItsCurve)
{
    auto bent = makeNote (60, 4.0, 4.0);
    // The curve rises four semitones over the first half and stays there. The sample at x 250 is
    // (250 - 160) / 120 = 0.75 of the way through the note, on the flat part, and the band should
    // lie 4 x 22.8 = 91 px above the note's row.
    bent.pitchPoints = { pt (0.0, 0.0), pt (0.5, 4.0), pt (1.0, 4.0) };
    addRedNote (bent);
    const auto image = paintRoll();
    const float rowH = roll->getRowHeight();
    EXPECT_TRUE (isRed (image.getPixelAt (250, (int) (rowCentre (60) - 4.0f * rowH)))) << "the band at +4 semitones";
    EXPECT_FALSE (isRed (image.getPixelAt (250, (int) rowCentre (60) + 6))) << "its own row is left";
}

TEST_F (RollPaintingTest, AChoppedNoteIsDrawnAsItsSlices)
{
    auto chopped = makeNote (60, 4.0, 4.0);
    chopped.chopEnabled = true;
    chopped.chop.gap = 0.1;
    // Each half of the note gives up a tenth of its own length as the gap: 0.5 x 0.9 = 0.45, or
    // 1.8 of the 4 beats. The gap between the slices runs from beat 5.8 to 6.0, x 214 to 220, and
    // the sample at beat 5.92 lands at x 217, inside it.
    chopped.chop.slicePositions = { 0.0, 0.5, 1.0 }; // slices of 45 %: beats 4..5.8 and 6..7.8
    addRedNote (chopped);
    const auto image = paintRoll();
    const int y = (int) rowCentre (60);
    EXPECT_TRUE (isRed (image.getPixelAt ((int) roll->beatToX (5.0), y)));
    EXPECT_FALSE (isRed (image.getPixelAt ((int) roll->beatToX (5.92), y))) << "the gap";
    EXPECT_TRUE (isRed (image.getPixelAt ((int) roll->beatToX (7.0), y)));
}

TEST_F (RollPaintingTest, AnLfoRegionDrawsItsGeneratedCurve)
{
    auto note = makeNote (60, 4.0, 4.0);
    // The note's own curve is flat, so a shift of the band can come only from the region's points:
    // 5 x 22.8 = 114 px up, from y 355 to 241.
    note.pitchPoints = { pt (0.0, 0.0), pt (1.0, 0.0) };
    PitchLfoRegion region;
    region.generatedPoints = { pt (0.0, 5.0), pt (1.0, 5.0) };
    note.pitchLfos = { region };
    addRedNote (note);
    const auto image = paintRoll();
    const float rowH = roll->getRowHeight();
    // Just beside the centre line, which carries the LFO's own yellow trace.
    EXPECT_TRUE (isRed (image.getPixelAt (220, (int) (rowCentre (60) - 5.0f * rowH) - 2)));
    EXPECT_FALSE (isRed (image.getPixelAt (220, (int) rowCentre (60) + 6)));
}

TEST_F (RollPaintingTest, GhostsAndLinkedInstancesAreTranslucent)
{
    auto ghost = makeNote (60, 4.0, 4.0);
    ghost.ghosted = true;
    addRedNote (ghost);
    auto pixel = paintRoll().getPixelAt (220, (int) rowCentre (60));
    // At 30 % a full red adds only about 76 to the channel, so red has to lead green clearly while
    // staying far from the opaque note's 255.
    EXPECT_GT (pixel.getRed(), pixel.getGreen() + 30);
    EXPECT_LT (pixel.getRed(), 200) << "30 % of the colour";

    // Another instance's notes come back through the registry and are drawn in its colour.
    int selfSlot = 0, otherSlot = 0;
    auto* self = registerInstance (selfSlot);
    auto* other = registerInstance (otherSlot);
    // Attached again, now under its own key, so that the registry can tell this roll's notes from
    // those of the other instance.
    roll->attachProcessor (link, self, nullptr);
    InstanceRegistry::getInstance().publishNotes (other, sharedNotesOf ({ makeNote (50, 10.0, 4.0) }));

    // Repaints on every call and samples the middle of the published note, which runs from beat 10
    // to 14.
    const auto linkedAt = [&] { return paintRoll().getPixelAt ((int) roll->beatToX (12.0), (int) rowCentre (50)); };
    const auto shown = linkedAt();
    // Hiding the instance leaves the bare background at the same pixel, which gives the comparison
    // its reference.
    roll->panels.hiddenLinkedInstances = { other };
    const auto hidden = linkedAt();
    EXPECT_NE (shown, hidden);

    juce::Colour otherColour;
    // The registry hands out the colour, so the test looks it up instead of assuming one.
    for (const auto& s : InstanceRegistry::getInstance().getInstanceSummaries (self))
        if (s.processor == other)
            otherColour = juce::Colour (s.colour);
    const auto distance = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
    };
    // A translucent note never reaches the instance's exact colour. What can be checked is that
    // drawing it moves the pixel nearer to that colour than the background alone is.
    EXPECT_LT (distance (shown, otherColour), distance (hidden, otherColour));
}

TEST_F (RollPaintingTest, TheDisabledBannerCoversTheNotes)
{
    // Counts reddish pixels in a 280 x 28 box just above the middle of the note area. A count
    // holds up where a single pixel would depend on the exact shape and place of the letters.
    const auto redTitlePixels = [this]
    {
        const auto image = paintRoll();
        const auto area = roll->getNoteAreaBounds();
        int count = 0;
        for (int y = (int) area.getCentreY() - 28; y < (int) area.getCentreY(); ++y)
            for (int x = (int) area.getCentreX() - 140; x < (int) area.getCentreX() + 140; ++x)
                if (image.getPixelAt (x, y).getRed() > 200 && image.getPixelAt (x, y).getGreen() < 140)
                    ++count;
        return count;
    };
    EXPECT_EQ (redTitlePixels(), 0);
    link.hostDisabled = true;
    EXPECT_GT (redTitlePixels(), 50);
}

TEST_F (RollPaintingTest, TheDropHighlightOutlinesTheNoteArea)
{
    const auto cyan = [] (juce::Colour c) { return c.getGreen() > 150 && c.getBlue() > 150 && c.getRed() < 100; };
    // x 41 is just inside the note area's left edge at 40, where the outline runs. The first check
    // proves that the cyan is not there without a drag.
    EXPECT_FALSE (cyan (paintRoll().getPixelAt (41, 300)));
    roll->fileDragEnter ({ "/tmp/a.mid" }, 100, 100);
    EXPECT_TRUE (cyan (paintRoll().getPixelAt (41, 300)));
    roll->fileDragExit ({ "/tmp/a.mid" });
    EXPECT_FALSE (roll->panels.fileDragHighlight);
}

TEST_F (RollPaintingTest, SyncPublishesAndPasteAndMergeAreOneUndoStepEach)
{
    int selfSlot = 0, otherSlot = 0;
    auto* self = registerInstance (selfSlot);
    auto* other = registerInstance (otherSlot);
    roll->attachProcessor (link, self, nullptr);

    store.addNote (makeNote (60, 0.0, 1.0));
    // A note added straight to the store reaches the registry through this call, whereas
    // pasteNotes further down publishes by itself.
    roll->syncNotesFromModel();
    // Asked on behalf of the other instance, because the list an instance gets leaves out its own
    // entry.
    for (const auto& s : InstanceRegistry::getInstance().getInstanceSummaries (other))
    {
        if (s.processor == self)
        {
            EXPECT_EQ (s.noteCount, 1);
        }
    }
    ASSERT_EQ (InstanceRegistry::getInstance().getLinkedNotes (other, {}).size(), 1u);

    roll->pasteNotes ({ makeNote (62, 1.0, 1.0), makeNote (64, 2.0, 1.0) });
    EXPECT_EQ (store.getNotes().size(), 3u);
    EXPECT_EQ (InstanceRegistry::getInstance().getLinkedNotes (other, {}).size(), 3u) << "paste syncs";
    // One undo takes both pasted notes away and leaves the note that was there before.
    roll->undo();
    EXPECT_EQ (store.getNotes().size(), 1u);

    const auto depth = store.undoDepth();
    roll->pasteNotes ({});
    EXPECT_EQ (store.undoDepth(), depth) << "nothing to paste, no undo step";

    // The drag is set up by hand, so only the drop is under test. A drop outside the note area
    // adds nothing but still ends the drag and empties the carried notes, so they cannot land
    // later.
    roll->panels.mergeDragActive = true;
    roll->panels.mergeNotes = { makeNote (70, 8.0, 2.0), makeNote (71, 9.0, 2.0) };
    roll->dropMergeNotes ({ 10.0f, 300.0f }); // on the keyboard column: outside the note area
    EXPECT_EQ (store.getNotes().size(), 1u);
    EXPECT_TRUE (roll->panels.mergeNotes.empty());
    EXPECT_FALSE (roll->panels.mergeDragActive);

    roll->panels.mergeDragActive = true;
    roll->panels.mergeNotes = { makeNote (70, 8.0, 2.0), makeNote (71, 9.0, 2.0) };
    // x 500 is about beat 15.3, yet the second note is expected to keep its start at beat 9. The
    // drop point decides whether the notes are merged, not where they go.
    roll->dropMergeNotes ({ 500.0f, 300.0f });
    const auto merged = store.getNotes();
    ASSERT_EQ (merged.size(), 3u);
    EXPECT_EQ (merged[1].noteNumber, 70);
    EXPECT_DOUBLE_EQ (merged[2].startBeat, 9.0);
    roll->undo();
    EXPECT_EQ (store.getNotes().size(), 1u);
}

TEST_F (RollPaintingTest, TheLinkPanelListsOtherInstancesAndItsEyesHideThem)
{
    int selfSlot = 0;
    auto* self = registerInstance (selfSlot);
    roll->attachProcessor (link, self, nullptr);

    auto layout = layoutLinkPanel (1000, InstanceRegistry::getInstance().getInstanceSummaries (self));
    // Both panel sizes keep their right edge at 984, 16 px from the roll's edge: 704 + 280 here
    // and 684 + 300 with one other instance.
    EXPECT_EQ (layout.panel, juce::Rectangle<float> (704.0f, 60.0f, 280.0f, 100.0f)) << "alone: the small panel";

    int otherSlot = 0;
    auto* other = registerInstance (otherSlot);
    layout = layoutLinkPanel (1000, InstanceRegistry::getInstance().getInstanceSummaries (self));
    EXPECT_EQ (layout.panel, juce::Rectangle<float> (684.0f, 60.0f, 300.0f, 108.0f));
    ASSERT_EQ (layout.rows.size(), 1u);
    EXPECT_EQ (layout.rows[0].first.processor, other);

    roll->openPanel (PianoRollEditor::Panel::link);
    paintRoll();
    // The eye's place comes from the same layout function, given the roll's width and the current
    // instance list. The layout has to be taken after the second instance is registered, since the
    // panel's size and rows depend on it.
    const auto eye = linkRowEyeBounds (layout.rows[0].second).getCentre();
    PointerEvent press;
    press.position = press.pressPosition = eye;
    // No release follows: the eye acts on the press itself, and a second press at the same point
    // shows the instance again.
    roll->pointerDown (press);
    EXPECT_EQ (roll->panels.hiddenLinkedInstances.count (other), 1u);
    roll->pointerDown (press);
    EXPECT_EQ (roll->panels.hiddenLinkedInstances.count (other), 0u);

    press.position = press.pressPosition = layout.close.getCentre();
    roll->pointerDown (press);
    EXPECT_FALSE (roll->panels.linkPanelVisible);
}

TEST_F (RollPaintingTest, AMarqueeSelectsWhatItCrosses)
{
    const int id = addRedNote();
    roll->currentTool = PianoRollEditor::Tool::select;
    paintRoll();

    PointerEvent e;
    e.position = e.pressPosition = { 100.0f, 200.0f };
    roll->pointerDown (e);
    EXPECT_TRUE (roll->gestures.marquee.active);
    // The marquee reaches only to x 200 while the note spans 160 to 280, so crossing part of a
    // note is enough to select it. In height it covers the note's row, about 344 to 366,
    // completely.
    e.position = { 200.0f, 400.0f };
    roll->pointerDrag (e);
    EXPECT_EQ (roll->selection.selectedNoteIds, std::set<int> { id }) << "live while dragging";
    roll->pointerUp (e);
    EXPECT_FALSE (roll->gestures.marquee.active);
    // The set of selected ids already follows the drag, while the single selected id is checked
    // once the release has ended the marquee.
    EXPECT_EQ (roll->selection.selectedNoteId, id);
}
} // namespace

namespace
{
TEST_F (RollPaintingTest, ARepaintFromTheKeptPicturesMatchesAFreshPaint)
{
    for (int i = 0; i < 40; ++i)
    {
        // Overlapping notes with bends from -2 to +2 semitones, the last one ending at beat 30.75,
        // so all of them start and end within the 32 visible beats.
        auto note = makeNote (50 + i % 20, i * 0.75, 1.5);
        note.pitchPoints = { pt (0.0, 0.0), pt (0.5, (i % 5) - 2.0, -0.1, 1.0, 0.1, -1.0), pt (1.0, 1.0) };
        store.addNote (note);
    }
    const auto first = paintRoll();

    // A second roll over the same store has nothing kept yet.
    PianoRollEditor fresh (store);
    fresh.setSize (1000, 640);
    fresh.attachProcessor (link, nullptr, nullptr);
    juce::Image freshImage (juce::Image::ARGB, 1000, 640, true);
    {
        // The block ends the Graphics before the image's pixels are read.
        juce::Graphics g (freshImage);
        fresh.paintEntireComponent (g, true);
    }
    const auto second = paintRoll();

    int differing = 0;
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 1000; ++x)
            differing += (second.getPixelAt (x, y) != first.getPixelAt (x, y)) + (freshImage.getPixelAt (x, y) != first.getPixelAt (x, y));
    EXPECT_EQ (differing, 0);

    // An edit shows at once: the moved note leaves its old place.
    const int plain = addRedNote (makeNote (66, 24.0, 2.0));
    // Beat 25 is the middle of the note at beats 24 to 26. After the move it covers 28 to 30, so
    // the same pixel must lose its red.
    const int x = (int) roll->beatToX (25.0), y = (int) rowCentre (66);
    EXPECT_EQ (paintRoll().getPixelAt (x, y), juce::Colour (0xffff0000u));
    store.moveNote (plain, 66, 28.0);
    EXPECT_NE (paintRoll().getPixelAt (x, y), juce::Colour (0xffff0000u));
}
} // namespace

namespace
{
int colourDistance (juce::Colour a, juce::Colour b)
{
    // Sum of the three channel differences, from 0 for equal colours to 765 for black against
    // white; alpha is ignored.
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
}
} // namespace

TEST_F (RollPaintingTest, TheOpenLaneShowsVelocityStemsAndTheBarItsControls)
{
    auto loud = makeNote (60, 4.0, 2.0);
    loud.velocity = 100;
    auto soft = makeNote (64, 12.0, 2.0);
    soft.velocity = 30;
    store.addNote (loud);
    store.addNote (soft);
    roll->lane.laneExpanded = true;
    roll->lane.laneKind = ExpressionLaneState::velocity;

    const auto image = paintRoll();
    const auto content = ExpressionLane::contentBounds (roll->lane, 1000, 640);
    ASSERT_FALSE (content.isEmpty());
    EXPECT_FLOAT_EQ (content.getBottom(), 640.0f) << "the content ends at the roll's bottom";

    // A stem rises from the content's bottom to its note's velocity: painted below its head,
    // absent above it, and the soft note's stem is the shorter one.
    const auto stemAt = [&] (double beat, float y)
    {
        const int x = (int) roll->beatToX (beat);
        // Compares the stem's column with one 12 px to the right, 0.4 beat later, where no stem
        // stands. That way the check needs neither the stem's colour nor the lane's background.
        return colourDistance (image.getPixelAt (x, (int) y), image.getPixelAt (x + 12, (int) y)) > 12;
    };
    // Velocity 1 sits on the content's bottom edge and 127 on its top.
    const auto headY = [&] (int velocity) { return content.getBottom() - content.getHeight() * (float) (velocity - 1) / 126.0f; };
    const float loudHead = headY (100), softHead = headY (30);
    // The heads sit at 99/126 = 79 % and 29/126 = 23 % of the content's height. Halfway between
    // them, at about 51 %, the loud note's stem is present and the soft one's has already ended.
    const float between = (loudHead + softHead) * 0.5f;
    EXPECT_TRUE (stemAt (4.0, between));
    EXPECT_TRUE (stemAt (12.0, (softHead + content.getBottom()) * 0.5f));
    EXPECT_FALSE (stemAt (12.0, between)) << "the soft note's stem stops at its head";
    EXPECT_FALSE (stemAt (4.0, content.getY() + 3.0f));

    // The playback bar stored the rectangles its presses test, and drew its controls there:
    // without the bar the same spot shows something else.
    const auto toggle = roll->playback.playbackToggleBounds;
    ASSERT_FALSE (toggle.isEmpty());
    EXPECT_LE (toggle.getBottom(), PlaybackPanel::height);
    const auto spot = toggle.getCentre().toInt();
    const auto withBar = image.getPixelAt (spot.x, spot.y);
    // Removing the panel makes the next paint leave the bar out. The toggle's rectangle and its
    // pixel were copied beforehand, so both remain available for the comparison.
    roll->embedded.playbackPanel.reset();
    EXPECT_NE (withBar, paintRoll().getPixelAt (spot.x, spot.y));
}

TEST_F (RollPaintingTest, AVelocitySweepThroughThePointerIsOneUndoStep)
{
    auto first = makeNote (60, 4.0, 2.0);
    auto second = makeNote (62, 12.0, 2.0);
    const int firstId = store.addNote (first);
    const int secondId = store.addNote (second);
    // Adding notes straight to the store leaves no undo step, so whatever can be undone later
    // comes from the sweep.
    ASSERT_FALSE (store.canUndo());
    roll->lane.laneExpanded = true;
    paintRoll(); // lays out the lane as a press finds it

    const auto content = ExpressionLane::contentBounds (roll->lane, 1000, 640);
    const float y = content.getBottom() - content.getHeight() * 39.0f / 126.0f; // velocity 40
    // Each event keeps the press position at beat 1 and moves only the current position, as in a
    // real drag. The height stays the same, so both notes should get the same velocity.
    const auto at = [&] (double beat) { PointerEvent e; e.position = { roll->beatToX (beat), y }; e.pressPosition = { roll->beatToX (1.0), y }; return e; };

    // The sweep starts on empty lane space and then crosses both notes.
    roll->pointerDown (at (1.0));
    roll->pointerDrag (at (4.0));
    roll->pointerDrag (at (12.0));
    roll->pointerUp (at (12.0));

    for (const int id : { firstId, secondId })
        EXPECT_NEAR (store.findNote (id)->velocity, 40, 2);
    ASSERT_TRUE (store.canUndo());
    // A single undo has to bring back both velocities. A step per crossed note would leave the
    // first one changed and the store still able to undo.
    roll->undo();
    EXPECT_EQ (store.findNote (firstId)->velocity, first.velocity);
    EXPECT_EQ (store.findNote (secondId)->velocity, second.velocity);
    EXPECT_FALSE (store.canUndo()) << "the whole sweep was one step";
}

TEST_F (RollPaintingTest, TheLaneTabOpensTheLaneAndMovesTheNoteAreaUp)
{
    paintRoll();
    // Read before the press, as the reference for how far opening the lane moves the note area.
    // The tab bar already takes its share while the lane is closed, so the bottom edge rises by
    // the strip's height less the tab bar's.
    const float collapsedBottom = roll->getNoteAreaBounds().getBottom();
    PointerEvent press;
    press.position = press.pressPosition = { 50.0f, 640.0f - 17.0f };
    roll->pointerDown (press);
    roll->pointerUp (press);
    EXPECT_TRUE (roll->lane.laneExpanded);
    EXPECT_FLOAT_EQ (roll->getNoteAreaBounds().getBottom(),
                     collapsedBottom - (float) (roll->getLaneStripHeight() - ExpressionLane::tabBarHeight));

    // Starts from the current state and changes one field, so that applying it leaves the rest of
    // the view as it was.
    ViewState state = roll->getViewState();
    state.tools.expressionLaneHeight = 200;
    roll->setViewState (state);
    EXPECT_EQ (roll->lane.laneHeight, 200);
    EXPECT_EQ (roll->getViewState().tools.expressionLaneHeight, 200);
}

TEST_F (RollPaintingTest, ThePlaybackBarsControlsChangeTheRollsPlaybackValues)
{
    paintRoll(); // lays out the bar's controls
    const auto pressAt = [&] (juce::Rectangle<float> r)
    {
        // A failed ASSERT returns from the lambda alone, which must therefore return nothing; the
        // test body carries on with its next line. An empty rectangle here means that the bar's
        // layout has not been painted yet.
        ASSERT_FALSE (r.isEmpty());
        PointerEvent e;
        e.position = e.pressPosition = r.getCentre();
        roll->pointerDown (e);
        roll->pointerUp (e);
    };

    pressAt (roll->playback.startBarPlusBounds);
    pressAt (roll->playback.loopCountPlusBounds);
    pressAt (roll->playback.loopCountPlusBounds);
    // One press moves the start bar from its default of 1.0 by a quarter of a bar.
    EXPECT_DOUBLE_EQ (roll->getPlaybackSettings().loopStartBar, 1.25);
    EXPECT_DOUBLE_EQ (roll->getPlaybackSettings().loopCount, 1.5);
    EXPECT_EQ (roll->playback.pressedStepButton, 0) << "the release lifts the step button";

    ASSERT_FALSE (roll->isSpaceBarForHost());
    pressAt (roll->playback.spaceToggleBounds);
    EXPECT_TRUE (roll->isSpaceBarForHost());
    EXPECT_TRUE (roll->getViewState().display.spaceBarToHost);

    // Handed-in settings show in the bar the roll paints next.
    auto settings = roll->getPlaybackSettings();
    settings.loopStartBar = 3.0;
    roll->setPlaybackSettings (settings);
    EXPECT_DOUBLE_EQ (roll->playback.loopStartBar, 3.0);
}

TEST_F (RollPaintingTest, TheOverlayPictureAndItsPanelDrawAndTheClearButtonRemovesThem)
{
    juce::Image picture (juce::Image::ARGB, 40, 20, true);
    picture.clear (picture.getBounds(), juce::Colours::red);
    // Takes the current scroll and zoom, so the picture is placed in relation to the view as it is
    // now.
    ImageOverlay::setPicture (roll->imageOverlay, picture, roll->view.scrollBeat, roll->view.horizontalZoom,
                              roll->view.verticalZoom);
    ASSERT_TRUE (roll->getOpenPanels().overlayPicture);

    // Laid at the first visible beat with its top on note 60's row, unscaled, at half opacity.
    auto image = paintRoll();
    const auto inside = image.getPixelAt ((int) roll->beatToX (0.0) + 20, (int) roll->noteToY (60) + 10);
    // Half opacity leaves red about halfway between the background and full red, hence both a
    // lower and an upper bound. The sample point, 20 across and 10 down, is the middle of the 40 x
    // 20 picture.
    EXPECT_GT (inside.getRed(), inside.getGreen() + 60);
    EXPECT_LT (inside.getRed(), 220) << "drawn at half opacity";
    EXPECT_FALSE (roll->hitBoxes.imagePanel.isEmpty());
    EXPECT_EQ (roll->hitBoxes.imagePanel, roll->imageOverlay.imagePanelBounds);

    // Copied before the press, because clearing the picture may change the overlay's own
    // rectangles.
    const auto clearButton = roll->imageOverlay.clearButtonBounds;
    ASSERT_FALSE (clearButton.isEmpty());
    PointerEvent e;
    e.position = e.pressPosition = clearButton.getCentre();
    roll->pointerDown (e);
    roll->pointerUp (e);
    EXPECT_FALSE (roll->getOpenPanels().overlayPicture);
    // Checked before the next paint: the clear itself must empty the hit box, or presses could
    // still land on a panel that is no longer there.
    EXPECT_TRUE (roll->hitBoxes.imagePanel.isEmpty());

    image = paintRoll();
    const auto after = image.getPixelAt ((int) roll->beatToX (0.0) + 20, (int) roll->noteToY (60) + 10);
    EXPECT_LT (after.getRed(), after.getGreen() + 60) << "the picture is gone";
}

TEST_F (RollPaintingTest, DraggingTheOpenLanesTopEdgeResizesItAndTheNoteArea)
{
    roll->lane.laneExpanded = true;
    paintRoll();
    const float top = 640.0f - (float) roll->getLaneStripHeight();
    const float noteAreaBottom = roll->getNoteAreaBounds().getBottom();

    PointerEvent e;
    // The edge can be caught slightly outside the strip. Those 3 px do not enter the result: the
    // height changes by the distance dragged since the press, 120 + 40 = 160, not 163.
    e.pressPosition = e.position = { 500.0f, top - 3.0f }; // just above the strip
    roll->pointerDown (e);
    e.position.y -= 40.0f;
    roll->pointerDrag (e);
    roll->pointerUp (e);

    EXPECT_EQ (roll->lane.laneHeight, 160);
    EXPECT_FLOAT_EQ (roll->getNoteAreaBounds().getBottom(), noteAreaBottom - 40.0f);
    EXPECT_EQ (roll->getViewState().tools.expressionLaneHeight, 160);
}
