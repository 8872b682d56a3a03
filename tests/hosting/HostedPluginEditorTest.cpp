/*
 * Drives the synth browser directly, without the plug-in's window: a catalogue's entries are
 * sorted into four tier panels, painted into an image, and clicked through synthetic mouse events,
 * whose choices come out through callbacks. Painting is part of the control path, since it records
 * where the guide badges are and places the guide's card, so a test that clicks on those paints
 * first. Scans run away from the message thread and finish through the message loop, which the
 * tests pump. Other tests cover ownership and visibility of a plug-in editor held by the browser,
 * and the last two use a copy of the real test instrument.
 */
#include "hosting/HostedPluginEditor.h"
#include "hosting/SoundEngines.h"

#include "engine/Processor.h"
#include "hosting/PluginCatalog.h"
#include "tests/generators/DialogTestSupport.h"
#include "tests/hosting/CatalogTestSupport.h"
#include "tests/hosting/HostedInstrument.h"
#include "tests/support/ModalAlerts.h"
#include "tests/support/NeedsDisplay.h"

#include <gtest/gtest.h>

namespace
{
using namespace catalog_test;
using dialogtest::mouseAt;

// Counts its own deletion, so the test can see the browser free it.
struct DummyEditor : juce::Component
{
    // The counter is held by reference and must outlive the editor. The fixture's browser lives
    // longer than a test's local counter, so a test closes the editor before it returns; otherwise
    // the deletion at teardown would write to a variable that is gone.
    explicit DummyEditor (int& deletionsIn) : deletions (deletionsIn) { setSize (300, 200); }
    ~DummyEditor() override { ++deletions; }
    int& deletions;
};

// Renders in memory, so it needs no display. Callers also use it for its side effects and may
// ignore the image.
juce::Image paintBrowser (HostedPluginEditor& browser)
{
    juce::Image image (juce::Image::ARGB, browser.getWidth(), browser.getHeight(), true);
    juce::Graphics g (image);
    browser.paintEntireComponent (g, false);
    return image;
}

class HostedPluginEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        browser.setSize (1000, 550);
        // The number is the tier: 0 goes to the MPE panel, 1 to basic MIDI, 2 to not compatible
        // and 3 to unknown. Zeta stands before Alpha, so a list left in catalogue order would be
        // noticed. None of the paths has to exist for an entry to be listed.
        catalog->setEntries ({
            { "Zeta", "/nowhere/Zeta.vst3", 0, "Menu > MPE Enabled" },
            { "Alpha", "/nowhere/Alpha.vst3", 0, "Menu > MPE Enabled" },
            { "Vital", "/nowhere/Vital.vst3", 0, "MPE ready out of the box" },
            { "Massive", "/nowhere/Massive.vst3", 1, "No MPE support -- basic MIDI only" },
            { "Mystery", "/nowhere/Mystery.vst3", 3, "" },
            { "Ozone", "/nowhere/Ozone.vst3", 2, "Effect plugin" },
        });
        browser.catalog = catalog.get();
    }

    // Declared before the browser, and so destroyed after it, because the browser holds just a raw
    // pointer to the catalogue.
    std::shared_ptr<PluginCatalog> catalog = std::make_shared<PluginCatalog> (juce::File(), juce::String());
    HostedPluginEditor browser;
};

TEST_F (HostedPluginEditorTest, ButtonsCallTheirCallbacksOnPress)
{
    int help = 0, browse = 0, settings = 0;
    browser.onHelp = [&] { ++help; };
    browser.onBrowse = [&] { ++browse; };
    browser.onSettings = [&] { ++settings; };

    // The handler is called directly, which tests the wiring but not the mouse; that the button
    // acts on the press is checked separately below. The callbacks were assigned after the browser
    // was built, so the buttons must look them up at the click.
    browser.helpButton.onClick();
    browser.browseButton.onClick();
    browser.settingsButton.onClick();

    EXPECT_EQ (help + browse + settings, 3);
    EXPECT_TRUE (browser.browseButton.getTriggeredOnMouseDown());
    // The browse button spans 854 to 954 and the settings button 958 to 988, leaving 4 px between
    // them and 12 px at the right edge.
    EXPECT_EQ (browser.browseButton.getBounds(), juce::Rectangle<int> (1000 - 146, 4, 100, 26));
    EXPECT_EQ (browser.settingsButton.getBounds(), juce::Rectangle<int> (1000 - 42, 4, 30, 26));
}

TEST_F (HostedPluginEditorTest, FourPanelsInATwoByTwoGrid)
{
    browser.resized();
    // Columns (1000 - 24) / 2 = 488; upper row (550 - 50) * 0.55 = 275 tall less 8.
    EXPECT_EQ (browser.mpeCompatiblePanel.getBounds(), juce::Rectangle<int> (8, 42, 488, 267));
    EXPECT_EQ (browser.basicMidiPanel.getBounds(), juce::Rectangle<int> (504, 42, 488, 267));
    // The lower row gets the other 225 px less 8, so 217, and starts at 42 + 267 + 8 = 317. The
    // right column starts at 8 + 488 + 8 = 504.
    EXPECT_EQ (browser.unknownPanel.getBounds(), juce::Rectangle<int> (8, 317, 488, 217));
    EXPECT_EQ (browser.notCompatiblePanel.getBounds(), juce::Rectangle<int> (504, 317, 488, 217));
}

TEST_F (HostedPluginEditorTest, RebuildPinsTheBuiltInSynthThenReadyThenOthers)
{
    browser.rebuildLists();

    // The built-in synth is not in the catalogue; the browser adds it. Vital, whose note alone
    // says it is MPE ready, comes next, and Alpha and Zeta follow by name.
    EXPECT_EQ (namesOf (browser.mpeCompatiblePanel.list.entries),
               juce::StringArray ({ "Kestrelune Synth", "Vital", "Alpha", "Zeta" }));
    EXPECT_EQ (namesOf (browser.basicMidiPanel.list.entries), juce::StringArray ({ "Massive" }));
    EXPECT_EQ (namesOf (browser.unknownPanel.list.entries), juce::StringArray ({ "Mystery" }));
    EXPECT_EQ (namesOf (browser.notCompatiblePanel.list.entries), juce::StringArray ({ "Ozone" }));

    // A tier-0 entry carrying the product's name takes the pinned place instead.
    auto entries = catalog->getEntries();
    entries.push_back ({ "Kestrelune Pro", "/nowhere/Kestrelune Pro.vst3", 0, "Menu > MPE Enabled" });
    catalog->setEntries (entries);
    browser.rebuildLists();
    EXPECT_EQ (namesOf (browser.mpeCompatiblePanel.list.entries),
               juce::StringArray ({ "Kestrelune Pro", "Vital", "Alpha", "Zeta" }));
}

TEST_F (HostedPluginEditorTest, PaintsTheFourPanelsWithTheBuiltInSynthFirst)
{
    browser.rebuildLists();
    const auto image = paintBrowser (browser);

    // Each panel's title is drawn in its tier colour at the panel's top-left.
    const struct
    {
        TierPanel& panel;
        juce::uint32 colour;
    } panels[] = { { browser.mpeCompatiblePanel, 0xff22c55e }, { browser.basicMidiPanel, 0xfff59e0b },
                   { browser.unknownPanel, 0xff64748b }, { browser.notCompatiblePanel, 0xffef4444 } };

    for (const auto& p : panels)
    {
        // The search is limited to 120 by 24 px at the panel's corner, so the same colour
        // elsewhere in the panel cannot satisfy it.
        const auto title = p.panel.getBounds().withSize (120, 24);
        int matching = 0;
        for (int y = title.getY(); y < title.getBottom(); ++y)
            for (int x = title.getX(); x < title.getRight(); ++x)
                if (image.getPixelAt (x, y).getARGB() == p.colour)
                    ++matching;
        EXPECT_GT (matching, 10) << p.panel.title;
    }

    // The first row of the MPE panel is the built-in synth with a green badge.
    auto& list = browser.mpeCompatiblePanel.list;
    // This has to be fatal: indexing the map with a missing row would insert an empty area, and
    // the pixel check would then look in the wrong place.
    ASSERT_EQ (list.guideAreas.count (0), 1u);
    const auto badge = list.guideAreas[0];
    // The badge is recorded in the list's coordinates, while the image covers the whole browser.
    const auto centre = browser.getLocalPoint (&list, badge.getCentre().toInt());
    const auto pixel = image.getPixelAt (centre.x - 6, centre.y);
    // Comparing two channels, not a full colour, leaves room for the badge's blending with what
    // lies under it.
    EXPECT_GT (pixel.getGreen(), pixel.getRed());
    EXPECT_EQ (list.entries[0].name, juce::String ("Kestrelune Synth"));
}

TEST_F (HostedPluginEditorTest, StarsAreTheSameOnEveryPaint)
{
    const auto first = paintBrowser (browser);
    const auto second = paintBrowser (browser);

    // Every seventh pixel in both directions gives about 11,000 samples, and the first difference
    // ends the test.
    for (int y = 0; y < 550; y += 7)
        for (int x = 0; x < 1000; x += 7)
            ASSERT_EQ (first.getPixelAt (x, y).getARGB(), second.getPixelAt (x, y).getARGB());
}

TEST_F (HostedPluginEditorTest, ListSelectionTable)
{
    const TempTree tree;
    const auto bundle = tree.addBundle ("Real.vst3");

    int builtIn = 0, sampler = 0;
    juce::Array<juce::File> loads;
    browser.onBuiltInSynthSelected = [&] { ++builtIn; };
    browser.onSamplerSelected = [&] { ++sampler; };
    browser.onPluginSelected = [&] (const juce::File& f) { loads.add (f); };

    // An empty file stands for the built-in synth. The sampler is recognised by the file's name,
    // although no such file is created here, while the ordinary path that does not exist calls
    // nothing. So one call each reaches the first two callbacks, and one of the two plug-in paths
    // is loaded.
    browser.handleListSelection (juce::File());
    browser.handleListSelection (tree.root.getChildFile (HostedPluginEditor::samplerSentinelName));
    browser.handleListSelection (bundle);
    browser.handleListSelection (tree.root.getChildFile ("Gone.vst3"));

    EXPECT_EQ (builtIn, 1);
    EXPECT_EQ (sampler, 1);
    ASSERT_EQ (loads.size(), 1);
    EXPECT_EQ (loads[0], bundle);
}

TEST_F (HostedPluginEditorTest, RowClicksChooseOrOpenTheGuide)
{
    browser.rebuildLists();
    paintBrowser (browser); // records the badges

    auto& list = browser.basicMidiPanel.list;
    juce::String guideName, guideText;
    // These take the place of the list's own callbacks, so a click is recorded here instead of
    // loading anything or opening a dialog.
    list.onShowGuide = [&] (const juce::String& n, const juce::String& t) { guideName = n; guideText = t; };
    juce::Array<juce::File> chosen;
    list.onSelect = [&] (const juce::File& f) { chosen.add (f); };

    // 4 px outside the badge still opens the guide.
    const auto badge = list.guideAreas.at (0);
    list.mouseUp (mouseAt (list, { badge.getRight() + 3.0f, badge.getCentreY() }));
    // A click on the badge must open the guide without also choosing the row, hence the check that
    // nothing was chosen.
    EXPECT_EQ (guideName, juce::String ("Massive"));
    EXPECT_EQ (guideText, juce::String ("No MPE support -- basic MIDI only"));
    EXPECT_TRUE (chosen.isEmpty());

    // The 2 px margin above the first row counts as the first row.
    list.mouseUp (mouseAt (list, { 30.0f, 1.0f }));
    ASSERT_EQ (chosen.size(), 1);
    EXPECT_EQ (chosen[0], juce::File ("/nowhere/Massive.vst3"));

    // Below the rows nothing happens.
    list.mouseUp (mouseAt (list, { 30.0f, 200.0f }));
    EXPECT_EQ (chosen.size(), 1);

    // A row without notes opens the generic guide.
    browser.unknownPanel.list.onShowGuide = list.onShowGuide;
    // Unlike indexing, at() throws if painting recorded no badge for the row, so a missing badge
    // cannot pass for an empty area at the origin.
    const auto unknownBadge = browser.unknownPanel.list.guideAreas.at (0);
    browser.unknownPanel.list.mouseUp (mouseAt (browser.unknownPanel.list, unknownBadge.getCentre()));
    EXPECT_TRUE (guideText.startsWith ("Mystery may or may not be MPE compatible."));
}

TEST_F (HostedPluginEditorTest, BadgeOfALongNameStaysInsideItsRow)
{
    // The name is 312 characters long, far wider than the 488 px panel, so a badge placed simply
    // after the full text would land outside the row.
    catalog->setEntries ({ { juce::String::repeatedString ("Extremely Long Synth Name ", 12), "/nowhere/x.vst3", 1, "" } });
    browser.rebuildLists();
    paintBrowser (browser);

    auto& list = browser.basicMidiPanel.list;
    ASSERT_EQ (list.guideAreas.count (0), 1u);
    EXPECT_LE (list.guideAreas[0].getRight(), (float) list.getWidth());
}

TEST_F (HostedPluginEditorTest, GuideOverTheBrowserClosesOnEscapeReturnAndOutsideClick)
{
    for (int way = 0; way < 3; ++way)
    {
        browser.showGuide ("Vital", "Advanced Tab > MPE Enabled, Settings > Bend 48");
        ASSERT_NE (browser.guideDialog, nullptr);
        EXPECT_EQ (browser.guideDialog->getBounds(), browser.getLocalBounds());
        // The comma separates the steps, so this text gives "Advanced Tab > MPE Enabled" and
        // "Settings > Bend 48".
        EXPECT_EQ (browser.guideDialog->steps.size(), 2);

        // The reference is taken while the dialog is open and must not be used once one of the
        // branches has closed it; the check afterwards goes through the browser's pointer.
        auto& dialog = *browser.guideDialog;
        if (way == 0)
            EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        else if (way == 1)
            EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
        else
        {
            paintBrowser (browser); // places the card
            dialog.mouseDown (mouseAt (dialog, { 2.0f, 2.0f }));
        }

        EXPECT_EQ (browser.guideDialog, nullptr) << way;
    }
}

TEST_F (HostedPluginEditorTest, FirstShowReadsTheCacheOrStartsAQuickScan)
{
    const TempTree tree;
    const auto program = tree.folder ("program");
    const auto vst3 = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3");
    const auto cachedPath = vst3.getChildFile ("Cached.vst3").getFullPathName();
    // A cache line holds the tier, name, path and note, separated by bars. The bundle itself is
    // not created, so the entry shown below comes from this line alone. It is written before the
    // catalogue is built on the folder.
    program.getChildFile ("scan_results.cache").replaceWithText ("0|Cached|" + cachedPath + "|MPE ready\r\n");

    auto cached = std::make_shared<PluginCatalog> (program, juce::String());
    HostedPluginEditor fresh;
    fresh.setSize (800, 500);
    fresh.catalog = cached.get();
    // JUCE reports a visibility change only when the state really flips, so hiding first makes
    // sure the next call counts as a show. The catalogue must be set by then, since showing is
    // what reads it.
    fresh.setVisible (false);
    fresh.setVisible (true);

    EXPECT_TRUE (cached->hasFullScan);
    EXPECT_FALSE (fresh.quickScanRunning);
    EXPECT_EQ (namesOf (fresh.mpeCompatiblePanel.list.entries), juce::StringArray ({ "Kestrelune Synth", "Cached" }));

    // With no cache the lists show the built-in synth and a quick scan starts.
    auto empty = std::make_shared<PluginCatalog> (tree.folder ("empty"), juce::String());
    HostedPluginEditor other;
    other.setSize (800, 500);
    other.catalog = empty.get();
    other.setVisible (false);
    other.setVisible (true);
    // This can be checked without a race: the completion that clears the flag arrives through the
    // message loop, which has not run since the scan began.
    EXPECT_TRUE (other.quickScanRunning);
    EXPECT_EQ (other.quickScanButton.getButtonText(), juce::String ("Scanning..."));
    EXPECT_TRUE (hosted_test::pumpUntil ([&] { return ! other.quickScanRunning; }));
    EXPECT_EQ (other.quickScanButton.getButtonText(), juce::String ("Quick Scan"));
}

TEST_F (HostedPluginEditorTest, ScanCompletionAfterTheBrowserIsGoneDoesNothing)
{
    // A catalogue of its own lets the test end the two lifetimes in a chosen order: the browser
    // goes at the closing brace while the scan may still be running, and the catalogue after it.
    auto scanned = std::make_shared<PluginCatalog> (juce::File(), juce::String());
    {
        HostedPluginEditor shortLived;
        shortLived.catalog = scanned.get();
        shortLived.startQuickScan();
        ASSERT_TRUE (shortLived.quickScanRunning) << "the scan runs on the catalogue's thread";
    }

    // The catalogue joins its scan thread when it goes, so the scan's completion has been posted
    // by then, and a call posted after it runs after it: once that call has run, the completion
    // has found no browser, and touched none (a build with AddressSanitizer reports any touch).
    scanned.reset();
    // Shared with the posted call, which may still be waiting in the queue if the pump gives up
    // and the test returns.
    auto postedAfterTheCompletionRan = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([postedAfterTheCompletionRan] { *postedAfterTheCompletionRan = true; });
    EXPECT_TRUE (hosted_test::pumpUntil ([postedAfterTheCompletionRan] { return *postedAfterTheCompletionRan; }));
}

TEST_F (HostedPluginEditorTest, DeepScanAsksFirstShowsProgressAndStops)
{
    SKIP_WITHOUT_DISPLAY();

    browser.confirmDeepScan();
    auto* alert = openAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), juce::String ("Deep Scan"));
    EXPECT_EQ (alert->getNumButtons(), 2);
    // Leaving the modal state takes effect through the message loop, so the alert is still open
    // until messages have been pumped. Cancelling must not start a scan.
    alert->exitModalState (0); // "Cancel"
    hosted_test::pumpUntil ([] { return openAlert() == nullptr; }, 2000);
    EXPECT_FALSE (browser.deepScanRunning);

    // Starts the scan directly, past the question that confirmDeepScan asks.
    browser.startDeepScan (1);
    EXPECT_TRUE (browser.deepScanRunning);
    EXPECT_EQ (browser.deepScanButton.getButtonText(), juce::String ("Stop Scan"));
    // The quick scan is locked out while the deep one runs and comes back when it has ended.
    EXPECT_FALSE (browser.quickScanButton.isEnabled());
    EXPECT_TRUE (browser.getHintText().startsWith ("Deep scan: "));

    // A second start while one runs changes nothing; the button now stops the scan.
    browser.startDeepScan (1);
    browser.deepScanButton.onClick();
    // Stopping is a request: the scan is over once its completion has run on the message loop, so
    // the flag is waited for and not read at once.
    ASSERT_TRUE (hosted_test::pumpUntil ([this] { return ! browser.deepScanRunning; }));
    EXPECT_EQ (browser.deepScanButton.getButtonText(), juce::String ("Deep Scan"));
    EXPECT_TRUE (browser.quickScanButton.isEnabled());
}

TEST_F (HostedPluginEditorTest, HeldEditorReplacesControlsUntilClosed)
{
    int deletions = 0;
    // The browser takes ownership, and the deletion count shows when it lets go: replacing the
    // editor frees the first one, closing frees the second.
    browser.setPluginEditor (std::make_unique<DummyEditor> (deletions));
    browser.setBrowserVisible (false);
    browser.attachPluginEditorWindow(); // not on screen: stays unattached

    EXPECT_TRUE (browser.hasPluginEditor());
    EXPECT_FALSE (browser.pluginEditorAttached);
    EXPECT_FALSE (browser.browseButton.isVisible());
    EXPECT_FALSE (browser.mpeCompatiblePanel.isVisible());

    browser.setPluginEditor (std::make_unique<DummyEditor> (deletions));
    EXPECT_EQ (deletions, 1);

    browser.closePluginEditor();
    EXPECT_EQ (deletions, 2);
    // Closing also brings back the browser's own controls, although setBrowserVisible (false) hid
    // them and nothing here calls it with true.
    EXPECT_TRUE (browser.browseButton.isVisible());
    EXPECT_TRUE (browser.unknownPanel.isVisible());
}

TEST_F (HostedPluginEditorTest, AttachesAsNativeChildOfTheTopLevelWindow)
{
    SKIP_WITHOUT_DISPLAY();

    juce::Component window;
    window.setSize (900, 600);
    window.addAndMakeVisible (browser);
    // The 40 px offset makes the browser's origin differ from the window's, so an editor placed
    // without converting coordinates would show up in the checks below.
    browser.setBounds (0, 40, 900, 560);
    window.addToDesktop (0);
    window.setVisible (true);

    int deletions = 0;
    browser.setPluginEditor (std::make_unique<DummyEditor> (deletions));
    browser.setBrowserVisible (false);
    browser.attachPluginEditorWindow();

    ASSERT_TRUE (browser.pluginEditorAttached);
    EXPECT_TRUE (browser.pluginEditor->isOnDesktop());
    // The editor is 300 px wide in a 900 px browser, so it is centred at x = 300, and its top lies
    // at the browser's top edge, y = 40 in the window.
    EXPECT_EQ (browser.pluginEditor->getX(), (900 - 300) / 2);
    EXPECT_EQ (browser.pluginEditor->getY(), 40);
    EXPECT_TRUE (browser.pluginEditor->isVisible());

    // The flag has to survive the browser being hidden and shown again: without it, showing the
    // browser would bring back an editor that was meant to stay hidden. Clearing it is followed by
    // an explicit sync, which applies the change.
    browser.pluginEditorHidden = true;
    browser.pluginEditor->setVisible (false);
    browser.setVisible (false);
    browser.setVisible (true);
    EXPECT_FALSE (browser.pluginEditor->isVisible());
    browser.pluginEditorHidden = false;
    browser.syncPluginEditorVisibility();
    EXPECT_TRUE (browser.pluginEditor->isVisible());

    // The editor is closed while its parent window still exists, and before the local counter goes
    // out of scope.
    browser.closePluginEditor();
    EXPECT_EQ (deletions, 1);
    window.removeFromDesktop();
}

// Clicking the test instrument's row in its tier loads it through the processor's graph.
TEST (SynthBrowserWithInstrument, ClickingARowLoadsThePlugin)
{
    // Declared first so that it is destroyed last: its folder is deleted after the processor that
    // loaded the plug-in from it is gone.
    const hosted_test::InstrumentCopy copy;
    KestreluneAudioProcessor processor;
    auto catalog = std::make_shared<PluginCatalog> (juce::File(), juce::String());
    // The scan is given the copy's folder alone, so the lists do not depend on the plug-ins
    // installed on the machine. The call runs the scan to its end, and the lists can be built
    // right after it.
    ASSERT_TRUE (catalog->deepScan ({ copy.folder }, catalog->askForDeepScan()));

    HostedPluginEditor browser;
    browser.setSize (1000, 550);
    browser.catalog = catalog.get();
    browser.rebuildLists();

    auto& list = browser.unknownPanel.list;
    ASSERT_EQ (namesOf (list.entries), juce::StringArray ({ TestInstrument::name }));

    // 0 means still pending, 1 loaded and -1 failed, so the wait below ends on a failure too
    // instead of running into the timeout.
    auto loaded = std::make_shared<int> (0);
    browser.onPluginSelected = [&processor, loaded] (const juce::File& file)
    {
        soundEngines (processor).pluginHost.loadHostedPlugin (file.getFullPathName(), [loaded] (bool ok, const juce::String&) { *loaded = ok ? 1 : -1; });
    };

    paintBrowser (browser);
    // A point 10 px below the row's top and near its left edge falls on the row itself, not on its
    // guide badge.
    list.mouseUp (mouseAt (list, { 30.0f, list.rowTop (0) + 10.0f }));
    ASSERT_TRUE (hosted_test::pumpUntil ([loaded] { return *loaded != 0; }));
    EXPECT_EQ (*loaded, 1);
    EXPECT_TRUE (soundEngines (processor).pluginHost.isPluginLoaded());
    EXPECT_EQ (soundEngines (processor).pluginHost.getPluginName(), juce::String (TestInstrument::name));
    soundEngines (processor).pluginHost.unloadPlugin();
}

// A picture of the browser on screen with the test instrument listed under UNKNOWN, written to
// screenshots/ beside the test program for a person to look at.
TEST (SynthBrowserScreenshot, ShowsTheInstrumentInItsTier)
{
    const hosted_test::InstrumentCopy copy;
    auto catalog = std::make_shared<PluginCatalog> (juce::File(), juce::String());
    ASSERT_TRUE (catalog->deepScan ({ copy.folder }, catalog->askForDeepScan()));

    juce::Component window;
    window.setSize (1000, 550);
    HostedPluginEditor browser;
    browser.catalog = catalog.get();
    window.addAndMakeVisible (browser);
    browser.setBounds (window.getLocalBounds());
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    window.setVisible (true);
    // The condition never holds, so this simply runs the message loop for 200 ms and lets the
    // window settle on screen.
    hosted_test::pumpUntil ([] { return false; }, 200);

    // The component is painted into an image and not read back from the screen, so another window
    // lying on top does not spoil the picture.
    const auto shot = window.createComponentSnapshot (window.getLocalBounds());
    const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("screenshots").getChildFile ("synth-browser.png");
    file.getParentDirectory().createDirectory();
    // A JUCE file stream opens an existing file at its end, so without the deletion the new
    // picture would be appended to the old one and viewers would go on showing the old one.
    file.deleteFile();
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        juce::PNGImageFormat().writeImageToStream (shot, out);
    }
    std::cout << "synth browser screenshot: " << file.getFullPathName() << std::endl;

    EXPECT_EQ (namesOf (browser.unknownPanel.list.entries), juce::StringArray ({ TestInstrument::name }));
    EXPECT_EQ (browser.mpeCompatiblePanel.list.entries[0].name, juce::String ("Kestrelune Synth"));

    // The instrument's name is drawn in light text in the UNKNOWN panel's first row.
    const auto row = browser.unknownPanel.getBounds().getTopLeft() + juce::Point<int> (18, 28 + 2);
    int light = 0;
    for (int y = row.y; y < row.y + 34; ++y)
        for (int x = row.x; x < row.x + 200; ++x)
            if (shot.getPixelAt (x, y).getBrightness() > 0.7f)
                ++light;
    EXPECT_GT (light, 20);
    window.removeFromDesktop();
}
} // namespace
