/*
 * Checks that the editor tells the user about a plug-in that a restored document names but that
 * was not loaded. The fixture builds such a document in memory and hands it to the processor as
 * saved state. After a tick the editor must show an alert with the plug-in's name and path.
 */
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/ModalAlerts.h"
#include "tests/support/NeedsDisplay.h"

#include <gtest/gtest.h>

namespace
{
class RestoreProblemEditor : public editor_test::EditorFixture
{
protected:
    // A document naming a plug-in in a folder that is neither a VST3 folder nor a scan path.
    void openDocumentNaming (const juce::String& pluginName)
    {
        juce::PluginDescription description;
        description.name = pluginName;
        description.pluginFormatName = "VST3";
        description.fileOrIdentifier = "/srv/elsewhere/" + pluginName + ".vst3";

        juce::XmlElement root ("Kestrelune");
        root.createNewChildElement ("HostedPlugin")->addChildElement (description.createXml().release());

        juce::MemoryBlock state;
        // Packs the XML in JUCE's binary form, as a host would hand it back to
        // setStateInformation.
        juce::AudioProcessor::copyXmlToBinary (root, state);
        processor->setStateInformation (state.getData(), (int) state.getSize());
    }
};

TEST_F (RestoreProblemEditor, TheEditorSaysOnceWhichPluginWasNotLoaded)
{
    SKIP_WITHOUT_DISPLAY();

    openDocumentNaming ("Faraway Synth");
    tick();

    auto* alert = openAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_TRUE (alert->getDescription().contains ("Faraway Synth")) << alert->getDescription();
    EXPECT_TRUE (alert->getDescription().contains ("/srv/elsewhere/Faraway Synth.vst3")) << alert->getDescription();

    // Dismisses the alert and lets its closing run through the message loop; the tick after that
    // must not raise it again.
    alert->exitModalState (0);
    pumpMessages (50);
    tick();
    EXPECT_EQ (openAlert(), nullptr);
}
} // namespace
