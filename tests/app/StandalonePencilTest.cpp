// Draws a note in the standalone program with the real pointer: xdotool moves the X server's
// pointer over the window, the X server's input extension clicks there with the pencil, and the
// document the program saves as it quits must hold the note.

#include "engine/Processor.h"
#include "pianoroll/view/PianoRollEditor.h"
#include "tests/app/StandaloneProgram.h"

#include <cmath>

using namespace standalone;

namespace
{
// The share of the area's pixels in `before` (a picture of the whole window) that differ in
// `now` (the same area read on its own).
double changedShare (const juce::Image& before, juce::Rectangle<int> area, const juce::Image& now)
{
    if (! now.isValid() || now.getBounds() != area.withZeroOrigin() || ! before.getBounds().contains (area))
        return 1.0;
    int changed = 0;
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            if ((before.getPixelAt (area.getX() + x, area.getY() + y).getARGB() & 0xffffffu)
                != (now.getPixelAt (x, y).getARGB() & 0xffffffu))
                ++changed;
    return (double) changed / (double) (area.getWidth() * area.getHeight());
}
} // namespace

TEST_F (StandaloneWindow, PencilClickWithTheRealMouseDrawsANoteThatIsSaved)
{
    // What a new program starts with: the pencil, the view and the note length of a fresh state.
    const auto fresh = KestreluneAudioProcessor().getViewState();
    ASSERT_EQ (PianoRollEditor::Tool::pencil, fresh.tools.tool);
    ASSERT_EQ (1200, fresh.editor.width);
    ASSERT_EQ (750, fresh.editor.height);

    ASSERT_TRUE (x.canClickAndRead()) << "cannot reach the X server's input extension";
    unsigned long windowId = 0;
    ASSERT_NO_FATAL_FAILURE (startAndFindWindow (windowId));
    const auto painted = waitUntilPainted (windowId);
    ASSERT_TRUE (painted.isComplete()) << "the window is not painted\n" << describeScreen (windowId, painted.picture) << logText();

    // Where a row and a beat lie: the note area starts 40 px right of the roll's left edge (the
    // keyboard) and 70 px below its top (the playback bar and the ruler). An empty document's
    // timeline is 64 beats, of which 64 / zoomX fill the note area's width; 128 / zoomY rows
    // fill the height below the header.
    const auto roll = rollInWindow (painted.picture.getWidth(), painted.picture.getHeight());
    const auto& viewport = fresh.viewport;
    const double pixelsPerBeat = (roll.getWidth() - 40) / (64.0 / viewport.zoomX);
    const double rowHeight = (roll.getHeight() - 70) / (128.0 / viewport.zoomY);
    const auto beatX = [&] (double beat) { return roll.getX() + 40 + pixelsPerBeat * (beat - viewport.scrollBeat); };
    const auto rowTopY = [&] (int note) { return roll.getY() + 70 + rowHeight * (127 - note - viewport.scrollRow); };

    // Between 6 and 40 px per beat the grid is whole beats, so a press a third of the way into
    // a beat snaps back to its start.
    ASSERT_GE (pixelsPerBeat, 6.0);
    ASSERT_LE (pixelsPerBeat, 40.0);
    const int row = 127 - (int) viewport.scrollRow - 8; // eight rows below the top one
    const double beat = std::floor (viewport.scrollBeat) + 6.0;
    const juce::Point<int> press { (int) std::lround (beatX (beat + 0.35)), (int) std::lround (rowTopY (row) + rowHeight / 2) };
    ASSERT_LT (press.x, roll.getRight() - 40);
    ASSERT_LT (press.y, roll.getBottom() - 34 - 40) << "the press must lie above the lane strip";

    // The middle of the row along the note's length: painted over once the note exists. The
    // same band three beats earlier and three rows lower stays as it was, unless one of the
    // program's own windows covers the spot. (Later beats are not: the shading past the
    // pattern's end moves in to the end of the bar that holds the new note.)
    const auto bandAt = [&] (double startBeat, int note)
    {
        const int middle = (int) std::lround (rowTopY (note) + rowHeight / 2);
        return juce::Rectangle<int>::leftTopRightBottom ((int) beatX (startBeat) + 4, middle - 2,
                                                         (int) beatX (startBeat + fresh.tools.noteLength) - 4, middle + 2);
    };
    const auto noteBand = bandAt (beat, row);
    const auto shareChanged = [&] (juce::Rectangle<int> band)
    {
        return changedShare (painted.picture, band, x.readWindowArea (windowId, band));
    };
    const auto uncovered = [&]
    {
        return shareChanged (bandAt (beat - 3.0, row)) < 0.05 && shareChanged (bandAt (beat, row - 3)) < 0.05;
    };

    // Raises the window and moves the X server's pointer to the press, in the window's coordinates.
    const auto pointAtPress = [&]
    {
        const auto id = std::to_string (windowId);
        runCommand (onDisplay ("timeout 10 xdotool windowraise " + id + " mousemove --window " + id + " "
                               + std::to_string (press.x) + " " + std::to_string (press.y) + " 2>/dev/null"));
    };

    // The click waits until the pointer rests at the press over this window (the program's own
    // tooltips and menus may cover it), and is made again if the roll shows no note. A second
    // click on the note the first one drew changes nothing.
    const auto drawn = repeatUntilShown (
        windowId, 45000,
        [&]
        {
            pointAtPress();
            return x.clickIfPointerAt (windowId, press);
        },
        [&] { return uncovered() && shareChanged (noteBand) > 0.5; });
    ASSERT_GT (drawn.made, 0) << "the pointer never rested at the press over the window\n" << describeScreen (windowId, painted.picture);
    EXPECT_TRUE (drawn.shown) << "no note appeared under the pointer after " << drawn.made << " clicks at " << press.toString()
                              << "; changed: note band " << shareChanged (noteBand) << ", three beats earlier "
                              << shareChanged (bandAt (beat - 3.0, row)) << ", three rows lower " << shareChanged (bandAt (beat, row - 3))
                              << "\n" << describeScreen (windowId, painted.picture) << logText();

    int exitCode = -1;
    ASSERT_NO_FATAL_FAILURE (closeAndWaitForExit (windowId, exitCode));
    EXPECT_EQ (0, exitCode) << logText();

    const auto notes = savedNotes();
    ASSERT_EQ (1u, notes.size()) << logText();
    EXPECT_EQ (row, notes[0].noteNumber);
    EXPECT_DOUBLE_EQ (beat, notes[0].startBeat);
    EXPECT_DOUBLE_EQ (fresh.tools.noteLength, notes[0].lengthBeats);
}
