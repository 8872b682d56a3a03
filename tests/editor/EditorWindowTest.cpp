/*
 * Checks the editor window as a whole: where its toolbar and panels are laid out, how view state
 * passes between the processor and the piano roll, and what its buttons, menus and overlays do.
 * The fixture holds the processor and the window separately, so a test can close the window,
 * prepare the processor while no window exists, open a new one and read the result from the roll,
 * or go the other way. Values written straight into members often need a tick() or resized()
 * before the window acts on them. The tests that need real windows or mouse events are skipped
 * when there is no display.
 */
#include "EditorTestSupport.h"
#include "tests/support/ThemeRestorer.h"
#include "tests/support/ViewStateEdit.h"

#include "engine/DocumentTheme.h"

#include "hosting/RoutingDialog.h"
#include "tests/support/NeedsDisplay.h"

#include <algorithm>
#include <vector>

using editor_test::EditorFixture;

namespace
{
using Rect = juce::Rectangle<int>;

// One record mode with the toolbar geometry expected for it. The test derives every other position
// in the transport group from these numbers, so a layout change is entered here once per mode.
struct ToolbarCase
{
    // Serves both as the printed parameter and as the generated test's suffix, so it has to be
    // unique and made of letters, digits or underscores, as googletest requires.
    const char* name;
    bool mpe;
    int x0;          // left edge of the transport group
    int recordWidth;
    // Two 28 px buttons come before the record button, so this is 56 + recordWidth: 56 + 28 = 84
    // in MIDI mode and 56 + 56 = 112 in MPE mode.
    int afterRecord; // offset of the metronome from x0
    // Width of the plate painted behind all four buttons: afterRecord plus the 28 px metronome, so
    // 84 + 28 = 112 or 112 + 28 = 140.
    int pillWidth;
};

// googletest finds this through the argument's namespace, so it has to stay in the same namespace
// as ToolbarCase. Without it a failure would print the case as raw bytes.
void PrintTo (const ToolbarCase& c, std::ostream* os) { *os << c.name; }

// Joins the window fixture to a ToolbarCase parameter, so each case starts with its own processor
// and editor.
class EditorLayout : public EditorFixture,
                     public ::testing::WithParamInterface<ToolbarCase>
{
};
} // namespace

TEST_F (EditorFixture, RightHandButtonsSitAtTheRightEdge)
{
    // The positions below are all worked out from this width, so a different starting size stops
    // the test here instead of failing line after line.
    ASSERT_EQ (editor->getWidth(), 1200);
    ASSERT_EQ (editor->getHeight(), 750);

    // The row is packed from the right: the tab button ends at 1090 + 100 = 1190, 10 px from the
    // edge; File ends at 1086, 4 px before it; redo ends at 1034, 4 px before File; undo ends at
    // 1006, 2 px before redo; export ends at 976, 4 px before undo.
    EXPECT_EQ (editor->synthTabButton.getBounds(), Rect (1090, 10, 100, 28));
    EXPECT_EQ (editor->fileButton.getBounds(), Rect (1038, 10, 48, 28));
    EXPECT_EQ (editor->undoButton.getBounds(), Rect (980, 10, 26, 28));
    EXPECT_EQ (editor->redoButton.getBounds(), Rect (1008, 10, 26, 28));
    EXPECT_EQ (editor->exportButton.getBounds(), Rect (910, 10, 66, 28));

    // The same edges follow the window when the host makes it wider.
    editor->setSize (1600, 900);
    // The window grew by 400 px, so 1090 becomes 1490 and 1038 becomes 1438, while the sizes stay
    // the same.
    EXPECT_EQ (editor->synthTabButton.getBounds(), Rect (1490, 10, 100, 28));
    EXPECT_EQ (editor->fileButton.getBounds(), Rect (1438, 10, 48, 28));
    // The new size reaches the view state through the resize alone; neither a tick nor a close
    // comes in between.
    EXPECT_EQ (processor->getViewState().editor.width, 1600);
    EXPECT_EQ (processor->getViewState().editor.height, 900);
}

// Runs once for each ToolbarCase given to the suite below.
TEST_P (EditorLayout, TransportGroupFollowsTheRecordMode)
{
    const auto& c = GetParam();
    processor->recordMpe.store (c.mpe);
    tick(); // the timer notices the record mode and lays the toolbar out again

    EXPECT_EQ (editor->recordButton.mpeMode, c.mpe);
    // With x0 = 426 the buttons start at 426, 454, 482 and 510 and the pill ends at 538. With x0 =
    // 412 they start at 412, 440, 468 and 524 and the pill ends at 552.
    EXPECT_EQ (editor->soundButton.getBounds(), Rect (c.x0, 10, 28, 28));
    EXPECT_EQ (editor->playButton.getBounds(), Rect (c.x0 + 28, 10, 28, 28));
    EXPECT_EQ (editor->recordButton.getBounds(), Rect (c.x0 + 56, 10, c.recordWidth, 28));
    EXPECT_EQ (editor->metronomeButton.getBounds(), Rect (c.x0 + c.afterRecord, 10, 28, 28));
    // The group's bounds are kept as a float rectangle because they are painted, hence the
    // conversion of the expected one.
    EXPECT_EQ (editor->transportGroupBounds, Rect (c.x0, 10, c.pillWidth, 28).toFloat());
    EXPECT_EQ (editor->bpmDisplay.getBounds(), Rect (c.x0 + c.pillWidth + 6, 10, 80, 28));
    // These two are 2 px taller and start 1 px higher than their neighbours, so both kinds are
    // centred on y = 24 (9 + 15 and 10 + 14). Reveal starts where follow ends: 92 + 72 = 164.
    EXPECT_EQ (editor->followButton.getBounds(), Rect (c.x0 + c.pillWidth + 92, 9, 72, 30));
    EXPECT_EQ (editor->revealButton.getBounds(), Rect (c.x0 + c.pillWidth + 164, 9, 72, 30));

    // The four transport buttons draw no plates of their own: they sit on the painted pill.
    EXPECT_TRUE (editor->soundButton.iconOnly);
    EXPECT_TRUE (editor->playButton.iconOnly);
    EXPECT_TRUE (editor->recordButton.iconOnly);
    EXPECT_TRUE (editor->metronomeButton.iconOnly);

    // Only the beginning is compared, which leaves the rest of the tooltip free to change.
    const auto tooltip = editor->recordButton.getTooltip();
    EXPECT_TRUE (tooltip.startsWith (c.mpe ? "Arm MPE recording" : "Arm MIDI recording")) << tooltip;
}

// In MPE mode the group starts 14 px further left and is 28 px wider, so everything after the
// record button ends up 14 px further right.
INSTANTIATE_TEST_SUITE_P (Modes, EditorLayout,
                          ::testing::Values (ToolbarCase { "midi", false, 426, 28, 84, 112 },
                                             ToolbarCase { "mpe", true, 412, 56, 112, 140 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (EditorFixture, ContentAreaMakesRoomForTheUpdateBanner)
{
    EXPECT_FALSE (editor->updateBanner.isVisible());
    // The content area keeps 6 px free at the left, right and bottom and starts at y = 48: 1200 -
    // 12 = 1188 wide and 750 - 48 - 6 = 696 high. In the synth view the strip takes the first 40
    // px, so the browser starts at 88 with 656 left.
    EXPECT_EQ (roll().getBounds(), Rect (6, 48, 1188, 696));
    EXPECT_EQ (editor->paramStrip.getBounds(), Rect (6, 48, 1188, 40));
    EXPECT_EQ (editor->synthBrowser.getBounds(), Rect (6, 88, 1188, 656));

    // Showing a child component does not run its parent's layout, so resized() is called by hand
    // afterwards.
    editor->updateBanner.setVisible (true);
    editor->resized();

    // The banner is 26 px high with a 4 px gap below, so everything under it moves down by 30 and
    // loses 30 in height: 48 becomes 78 and 696 becomes 666 for the roll, 88 becomes 118 and 656
    // becomes 626 for the synth panel.
    EXPECT_EQ (editor->updateBanner.getBounds(), Rect (6, 48, 1188, 26));
    EXPECT_EQ (roll().getBounds(), Rect (6, 78, 1188, 666));
    EXPECT_EQ (editor->synthPanel.getBounds(), Rect (6, 118, 1188, 626));
}

TEST_F (EditorFixture, ConstructorHandsTheProcessorStateToThePianoRoll)
{
    // The window has to go before the state is edited: closing writes the roll's own values into
    // the view state and would overwrite the edits below.
    closeEditor();
    editViewState (*processor, [] (ViewState& v) { v.tools.tool = 3; });
    editViewState (*processor, [] (ViewState& v) { v.viewport.zoomX = 4.0f; });
    editViewState (*processor, [] (ViewState& v) { v.viewport.scrollRow = 30.0f; });
    editViewState (*processor, [] (ViewState& v) { v.loop.endBeat = 24.0; });
    editViewState (*processor, [] (ViewState& v) { v.loop.endManual = true; });
    editViewState (*processor, [] (ViewState& v) { v.display.noteWidthFactor = 0.6f; });
    editViewState (*processor, [] (ViewState& v) { v.tools.keyboardOctave = 5; });
    editViewState (*processor, [] (ViewState& v) { v.scale.highlight = true; });
    // Root and mode get different numbers, so a mix-up of the two on the way to the roll would
    // show.
    editViewState (*processor, [] (ViewState& v) { v.scale.root = 2; });
    editViewState (*processor, [] (ViewState& v) { v.scale.mode = 4; });
    processor->savedDesigns = { SavedDesign { "Dusk", 0xff112233u, 0xff445566u, true } };
    processor->mpePitchBendRange.store (24); // as restored with a document
    // Differs on purpose from the 24 stored just above, so the test can tell which of the two
    // values wins.
    testSettings.settings.pitchBendRange = 48;
    openEditor();

    EXPECT_EQ (roll().currentTool, 3);
    EXPECT_FLOAT_EQ (roll().view.horizontalZoom, 4.0f);
    EXPECT_FLOAT_EQ (roll().view.scrollRow, 30.0f);
    EXPECT_DOUBLE_EQ (roll().transport.loopEndBeat, 24.0);
    EXPECT_TRUE (roll().transport.loopEndManual);
    EXPECT_FLOAT_EQ (roll().appearance.noteWidthFactor, 0.6f);
    EXPECT_EQ (roll().keys.keyboardOctave, 5);
    EXPECT_TRUE (roll().appearance.scaleHighlight);
    EXPECT_EQ (roll().appearance.scaleRoot, 2);
    EXPECT_EQ (roll().appearance.scaleMode, 4);
    // Fatal, because the next line reads the first element.
    ASSERT_EQ (roll().noteDesign.savedDesigns.size(), 1u);
    EXPECT_EQ (roll().noteDesign.savedDesigns[0].name, "Dusk");

    // The preference replaces the bend range of the document each time an editor opens.
    EXPECT_EQ (processor->mpePitchBendRange.load(), 48);

    EXPECT_NE (roll().link, nullptr);
    EXPECT_EQ (roll().processor, processor.get());
    EXPECT_TRUE (editor->isTimerRunning());
    // 33 ms is about 30 ticks a second.
    EXPECT_EQ (editor->getTimerInterval(), 33);
}

// The standalone program restores its document before any window exists, and so before
// anything in the process has used the theme. The document's skin and Custom colours wait for
// the window, which shows them, and the next save writes them again.
TEST_F (EditorFixture, ThemeRestoredBeforeTheInterfaceExistsIsShownAndSavedAgain)
{
    // The theme is reached through one shared instance, so changes to it outlive this test unless
    // they are put back. The guard is declared first and is therefore destroyed last.
    ThemeRestorer themeGuard;
    auto& theme = ThemeManager::getInstance();
    closeEditor();

    juce::MemoryBlock document;
    {
        // Takes an ordinary saved state and swaps its Theme element for one with known values, so
        // the rest of the document is what the processor itself writes.
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        ASSERT_NE (xml, nullptr);
        // The old element has to go first: a lookup by name returns the first match, which would
        // otherwise still be the processor's own.
        xml->deleteAllChildElementsWithTagName ("Theme");
        auto* themeXml = xml->createNewChildElement ("Theme");
        themeXml->setAttribute ("skinIndex", 2);
        // XML attributes take signed integers, so a colour with its top bit set is stored as a
        // negative number. The checks at the end cast back to 32 unsigned bits before comparing.
        themeXml->setAttribute ("customBg", (int) 0xff102030u);
        themeXml->setAttribute ("customAccent", (int) 0xffa0b0c0u);
        juce::AudioProcessor::copyXmlToBinary (*xml, document);
    }
    // Moves the live theme away from the document's values (skin 0 against skin 2), so the
    // expectations below can be met only by the document's theme.
    theme.setCurrentSkin (0);
    theme.copySkinToCustom (0);

    {
        // Put back however the test ends.
        struct InterfaceArrives
        {
            // Runs at the closing brace of this block, after setStateInformation: the restore
            // finds no theme installed, and the theme arrives only afterwards. The object is
            // declared before the theme is taken away, so an early exit installs it again too.
            ~InterfaceArrives() { ThemeManager::installDocumentTheme(); }
        } interfaceArrives;

        DocumentTheme::install (nullptr, nullptr); // nothing has used the theme yet
        processor->setStateInformation (document.getData(), (int) document.getSize());
    }

    // Opening the window and giving it one tick is the point at which the waiting theme has to
    // show.
    openEditor();
    tick();

    EXPECT_EQ (theme.getCurrentSkinIndex(), 2);
    // The Custom colours are read from the last entry of the skin list, so that entry has to
    // remain the Custom one.
    EXPECT_EQ (theme.getSkins().back().background, 0xff102030u);
    EXPECT_EQ (theme.getSkins().back().accent, 0xffa0b0c0u);

    // Second half of the round trip: the theme must also be written out again, not just displayed.
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    const auto savedXml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (savedXml, nullptr);
    const auto* savedTheme = savedXml->getChildByName ("Theme");
    ASSERT_NE (savedTheme, nullptr);
    EXPECT_EQ (savedTheme->getIntAttribute ("skinIndex"), 2);
    EXPECT_EQ ((juce::uint32) savedTheme->getIntAttribute ("customBg"), 0xff102030u);
    EXPECT_EQ ((juce::uint32) savedTheme->getIntAttribute ("customAccent"), 0xffa0b0c0u);
}

TEST_F (EditorFixture, ClosingStoresTheViewAndTheNextEditorShowsItAgain)
{
    // The roll is changed directly and no tick() follows, so it is closing the window that has to
    // carry these values to the processor.
    roll().currentTool = PianoRollEditor::Tool::brush;
    roll().view.horizontalZoom = 3.5f;
    roll().view.verticalZoom = 7.0f;
    roll().view.scrollBeat = 12.0f;
    roll().view.scrollRow = 40.0f;
    roll().transport.loopEndBeat = 20.0;
    roll().transport.loopEndManual = true;
    roll().noteDesign.savedDesigns.push_back (SavedDesign { "Ember", 0xffff0000u, 0xff00ff00u, false });
    closeEditor();

    EXPECT_EQ (processor->getViewState().tools.tool, PianoRollEditor::Tool::brush);
    EXPECT_FLOAT_EQ (processor->getViewState().viewport.zoomX, 3.5f);
    EXPECT_FLOAT_EQ (processor->getViewState().viewport.zoomY, 7.0f);
    EXPECT_FLOAT_EQ (processor->getViewState().viewport.scrollBeat, 12.0f);
    EXPECT_FLOAT_EQ (processor->getViewState().viewport.scrollRow, 40.0f);
    EXPECT_DOUBLE_EQ (processor->getViewState().loop.endBeat, 20.0);
    EXPECT_TRUE (processor->getViewState().loop.endManual);
    ASSERT_EQ (processor->savedDesigns.size(), 1u);
    EXPECT_EQ (processor->savedDesigns[0].name, "Ember");

    // The new editor has a roll of its own; these values can reach it only through the processor.
    openEditor();
    EXPECT_EQ (roll().currentTool, PianoRollEditor::Tool::brush);
    EXPECT_FLOAT_EQ (roll().view.horizontalZoom, 3.5f);
    EXPECT_FLOAT_EQ (roll().view.scrollBeat, 12.0f);
    EXPECT_DOUBLE_EQ (roll().transport.loopEndBeat, 20.0);
    ASSERT_EQ (roll().noteDesign.savedDesigns.size(), 1u);
    EXPECT_EQ (roll().noteDesign.savedDesigns[0].colourA, 0xffff0000u);
}

// A host saving while the window is open gets what the window shows, not what it showed when
// it opened: the loop end, the display values and the saved designs included.
TEST_F (EditorFixture, HostSaveWhileOpenStoresTheCurrentValues)
{
    roll().transport.loopEndBeat = 28.0;
    roll().transport.loopEndManual = true;
    roll().appearance.noteWidthFactor = 0.7f;
    roll().appearance.pitchPointSize = 20.0f;
    roll().appearance.playheadColour = 0xff22c55eu;
    roll().playback.spaceBarDAW = true;
    roll().currentTool = PianoRollEditor::Tool::select;
    roll().noteDesign.savedDesigns.push_back (SavedDesign { "Tide", 0xff0000ffu, 0xff00ffffu, true });
    // The window gets one tick between the changes and the save and is not closed, so the values
    // have to reach the processor while it is open.
    tick();

    juce::MemoryBlock saved;
    processor->getStateInformation (saved);

    // Reading the block into a second processor that has no window shows what was really saved
    // rather than what the first processor still holds in memory.
    KestreluneAudioProcessor other;
    other.setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_DOUBLE_EQ (other.getViewState().loop.endBeat, 28.0);
    EXPECT_TRUE (other.getViewState().loop.endManual);
    EXPECT_FLOAT_EQ (other.getViewState().display.noteWidthFactor, 0.7f);
    EXPECT_FLOAT_EQ (other.getViewState().display.pitchPointSize, 20.0f);
    EXPECT_EQ (other.getViewState().display.playheadColour, 0xff22c55eu);
    // The same setting has two names: spaceBarDAW in the roll's playback state and spaceBarToHost
    // in the view state.
    EXPECT_TRUE (other.getViewState().display.spaceBarToHost);
    EXPECT_EQ (other.getViewState().tools.tool, PianoRollEditor::Tool::select);
    ASSERT_EQ (other.savedDesigns.size(), 1u);
    EXPECT_EQ (other.savedDesigns[0].name, "Tide");
    EXPECT_TRUE (other.savedDesigns[0].gradient);
}

// A document's computer-keyboard octave is the roll's live octave: the roll losing the focus
// (a click elsewhere), which copies its live keyboard state back, keeps it, and the document is
// saved again with it, whether it was restored before the window opened or while it was open.
TEST_F (EditorFixture, ADocumentsKeyboardOctaveIsSavedAgainAfterTheRollLosesTheFocus)
{
    // A processor without a window supplies the document, so no roll has had a say in its octave
    // of 6.
    KestreluneAudioProcessor source;
    editViewState (source, [] (ViewState& v) { v.tools.keyboardOctave = 6; });
    juce::MemoryBlock document;
    source.getStateInformation (document);

    for (const bool restoredWhileOpen : { false, true })
    {
        SCOPED_TRACE (restoredWhileOpen ? "restored while the window is open" : "restored before the window");
        closeEditor();
        // A fresh processor for each round keeps the octave of the previous one from leaking in.
        // The window is closed first because its roll holds a plain pointer to the old processor.
        processor = std::make_unique<KestreluneAudioProcessor>();
        if (! restoredWhileOpen)
            processor->setStateInformation (document.getData(), (int) document.getSize());
        openEditor();
        tick();
        if (restoredWhileOpen)
        {
            processor->setStateInformation (document.getData(), (int) document.getSize());
            tick(); // the window takes the restored document over
        }

        // Called directly, so the test needs no real keyboard focus and no display.
        roll().focusLost (juce::Component::focusChangedByMouseClick);
        tick();
        juce::MemoryBlock saved;
        processor->getStateInformation (saved);
        KestreluneAudioProcessor reopened;
        reopened.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (reopened.getViewState().tools.keyboardOctave, 6) << "saved while open";

        // Closing stores the roll's values once more, so the octave is checked a second time after
        // it.
        closeEditor();
        EXPECT_EQ (processor->getViewState().tools.keyboardOctave, 6) << "kept at close";
    }
}

TEST_F (EditorFixture, FirstSwitchToTheSynthViewShowsTheQuickStartCardOnce)
{
    testSettings.settings.showSynthQuickStart = true;

    editor->setActiveTab (KestreluneAudioProcessorEditor::Tab::synth);
    EXPECT_EQ (editor->activeTab, KestreluneAudioProcessorEditor::Tab::synth);
    EXPECT_TRUE (editor->quickStartVisible);
    EXPECT_TRUE (editor->quickStartShown);
    // No tick has run since the switch, so this is the opacity the card starts with.
    EXPECT_FLOAT_EQ (editor->quickStartAlpha, 0.3f);
    ASSERT_NE (editor->quickStartOverlay, nullptr);
    EXPECT_EQ (editor->quickStartOverlay->getBounds(), editor->getLocalBounds());
    EXPECT_TRUE (editor->quickStartOverlay->isVisible());
    EXPECT_FALSE (roll().isVisible());
    // The button names the view a click leads to, not the one showing: "Piano Roll" while the
    // synth view is up, and the sound source while the roll is up.
    EXPECT_EQ (editor->synthTabButton.text, "Piano Roll");

    // With no plug-in and the built-in synth as it starts, the browser shows.
    EXPECT_TRUE (editor->synthBrowser.isVisible());
    EXPECT_FALSE (editor->paramStrip.isVisible());

    editor->closeSynthQuickStart();
    editor->setActiveTab (KestreluneAudioProcessorEditor::Tab::pianoRoll);
    EXPECT_TRUE (roll().isVisible());
    EXPECT_FALSE (editor->synthBrowser.isVisible());
    EXPECT_EQ (editor->synthTabButton.text, "Built-in Synth");

    // The preference is still on, yet the second switch in the same editor opens no card.
    editor->setActiveTab (KestreluneAudioProcessorEditor::Tab::synth);
    EXPECT_FALSE (editor->quickStartVisible);
    EXPECT_EQ (editor->quickStartOverlay, nullptr);

    // A new editor shows it again.
    closeEditor();
    // Whether the card has been shown is remembered by the editor object, not by the processor or
    // the settings, so a new window starts afresh.
    openEditor();
    editor->setActiveTab (KestreluneAudioProcessorEditor::Tab::synth);
    EXPECT_TRUE (editor->quickStartVisible);
}

TEST_F (EditorFixture, HelpButtonShowsTheCardEvenWhenSwitchedOff)
{
    testSettings.settings.showSynthQuickStart = false;

    editor->setActiveTab (KestreluneAudioProcessorEditor::Tab::synth);
    EXPECT_FALSE (editor->quickStartVisible);
    EXPECT_EQ (editor->quickStartOverlay, nullptr);

    // Checked first because calling an empty std::function throws.
    ASSERT_TRUE (editor->synthBrowser.onHelp);
    editor->synthBrowser.onHelp();
    EXPECT_TRUE (editor->quickStartVisible);
    // A card opened by request does not count as the automatic showing, so the flag for that one
    // stays false.
    EXPECT_FALSE (editor->quickStartShown);
    EXPECT_FLOAT_EQ (editor->quickStartAlpha, 0.3f);
    EXPECT_NE (editor->quickStartOverlay, nullptr);
}

TEST_F (EditorFixture, SynthViewShowsTheSamplerWhenItIsSelected)
{
    testSettings.settings.showSynthQuickStart = false;
    // Set before the switch, because the switch is when the view picks which panel to show.
    processor->samplerSelected.store (true);

    editor->setActiveTab (KestreluneAudioProcessorEditor::Tab::synth);
    EXPECT_TRUE (editor->samplerPanel.isVisible());
    // The strip belongs with the sampler panel, whereas it stays hidden when the browser is
    // showing.
    EXPECT_TRUE (editor->paramStrip.isVisible());
    EXPECT_FALSE (editor->synthBrowser.isVisible());
    EXPECT_FALSE (editor->synthPanel.isVisible());

    editor->setActiveTab (KestreluneAudioProcessorEditor::Tab::pianoRoll);
    // Back in the roll, the button names the selected sound source instead of the built-in synth.
    EXPECT_EQ (editor->synthTabButton.text, "Sampler");
}

TEST_F (EditorFixture, FollowClicksTurnFollowingOffThenPlayheadOn)
{
    for (const auto start : { PianoRollEditor::FollowMode::camera, PianoRollEditor::FollowMode::note })
    {
        // The starting mode is set by hand because the clicks only go between off and playhead; a
        // click in camera or note mode leads to off, not to a next mode.
        roll().view.followMode = start;
        roll().view.followedNoteId = 7;
        editor->followButton.onClick();
        EXPECT_EQ (roll().view.followMode, PianoRollEditor::FollowMode::off);
        // -1 means no note is followed; the id 7 set above must not survive the switch to off.
        EXPECT_EQ (roll().view.followedNoteId, -1);
        EXPECT_EQ (editor->followButton.mode, 0);

        editor->followButton.onClick();
        EXPECT_EQ (roll().view.followMode, PianoRollEditor::FollowMode::playhead);
        EXPECT_EQ (editor->followButton.mode, 1);
    }
}

// The hint under the pointer names the follow modes that clicks on the button go through, and
// no other: the pointer really moves onto the button and really presses it.
TEST_F (EditorFixture, FollowHintNamesTheModesItsClicksGoThrough)
{
    // The events go through a native window, which exists only where there is a display.
    SKIP_WITHOUT_DISPLAY();

    editor->addToDesktop (0);
    editor->setVisible (true);
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);

    auto& button = editor->followButton;
    // handleMouseEvent takes positions relative to the native window, so the button's centre is
    // converted to screen coordinates and from there to the peer's.
    const auto at = peer->globalToLocal (button.localPointToGlobal (button.getLocalBounds().getCentre().toFloat()));
    auto mouse = [peer, at] (juce::ModifierKeys buttons)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    };

    // An event without buttons is a plain move. It puts the pointer over the button, which is what
    // fills in the hint.
    mouse ({});
    // Kept as a copy, because the clicks below may change the text in the editor.
    const auto hint = editor->hoverHintText;
    ASSERT_TRUE (hint.startsWith ("Follow mode")) << hint;

    // Click until the mode comes back to where it started.
    using Mode = PianoRollEditor::FollowMode;
    roll().view.followMode = Mode::off;
    // Off counts as reached from the start, since the loop ends when the mode returns to it and
    // does not add it again.
    std::vector<int> reached { Mode::off };
    // There are four modes, so eight clicks are more than a full cycle; the limit ends the loop if
    // the mode never comes back to off.
    for (int click = 0; click < 8; ++click)
    {
        // A press and a release make one click; without the release the next press would be no new
        // one.
        mouse (juce::ModifierKeys::leftButtonModifier);
        mouse ({});
        EXPECT_EQ (button.mode, roll().view.followMode) << "the button shows the mode it set";
        if (roll().view.followMode == Mode::off)
            break;
        reached.push_back (roll().view.followMode);
    }
    ASSERT_EQ (roll().view.followMode, Mode::off) << "the clicks come back to Off";

    const std::pair<int, const char*> names[] = {
        { Mode::off, "Off" }, { Mode::playhead, "Playhead" }, { Mode::camera, "Camera" }, { Mode::note, "Note" }
    };
    for (const auto& [mode, name] : names)
    {
        const bool isReached = std::find (reached.begin(), reached.end(), mode) != reached.end();
        // Fails in both directions. When the clicks reach only off and playhead, the hint has to
        // contain "Off" and "Playhead" and must contain neither "Camera" nor "Note". The search is
        // case-sensitive.
        EXPECT_EQ (isReached, hint.contains (name)) << name << " in \"" << hint << "\"";
    }
}

TEST_F (EditorFixture, ToolbarClicksActOnTheProcessor)
{
    // Undo with an empty history changes nothing.
    processor->noteStore.createNote (60, 0.0, 1.0);
    editor->undoButton.onClick();
    EXPECT_EQ (processor->noteStore.getNotes().size(), 1u);

    editor->soundButton.onClick();
    EXPECT_TRUE (processor->muted.load());
    // The button shows the opposite of the processor's flag: muted means soundOn is false.
    EXPECT_FALSE (editor->soundButton.soundOn);

    editor->metronomeButton.onClick();
    EXPECT_TRUE (processor->metronomeEnabled.load());
    EXPECT_TRUE (editor->metronomeButton.metronomeOn);

    editor->revealButton.onClick();
    EXPECT_TRUE (roll().appearance.revealMode);
    EXPECT_TRUE (editor->revealButton.active);

    editor->bpmDisplay.onTempoChange (97.0);
    EXPECT_DOUBLE_EQ (processor->currentBpm.load(), 97.0);

    // Disarming also stops and rewinds the recording clock.
    editor->recordButton.onClick();
    EXPECT_TRUE (processor->recordArmed.load());
    EXPECT_TRUE (editor->recordButton.armed);
    // The clock is set going by hand, so disarming has something to stop and a position to rewind.
    processor->recordClockRunning.store (true);
    processor->recordClockBeats.store (5.0);
    editor->recordButton.onClick();
    EXPECT_FALSE (processor->recordArmed.load());
    EXPECT_FALSE (processor->recordClockRunning.load());
    EXPECT_DOUBLE_EQ (processor->recordClockBeats.load(), 0.0);

    // Play starts from the playhead marker and stops again.
    roll().transport.playStartMarker = 6.0;
    editor->playButton.onClick();
    EXPECT_TRUE (processor->localPlaying.load());
    EXPECT_DOUBLE_EQ (processor->localPositionBeats.load(), 6.0);
    editor->playButton.onClick();
    EXPECT_FALSE (processor->localPlaying.load());
    // Stopping clears localPlaying at once and raises a stop request as well.
    EXPECT_TRUE (processor->stopRequested.load());
}

TEST_F (EditorFixture, PianoRollPlayToggleSetsTheRecordingLengthWhileArmed)
{
    processor->noteStore.createNote (60, 0.0, 1.0);
    processor->recordArmed.store (true);

    ASSERT_TRUE (roll().onPlayFromBeat);
    roll().onPlayFromBeat (2.0);
    EXPECT_TRUE (processor->localPlaying.load());
    EXPECT_DOUBLE_EQ (processor->localPositionBeats.load(), 2.0);
    // Starting while armed takes the whole timeline as the recording length.
    EXPECT_DOUBLE_EQ (roll().transport.recordingLength, roll().getTimelineLengthBeats());

    // The same call with the same beat acts as a toggle: it stops playback and sets the recording
    // length back to zero.
    roll().onPlayFromBeat (2.0);
    EXPECT_FALSE (processor->localPlaying.load());
    EXPECT_DOUBLE_EQ (roll().transport.recordingLength, 0.0);
}

TEST_F (EditorFixture, ExportAudioNeedsASoundSource)
{
    ASSERT_TRUE (editor->exportButton.canRenderAudio);
    processor->builtInActive.store (false);
    // The button asks through its callback each time, so a changed sound source counts at once,
    // with no tick in between.
    EXPECT_FALSE (editor->exportButton.canRenderAudio());
    processor->builtInActive.store (true);
    EXPECT_TRUE (editor->exportButton.canRenderAudio());
}

TEST_F (EditorFixture, GuideOverlayCoversTheEditorUntilClosed)
{
    ASSERT_TRUE (editor->paramStrip.onShowHelp);
    editor->paramStrip.onShowHelp();
    ASSERT_NE (editor->guideOverlay, nullptr);
    EXPECT_EQ (editor->guideOverlay->getBounds(), editor->getLocalBounds());

    // A second request replaces the first.
    auto* first = editor->guideOverlay.get();
    editor->paramStrip.onShowGuide ("Some Synth", "Enable MPE,Set range to 48");
    EXPECT_NE (editor->guideOverlay.get(), first);
    // Painting once runs the drawing code for a guide with its own title and text.
    paintEditor();

    // Escape makes the editor drop the overlay, so guideOverlay is already null when this call
    // returns.
    editor->guideOverlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (editor->guideOverlay, nullptr);
}

TEST_F (EditorFixture, EditorPaintsWithEveryViewShowing)
{
    for (const auto tab : { KestreluneAudioProcessorEditor::Tab::pianoRoll, KestreluneAudioProcessorEditor::Tab::synth })
    {
        editor->setActiveTab (tab);
        tick();
        // The width is only a basic check; the main point is that both views, with their children,
        // paint to the end.
        const auto image = paintEditor();
        EXPECT_EQ (image.getWidth(), 1200);
    }
}

// Closing the window while its menus, messages and posted calls are still pending must leave
// them harmless.
TEST_F (EditorFixture, ClosingWithPendingCallbacksDoesNotCrash)
{
    SKIP_WITHOUT_DISPLAY();

    editor->addToDesktop (0);
    editor->setVisible (true);

    editor->showFileMenu();
    editor->exportButton.onExport (MidiDragButton::exportAudioItem); // no notes: rendered or refused
    editor->showUnloadSynthMenu();
    editor->confirmSynthSwitch();
    editor->showMpeRecordingDialog();
    // A path that does not exist, so the load is bound to fail and the failure is one more thing
    // pending when the window closes.
    editor->loadHostedPluginFile ("/nonexistent/plugin.vst3");
    // Lets the menus and boxes really open; closing before that would leave little pending.
    pumpMessages (50);

    closeEditor();
    // The late callbacks arrive here, with the editor already gone.
    pumpMessages (200);

    // Whatever is still open closes without reaching the editor.
    for (int i = juce::ModalComponentManager::getInstance()->getNumModalComponents(); --i >= 0;)
        if (auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (i))
            modal->exitModalState (0);

    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (200);

    // A new window has to open normally after all this.
    openEditor();
    EXPECT_EQ (editor->getWidth(), 1200);
}

TEST_F (EditorFixture, FileMenuItemsOpenTheirPanels)
{
    struct Case
    {
        int id;
        // A pointer to member, so each row can say which panel's flag its menu item has to raise.
        bool PianoRollEditor::OpenPanels::*flag;
    };

    using Open = PianoRollEditor::OpenPanels;
    for (const auto& c : { Case { MainMenu::design, &Open::design },
                           Case { MainMenu::preferences, &Open::preferences },
                           Case { MainMenu::cameraSettings, &Open::cameraSettings },
                           Case { MainMenu::help, &Open::help } })
    {
        // Cleared for each case, so a panel left open by the previous one is not counted.
        roll().designPanel.showDesignPanel = roll().settingsPanels.preferencesPanelVisible = roll().settingsPanels.cameraSettingsPanelVisible = roll().helpCard.showHelpOverlay = false;
        editor->handleFileMenuResult (c.id);
        const auto open = roll().getOpenPanels();
        EXPECT_TRUE (open.*c.flag) << c.id;
        // Each flag adds 0 or 1, so a sum of 1 together with the check above means the wanted
        // panel is open and none of the other three.
        EXPECT_EQ (open.design + open.preferences + open.cameraSettings + open.help, 1)
            << c.id;
    }

    editor->handleFileMenuResult (MainMenu::midiRouting);
    ASSERT_NE (editor->routingDialog, nullptr);
    EXPECT_TRUE (editor->routingDialog->isVisible());
    EXPECT_EQ (editor->routingDialog->getBounds(), editor->getLocalBounds());

    // Dismissing the menu does nothing.
    editor->handleFileMenuResult (0);
}
