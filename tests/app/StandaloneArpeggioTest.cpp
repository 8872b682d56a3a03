// Opens the arpeggio over a selected chord in the standalone program, as a user does: a click on
// the chord and Ctrl+A select it, a right click opens the note menu and "Arpeggiate 3 notes" is
// chosen in it; the dialog stands over the roll and the arpeggio's notes are drawn in place of
// the chord. The window's picture is kept in screenshots/ beside the test program.

#include "engine/Processor.h"
#include "tests/app/StandaloneProgram.h"
#include "transforms/ArpeggioTransform.h"

#include <cmath>

using namespace standalone;

namespace
{
bool isRed (juce::Colour c) { return c.getRed() > 170 && c.getGreen() < 100 && c.getBlue() < 100; }

// The theme's note colours are greens.
bool isGreen (juce::Colour c) { return c.getGreen() > 120 && c.getGreen() > c.getRed() + 40 && c.getGreen() > c.getBlue() + 20; }

// The share of pixels of a colour along a horizontal band of the picture.
double share (const juce::Image& picture, juce::Rectangle<int> band, bool (*of) (juce::Colour))
{
    band = band.getIntersection (picture.getBounds());
    if (band.isEmpty())
        return 0.0;
    int red = 0;
    for (int y = band.getY(); y < band.getBottom(); ++y)
        for (int x = band.getX(); x < band.getRight(); ++x)
            if (of (picture.getPixelAt (x, y)))
                ++red;
    return (double) red / (double) band.getWidth() / (double) band.getHeight();
}

double redShare (const juce::Image& picture, juce::Rectangle<int> band) { return share (picture, band, isRed); }
} // namespace

TEST_F (StandaloneWindow, ArpeggiateFromTheNoteMenuShowsTheDialogOverTheArpeggio)
{
    const auto fresh = KestreluneAudioProcessor().getViewState();
    const auto& viewport = fresh.viewport;

    // A red C-E-G chord reaching to the roll's right edge, where the wrapper reads its state.
    const int root = 127 - (int) viewport.scrollRow - 14;
    const double start = std::floor (viewport.scrollBeat) + 2.0;
    {
        KestreluneAudioProcessor processor;
        for (const int pitch : { root, root + 4, root + 7 })
        {
            NoteData n;
            n.noteNumber = pitch;
            n.startBeat = start;
            n.lengthBeats = 40.0;
            n.customColour = true;
            n.colourA = n.colourB = 0xffff0000u;
            processor.noteStore.addNote (n);
        }
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        juce::PropertiesFile properties (stateFile(), juce::PropertiesFile::Options());
        properties.setValue ("filterState", state.toBase64Encoding());
        ASSERT_TRUE (properties.saveIfNeeded());
    }

    ASSERT_TRUE (x.canClickAndRead()) << "cannot reach the X server's input extension";
    unsigned long windowId = 0;
    ASSERT_NO_FATAL_FAILURE (startAndFindWindow (windowId));
    const auto painted = waitUntilPainted (windowId);
    ASSERT_TRUE (painted.isComplete()) << "the window is not painted\n" << describeScreen (windowId, painted.picture) << logText();

    // The chord as the window shows it: three red bars, found in the picture.
    const auto roll = rollInWindow (painted.picture.getWidth(), painted.picture.getHeight());
    std::vector<juce::Range<int>> bars; // the rows' red bands, top to bottom
    for (int y = roll.getY(); y < roll.getBottom(); ++y)
    {
        const bool red = redShare (painted.picture, { roll.getX() + 300, y, 200, 1 }) > 0.9;
        if (red && (bars.empty() || bars.back().getEnd() < y))
            bars.push_back ({ y, y + 1 });
        else if (red)
            bars.back().setEnd (y + 1);
    }
    ASSERT_EQ (bars.size(), 3u) << "the chord is drawn\n" << describeScreen (windowId, painted.picture);
    int left = roll.getX() + 300;
    while (left > roll.getX() && isRed (painted.picture.getPixelAt (left - 1, bars[0].getStart() + bars[0].getLength() / 2)))
        --left;
    const auto middleOf = [&] (size_t bar) { return bars[bar].getStart() + bars[bar].getLength() / 2; };
    const auto onBar = [&] (size_t bar, int dx) { return juce::Point<int> (left + dx, middleOf (bar)); };

    // Where the arpeggio's dialog stands, in the window: over the chord's start (a note's body
    // lies 2 px inside its row).
    const double meanRowTop = (bars[0].getStart() + bars[1].getStart() + bars[2].getStart()) / 3.0 - 2.0 - roll.getY();
    const auto dialog = ArpeggioTransform::dialogBounds ((float) (left - roll.getX()), (float) meanRowTop, roll.getWidth(), roll.getHeight())
                            .translated (roll.getX(), roll.getY());
    // A stretch of the root's row right of the dialog.
    const auto rootBand = juce::Rectangle<int> (dialog.getRight() + 10, middleOf (2) - 2, 120, 4);
    ASSERT_GT (redShare (painted.picture, rootBand), 0.9) << describeScreen (windowId, painted.picture);

    const auto id = std::to_string (windowId);
    const auto pointAt = [&] (juce::Point<int> p)
    {
        runCommand (onDisplay ("timeout 10 xdotool windowraise " + id + " mousemove --window " + id + " "
                               + std::to_string (p.x) + " " + std::to_string (p.y) + " 2>/dev/null"));
    };

    // A click on the keyboard column (which only sounds the key) gives the roll the keyboard;
    // Ctrl+A selects the chord.
    const juce::Point<int> key { roll.getX() + 20, middleOf (0) };
    bool clicked = false;
    for (int attempt = 0; attempt < 20 && ! clicked; ++attempt)
    {
        pointAt (key);
        clicked = x.clickIfPointerAt (windowId, key);
        if (! clicked)
            juce::Thread::sleep (200);
    }
    ASSERT_TRUE (clicked) << describeScreen (windowId, painted.picture);
    juce::Thread::sleep (500);
    runCommand (onDisplay ("timeout 10 xdotool key ctrl+a 2>/dev/null"));
    juce::Thread::sleep (500);

    // The right button opens the menu of the selection; counted from its end (Up from nothing
    // and Up from its first row both reach the last row, "Chop..."), "Arpeggiate 3 notes" is the
    // thirteenth row up.
    const auto countWindows = [&]
    {
        int searchExit = 1;
        const auto found = runCommand (onDisplay ("xdotool search --onlyvisible --pid " + std::to_string (child.pid) + " '' 2>/dev/null"),
                                       &searchExit);
        return searchExit == 0 ? (int) std::count (found.begin(), found.end(), '\n') : 0;
    };
    const int windowsBefore = countWindows();
    // Clicked only while the pointer is over the window, as the left click above: another test
    // program's window can stand over this one for a moment on the shared display.
    bool rightClicked = false;
    for (int attempt = 0; attempt < 20 && ! rightClicked; ++attempt)
    {
        pointAt (onBar (1, 250));
        rightClicked = x.clickIfPointerAt (windowId, onBar (1, 250), 3);
        if (! rightClicked)
            juce::Thread::sleep (200);
    }
    ASSERT_TRUE (rightClicked) << describeScreen (windowId);
    bool menuShown = false;
    for (int attempt = 0; attempt < 50 && ! menuShown; ++attempt)
    {
        juce::Thread::sleep (100);
        menuShown = countWindows() > windowsBefore;
    }
    ASSERT_TRUE (menuShown) << "no menu opened\n" << describeScreen (windowId) << logText();
    juce::Thread::sleep (300);
    runCommand (onDisplay ("timeout 10 xdotool key Up Up Up Up Up Up Up Up Up Up Up Up Up Return 2>/dev/null"));

    // The dialog covers its place, and right of it the root's row shows the arpeggio's short
    // notes instead of the chord's bar.
    juce::Image shown;
    double dialogChange = 0.0, rootRed = 1.0;
    for (int attempt = 0; attempt < 40 && (dialogChange < 0.5 || rootRed > 0.6); ++attempt)
    {
        juce::Thread::sleep (250);
        shown = photograph (windowId);
        if (! shown.isValid())
            continue;
        int changed = 0;
        const auto inside = dialog.reduced (12);
        for (int py = inside.getY(); py < inside.getBottom(); ++py)
            for (int px = inside.getX(); px < inside.getRight(); ++px)
                if ((shown.getPixelAt (px, py).getARGB() & 0xffffffu) != (painted.picture.getPixelAt (px, py).getARGB() & 0xffffffu))
                    ++changed;
        dialogChange = (double) changed / (double) (inside.getWidth() * inside.getHeight());
        rootRed = redShare (shown, rootBand);
    }

    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("screenshots");
    folder.createDirectory();
    if (shown.isValid())
    {
        juce::FileOutputStream out (folder.getChildFile ("arpeggio-dialog.png"));
        if (out.openedOk() && out.setPosition (0) && out.truncate().wasOk())
            juce::PNGImageFormat().writeImageToStream (shown, out);
    }

    EXPECT_GT (dialogChange, 0.5) << "the dialog stands over the roll\n" << describeScreen (windowId, painted.picture);
    EXPECT_LT (rootRed, 0.6) << "the arpeggio's notes replace the chord\n" << describeScreen (windowId, painted.picture);
    // The arpeggio's short notes, in the theme's note colour, on each of the chord's rows.
    for (const size_t bar : { 0u, 1u, 2u })
    {
        const double notes = share (shown, rootBand.withY (middleOf (bar) - 2), isGreen);
        EXPECT_GT (notes, 0.05) << "row " << bar;
        EXPECT_LT (notes, 0.6) << "row " << bar;
    }

    int exitCode = -1;
    ASSERT_NO_FATAL_FAILURE (closeAndWaitForExit (windowId, exitCode));
    EXPECT_EQ (0, exitCode) << logText();
}
