/*
 * Paints a piano roll off screen and checks its pictures: status icons, cursors, the header's tool
 * plates and the runner figure at the playhead. The fixture builds the editor over a note store
 * and a fake link; the tests then set its tool, selection, appearance and transport directly. What
 * follows is read back as an icon or cursor, or painted into an image and compared pixel by pixel.
 * The runner tests compare paints that differ in one thing, such as the switch or the beat, so the
 * rest of the picture cancels out. The last test works on the frame cache alone, without an
 * editor.
 */
#include "pianoroll/view/PianoRollEditor.h"

#include "settings/AppSettings.h"
#include "pianoroll/view/RollPainting.h"
#include "tests/support/FakeProcessorLink.h"
#include "tests/support/Points.h"
#include "ui/ToolPictures.h"

#include <gtest/gtest.h>

namespace
{
using Tool = PianoRollEditor::Tool;

// Green must lead red and blue by more than 60, so white, greys and pale tints fail: (100, 150,
// 100) does not count, (0, 200, 0) does. Greens of 120 or darker are left out too.
bool isGreen (juce::Colour c)
{
    return c.getGreen() > 120 && c.getGreen() > c.getRed() + 60 && c.getGreen() > c.getBlue() + 60;
}

// A 1000 x 640 roll over a real store and a fake processor (rows of 22.8 px, 30 px per beat).
class RollPicturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings object outlives the test, so the flag's old value is kept here and put back
        // in TearDown; otherwise later tests would inherit the change.
        auto& settings = AppSettings::getInstance();
        savedQuickStart = settings.showQuickStartOnOpen;
        settings.showQuickStartOnOpen = false;
        roll = std::make_unique<PianoRollEditor> (store);
        roll->setSize (1000, 640);
        roll->attachProcessor (link, nullptr, nullptr);
    }

    void TearDown() override
    {
        // The roll goes first, while the settings still hold the value it was built under.
        roll.reset();
        AppSettings::getInstance().showQuickStartOnOpen = savedQuickStart;
    }

    juce::Image paintRoll()
    {
        // Cleared to transparent at the start, so pixels that no paint touches are equal in two
        // pictures.
        juce::Image image (juce::Image::ARGB, 1000, 640, true);
        juce::Graphics g (image);
        roll->paintEntireComponent (g, true);
        return image;
    }

    // A green note at 60 from beat 4 for 4 beats that rises 2 semitones over its first half.
    int addBentGreenNote()
    {
        auto note = makeNote (60, 4.0, 4.0);
        // Times are fractions of the note's length: 0.5 of 4 beats is beat 6, and from there to
        // beat 8 the curve stays at +2.
        note.pitchPoints = { pt (0.0, 0.0), pt (0.5, 2.0), pt (1.0, 2.0) };
        note.customColour = true;
        note.colourA = note.colourB = 0xff00ff00u;
        return store.addNote (note);
    }

    // The store and the link are declared before the roll that is given them, so they are
    // destroyed after it.
    NoteStore store;
    FakeProcessorLink link;
    std::unique_ptr<PianoRollEditor> roll;
    bool savedQuickStart = false;
};

TEST_F (RollPicturesTest, StatusIconsForTheToolsThatHaveOne)
{
    const struct
    {
        int tool;
        int width, height; // 0: no icon
    } cases[] = {
        { Tool::pencil, 64, 64 }, { Tool::point, 64, 64 }, { Tool::select, 64, 64 }, { Tool::cut, 64, 64 },
        { Tool::brush, 64, 64 },  { Tool::stamp, 49, 55 }, { Tool::perform, 0, 0 },  { Tool::camera, 32, 32 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tool);
        roll->currentTool = c.tool;
        const auto icon = roll->getToolStatusText().icon;
        // Perform has width 0 in the table: its icon must be invalid, and the size checks are
        // skipped.
        EXPECT_EQ (icon.isValid(), c.width > 0);
        if (c.width > 0)
        {
            EXPECT_EQ (icon.getWidth(), c.width);
            EXPECT_EQ (icon.getHeight(), c.height);
        }
    }

    // Tools pencil to brush show the picture their cursor is made from.
    roll->currentTool = Tool::cut;
    // Equal pixel data means the two images share the same memory, which is stricter than looking
    // alike.
    EXPECT_EQ (roll->getToolStatusText().icon.getPixelData(), ToolPictures::getToolPicture (Tool::cut).getPixelData());
}

TEST_F (RollPicturesTest, ModeAndHoverTextsChooseTheirIcons)
{
    const auto pencil = roll->cursors.statusIcons[Tool::pencil].getPixelData();
    roll->modeStatusText = "Drag: Trim start  |  Alt+Drag: Unsnapped";

    // While a mode text is set, point and brush keep their own icon and the other tools listed
    // fall back to the pencil's.
    const struct { int tool, shown; } cases[] = {
        { Tool::point, Tool::point }, { Tool::brush, Tool::brush }, { Tool::select, Tool::pencil },
        { Tool::stamp, Tool::pencil }, { Tool::perform, Tool::pencil }, { Tool::camera, Tool::pencil },
    };
    for (const auto& c : cases)
    {
        roll->currentTool = c.tool;
        EXPECT_EQ (roll->getToolStatusText().icon.getPixelData(), roll->cursors.statusIcons[(size_t) c.shown].getPixelData())
            << c.tool;
    }
    // If the pencil's icon had no pixels, the rows that expect it could pass by comparing null
    // with null.
    EXPECT_NE (pencil, nullptr);

    // The mode text is still set here, so this also shows that a hover text takes precedence over
    // it.
    roll->hoverStatusText = "Loop End";
    EXPECT_FALSE (roll->getToolStatusText().icon.isValid()) << "hover texts have no icon";
}

TEST_F (RollPicturesTest, CursorsAreBuiltAtConstruction)
{
    const auto& c = roll->cursors;
    EXPECT_EQ (roll->getMouseCursor(), c.toolCursors[Tool::pencil]) << "the roll starts with the pencil";

    // A default-constructed cursor equals the normal one, so an entry that was never filled in
    // would fail the checks below.
    const juce::MouseCursor normal (juce::MouseCursor::NormalCursor);
    for (size_t tool = 0; tool < c.toolCursors.size(); ++tool)
        EXPECT_NE (c.toolCursors[tool], normal) << tool;
    for (const auto* cursor : { &c.eraseCursor, &c.grabCursor, &c.moveCursor, &c.trimCursor })
        EXPECT_NE (*cursor, normal);

    EXPECT_EQ (c.toolCursors[Tool::perform], c.toolCursors[Tool::brush]) << "perform paints with the brush";
    EXPECT_EQ (c.forTool (Tool::camera), juce::MouseCursor (juce::MouseCursor::CrosshairCursor));
    EXPECT_EQ (c.forTool (Tool::select), c.toolCursors[Tool::select]);
    // Tool numbers past either end fall back to the pencil instead of indexing outside the array.
    EXPECT_EQ (c.forTool (42), c.toolCursors[Tool::pencil]);
    EXPECT_EQ (c.forTool (-1), c.toolCursors[Tool::pencil]);
}

TEST_F (RollPicturesTest, TheHeaderShowsTheToolPicturesWithTheCurrentOneLit)
{
    const juce::Colour plate (0xffe2e8f0);
    // Counts exact matches of the plate's colour. Pixels covered by the picture or blended at an
    // edge do not match, so the tests ask for more than 300 rather than a full box.
    auto platePixels = [&] (const juce::Image& image, juce::Rectangle<float> box)
    {
        int count = 0;
        const auto area = box.toNearestInt();
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y) == plate)
                    ++count;
        return count;
    };

    roll->currentTool = Tool::cut;
    const auto image = paintRoll();
    for (int k = 0; k < 7; ++k)
    {
        SCOPED_TRACE (k);
        // The index is also the tool number, so the header's order must follow the Tool values.
        // Right edges start at 767 for the first icon and go up by 37.
        const auto box = roll->hitBoxes.toolIcons[(size_t) k];
        // Right-aligned at W - 264 + 37k + 31, bottom at 40.
        EXPECT_EQ (box.getRight(), 1000.0f - 264.0f + 37.0f * (float) k + 31.0f);
        EXPECT_EQ (box.getBottom(), 40.0f);
        if (k == Tool::cut)
            EXPECT_GT (platePixels (image, box), 300) << "the current tool's plate is lit";
        else
            EXPECT_EQ (platePixels (image, box), 0);
    }

    roll->currentTool = Tool::pencil;
    // A second paint with another tool shows that the plate moves: the box lit before must lose
    // it.
    const auto other = paintRoll();
    EXPECT_GT (platePixels (other, roll->hitBoxes.toolIcons[Tool::pencil]), 300);
    EXPECT_EQ (platePixels (other, roll->hitBoxes.toolIcons[Tool::cut]), 0);
}

TEST_F (RollPicturesTest, TheRunnerStandsOnTheFocusedNotesCurve)
{
    const int id = addBentGreenNote();
    roll->selection.selectedNoteId = id;
    link.bpm = 120.0;

    // At beat 7 the curve holds +2 semitones: the anchor is at x 40 + 30 x 7 = 250, two rows up.
    const double beat = 7.0;
    roll->setTransport (beat, true);
    // The playhead and the focused note are in both pictures, so the runner is the one difference.
    // This relies on its switch being off in a new roll.
    const auto plain = paintRoll();

    roll->appearance.showNoteRunner = true;
    const auto withRunner = paintRoll();

    const float rowH = roll->getRowHeight();
    // With rows of 22.8 px the figure is 2.5 x 22.8 = 57 px high; the minimum of 28 takes over for
    // rows under 11.2 px.
    const float n = std::max (28.0f, 2.5f * rowH);
    const float anchorX = roll->beatToX (beat);
    // Half a row down reaches the middle of row 60, then two rows up reach the curve at +2.
    const float anchorY = roll->noteToY (60) + rowH / 2.0f - 2.0f * rowH;

    // The runner is recoloured in the note's green and stands above the anchor.
    int runnerPixels = 0, changedOutside = 0;
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 1000; ++x)
        {
            // The box below leaves about 1.4 px beyond the halo for soft edges: 0.6 x 57 = 34.2 px
            // to a side against the halo's 32.8.
            const bool changed = withRunner.getPixelAt (x, y) != plain.getPixelAt (x, y);
            // The halo is the figure grown by 15 %: it reaches 0.575 N to either side, 1.075 N
            // above the anchor and 0.075 N below it.
            const bool inFigure = x >= anchorX - 0.6f * n && x <= anchorX + 0.6f * n && y >= anchorY - 1.1f * n
                                  && y <= anchorY + 0.1f * n;
            // Pixels that were already green belong to the note itself and would inflate the
            // count.
            if (inFigure && changed && isGreen (withRunner.getPixelAt (x, y)) && ! isGreen (plain.getPixelAt (x, y)))
                ++runnerPixels;
            if (! inFigure && changed)
                ++changedOutside;
        }
    EXPECT_GT (runnerPixels, 100);
    EXPECT_EQ (changedOutside, 0) << "nothing drawn away from the note at the playhead";
}

TEST_F (RollPicturesTest, TheRunnerNeedsItsSwitchPlaybackAFocusedBentNoteAndThePlayheadOnIt)
{
    const int id = addBentGreenNote();
    // It has the same beats as the bent note, so at beat 6 what rules it out is the missing bend.
    auto straight = makeNote (64, 4.0, 4.0);
    const int straightId = store.addNote (straight);

    // Each row but the last breaks one condition and keeps the others, so a failure names the
    // condition that was ignored.
    const struct
    {
        const char* name;
        bool on, playing;
        int focused;
        double beat;
    } cases[] = {
        { "switch off", false, true, id, 6.0 },
        { "stopped", true, false, id, 6.0 },
        { "no focused note", true, true, -1, 6.0 },
        { "a straight note", true, true, straightId, 6.0 },
        { "before the note", true, true, id, 3.5 },
        { "after the note", true, true, id, 8.5 },
        { "all met: drawn", true, true, id, 6.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The reference picture uses the row's own focus and beat with the switch off, so neither
        // the selection nor the playhead counts as a difference.
        roll->appearance.showNoteRunner = false;
        roll->selection.selectedNoteId = c.focused;
        roll->setTransport (c.beat, c.playing);
        const auto without = paintRoll();
        roll->appearance.showNoteRunner = c.on;
        const auto with = paintRoll();
        int differing = 0;
        // Looks at every second pixel both ways, which is quicker and still cannot miss a figure
        // 57 px high. It starts at x 40, where beat 0 lies.
        for (int y = 70; y < 640; y += 2)
            for (int x = 40; x < 1000; x += 2)
                differing += with.getPixelAt (x, y) != without.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing > 0, c.on && c.playing && c.focused == id && c.beat >= 4.0 && c.beat <= 8.0);
    }
}

TEST_F (RollPicturesTest, TheRunnerStridesWithThePlayhead)
{
    // A long note, flat at +2 from a quarter of the way: only the frame changes along it.
    auto note = makeNote (60, 4.0, 12.0);
    // A quarter of 12 beats is 3, so the curve is flat from beat 7 on and beats 9, 9.25 and 11 put
    // the figure at the same height.
    note.pitchPoints = { pt (0.0, 0.0), pt (0.25, 2.0), pt (1.0, 2.0) };
    note.customColour = true;
    note.colourA = note.colourB = 0xff00ff00u;
    roll->selection.selectedNoteId = store.addNote (note);
    roll->appearance.showNoteRunner = true;
    // At 18 frames a beat, beat 9.25 is 4.5 frames after beat 9, and beat 11 is 36 frames after
    // it, back at the same one.
    link.bpm = 90.0; // half a stride per beat: 36 frames every 2 beats

    // Beats 9 and 11 show the same frame; a quarter beat on shows another.
    auto figureAt = [&] (double beat)
    {
        roll->setTransport (beat, true);
        const auto image = paintRoll();
        const int cx = (int) roll->beatToX (beat);
        // The strip is cut around the playhead, so the figure sits at the same place in each. The
        // strips stay between x 270 and 410, inside the note's 160 to 520, so its ends never show.
        return image.getClippedImage ({ cx - 40, 0, 80, 640 }).createCopy();
    };
    const auto first = figureAt (9.0);
    const auto later = figureAt (9.25);
    const auto wholeStride = figureAt (11.0);

    int differsLater = 0, differsStride = 0;
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 80; ++x)
        {
            // Greenness is compared instead of colour because grid lines fall at different places
            // in the strips.
            const bool a = isGreen (first.getPixelAt (x, y));
            differsLater += a != isGreen (later.getPixelAt (x, y)) ? 1 : 0;
            differsStride += a != isGreen (wholeStride.getPixelAt (x, y)) ? 1 : 0;
        }
    EXPECT_GT (differsLater, 20);
    // Some pixels may differ from rounding, so a quarter is allowed; the check above makes that
    // limit at least 5.
    EXPECT_LT (differsStride, differsLater / 4) << "the same frame a whole stride later";
}

TEST (RunnerFrameCache, CutsTheSheetAndRecoloursByBrightness)
{
    RunnerFrameCache cache;
    cache.load();
    ASSERT_EQ (cache.frames.size(), 36u);
    EXPECT_EQ (cache.frames[0].getWidth(), 64);
    EXPECT_EQ (cache.frames[0].getHeight(), 64);
    // Held here, the first cut's pixels stay alive: a second cut could not reuse their memory.
    const juce::Image firstCut = cache.frames[0];
    cache.load();
    // Comparing images tests for shared pixels, not equal content, so a fresh cut of the same
    // sheet would fail.
    EXPECT_TRUE (cache.frames[0] == firstCut) << "cut only once";

    cache.tint (0xffff0000u);
    ASSERT_EQ (cache.tintedFrames.size(), 36u);
    const auto& frame = cache.frames[5];
    const auto& tinted = cache.tintedFrames[5];
    int recoloured = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const auto source = frame.getPixelAt (x, y);
            const auto out = tinted.getPixelAt (x, y);
            EXPECT_EQ (out.getAlpha(), source.getAlpha());
            // Part-transparent pixels are stored premultiplied and lose colour precision, so only
            // their alpha is checked.
            if (source.getAlpha() == 255)
            {
                // Red scaled by the source's brightness; no green or blue.
                EXPECT_NEAR (out.getRed(), source.getBrightness() * 255.0f, 2.0f);
                EXPECT_LE (out.getGreen(), 1);
                EXPECT_LE (out.getBlue(), 1);
                ++recoloured;
            }
        }
    EXPECT_GT (recoloured, 100);

    // The copy shares the tinted pixels and keeps them alive, so a rebuilt frame could not turn up
    // at the same address.
    const juce::Image redTint = cache.tintedFrames[5];
    cache.tint (0xffff0000u);
    EXPECT_TRUE (cache.tintedFrames[5] == redTint) << "kept while the colour is the same";
    cache.tint (0xff0000ffu);
    EXPECT_EQ (cache.tintColour, 0xff0000ffu);
    // Rebuilt for another colour: every opaque pixel now blue by the source's brightness.
    int blue = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (frame.getPixelAt (x, y).getAlpha() == 255)
            {
                // Fetched from the cache again, since the rebuild may have replaced what the
                // earlier reference pointed to.
                const auto out = cache.tintedFrames[5].getPixelAt (x, y);
                EXPECT_NEAR (out.getBlue(), frame.getPixelAt (x, y).getBrightness() * 255.0f, 2.0f);
                EXPECT_LE (out.getRed(), 1);
                ++blue;
            }
    // Both loops count the opaque pixels of the same source frame, so the totals must agree.
    EXPECT_EQ (blue, recoloured) << "rebuilt for another colour";
}
} // namespace
