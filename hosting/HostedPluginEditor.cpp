/*
 * Shows plug-ins in four panels by tier, starts the scans that find them, and holds the window of
 * a loaded plug-in's editor. Scans, dialogs and list rows answer through callbacks that hold a
 * safe pointer, and a finished scan ends in rebuildLists, which reads the catalogue afresh. A
 * plug-in editor arrives through setPluginEditor, is attached once the top-level component has a
 * native window, and is then kept in place by the layout callbacks and a timer. While one is held,
 * the browser's own texts and layout are skipped.
 */
#include "hosting/HostedPluginEditor.h"

#include "settings/AppSettings.h"
#include "hosting/PluginCatalog.h"
#include "ui/Fonts.h"

namespace
{
using SafeBrowser = juce::Component::SafePointer<HostedPluginEditor>;

const juce::String hint ("Click any synth to load it. Click the ? button for a synth-specific guide.");

// Splits the compatible panel into two groups for rebuildLists. It is a plain substring test: "MPE
// ready following software update" counts as ready, "Settings > MPE Enabled" does not.
bool isReadyNotes (const juce::String& notes)
{
    const auto lower = notes.toLowerCase();
    return lower.contains ("ready") || lower.contains ("out of the box") || lower.contains ("mpe presets");
}

void sortByName (juce::Array<PluginEntry>& list)
{
    // Stable, so names that differ only in case keep the order they came in.
    std::stable_sort (list.begin(), list.end(), [] (const PluginEntry& a, const PluginEntry& b)
    {
        return a.name.compareIgnoreCase (b.name) < 0;
    });
}
} // namespace

//==============================================================================
HostedPluginEditor::HostedPluginEditor()
{
    quickScanButton.setLookAndFeel (&quickScanLook);
    deepScanButton.setLookAndFeel (&deepScanLook);
    helpButton.setLookAndFeel (&helpBrowseLook);
    browseButton.setLookAndFeel (&helpBrowseLook);
    settingsButton.setLookAndFeel (&gearLook);

    helpButton.setTooltip ("Synth Browser Help");
    settingsButton.setTooltip ("Settings - manage VST scan paths");

    quickScanButton.onClick = [this] { startQuickScan(); };
    deepScanButton.onClick = [this]
    {
        // While a deep scan runs the button stops it.
        if (deepScanRunning && catalog != nullptr)
            catalog->cancelDeepScan();
        else
            confirmDeepScan();
    };
    helpButton.onClick = [this] { if (onHelp) onHelp(); };
    browseButton.onClick = [this] { if (onBrowse) onBrowse(); };
    settingsButton.onClick = [this] { if (onSettings) onSettings(); };

    for (auto* button : { &quickScanButton, &deepScanButton, &helpButton, &browseButton, &settingsButton })
    {
        button->setTriggeredOnMouseDown (true);
        addAndMakeVisible (*button);
    }

    const struct
    {
        // A reference, so the loop below sets up the member panels themselves and not copies.
        TierPanel& panel;
        const char* title;
        const char* warning;
        juce::uint32 accent;
        float rowHeight, nameFontSize;
    } panels[] = {
        { mpeCompatiblePanel, "MPE COMPATIBLE", "", 0xff22c55e, 44.0f, 20.0f },
        { basicMidiPanel, "BASIC MIDI ONLY", "", 0xfff59e0b, 40.0f, 18.0f },
        { unknownPanel, "UNKNOWN", "WARNING: loading an unknown synth could crash your DAW", 0xff64748b, 34.0f, 15.0f },
        { notCompatiblePanel, "NOT COMPATIBLE / EFFECTS", "", 0xffef4444, 34.0f, 15.0f },
    };

    for (const auto& p : panels)
    {
        p.panel.title = p.title;
        p.panel.warning = p.warning;
        p.panel.accentColour = juce::Colour (p.accent);
        p.panel.list.rowHeight = p.rowHeight;
        p.panel.list.nameFontSize = p.nameFontSize;

        // Posted callbacks reach the browser through a safe pointer: a row's handler may run
        // after the lists were rebuilt, and the browser may be gone by then.
        p.panel.list.onSelect = [safe = SafeBrowser (this)] (const juce::File& file)
        {
            if (safe != nullptr)
                safe->handleListSelection (file);
        };
        p.panel.list.onShowGuide = [safe = SafeBrowser (this)] (const juce::String& name, const juce::String& text)
        {
            if (safe != nullptr)
                safe->showGuide (name, text);
        };
        addAndMakeVisible (p.panel);
    }

    // About 30 ticks a second, for the scan progress and for following the top-level window.
    startTimer (33);
}

HostedPluginEditor::~HostedPluginEditor()
{
    stopTimer();

    // The catalogue is only pointed to, so it must still exist here if the pointer is set.
    // Clearing the handler keeps it from being called once this browser is gone.
    if (catalog != nullptr)
        catalog->onCompatListUpdated = nullptr;

    // A LookAndFeel must not be destroyed while a component still uses it, so the buttons let go
    // before any member is destroyed.
    for (auto* button : { &quickScanButton, &deepScanButton, &helpButton, &browseButton, &settingsButton })
        button->setLookAndFeel (nullptr);

    closePluginEditor();
    guideDialog.reset();
}

//==============================================================================
void HostedPluginEditor::startQuickScan()
{
    if (catalog == nullptr || quickScanRunning)
        return;

    // Set before the catalogue is asked, because onQuickScanFinished undoes it, whether it is
    // called back later or directly below when no scan starts.
    quickScanRunning = true;
    quickScanButton.setButtonText ("Scanning...");
    quickScanButton.setEnabled (false);

    const auto started = catalog->startQuickScan ([safe = SafeBrowser (this)]
    {
        if (safe != nullptr)
            safe->onQuickScanFinished();
    });

    if (! started)
        onQuickScanFinished();
}

void HostedPluginEditor::onQuickScanFinished()
{
    quickScanRunning = false;
    quickScanButton.setButtonText ("Quick Scan");
    // The end of each scan looks at the other's flag: a quick scan that ends during a deep scan
    // leaves this button disabled until onDeepScanFinished.
    quickScanButton.setEnabled (! deepScanRunning);
    rebuildLists();
}

void HostedPluginEditor::confirmDeepScan()
{
    if (catalog == nullptr || deepScanRunning)
        return;

    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::QuestionIcon)
                             .withTitle ("Deep Scan")
                             .withMessage ("Deep Scan will search all VST3 directories for installed plugins.\n\n"
                                           "This may take a few minutes if you have a large plugin collection.\n\n"
                                           "Continue?")
                             .withButton ("Scan")
                             .withButton ("Cancel")
                             .withAssociatedComponent (this);

    // Returns at once; the answer arrives later in startDeepScan, by which time the browser may be
    // gone.
    juce::AlertWindow::showAsync (options, [safe = SafeBrowser (this)] (int result)
    {
        if (safe != nullptr)
            safe->startDeepScan (result);
    });
}

void HostedPluginEditor::startDeepScan (int confirmationResult)
{
    // A box with two buttons gives 1 for the first, here "Scan", and 0 for the second. The other
    // conditions are asked again because they may have changed while the box was open.
    if (confirmationResult != 1 || catalog == nullptr || deepScanRunning)
        return;

    // The deep scan button stays enabled, since a click on it now stops the scan; only the quick
    // scan is locked out.
    deepScanRunning = true;
    deepScanButton.setButtonText ("Stop Scan");
    quickScanButton.setEnabled (false);

    const auto started = catalog->startDeepScan ([safe = SafeBrowser (this)] (bool)
    {
        if (safe != nullptr)
            safe->onDeepScanFinished();
    });

    if (! started)
        onDeepScanFinished();

    repaint();
}

void HostedPluginEditor::onDeepScanFinished()
{
    deepScanRunning = false;
    deepScanButton.setButtonText ("Deep Scan");
    deepScanButton.setEnabled (true);
    quickScanButton.setEnabled (! quickScanRunning);
    rebuildLists();
}

// Shows the state of a scan run by the menu. It has a flag of its own, so it changes the hint and
// the "Browse..." button but leaves deepScanRunning and the two scan buttons alone.
void HostedPluginEditor::showMenuScanRunning (bool running, bool deep)
{
    menuDeepScanRunning = running && deep;

    // "Browse..." opens the menu once its scan has ended; until then it says why it waits.
    browseButton.setButtonText (running ? "Scanning..." : "Browse...");
    browseButton.setEnabled (! running);
    showDeepScanProgress();
}

// Drawn by paint and polled by showDeepScanProgress. The counts appear for a deep scan from either
// source, the button or the menu.
juce::String HostedPluginEditor::getHintText() const
{
    if (! (deepScanRunning || menuDeepScanRunning) || catalog == nullptr)
        return hint;

    const auto progress = catalog->getDeepScanProgress();
    return "Deep scan: " + juce::String (progress.bundlesFound) + " plugins found in "
         + juce::String (progress.foldersListed) + " folders...";
}

//==============================================================================
PluginEntry HostedPluginEditor::builtInSynthEntry()
{
    // The empty path is what marks this entry: handleListSelection takes a file without a path for
    // the built-in synth.
    return { "Kestrelune Synth", {}, CompatTiers::mpeCompatible, "MPE ready out of the box" };
}

void HostedPluginEditor::rebuildLists()
{
    if (catalog == nullptr)
        return;

    auto tierZero = catalog->getEntriesWithTier (CompatTiers::mpeCompatible);
    // Added on every rebuild, so this panel gets a row even from an empty catalogue.
    tierZero.insert (0, builtInSynthEntry());

    PluginEntry pinned;
    bool hasPinned = false;
    juce::Array<PluginEntry> ready, other;

    for (const auto& entry : tierZero)
    {
        // Kept out of both groups, so that it stays on top wherever its name would sort.
        if (entry.name.contains ("Kestrelune"))
        {
            pinned = entry;
            hasPinned = true;
        }
        else
        {
            (isReadyNotes (entry.notes) ? ready : other).add (entry);
        }
    }

    sortByName (ready);
    sortByName (other);

    juce::Array<PluginEntry> compatible;
    if (hasPinned)
        compatible.add (pinned);
    // The groups are sorted separately and then joined, so a ready plug-in named "Z" stands above
    // another one named "A".
    compatible.addArray (ready);
    compatible.addArray (other);

    mpeCompatiblePanel.setEntries (compatible);
    basicMidiPanel.setEntries (catalog->getEntriesWithTier (CompatTiers::basicMidiOnly));
    unknownPanel.setEntries (catalog->getEntriesWithTier (CompatTiers::unknown));
    notCompatiblePanel.setEntries (catalog->getEntriesWithTier (CompatTiers::notCompatible));

    resized();
    repaint();
}

// An empty catalogue leaves the lists as they are, without even the built-in synth being added.
void HostedPluginEditor::refreshListsIfCatalogFilled()
{
    if (catalog != nullptr && catalog->getNumEntries() > 0)
        rebuildLists();
}

// Returns true when the caller should start a scan: the catalogue is empty and no scan cache was
// loaded. The catalogue pointer must be set, which visibilityChanged checks. The lists are rebuilt
// even without a cache, so the built-in synth can be picked while the scan runs.
bool HostedPluginEditor::fillFromCatalogueOnFirstShow()
{
    if (catalog->getNumEntries() > 0)
    {
        rebuildLists();
        return false;
    }

    const auto fromCache = catalog->loadScanCache (getScanFolders (AppSettings::getInstance()));
    rebuildLists();
    return ! fromCache;
}

//==============================================================================
juce::Array<juce::Component*> HostedPluginEditor::browserControls()
{
    return { &quickScanButton, &deepScanButton, &helpButton, &browseButton, &settingsButton,
             &mpeCompatiblePanel, &basicMidiPanel, &unknownPanel, &notCompatiblePanel };
}

void HostedPluginEditor::setBrowserVisible (bool shouldBeVisible)
{
    for (auto* control : browserControls())
        control->setVisible (shouldBeVisible);

    repaint();
}

// Takes ownership of the new editor. closePluginEditor runs first and shows the browser controls,
// so a caller that wants them hidden must hide them after this call. Attaching is a separate step,
// done by attachPluginEditorWindow.
void HostedPluginEditor::setPluginEditor (std::unique_ptr<juce::Component> editorComponent)
{
    closePluginEditor();
    pluginEditor = std::move (editorComponent);
    pluginEditorAttached = false;
}

void HostedPluginEditor::attachPluginEditorWindow()
{
    if (pluginEditor == nullptr || pluginEditorAttached)
        return;

    auto* topLevel = getTopLevelComponent();
    auto* peer = topLevel != nullptr ? topLevel->getPeer() : nullptr;

    if (peer == nullptr || peer->getNativeHandle() == nullptr)
        return; // not on screen yet; the next hierarchy change or tick tries again

    // The editor becomes a native child window of the top-level window, not a child component, so
    // its place and visibility do not follow this component by themselves.
    pluginEditor->addToDesktop (0, peer->getNativeHandle());
    pluginEditorAttached = true;
    // timerCallback compares with this handle to notice a new top-level window.
    attachedWindowHandle = peer->getNativeHandle();

    if (! pluginEditorHidden)
        pluginEditor->setVisible (isShowing());

    positionPluginEditor();
}

void HostedPluginEditor::positionPluginEditor()
{
    if (pluginEditor == nullptr || ! pluginEditorAttached)
        return;

    auto* topLevel = getTopLevelComponent();
    if (topLevel == nullptr)
        return;

    // The editor's bounds count from the corner of its native parent, so this component's corner
    // is converted to top-level coordinates. In a width of 800 an editor of 600 gets an offset of
    // 100; a wider one starts at the left edge, and so does one that has no width yet.
    const auto origin = topLevel->getLocalPoint (this, juce::Point<int>());
    const auto editorWidth = pluginEditor->getWidth() < 1 ? getWidth() : pluginEditor->getWidth();
    const auto offset = juce::jmax (0, (getWidth() - editorWidth) / 2);
    pluginEditor->setBounds (origin.x + offset, origin.y, pluginEditor->getWidth(), pluginEditor->getHeight());
}

void HostedPluginEditor::syncPluginEditorVisibility()
{
    if (pluginEditorHidden || pluginEditor == nullptr || ! pluginEditorAttached)
        return;

    pluginEditor->setVisible (isShowing());
}

// Also called by setPluginEditor and the destructor, possibly with no editor held; then it only
// resets the state and shows the controls.
void HostedPluginEditor::closePluginEditor()
{
    // Deleting the editor takes it off the desktop once the plug-in has let go of its own
    // window inside it; taking it off first would destroy that window under the plug-in.
    pluginEditor.reset();

    pluginEditorAttached = false;
    attachedWindowHandle = nullptr;
    setBrowserVisible (true);
}

//==============================================================================
void HostedPluginEditor::handleListSelection (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
    {
        if (onBuiltInSynthSelected)
            onBuiltInSynthSelected();
        return;
    }

    // Matched by name ahead of the existence test below, which an entry without a file behind it
    // would not pass.
    if (file.getFileName() == samplerSentinelName)
    {
        if (onSamplerSelected)
            onSamplerSelected();
        return;
    }

    // A bundle deleted since the scan is not offered to the host.
    if (file.exists() && onPluginSelected)
        onPluginSelected (file);
}

void HostedPluginEditor::showGuide (const juce::String& synthName, const juce::String& guideText)
{
    // One guide at a time: the old dialog leaves the component tree before the assignment below
    // destroys it.
    if (guideDialog != nullptr)
        removeChildComponent (guideDialog.get());

    guideDialog = std::make_unique<MpeGuideDialog> (synthName, guideText);
    guideDialog->onClose = [safe = SafeBrowser (this)]
    {
        if (safe != nullptr)
            safe->closeGuide();
    };

    addAndMakeVisible (*guideDialog);
    guideDialog->setBounds (0, 0, getWidth(), getHeight());
    guideDialog->toFront (false);

    // JUCE expects a component to be on screen before it asks for the keyboard focus.
    if (isShowing())
        guideDialog->grabKeyboardFocus();
}

void HostedPluginEditor::closeGuide()
{
    if (guideDialog == nullptr)
        return;

    removeChildComponent (guideDialog.get());
    guideDialog.reset();
}

//==============================================================================
void HostedPluginEditor::visibilityChanged()
{
    syncPluginEditorVisibility();

    // Fills the browser only while the compatible list is empty. rebuildLists passes that panel at
    // least the built-in synth, so showing the browser again does not start another scan.
    if (! isVisible() || pluginEditor != nullptr || catalog == nullptr || mpeCompatiblePanel.list.entries.size() > 0)
        return;

    if (fillFromCatalogueOnFirstShow())
        startQuickScan();
}

void HostedPluginEditor::parentHierarchyChanged()
{
    if (pluginEditor != nullptr && ! pluginEditorAttached)
        attachPluginEditorWindow();
}

void HostedPluginEditor::timerCallback()
{
    if (deepScanRunning || menuDeepScanRunning)
        showDeepScanProgress();

    if (pluginEditor == nullptr)
        return;

    if (! pluginEditorAttached)
    {
        // Tried again on each tick until the top-level component has a native handle.
        attachPluginEditorWindow();
        return;
    }

    auto* topLevel = getTopLevelComponent();
    auto* peer = topLevel != nullptr ? topLevel->getPeer() : nullptr;

    // The host may have given the program a new top-level window.
    if (peer != nullptr && peer->getNativeHandle() != nullptr && peer->getNativeHandle() != attachedWindowHandle)
    {
        pluginEditor->addToDesktop (0, peer->getNativeHandle());
        pluginEditor->setVisible (isShowing());
        attachedWindowHandle = peer->getNativeHandle();
    }

    // moved is not called when a parent moves, so the place is worked out again on each tick.
    positionPluginEditor();

    // isShowing also depends on the parents, and a change of theirs does not reach
    // visibilityChanged.
    if (! pluginEditorHidden && isShowing() != pluginEditor->isVisible())
        pluginEditor->setVisible (isShowing());
}

void HostedPluginEditor::showDeepScanProgress()
{
    const auto text = getHintText();

    // Compared with the last text, so the timer causes a repaint only when a count has changed.
    if (text != shownHint)
    {
        shownHint = text;
        // Must match the hint rectangle in paint. The 364 is 210 on the left plus 154 on the
        // right, where the "Browse..." button begins at width - 146.
        repaint (210, 20, juce::jmax (0, getWidth() - 364), 16);
    }
}

void HostedPluginEditor::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();

    g.fillAll (juce::Colour (0xff0a0e1a));

    // The same stars for the same size, every time.
    const auto stars = width * height / 800;
    if (stars >= 1)
    {
        // The fixed seed and the fixed order of four draws per star make the pattern, so one more
        // draw in the loop would move all later stars. A size of 800 by 600 gives 600 stars.
        juce::Random random (42);
        for (int i = 0; i < stars; ++i)
        {
            const auto x = random.nextFloat() * (float) width;
            const auto y = random.nextFloat() * (float) height;
            const auto alpha = random.nextFloat() * 0.08f + 0.04f;
            const auto size = random.nextFloat() * 1.2f + 1.0f;
            g.setColour (juce::Colours::white.withAlpha (alpha));
            g.fillEllipse (x, y, size, size);
        }
    }

    g.setColour (juce::Colour (0x06ffffff));
    for (int y = 0; y < height; y += 6)
        g.fillRect (0, y, width, 1);

    // With a plug-in editor held, only the background above is drawn.
    if (pluginEditor != nullptr)
        return;

    g.setColour (juce::Colour (0xfff1f5f9));
    g.setFont (getBoldFont (16.0f));
    g.drawText ("Synth Browser", juce::Rectangle<int> (210, 2, width - 364, 18), juce::Justification::centred, true);

    g.setColour (juce::Colour (0xff64748b));
    g.setFont (getRegularFont (11.0f));
    g.drawText (getHintText(), juce::Rectangle<int> (210, 20, width - 364, 16), juce::Justification::centred, true);
}

void HostedPluginEditor::resized()
{
    // Comes before the early return, because a held editor has to be centred again for the new
    // width.
    positionPluginEditor();

    if (pluginEditor != nullptr)
        return;

    const auto width = getWidth();
    const auto height = getHeight();

    quickScanButton.setBounds (8, 4, 82, 26);
    deepScanButton.setBounds (94, 4, 82, 26);
    helpButton.setBounds (180, 4, 26, 26);
    browseButton.setBounds (width - 146, 4, 100, 26);
    settingsButton.setBounds (width - 42, 4, 30, 26);

    // At 800 by 600 a column is 388 wide, so the second starts at 404 and ends 8 short of the
    // edge. top is 302: the upper panels run from 42 to 336, the lower ones from 344 to 584.
    const auto column = (width - 24) / 2;
    const auto top = (int) ((float) (height - 50) * 0.55f);
    const auto bottom = height - 50 - top - 8;

    mpeCompatiblePanel.setBounds (8, 42, column, top - 8);
    basicMidiPanel.setBounds (column + 16, 42, column, top - 8);
    unknownPanel.setBounds (8, top + 42, column, bottom);
    notCompatiblePanel.setBounds (column + 16, top + 42, column, bottom);
}

void HostedPluginEditor::moved()
{
    positionPluginEditor();
}
