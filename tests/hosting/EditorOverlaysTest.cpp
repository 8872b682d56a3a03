/*
 * Checks that the plug-in's window stays hidden for as long as an overlay lies over the editor.
 * PluginWindowCover remembers open overlays by address and calls out only when the first one opens
 * and the last one closes. The editor tests then show the same behaviour through the routing
 * dialog and the guide, in both closing orders. The rest covers the dialog's exchange with the
 * processor and the way panels hand the space bar up to the editor.
 */
#include "hosting/PluginWindowCover.h"
#include "hosting/RoutingDialog.h"

#include "tests/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

TEST (PluginWindowCover, HiddenUntilTheLastOverlayCloses)
{
    PluginWindowCover cover;
    juce::StringArray calls;
    cover.setPluginWindowHidden = [&] (bool hidden) { calls.add (hidden ? "hide" : "show"); };

    int routing = 0, guide = 0;
    cover.opened (&routing);
    cover.opened (&guide);
    cover.opened (&routing); // counted once
    cover.closed (&routing);
    EXPECT_EQ (calls, juce::StringArray ("hide")) << "the guide still covers it";
    // A bare counter would reach zero here and show the window while the guide is still open.
    cover.closed (&routing); // already closed
    EXPECT_EQ (calls, juce::StringArray ("hide"));
    cover.closed (&guide);
    EXPECT_EQ (calls, juce::StringArray ("hide", "show"));
}

namespace
{
class EditorOverlaysTest : public editor_test::EditorFixture
{
protected:
    // A stand-in for the hosted plug-in's window, attached and showing.
    juce::Component& attachPluginWindow()
    {
        auto& browser = editor->synthBrowser;
        // The browser owns this component, so the returned reference lasts only while pluginEditor
        // holds it.
        browser.pluginEditor = std::make_unique<juce::Component>();
        browser.pluginEditor->setVisible (true);
        browser.pluginEditorAttached = true;
        return *browser.pluginEditor;
    }
};
} // namespace

TEST_F (EditorOverlaysTest, ClosingOneOverlayKeepsThePluginWindowUnderTheOther)
{
    auto& window = attachPluginWindow();

    editor->showRoutingDialog();
    EXPECT_FALSE (window.isVisible());
    editor->showMpeGuide ("Synth", "one,two");
    EXPECT_FALSE (window.isVisible());

    editor->closeRoutingDialog();
    EXPECT_FALSE (window.isVisible());
    EXPECT_TRUE (editor->synthBrowser.pluginEditorHidden);
    EXPECT_EQ (editor->routingDialog, nullptr);

    editor->closeGuideOverlay();
    EXPECT_TRUE (window.isVisible());
    EXPECT_FALSE (editor->synthBrowser.pluginEditorHidden);

    // The other way round.
    editor->showMpeGuide ("Synth", "one");
    editor->showRoutingDialog();
    editor->closeGuideOverlay();
    EXPECT_FALSE (window.isVisible());
    editor->closeRoutingDialog();
    EXPECT_TRUE (window.isVisible());
    pumpMessages (30);
}

TEST_F (EditorOverlaysTest, RoutingDialogCoversTheEditorAndEveryClickApplies)
{
    // Stored before the dialog opens, because the dialog takes its range from the processor when
    // it is made.
    processor->mpePitchBendRange.store (96);
    editor->showRoutingDialog();
    auto* dialog = editor->routingDialog.get();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getBounds(), editor->getLocalBounds());
    EXPECT_EQ (dialog->bendRange, 96); // no range button lit

    juce::Image image (juce::Image::ARGB, dialog->getWidth(), dialog->getHeight(), true);
    juce::Graphics g (image);
    dialog->paint (g);
    dialog->bendRange = 24;
    // The new range reaches the processor at once, while the dialog is still open.
    dialog->onChange();
    EXPECT_EQ (processor->mpePitchBendRange.load(), 24);

    // Escape closes it; the next call makes a new one.
    EXPECT_TRUE (dialog->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // The editor has let go of the dialog, so the raw pointer taken above must not be used any
    // more.
    EXPECT_EQ (editor->routingDialog, nullptr);
    pumpMessages (30);
    editor->showRoutingDialog();
    EXPECT_NE (editor->routingDialog, nullptr);
    EXPECT_EQ (editor->routingDialog->bendRange, 24);
}

TEST_F (EditorOverlaysTest, PanelsPassTheSpaceBarToTheEditorAndNothingElse)
{
    const juce::KeyPress space (juce::KeyPress::spaceKey), other ('a', {}, 'a');
    EXPECT_EQ (editor->synthPanel.keyPressed (space), editor->keyPressed (space));
    EXPECT_TRUE (editor->samplerPanel.keyPressed (space));
    // False tells JUCE that the key was not used, so it goes on to the parent component.
    EXPECT_FALSE (editor->synthPanel.keyPressed (other));
    EXPECT_FALSE (editor->samplerPanel.keyPressed (other));

    BuiltInSynthPanel loose;
    EXPECT_FALSE (loose.keyPressed (space)); // no editor above it
}
