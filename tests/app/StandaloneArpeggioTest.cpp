// Opens the arpeggio over a selected chord in the standalone program, as a user does: Ctrl+A
// selects the chord, a right click opens the menu of the selection, the pointer rests on
// "Arpeggiate 3 notes" and Return chooses it; the dialog stands over the roll and the arpeggio's
// notes are drawn in place of the chord. Each step waits until the screen shows it done (the
// chord selected, the menu open, its row highlighted, the dialog and the notes drawn), so a slow
// machine only makes the test slower. The window's picture is kept in screenshots/ beside the
// test program.

#include "engine/Processor.h"
#include "pianoroll/interaction/NoteMenus.h"
#include "tests/app/StandaloneProgram.h"
#include "transforms/ArpeggioTransform.h"
#include "ui/SymbolFallback.h"

#include <array>
#include <cmath>
#include <iterator>
#include <map>

using namespace standalone;

namespace
{
// The theme's note colours are greens.
bool isGreen (juce::Colour c) { return c.getGreen() > 120 && c.getGreen() > c.getRed() + 40 && c.getGreen() > c.getBlue() + 20; }

double redShare (const juce::Image& picture, juce::Rectangle<int> band) { return share (picture, band, isRed); }

// The chord's notes, selected or not.
bool isChordColour (juce::Colour c) { return isRed (c) || isLighterRed (c); }

// Where a popup menu's rows lie in its window, as the framework lays them out with the
// program's look: stacked from the look's border down, each as tall as the look makes it.
struct MenuInWindow
{
    std::vector<juce::Range<int>> rows; // one per row of the model, separators too
    std::vector<bool> chooseable;       // rows that can be highlighted
    int height = 0;                     // of the whole window
    int target = -1;                    // the row of the wanted item
};

MenuInWindow rowsInWindow (const MenuModel& model, int wantedId)
{
    SymbolFallbackLookAndFeel look;
    const juce::PopupMenu::Options options;
    const int border = look.getPopupMenuBorderSizeWithOptions (options);
    MenuInWindow menu;
    int y = border;
    for (const auto& row : model)
    {
        int width = 80, height = 16;
        look.getIdealPopupMenuItemSizeWithOptions (row.text, row.separator, options.getStandardItemHeight(), width, height, options);
        height = juce::jlimit (1, 600, height);
        if (! row.separator && row.id == wantedId)
            menu.target = (int) menu.rows.size();
        menu.rows.push_back ({ y, y + height });
        menu.chooseable.push_back (! row.separator && row.enabled);
        y += height;
    }
    menu.height = y + border;
    return menu;
}

// The one row the menu's picture shows highlighted, or -1. A highlighted row is filled with the
// look's highlight colour to 1 px inside its edges; the others show the menu's background at
// their left end, where no text is drawn.
int highlightedRow (const juce::Image& picture, const MenuInWindow& menu)
{
    if (! picture.isValid() || picture.getHeight() != menu.height || picture.getWidth() < 8)
        return -1;
    std::map<juce::uint32, std::vector<int>> rowsByColour;
    for (size_t i = 0; i < menu.rows.size(); ++i)
        if (menu.chooseable[i])
            rowsByColour[picture.getPixelAt (4, menu.rows[i].getStart() + menu.rows[i].getLength() / 2).getARGB()].push_back ((int) i);
    // Every row but one shows the background; the one left over is highlighted.
    if (rowsByColour.size() != 2)
        return -1;
    const auto& a = rowsByColour.begin()->second;
    const auto& b = std::next (rowsByColour.begin())->second;
    if (a.size() == 1 && b.size() > 1)
        return a.front();
    if (b.size() == 1 && a.size() > 1)
        return b.front();
    return -1;
}
} // namespace

TEST_F (StandaloneWindow, ArpeggiateFromTheNoteMenuShowsTheDialogOverTheArpeggio)
{
    const auto fresh = KestreluneAudioProcessor().getViewState();
    const auto& viewport = fresh.viewport;

    // A red C-E-G chord reaching to the roll's right edge, where the wrapper reads its state.
    const int root = 127 - (int) viewport.scrollRow - 14;
    const double start = std::floor (viewport.scrollBeat) + 2.0;
    NoteList chord; // as the program reads it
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
        chord = processor.noteStore.getNotes();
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
    // Points there and clicks, if the pointer rests there with nothing over it.
    const auto clickAt = [&] (juce::Point<int> p, unsigned int button)
    {
        pointAt (p);
        return x.clickIfPointerAt (windowId, p, button);
    };

    // The roll has the keyboard once the window shows: Ctrl+A, typed with the pointer over the
    // window, selects the chord, whose bars then turn from red to their lighter selection colour.
    // Should the chord not show selected, a click on the keyboard column (which only sounds the
    // key) gives the roll the keyboard and Ctrl+A is typed again.
    const auto chordSelected = [&]
    {
        const auto picture = photograph (windowId);
        if (! picture.isValid())
            return false;
        for (size_t bar = 0; bar < bars.size(); ++bar)
            if (share (picture, { roll.getX() + 300, middleOf (bar), 200, 1 }, isLighterRed) < 0.9)
                return false;
        return true;
    };
    const juce::Point<int> key { roll.getX() + 20, middleOf (0) };
    int typed = 0;
    const auto selected = repeatUntilShown (windowId, 30000, [&]
    {
        if (typed++ == 0)
            pointAt (key);
        else if (! clickAt (key, 1))
            return false;
        return typeKeys ("ctrl+a");
    }, chordSelected);
    ASSERT_TRUE (selected.shown) << "the chord does not show selected after Ctrl+A typed " << selected.made << " times\n"
                                 << describeScreen (windowId, painted.picture) << logText();

    // The right button opens the menu of the selection. Its rows are found by what they are: the
    // program builds the menu from the selection, and the framework stacks its rows in its
    // window at the heights the program's look gives them. A menu of another height is another
    // menu (of one note, say).
    EditSelection selection;
    for (const auto& note : chord)
        selection.selectedNoteIds.insert (note.id);
    NoteMenuState menuState;
    menuState.notes = &chord;
    menuState.selection = &selection;
    const auto menu = rowsInWindow (buildMultiNoteMenu (menuState), MultiNoteMenuItem::arpeggiate);
    ASSERT_GE (menu.target, 0) << "the menu of the selection offers no arpeggio";

    // Clicked only while the pointer is over the window, and again while no menu of the selection
    // shows (a click beside another menu closes that one).
    const auto windowsBefore = programWindows();
    unsigned long menuId = 0;
    juce::Rectangle<int> menuPlace;
    std::string windowsSeen;
    const auto menuOpened = [&]
    {
        windowsSeen.clear();
        for (const auto window : programWindows())
        {
            if (windowsBefore.count (window) != 0)
                continue;
            const auto place = x.placeOnScreen (window);
            windowsSeen += " " + std::to_string (window) + " at " + place.toString().toStdString() + ";";
            if (place.getHeight() == menu.height)
            {
                menuId = window;
                menuPlace = place;
                return true;
            }
        }
        return false;
    };
    const auto menuShown = repeatUntilShown (windowId, 30000, [&] { return clickAt (onBar (1, 250), 3); }, menuOpened);
    ASSERT_TRUE (menuShown.shown) << "no menu of the selection (" << menu.height << " px tall) opened after " << menuShown.made
                                  << " right clicks; new windows:" << windowsSeen << "\n" << describeScreen (windowId) << logText();

    // The pointer rests on "Arpeggiate 3 notes" until the menu shows that row highlighted, and
    // Return chooses it. Return is typed again only while the menu still shows that row
    // highlighted: once the menu is gone a second Return would reach the dialog.
    const auto& row = menu.rows[(size_t) menu.target];
    const juce::Point<int> onRow { std::min (40, menuPlace.getWidth() / 2), row.getStart() + row.getLength() / 2 };
    const auto menuIdText = std::to_string (menuId);
    const auto restOnRow = [&]
    {
        runCommand (onDisplay ("timeout 10 xdotool mousemove --window " + menuIdText + " " + std::to_string (onRow.x) + " "
                               + std::to_string (onRow.y) + " 2>/dev/null"));
    };
    const auto rowShowsHighlighted = [&]
    {
        return highlightedRow (x.readWindowArea (menuId, menuPlace.withZeroOrigin()), menu) == menu.target;
    };
    const auto rowHighlighted = repeatUntilShown (windowId, 20000, [&] { restOnRow(); return true; }, rowShowsHighlighted, 500);
    ASSERT_TRUE (rowHighlighted.shown) << "the menu does not highlight its arpeggio row\n" << describeScreen (windowId) << logText();

    // The dialog covers its place, right of it the root's row no longer shows the chord's bar (in
    // either red), and each of the chord's rows shows the arpeggio's short notes in the theme's
    // note colour.
    juce::Image shown;
    double dialogChange = 0.0, rootRed = 1.0;
    std::array<double, 3> notes {};
    const auto arpeggioShown = [&]
    {
        shown = photograph (windowId);
        if (! shown.isValid())
            return false;
        int changed = 0;
        const auto inside = dialog.reduced (12);
        for (int py = inside.getY(); py < inside.getBottom(); ++py)
            for (int px = inside.getX(); px < inside.getRight(); ++px)
                if ((shown.getPixelAt (px, py).getARGB() & 0xffffffu) != (painted.picture.getPixelAt (px, py).getARGB() & 0xffffffu))
                    ++changed;
        dialogChange = (double) changed / (double) (inside.getWidth() * inside.getHeight());
        rootRed = share (shown, rootBand, isChordColour);
        bool eachRow = true;
        for (size_t bar = 0; bar < notes.size(); ++bar)
        {
            notes[bar] = share (shown, rootBand.withY (middleOf (bar) - 2), isGreen);
            eachRow = eachRow && notes[bar] > 0.05 && notes[bar] < 0.6;
        }
        return dialogChange > 0.5 && rootRed < 0.6 && eachRow;
    };
    const auto chosen = repeatUntilShown (windowId, 30000, [&]
    {
        if (rowShowsHighlighted())
            return typeKeys ("Return");
        if (! x.placeOnScreen (menuId).isEmpty())
            restOnRow();
        return false;
    }, arpeggioShown);

    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("screenshots");
    folder.createDirectory();
    if (shown.isValid())
    {
        juce::FileOutputStream out (folder.getChildFile ("arpeggio-dialog.png"));
        if (out.openedOk() && out.setPosition (0) && out.truncate().wasOk())
            juce::PNGImageFormat().writeImageToStream (shown, out);
    }

    EXPECT_GT (dialogChange, 0.5) << "the dialog stands over the roll (Return typed " << chosen.made << " times)\n"
                                  << describeScreen (windowId, painted.picture);
    EXPECT_LT (rootRed, 0.6) << "the arpeggio's notes replace the chord\n" << describeScreen (windowId, painted.picture);
    for (size_t bar = 0; bar < notes.size(); ++bar)
    {
        EXPECT_GT (notes[bar], 0.05) << "row " << bar << "\n" << describeScreen (windowId, painted.picture);
        EXPECT_LT (notes[bar], 0.6) << "row " << bar;
    }

    int exitCode = -1;
    ASSERT_NO_FATAL_FAILURE (closeAndWaitForExit (windowId, exitCode));
    EXPECT_EQ (0, exitCode) << logText();
}
