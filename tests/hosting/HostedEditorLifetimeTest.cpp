#include "tests/editor/EditorTestSupport.h"
#include "tests/hosting/HostedInstrument.h"
#include "tests/hosting/WindowFixtures.h"

#include "hosting/SoundEngines.h"

#include <gtest/gtest.h>

#include <functional>

using namespace hosted_test;

namespace
{
class HostedEditorLifetime : public WindowWithTheInstrument
{
protected:
    // A document holding the test instrument, as the program saves it.
    juce::MemoryBlock documentWithTheInstrument()
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        return state;
    }
};

struct RemovalPath
{
    const char* name;
    bool anotherInstanceFollows;
    std::function<void (KestreluneAudioProcessorEditor&, KestreluneAudioProcessor&, const juce::MemoryBlock& document,
                        const juce::File& documentFile)>
        remove;
};

void PrintTo (const RemovalPath& path, std::ostream* os) { *os << path.name; }

class HostedEditorRemoval : public HostedEditorLifetime, public ::testing::WithParamInterface<RemovalPath>
{
};

// Whatever takes the hosted instrument away closes its editor first: no editor outlives the
// instance it belongs to, and the instance that follows shows its own editor.
TEST_P (HostedEditorRemoval, TheEditorGoesBeforeItsInstrument)
{
    const auto& path = GetParam();
    const auto document = documentWithTheInstrument();
    const juce::TemporaryFile documentFile (".kq");
    ASSERT_TRUE (documentFile.getFile().replaceWithData (document.getData(), document.getSize()));

    auto* oldInstance = host().getHostedProcessor();
    ASSERT_NE (oldInstance, nullptr);

    path.remove (*editor, *processor, document, documentFile.getFile());

    // The old instance is gone (or about to be replaced), and no editor of it is held.
    ASSERT_FALSE (browser().hasPluginEditor()) << "the instrument's editor outlived the instrument";
    EXPECT_FALSE (browser().pluginEditorAttached);

    if (! path.anotherInstanceFollows)
    {
        pumpMessages (100);
        tick();
        EXPECT_FALSE (host().isPluginLoaded());
        EXPECT_FALSE (browser().hasPluginEditor());
        return;
    }

    ASSERT_TRUE (pumpUntil ([this] { return showsTheEditorOfTheLoadedInstrument(); }));

    // The new editor is the one shown, and closing the window deletes it before the instance.
    // (The window leaves the screen as it goes, after the instrument's own window.)
    editor.reset();
    EXPECT_TRUE (host().isPluginLoaded());
    EXPECT_EQ (host().getHostedProcessor()->getActiveEditor(), nullptr);
}

INSTANTIATE_TEST_SUITE_P (
    Paths, HostedEditorRemoval,
    ::testing::Values (
        RemovalPath { "the host restores a document", true,
                      [] (auto&, auto& processor, const auto& document, const auto&)
                      { processor.setStateInformation (document.getData(), (int) document.getSize()); } },
        RemovalPath { "the user opens a document", true,
                      [] (auto& editor, auto&, const auto&, const auto& file)
                      { ASSERT_TRUE (editor.fileCommands.loadQuarloFile (file)); } },
        RemovalPath { "the user loads another instrument", true,
                      [] (auto& editor, auto&, const auto&, const auto&)
                      { editor.loadHostedPluginFile (testInstrumentBundle().getFullPathName()); } },
        RemovalPath { "the plug-in is unloaded", false,
                      [] (auto&, auto& processor, const auto&, const auto&)
                      { soundEngines (processor).pluginHost.unloadPlugin(); } }),
    [] (const ::testing::TestParamInfo<RemovalPath>& row)
    {
        auto name = juce::String (row.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ ");
        return name.replaceCharacter (' ', '_').toStdString();
    });
} // namespace
