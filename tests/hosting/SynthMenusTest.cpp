/*
 * Follows the synth menu from the state it is built from, through the list of items, to what a
 * chosen id does to the sound source, the panels and the tabs. A choice is resolved against the
 * model that was shown, so model and id must be passed on together. The fixture wires a real
 * processor and real panels into one SynthViews and records the tab calls instead of making them.
 * Further tests cover the menu's background scans, whose end arrives through the message loop, so
 * they pump messages before looking at results. The last ones check the load request, the window
 * growth and the tiers read from notes.
 */
#include "hosting/SynthMenus.h"
#include "hosting/SoundEngines.h"

#include "engine/Processor.h"
#include "hosting/HostedPluginEditor.h"
#include "hosting/ParamMappingStrip.h"
#include "sound/BuiltInSamplerPanel.h"
#include "sound/BuiltInSynthPanel.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ModalAlerts.h"
#include "tests/support/NeedsDisplay.h"

#include <gtest/gtest.h>

namespace
{
// The check mark and a space. The model puts the mark into the item's text, so the expected
// strings need it too.
const juce::String tick = juce::String::charToString ((juce::juce_wchar) 0x2713) + " ";

// The views object is built from the processor, browser, panels and strip, so those members must
// stay declared above it.
class SynthMenusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        strip.setProcessor (&processor);
        browser.setBounds (6, 88, 800, 500);
        // Both panels start with bounds unlike the browser's, so a panel that later has the
        // browser's bounds must have been moved there.
        synthPanel.setBounds (1, 1, 10, 10);
        samplerPanel.setBounds (2, 2, 10, 10);
        views.setActiveTab = [this] (int tab) { tabs.add (tab); };
        views.setTabText = [this] (const juce::String& t) { tabText = t; };
    }

    // Runs before the members are destroyed, so the strip lets go of the processor while both
    // still exist.
    void TearDown() override { strip.setProcessor (nullptr); }

    KestreluneAudioProcessor processor;
    HostedPluginEditor browser;
    BuiltInSynthPanel synthPanel;
    BuiltInSamplerPanel samplerPanel;
    ParamMappingStrip strip;
    SynthViews views { processor, browser, synthPanel, samplerPanel, strip };
    juce::Array<int> tabs;
    juce::String tabText;
};

// The menu's items, each as "id:text", a separator as "-" and a header as "[text]".
juce::StringArray describe (const SynthMenuModel& model)
{
    juce::StringArray out;
    for (const auto& item : model.items)
    {
        if (item.kind == SynthMenuItem::Kind::separator)
            out.add ("-");
        else if (item.kind == SynthMenuItem::Kind::header)
            out.add ("[" + item.text + "]");
        else
            out.add (juce::String (item.id) + ":" + item.text);
    }
    return out;
}

TEST (SynthMenuModel, ListsWhatTheStateOffers)
{
    const std::vector<SynthMenuEntry> two { { "Alpha", "/p/Alpha.vst3" }, { "Beta", "/p/Beta.vst3" } };
    const juce::String synth = "Kestrelune Synth (WIP)", sampler = "Kestrelune Sampler (WIP)";

    struct Case
    {
        const char* what;
        bool builtIn, samplerOn, loaded, fullScan;
        // How many entries of "two" the menu gets. It must not exceed 2, since the range copied
        // below would run past the end.
        size_t catalogue;
        juce::StringArray expected;
    };
    // Plug-in ids run from 100 in entry order, so Alpha is 100 and Beta 101; without entries the
    // header and its separator go as well. A loaded plug-in takes the tick from the synth item but
    // not from the sampler item, as the last two rows show.
    const Case cases[] = {
        { "built-in synth, empty catalogue", true, false, false, false, 0,
          { "50:" + tick + synth, "51:" + sampler, "-", "1:Browse for VST3...", "-", "3:Scan for all VSTs..." } },
        { "sampler", true, true, false, false, 0,
          { "50:" + synth, "51:" + tick + sampler, "-", "1:Browse for VST3...", "-", "3:Scan for all VSTs..." } },
        { "silent, two found by a full scan", false, false, false, true, 2,
          { "50:" + synth, "51:" + sampler, "-", "1:Browse for VST3...", "-", "[Detected Synths]", "100:Alpha", "101:Beta", "-",
            "3:Re-scan for all VSTs..." } },
        { "plug-in loaded over the built-in flag", true, false, true, false, 0,
          { "50:" + synth, "51:" + sampler, "-", "1:Browse for VST3...", "-", "3:Scan for all VSTs...", "-", "2:Unload: Hosted" } },
        { "plug-in loaded with the sampler flag", true, true, true, false, 2,
          { "50:" + synth, "51:" + tick + sampler, "-", "1:Browse for VST3...", "-", "[Detected Synths]", "100:Alpha", "101:Beta", "-",
            "3:Scan for all VSTs...", "-", "2:Unload: Hosted" } },
    };

    for (const auto& c : cases)
    {
        SynthMenuState state;
        state.builtInActive = c.builtIn;
        state.samplerSelected = c.samplerOn;
        state.pluginLoaded = c.loaded;
        state.pluginName = c.loaded ? "Hosted" : "";
        state.hasFullScan = c.fullScan;
        state.entries.assign (two.begin(), two.begin() + (long) c.catalogue);
        EXPECT_EQ (describe (buildSynthMenuModel (state)), c.expected) << c.what;
    }
}

TEST (SynthMenuModel, AChosenPluginIsTheOneTheMenuListed)
{
    SynthMenuState state;
    state.entries = { { "Alpha", "/p/Alpha.vst3" }, { "Beta", "/p/Beta.vst3" }, { "Nameless", "" } };
    const auto menu = buildSynthMenuModel (state);

    // The catalogue is re-ordered by a later scan: the menu still loads what it showed.
    state.entries = { { "Aardvark", "/p/Aardvark.vst3" }, { "Alpha", "/p/Alpha.vst3" } };

    using Kind = SynthMenuAction::Kind;
    struct Case { int id; Kind kind; const char* path; };
    // Ids from 100 are positions in the shown list: 101 is entry 1, Beta, although the newer state
    // has Alpha there. 103 lies past the last entry, and 102 is listed but still gives no action.
    const Case cases[] = {
        { 101, Kind::loadPlugin, "/p/Beta.vst3" }, { 100, Kind::loadPlugin, "/p/Alpha.vst3" },
        { 102, Kind::nothing, "" }, { 103, Kind::nothing, "" }, { 0, Kind::nothing, "" }, { 7, Kind::nothing, "" },
        { 2, Kind::nothing, "" }, // "Unload" is not listed while nothing is loaded
        { 50, Kind::useBuiltInSynth, "" }, { 51, Kind::useSampler, "" }, { 1, Kind::browse, "" }, { 3, Kind::scan, "" },
    };
    for (const auto& c : cases)
    {
        const auto action = synthMenuActionFor (menu, c.id);
        EXPECT_EQ (action.kind, c.kind) << c.id;
        EXPECT_EQ (action.path, juce::String (c.path)) << c.id;
    }
}

TEST (SynthMenuModel, ChosenPathsStandForTheirBundle)
{
    // Serves only as a unique name here; the directory is made along with the parents of the
    // library below.
    juce::TemporaryFile root;
    const auto bundle = root.getFile().getChildFile ("Synth One.vst3");
    const auto library = bundle.getChildFile ("Contents/x86_64-linux/Synth One.so");
    ASSERT_TRUE (library.getParentDirectory().createDirectory());
    ASSERT_TRUE (library.replaceWithText ("x"));

    // The search goes up from the library through its folders to the one ending in .vst3. A path
    // that has no such folder above it comes back unchanged, as the third check shows.
    EXPECT_EQ (vst3BundleFor (library), bundle);
    EXPECT_EQ (vst3BundleFor (bundle), bundle);
    EXPECT_EQ (vst3BundleFor (root.getFile()), root.getFile());
    // The temporary file's own clean-up deletes a single file or an empty folder, so the tree has
    // to go first.
    root.getFile().deleteRecursively();
}

// Each menu choice from a starting state: the sound source, the synth area and the tab after it.
TEST_F (SynthMenusTest, MenuChoicesSwitchTheSoundSource)
{
    struct Case
    {
        const char* what;
        bool builtIn, samplerOn;
        int id;
        bool builtInAfter, samplerAfter;
        bool samplerPanelShown, browserShown;
        const char* tabText;
        // Counts the calls that activate a tab, not the index of the tab.
        int tabs;
    };
    // The sampler runs on top of the built-in flag: item 51 from silence sets both flags, and item
    // 50 clears only the sampler's. Item 50 leaves the browser showing, whereas item 51 puts the
    // sampler panel in its place. Unload changes the tab's text but neither the flags nor the
    // active tab.
    const Case cases[] = {
        { "synth item from the sampler", true, true, 50, true, false, false, true, "", 1 },
        { "synth item from silence", false, false, 50, true, false, false, true, "", 1 },
        { "sampler item from the synth", true, false, 51, true, true, true, false, "Piano Roll", 1 },
        { "sampler item from silence", false, false, 51, true, true, true, false, "Piano Roll", 1 },
        { "unload keeps the flags", false, false, 2, false, false, false, true, "Synth", 0 },
        { "dismissed", true, false, 0, true, false, false, true, "", 0 },
        { "unknown id", true, false, 7, true, false, false, true, "", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor.builtInActive.store (c.builtIn);
        processor.samplerSelected.store (c.samplerOn);
        // All rows share one fixture, so panels and records are set back before each choice;
        // otherwise a row could pass on what the row before it left.
        samplerPanel.setVisible (false);
        browser.setVisible (true);
        tabs.clear();
        tabText = {};

        SynthMenuState state;
        state.builtInActive = c.builtIn;
        state.samplerSelected = c.samplerOn;
        // "Unload" is listed only while a plug-in is loaded, and an id that is not listed does
        // nothing. The state says so for that row alone; the processor itself has loaded none.
        state.pluginLoaded = c.id == SynthMenuIds::unload;
        handleSynthMenuResult (views, buildSynthMenuModel (state), c.id);

        EXPECT_EQ (processor.builtInActive.load(), c.builtInAfter);
        EXPECT_EQ (processor.samplerSelected.load(), c.samplerAfter);
        EXPECT_EQ (samplerPanel.isVisible(), c.samplerPanelShown);
        EXPECT_EQ (browser.isVisible(), c.browserShown);
        EXPECT_EQ (tabs.size(), c.tabs);
        EXPECT_EQ (tabText, juce::String (c.tabText));
    }
}

TEST_F (SynthMenusTest, SynthItemMapsTheSynthsControlsAndSamplerKeepsMappings)
{
    // The sampler choice has to come first: the synth choice afterwards replaces the mappings,
    // freeing slot 40 and giving slot 0 to the synth's "Cutoff".
    processor.mapParameterSlot (40, 3, "Hosted");
    handleSynthMenuResult (views, buildSynthMenuModel ({}), SynthMenuIds::sampler);
    EXPECT_TRUE (processor.getParameterSlot (40)->isMapped());

    handleSynthMenuResult (views, buildSynthMenuModel ({}), SynthMenuIds::builtInSynth);
    EXPECT_FALSE (processor.getParameterSlot (40)->isMapped());
    EXPECT_EQ (processor.getParameterSlot (0)->getHostedParameterName(), juce::String ("Cutoff"));
}

TEST_F (SynthMenusTest, MenuChoicesReachTheirHooks)
{
    juce::StringArray loads;
    int rescans = 0;
    // Takes the place of a real load, so the path need not exist.
    views.requestLoad = [&] (const juce::String& path) { loads.add (path); };
    views.rescan = [&] { ++rescans; };

    SynthMenuState state;
    state.entries = { { "Alpha", "/p/Alpha.vst3" } };
    const auto menu = buildSynthMenuModel (state);
    handleSynthMenuResult (views, menu, SynthMenuIds::firstPlugin);
    handleSynthMenuResult (views, menu, SynthMenuIds::scan);

    EXPECT_EQ (loads, juce::StringArray ("/p/Alpha.vst3"));
    EXPECT_EQ (rescans, 1);
}

TEST (SynthMenuScans, ScansRunOffTheMessageThreadAndReportBack)
{
    KestreluneAudioProcessor processor;
    // Held by pointer so that the test can destroy it in the middle of a scan further down.
    auto scans = std::make_unique<SynthMenuScans> (soundEngines (processor).getPluginCatalog());

    // Starts as true, so the later check for false passes only if the scanner really ran. Both
    // values are atomic because the worker writes them.
    std::atomic<bool> ranOnMessageThread { true };
    std::atomic<int> deepScans { 0 };
    scans->scanner = [&] (SynthMenuScans::Kind kind, const juce::Array<juce::File>&)
    {
        ranOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        if (kind == SynthMenuScans::Kind::deep)
            ++deepScans;
        // Keeps the worker busy for a while, so that destroying the object later meets a scan
        // still under way.
        juce::Thread::sleep (30);
    };

    int done = 0;
    juce::StringArray order;
    ASSERT_TRUE (scans->run (SynthMenuScans::Kind::deep, [&] { ++done; order.add ("scan done"); }));
    EXPECT_TRUE (scans->scanning);
    // A refused run also drops its callback: the count below ends at 1, not 2.
    EXPECT_FALSE (scans->run (SynthMenuScans::Kind::quick, [&] { ++done; })); // one at a time

    // A folder-list edit waits for the running scan.
    scans->whenIdle ([&] { order.add ("edit"); });
    EXPECT_TRUE (order.isEmpty());

    // The end of the scan is delivered by the message loop, so sleeping here would never see it.
    // The wait gives up after about a second.
    for (int i = 0; i < 100 && done == 0; ++i)
        pumpMessages (10);
    EXPECT_EQ (done, 1);
    EXPECT_FALSE (ranOnMessageThread.load());
    EXPECT_EQ (deepScans.load(), 1);
    // Held edits run before the completion, so whatever the completion does next, such as showing
    // the menu again, starts from the edited list.
    EXPECT_EQ (order, juce::StringArray ("edit", "scan done"));

    // With no scan running the edit is made inside the call; no messages are pumped before the
    // check.
    scans->whenIdle ([&] { order.add ("at once"); });
    EXPECT_EQ (order[2], juce::String ("at once"));

    // Gone before its scan finished: it waits for the worker, and the completion never runs.
    ASSERT_TRUE (scans->run (SynthMenuScans::Kind::quick, [&] { ++done; }));
    scans.reset();
    // Gives a completion that was already posted the chance to arrive, so that the unchanged count
    // means something.
    pumpMessages (80);
    EXPECT_EQ (done, 1);
}

// A scan of the menu that fails on its worker (a file it could not take, memory gone) ends as
// any other: the program goes on, the menu hears that it has ended and can scan again.
TEST (SynthMenuScans, AFailingScanStillReportsItsEnd)
{
    KestreluneAudioProcessor processor;
    SynthMenuScans scans (soundEngines (processor).getPluginCatalog());
    // An exception that leaves a thread's function ends the whole process, so reaching the checks
    // below shows that it was caught on the worker.
    scans.scanner = [] (SynthMenuScans::Kind, const juce::Array<juce::File>&) { throw std::bad_alloc(); };

    int done = 0;
    // The second kind runs on the same object, which shows that a failed scan does not block the
    // next one.
    for (const auto kind : { SynthMenuScans::Kind::deep, SynthMenuScans::Kind::quick })
    {
        // The callback count carries over between rounds: the first waits for 0 to become 1, the
        // second for 1 to become 2.
        const auto before = done;
        ASSERT_TRUE (scans.run (kind, [&] { ++done; }));
        for (int i = 0; i < 500 && done == before; ++i)
            pumpMessages (10);
        EXPECT_EQ (done, before + 1);
        EXPECT_FALSE (scans.scanning);
    }
}

TEST_F (SynthMenusTest, BrowserEntryAndPanelTabsSwitchEngines)
{
    processor.builtInActive.store (false);
    useBuiltInSynthFromBrowser (views);

    EXPECT_TRUE (processor.builtInActive.load());
    EXPECT_TRUE (synthPanel.isVisible());
    // The panel takes over the browser's area, moving from its 10 by 10 start to 800 by 500.
    EXPECT_EQ (synthPanel.getBounds(), browser.getBounds());
    EXPECT_FALSE (browser.isVisible());
    EXPECT_EQ (strip.synthName, juce::String ("Kestrelune Synth"));
    EXPECT_TRUE (tabs.isEmpty()); // the active tab stays

    switchToSampler (views);
    EXPECT_TRUE (processor.samplerSelected.load());
    EXPECT_FALSE (synthPanel.isVisible());
    EXPECT_TRUE (samplerPanel.isVisible());
    EXPECT_EQ (strip.synthName, juce::String ("Kestrelune Sampler"));

    // Going back clears the sampler flag, so the two panels are never both shown after a switch.
    switchToBuiltInSynth (views);
    EXPECT_FALSE (processor.samplerSelected.load());
    EXPECT_TRUE (synthPanel.isVisible());
    EXPECT_FALSE (samplerPanel.isVisible());
}

TEST_F (SynthMenusTest, SwitchSynthClearsEverySource)
{
    // Gives the strip a name and shows the panel first, so that clearing has something to undo.
    strip.setSynthInfo ("Kestrelune Synth", "ready", 0);
    synthPanel.setVisible (true);

    clearSynthChoice (views);

    EXPECT_FALSE (processor.builtInActive.load());
    EXPECT_FALSE (processor.samplerSelected.load());
    EXPECT_FALSE (synthPanel.isVisible());
    EXPECT_TRUE (browser.isVisible());
    EXPECT_TRUE (strip.synthName.isEmpty());
    EXPECT_EQ (tabText, juce::String ("Synth"));
}

TEST_F (SynthMenusTest, SwitchSynthQuestionFlows)
{
    SKIP_WITHOUT_DISPLAY();

    struct Case { const char* what; int answer; bool builtInAfter; const char* tabText; };
    // The answers are the alert's result codes: 1 for "Switch", 0 for "Cancel".
    const Case cases[] = { { "Cancel changes nothing", 0, true, "" }, { "Switch silences and shows the browser", 1, false, "Synth" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor.builtInActive.store (true);
        synthPanel.setVisible (true);
        browser.setVisible (false);
        tabText = {};

        // Neither of the two answers, so a callback that never ran cannot pass for "Cancel".
        int result = -1;
        confirmNewSynth (nullptr, [&] (int r)
        {
            // The question only reports the answer; clearing the synth is left to the callback,
            // which does it for 1 alone.
            result = r;
            if (r == 1)
                clearSynthChoice (views);
        });
        pumpMessages (30);

        auto* alert = openAlert();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getName(), juce::String ("Switch Synth?"));
        juce::StringArray buttons;
        for (auto* child : alert->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                buttons.add (button->getButtonText());
        EXPECT_EQ (buttons, juce::StringArray ("Switch", "Cancel"));

        // Ends the alert as its button would. The callback comes later through the message loop,
        // hence the pumping before the checks.
        alert->exitModalState (c.answer);
        pumpMessages (50);
        EXPECT_EQ (result, c.answer);
        EXPECT_EQ (processor.builtInActive.load(), c.builtInAfter);
        EXPECT_EQ (synthPanel.isVisible(), c.builtInAfter);
        EXPECT_EQ (browser.isVisible(), ! c.builtInAfter);
        EXPECT_EQ (tabText, juce::String (c.tabText));
    }
}

TEST_F (SynthMenusTest, UnloadReturnsToThePianoRoll)
{
    // Unlike the menu's "Unload" in the table above, this call also activates a tab, index 0.
    unloadHostedSynth (views);
    EXPECT_EQ (tabs, juce::Array<int> ({ 0 }));
    EXPECT_EQ (tabText, juce::String ("Synth"));
}

TEST_F (SynthMenusTest, FailedLoadIsPostedNotDeliveredInline)
{
    juce::TemporaryFile notAPlugin (".vst3");
    ASSERT_TRUE (notAPlugin.getFile().replaceWithText ("not a plug-in"));

    int results = 0;
    // Starts as true, so false at the end must have come from the callback.
    bool lastOk = true;
    requestHostedPluginLoad (processor, notAPlugin.getFile().getFullPathName(),
                             [&] (bool ok, const juce::String&) { ++results; lastOk = ok; });
    // Even a load that fails reports later, never inside the call, so a caller can finish its own
    // work first. The callback refers to locals of this test and so has to arrive before it
    // returns.
    EXPECT_EQ (results, 0);

    pumpMessages (200);
    EXPECT_EQ (results, 1);
    EXPECT_FALSE (lastOk);
    EXPECT_FALSE (soundEngines (processor).pluginHost.isPluginLoaded());
}

TEST (SynthMenusPure, EditorGrowsToHoldThePluginEditor)
{
    struct Case { int w, h, cw, ch; int ew, eh, mw, mh; bool changed; };
    // The window needs 12 more than the plug-in's width and 92 more than its height, and never
    // shrinks: 1900 by 1150 gives 1912 by 1242, while 400 by 300 fits already. The maximum is the
    // new size plus 200, but at least 2000 by 1200: 1912 gives 2112, and 1200 stays at 2000.
    const Case cases[] = {
        { 1200, 760, 1000, 700, 1200, 792, 2000, 1200, true },
        { 1200, 760, 1900, 1150, 1912, 1242, 2112, 1442, true },
        { 1200, 760, 400, 300, 1200, 760, 2000, 1200, false },
    };

    for (const auto& c : cases)
    {
        const auto g = computeEditorGrowth (c.w, c.h, c.cw, c.ch);
        EXPECT_EQ (g.width, c.ew);
        EXPECT_EQ (g.height, c.eh);
        EXPECT_EQ (g.changed, c.changed);
        // Without a change the maximum is not compared, so the last two sizes of the third row are
        // not checked.
        if (c.changed)
        {
            EXPECT_EQ (g.maxWidth, c.mw);
            EXPECT_EQ (g.maxHeight, c.mh);
        }
    }
}

TEST (SynthMenusPure, TierFromNotes)
{
    struct Case { const char* notes; int tier; };
    // Naming MPE is not enough for tier 0: the first two rows name it and still get 2, because
    // "Basic MIDI only" and "No MPE" outweigh it. Notes with none of these phrases get 1.
    const Case cases[] = {
        { "Basic MIDI only, but MPE ready", 2 },
        { "No MPE", 2 },
        { "Ships with MPE presets", 0 },
        { "Fully MPE compatible out of the box", 0 },
        { "Effect plugin", 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (compatTierForNotes (c.notes), c.tier) << c.notes;

    // The generic text has to be recognised again by the tier function, so a change to its wording
    // must keep the two in step.
    EXPECT_EQ (compatTierForNotes (genericSynthNotes ("Foo")), 3);
}

} // namespace
