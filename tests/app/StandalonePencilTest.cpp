// Draws a note in the standalone program with the real pointer: xdotool moves the X server's
// mouse over the window and clicks with the pencil, and the document the program saves as it
// quits must hold that note.

#include "engine/Processor.h"
#include "pianoroll/view/PianoRollEditor.h"
#include "tests/app/StandaloneProgram.h"

#include <cmath>
#include <map>

using namespace standalone;

namespace
{
// The fields of `xdotool getmouselocation --shell` (X, Y, SCREEN, WINDOW).
std::map<std::string, unsigned long> pointerLocation()
{
    std::map<std::string, unsigned long> fields;
    const auto text = juce::String (runCommand ("timeout 10 xdotool getmouselocation --shell 2>/dev/null"));
    for (const auto& line : juce::StringArray::fromLines (text))
        if (line.containsChar ('='))
            fields[line.upToFirstOccurrenceOf ("=", false, false).trim().toStdString()]
                = (unsigned long) line.fromFirstOccurrenceOf ("=", false, false).trim().getLargeIntValue();
    return fields;
}

// Raises the window, moves the pointer to (x, y) in the window's coordinates and tells whether
// it now rests over that window rather than over another test's window covering the spot.
bool pointAt (unsigned long windowId, juce::Point<int> position)
{
    const auto id = std::to_string (windowId);
    runCommand ("timeout 10 xdotool windowraise " + id + " mousemove --sync --window " + id + " "
                + std::to_string (position.x) + " " + std::to_string (position.y) + " 2>/dev/null");
    const auto location = pointerLocation();
    const auto window = location.find ("WINDOW");
    return window != location.end() && window->second == windowId;
}

// The share of the area's pixels that differ between two pictures of the same window.
double changedShare (const juce::Image& before, const juce::Image& after, juce::Rectangle<int> area)
{
    area = area.getIntersection (before.getBounds()).getIntersection (after.getBounds());
    if (area.isEmpty())
        return 0.0;
    int changed = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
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

    unsigned long windowId = 0;
    ASSERT_NO_FATAL_FAILURE (startAndFindWindow (windowId));
    const auto painted = waitUntilPainted (windowId);
    ASSERT_TRUE (painted.isComplete()) << "the window is not painted\n" << logText();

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
    ASSERT_LT (press.y, roll.getBottom() - 34 - 40) << "the press lies above the lane strip";

    // The middle of the row along the note's length: painted over once the note exists.
    const auto noteBand = juce::Rectangle<int>::leftTopRightBottom (
        (int) beatX (beat) + 4, press.y - 2, (int) beatX (beat + fresh.tools.noteLength) - 4, press.y + 2);

    // Another test's window may cover the spot for a moment: the press waits until the pointer
    // rests over this window, and is tried again if the roll never painted a note.
    bool drawn = false;
    for (int attempt = 0; attempt < 3 && ! drawn; ++attempt)
    {
        if (! pointAt (windowId, press))
        {
            juce::Thread::sleep (500);
            continue;
        }
        runCommand ("timeout 10 xdotool mousedown 1 mouseup 1 2>/dev/null");

        for (int poll = 0; poll < 40 && ! drawn; ++poll)
        {
            juce::Thread::sleep (100);
            const auto after = photograph (windowId);
            drawn = after.isValid() && changedShare (painted.picture, after, noteBand) > 0.5;
        }
    }
    EXPECT_TRUE (drawn) << "no note appeared under the pointer\n" << logText();

    int exitCode = -1;
    ASSERT_NO_FATAL_FAILURE (closeAndWaitForExit (windowId, exitCode));
    EXPECT_EQ (0, exitCode) << logText();

    // The document the program saved, read back by a processor of our own.
    const auto state = savedState();
    ASSERT_GT (state.getSize(), 8u) << logText();
    KestreluneAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    const auto notes = restored.noteStore.getNotes();
    ASSERT_EQ (1u, notes.size());
    EXPECT_EQ (row, notes[0].noteNumber);
    EXPECT_DOUBLE_EQ (beat, notes[0].startBeat);
    EXPECT_DOUBLE_EQ (fresh.tools.noteLength, notes[0].lengthBeats);
}
