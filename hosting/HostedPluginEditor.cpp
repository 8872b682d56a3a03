#include "hosting/HostedPluginEditor.h"

#include "ui/Fonts.h"
#include "ui/ThemeManager.h"
#include "hosting/PluginCatalog.h"

namespace
{
constexpr int buttonTop = 4;
constexpr int buttonHeight = 26;
constexpr int listTop = 72;

const juce::String builtInSynthRowText = "Kestrelune Synth (built-in)";
} // namespace

//==============================================================================
// Rows of the synth list: the built-in synth first, then the recently loaded plug-ins.
class HostedPluginEditor::RowModel : public juce::ListBoxModel
{
public:
    explicit RowModel (HostedPluginEditor& ownerIn) : owner (ownerIn) {}

    int getNumRows() override { return (int) owner.rows.size(); }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        if (row < 0 || row >= (int) owner.rows.size())
            return;

        const auto& theme = ThemeManager::getInstance();
        const auto& entry = owner.rows[(size_t) row];

        if (selected)
            g.fillAll (theme.getAccentColour().withAlpha (0.25f));

        g.setColour (theme.getTextColour());
        g.setFont (getBoldFont (14.0f));
        g.drawText (entry.text, 10, 0, width - 20, height / 2 + 4, juce::Justification::bottomLeft, true);

        g.setColour (theme.getDimTextColour());
        g.setFont (getRegularFont (11.0f));
        const auto detail = entry.file == juce::File() ? juce::String ("Built-in MPE wavetable synth")
                                                       : entry.file.getFullPathName();
        g.drawText (detail, 10, height / 2 + 4, width - 20, height / 2 - 6, juce::Justification::topLeft, true);
    }

    void listBoxItemClicked (int row, const juce::MouseEvent&) override
    {
        if (row >= 0 && row < (int) owner.rows.size())
            owner.handleListSelection (owner.rows[(size_t) row].file);
    }

private:
    HostedPluginEditor& owner;
};

//==============================================================================
HostedPluginEditor::HostedPluginEditor()
    : rowModel (std::make_unique<RowModel> (*this))
{
    helpButton.setTooltip ("Synth Browser Help");
    settingsButton.setButtonText (juce::String::charToString ((juce::juce_wchar) 0x2699));
    settingsButton.setTooltip ("Settings - manage VST scan paths");

    // Browser buttons react on the press, like the rest of the toolbar.
    for (auto* button : { &helpButton, &browseButton, &settingsButton })
    {
        button->setTriggeredOnMouseDown (true);
        addAndMakeVisible (*button);
    }

    helpButton.onClick = [this] { if (onHelp) onHelp(); };
    browseButton.onClick = [this] { if (onBrowse) onBrowse(); };
    settingsButton.onClick = [this] { if (onSettings) onSettings(); };

    synthList.setModel (rowModel.get());
    synthList.setRowHeight (40);
    synthList.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (synthList);

    rebuildLists();
}

HostedPluginEditor::~HostedPluginEditor()
{
    closePluginEditor();
    synthList.setModel (nullptr);
}

//==============================================================================
void HostedPluginEditor::setRecentPaths (const juce::StringArray& paths)
{
    recentPaths = paths;
    rebuildLists();
}

void HostedPluginEditor::rebuildLists()
{
    rows.clear();
    rows.push_back ({ builtInSynthRowText, juce::File() });

    for (const auto& path : recentPaths)
    {
        if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
            continue;

        const juce::File file (path);
        rows.push_back ({ file.getFileNameWithoutExtension(), file });
    }

    synthList.updateContent();
    repaint();
}

void HostedPluginEditor::refreshListsIfCatalogFilled()
{
    // The catalogue carries no entries of its own yet; its update only refreshes the rows
    // when one is attached.
    if (catalog != nullptr)
        rebuildLists();
}

void HostedPluginEditor::handleListSelection (const juce::File& file)
{
    if (file == juce::File())
    {
        if (onBuiltInSynthSelected)
            onBuiltInSynthSelected();
        return;
    }

    // A remembered file that has gone since is not offered to the host.
    if (file.exists() && onPluginSelected)
        onPluginSelected (file);
}

//==============================================================================
void HostedPluginEditor::setPluginEditor (std::unique_ptr<juce::Component> editorComponent, const juce::String& pluginName)
{
    closePluginEditor();
    pluginEditor = std::move (editorComponent);
    pluginEditorAttached = false;
    shownPluginName = pluginEditor != nullptr ? pluginName : juce::String();
}

void HostedPluginEditor::setBrowserVisible (bool shouldBeVisible)
{
    browserVisible = shouldBeVisible;

    for (auto* child : { static_cast<juce::Component*> (&helpButton), static_cast<juce::Component*> (&browseButton),
                         static_cast<juce::Component*> (&settingsButton), static_cast<juce::Component*> (&synthList) })
        child->setVisible (shouldBeVisible);

    repaint();
}

void HostedPluginEditor::attachPluginEditorWindow()
{
    if (pluginEditor == nullptr || pluginEditorAttached)
        return;

    auto* topLevel = getTopLevelComponent();
    auto* peer = topLevel != nullptr ? topLevel->getPeer() : nullptr;

    if (peer == nullptr)
        return; // not on screen yet; parentHierarchyChanged tries again

    pluginEditor->setVisible (false);
    pluginEditor->addToDesktop (0, peer->getNativeHandle());
    pluginEditorAttached = true;

    positionPluginEditor();
    syncPluginEditorVisibility();
}

void HostedPluginEditor::positionPluginEditor()
{
    if (pluginEditor == nullptr || ! pluginEditorAttached)
        return;

    auto* topLevel = getTopLevelComponent();
    if (topLevel == nullptr)
        return;

    // The native child window is placed in the top-level window's coordinates: at the
    // browser's top edge, centred across its width.
    const auto origin = topLevel->getLocalPoint (this, juce::Point<int>());
    const int x = origin.x + (getWidth() - pluginEditor->getWidth()) / 2;
    pluginEditor->setTopLeftPosition (juce::jmax (0, x), origin.y);
}

void HostedPluginEditor::syncPluginEditorVisibility()
{
    if (pluginEditor == nullptr || ! pluginEditorAttached)
        return;

    // An overlay of the editor covers the window: it stays hidden until the flag is cleared.
    pluginEditor->setVisible (! pluginEditorHidden && isShowing());
}

void HostedPluginEditor::closePluginEditor()
{
    if (pluginEditor != nullptr)
    {
        if (pluginEditorAttached && pluginEditor->isOnDesktop())
            pluginEditor->removeFromDesktop();

        pluginEditor.reset();
    }

    pluginEditorAttached = false;
    shownPluginName.clear();
    setBrowserVisible (true);
}

//==============================================================================
void HostedPluginEditor::paint (juce::Graphics& g)
{
    const auto& theme = ThemeManager::getInstance();
    g.fillAll (theme.getBackgroundColour());

    if (pluginEditor != nullptr && ! browserVisible)
    {
        if (! pluginEditorAttached)
        {
            g.setColour (theme.getDimTextColour());
            g.setFont (getRegularFont (13.0f));
            g.drawText (shownPluginName.isNotEmpty() ? shownPluginName : juce::String ("Loading plugin editor..."),
                        getLocalBounds(), juce::Justification::centred, true);
        }
        return;
    }

    g.setColour (theme.getTextColour());
    g.setFont (getBoldFont (18.0f));
    g.drawText ("Choose a synth", 12, 36, getWidth() - 24, 20, juce::Justification::centredLeft, true);

    g.setColour (theme.getSecondaryTextColour());
    g.setFont (getRegularFont (11.0f));
    g.drawText ("Pick the built-in synth, a recent VST3, or Browse... for more",
                12, 54, getWidth() - 24, 14, juce::Justification::centredLeft, true);
}

void HostedPluginEditor::resized()
{
    positionPluginEditor();

    helpButton.setBounds (8, buttonTop, 26, buttonHeight);
    browseButton.setBounds (getWidth() - 146, buttonTop, 100, buttonHeight);
    settingsButton.setBounds (getWidth() - 42, buttonTop, 30, buttonHeight);
    synthList.setBounds (8, listTop, juce::jmax (0, getWidth() - 16), juce::jmax (0, getHeight() - listTop - 8));
}

void HostedPluginEditor::moved()
{
    positionPluginEditor();
}

void HostedPluginEditor::visibilityChanged()
{
    syncPluginEditorVisibility();
}

void HostedPluginEditor::parentHierarchyChanged()
{
    attachPluginEditorWindow();
    syncPluginEditorVisibility();
}
