/*
 * Exercises the plug-in host without a working plug-in: its list of recent paths, saving and
 * restoring its state as XML, and what it does while nothing is loaded. Restored state goes in
 * through restoreHostedPluginState and is read back from the host's fields or from
 * saveHostedPluginState. Most tests look at the host straight after the call; where creation could
 * finish later, messages are pumped first. Loading is covered by its failure report and by a
 * restore whose instance has not arrived yet.
 */
#include "hosting/PluginHost.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Feeds the paths in the given order to a fresh host and returns its list by value, since the host
// ends with the function.
juce::StringArray recentPathsAfterLoading (std::initializer_list<const char*> paths)
{
    PluginHost host;
    for (auto* path : paths)
        host.rememberRecentPluginPath (path);
    return host.recentPaths;
}

// Compares two buffers event by event: same count, same sample positions, same raw bytes in the
// same order.
bool sameMidi (const juce::MidiBuffer& a, const juce::MidiBuffer& b)
{
    // Equal counts are a precondition of the loop below, which tests only y against its end and
    // would otherwise run x past the last event of a.
    if (a.getNumEvents() != b.getNumEvents())
        return false;

    auto x = a.begin();
    for (auto y = b.begin(); y != b.end(); ++x, ++y)
    {
        const auto mx = (*x).getMessage();
        const auto my = (*y).getMessage();
        // The sizes are compared before memcmp, which reads mx's size from both messages and could
        // overrun a shorter my.
        if ((*x).samplePosition != (*y).samplePosition || mx.getRawDataSize() != my.getRawDataSize()
            || std::memcmp (mx.getRawData(), my.getRawData(), (size_t) mx.getRawDataSize()) != 0)
            return false;
    }
    return true;
}

TEST (PluginHost, EmptyHostSavesAnEmptyElement)
{
    PluginHost host;
    const auto xml = host.saveHostedPluginState();

    // An ASSERT rather than an EXPECT, because the lines below dereference the pointer.
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), juce::String ("HostedPlugin"));
    EXPECT_EQ (xml->getNumChildElements(), 0);
    EXPECT_EQ (xml->getNumAttributes(), 0);
}

TEST (PluginHost, NothingLoadedMeansNoNameEditorOrParameters)
{
    PluginHost host;
    EXPECT_FALSE (host.isPluginLoaded());
    EXPECT_TRUE (host.getPluginName().isEmpty());
    EXPECT_EQ (host.getPluginEditor(), nullptr);
    EXPECT_EQ (host.getHostedProcessor(), nullptr);
}

// The list runs from newest to oldest. Loading a known path moves it to the front instead of
// adding it again: /a, /b, /a, /a goes [a], [b a], [a b], [a b]. Paths that differ only in letter
// case are two entries, and an eleventh path drops the one at the end.
TEST (PluginHost, RecentPathsKeepTheNewestTenWithoutDuplicates)
{
    struct Case
    {
        const char* what;
        std::initializer_list<const char*> loads;
        juce::StringArray expected;
    };

    const Case cases[] = {
        { "same path three times", { "/a.vst3", "/b.vst3", "/a.vst3", "/a.vst3" }, { "/a.vst3", "/b.vst3" } },
        { "letter case counts", { "/Synth.vst3", "/synth.vst3" }, { "/synth.vst3", "/Synth.vst3" } },
        { "eleventh path pushes out the oldest",
          { "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9", "/10", "/11" },
          { "/11", "/10", "/9", "/8", "/7", "/6", "/5", "/4", "/3", "/2" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (recentPathsAfterLoading (c.loads), c.expected);
    }
}

// The tag must match "HostedPlugin" letter for letter. Otherwise the element is ignored as a
// whole, leaving both the recent paths and the file path as they were.
TEST (PluginHost, RestoreActsOnlyOnTheExactTag)
{
    for (auto* tag : { "hostedplugin", "HOSTEDPLUGIN", "Plugin", "Kestrelune" })
    {
        SCOPED_TRACE (tag);
        PluginHost host;
        // This entry shows that the list was neither replaced nor cleared; an empty list could not
        // tell the two apart from being left alone.
        host.rememberRecentPluginPath ("/kept.vst3");

        juce::XmlElement element (tag);
        element.setAttribute ("filePath", "/other.vst3");
        element.createNewChildElement ("RecentPaths")->createNewChildElement ("Path")->addTextElement ("/other.vst3");
        host.restoreHostedPluginState (element);

        EXPECT_EQ (host.recentPaths, juce::StringArray ("/kept.vst3"));
        EXPECT_TRUE (host.filePath.isEmpty());
    }
}

// A restore takes the list as it stands in the element, without the limit of ten that applies when
// a path is remembered. Surrounding white space is trimmed and blank entries are skipped. The
// child's tag does not matter, so "Other" counts like "Path".
TEST (PluginHost, RestoreTakesRecentPathsTrimmedAndUnlimited)
{
    PluginHost host;

    juce::XmlElement element ("HostedPlugin");
    element.setAttribute ("filePath", "/current.vst3");
    auto* paths = element.createNewChildElement ("RecentPaths");
    for (int i = 0; i < 12; ++i)
        paths->createNewChildElement ("Path")->addTextElement ("  /p" + juce::String (i) + ".vst3\n");
    // Trims to nothing and is left out: 12 numbered paths plus the one under "Other" make the 13
    // expected below.
    paths->createNewChildElement ("Path")->addTextElement ("   ");
    paths->createNewChildElement ("Other")->addTextElement ("/any-tag.vst3");

    host.restoreHostedPluginState (element);

    ASSERT_EQ (host.recentPaths.size(), 13);
    EXPECT_EQ (host.recentPaths[0], juce::String ("/p0.vst3"));
    EXPECT_EQ (host.recentPaths[11], juce::String ("/p11.vst3"));
    EXPECT_EQ (host.recentPaths[12], juce::String ("/any-tag.vst3"));
    EXPECT_EQ (host.filePath, juce::String ("/current.vst3"));
    // The element holds a file path but no plug-in description, so the path is taken over without
    // anything being loaded.
    EXPECT_FALSE (host.isPluginLoaded());

    // The next load trims the list back to ten.
    host.rememberRecentPluginPath ("/new.vst3");
    // The new path makes 14 entries, of which the oldest four go.
    ASSERT_EQ (host.recentPaths.size(), 10);
    EXPECT_EQ (host.recentPaths[0], juce::String ("/new.vst3"));
}

// The two values treat absence differently: a missing RecentPaths child leaves the list alone,
// while a missing filePath attribute empties the file path.
TEST (PluginHost, RestoreWithoutRecentPathsKeepsThemAndClearsTheFilePath)
{
    PluginHost host;
    juce::XmlElement first ("HostedPlugin");
    first.setAttribute ("filePath", "/before.vst3");
    host.restoreHostedPluginState (first);
    host.rememberRecentPluginPath ("/a.vst3");

    host.restoreHostedPluginState (juce::XmlElement ("HostedPlugin"));

    EXPECT_EQ (host.recentPaths, juce::StringArray ("/a.vst3"));
    EXPECT_TRUE (host.filePath.isEmpty());
}

// Saving writes one "Path" child per entry, in list order, so the restored list is again three,
// two, one. Comparing the arrays checks the order too.
TEST (PluginHost, RecentPathsSurviveASaveAndRestore)
{
    PluginHost source;
    for (auto* path : { "/one.vst3", "/two.vst3", "/three.vst3" })
        source.rememberRecentPluginPath (path);

    const auto xml = source.saveHostedPluginState();
    auto* paths = xml->getChildByName ("RecentPaths");
    ASSERT_NE (paths, nullptr);
    EXPECT_EQ (paths->getNumChildElements(), 3);
    EXPECT_EQ (paths->getFirstChildElement()->getTagName(), juce::String ("Path"));

    PluginHost restored;
    restored.restoreHostedPluginState (*xml);
    EXPECT_EQ (restored.recentPaths, source.recentPaths);
}

// With no plug-in, the block must come out silent and the MIDI unchanged, whether or not
// prepareToPlay ran first.
TEST (PluginHost, BlockWithNothingLoadedIsSilentAndLeavesTheMidi)
{
    for (bool prepared : { false, true })
    {
        SCOPED_TRACE (prepared ? "prepared" : "not prepared");
        PluginHost host;
        if (prepared)
            host.prepareToPlay (48000.0, 128);

        juce::AudioBuffer<float> buffer (2, 128);
        // The buffer starts at 0.5 so that the silence checked below has to be written by
        // processBlock.
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, 128);

        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (2, 74, 64), 50);
        // Offset 200 lies past the 128 samples of the block; the event must still be there
        // afterwards, at the same position.
        midi.addEvent (juce::MidiMessage::noteOff (2, 60), 200); // beyond the block
        // A copy taken before the call, because processBlock works on midi itself.
        const juce::MidiBuffer original (midi);

        host.processBlock (buffer, midi);

        // The overload without a channel argument takes the peak over both channels.
        EXPECT_EQ (buffer.getMagnitude (0, 128), 0.0f);
        EXPECT_TRUE (sameMidi (midi, original));
    }
}

TEST (PluginHost, ReleaseMarksTheHostUnprepared)
{
    PluginHost host;
    host.prepareToPlay (44100.0, 256);
    EXPECT_TRUE (host.prepared.load());
    host.releaseResources();
    EXPECT_FALSE (host.prepared.load());
}

// With nothing loaded no index is valid, neither 0 nor -1; both calls must return without creating
// anything.
TEST (PluginHost, SettingAParameterWithNothingLoadedDoesNothing)
{
    PluginHost host;
    host.setHostedParameter (0, 0.5f);
    host.setHostedParameter (-1, 0.5f);
    EXPECT_EQ (host.getHostedProcessor(), nullptr);
    EXPECT_FALSE (host.isPluginLoaded());
}

// Unloading an empty host must not clear the file path that a restore left there, nor the recent
// paths.
TEST (PluginHost, UnloadWithNothingLoadedKeepsThePaths)
{
    PluginHost host;
    juce::XmlElement element ("HostedPlugin");
    element.setAttribute ("filePath", "/synth.vst3");
    host.restoreHostedPluginState (element);
    host.rememberRecentPluginPath ("/synth.vst3");

    host.unloadPlugin();

    EXPECT_EQ (host.filePath, juce::String ("/synth.vst3"));
    EXPECT_EQ (host.recentPaths, juce::StringArray ("/synth.vst3"));
}

// A file with the right extension but no plug-in in it fails during the call itself: the callback
// has run by the time loadHostedPlugin returns, so no messages are pumped. A failed load changes
// neither the recent paths nor the file path.
TEST (PluginHost, LoadingAFileWithoutAPluginReportsWhyOnce)
{
    // The temporary file is deleted when this object goes, so it has to live until the load is
    // over.
    const juce::TemporaryFile temp (".vst3");
    ASSERT_TRUE (temp.getFile().replaceWithText ("not a plug-in"));
    const auto path = temp.getFile().getFullPathName();

    PluginHost host;
    host.rememberRecentPluginPath ("/earlier.vst3");

    int calls = 0;
    // Starts as true, so that the false expected below can only come from the callback.
    bool success = true;
    juce::String message;
    host.loadHostedPlugin (path, [&] (bool ok, const juce::String& text)
    {
        ++calls;
        success = ok;
        message = text;
    });

    // Built from its code point, since a plain char literal given to juce::String should hold
    // ASCII only.
    const juce::String bullet = juce::String::charToString ((juce::juce_wchar) 0x2022);
    const juce::String expected =
        "No plugins found in the selected file.\n\nFile: " + path + "\n\nPossible causes:\n"
        + bullet + " The file may be corrupted or incomplete\n"
        + bullet + " It may be an AU/AAX plugin (Kestrelune only supports VST3)\n"
        + bullet + " On macOS, try re-downloading the VST3 version\n\nIf the plugin works in your DAW, try:\n"
        + "  Settings > Add scan path > browse to the folder containing the .vst3";

    EXPECT_EQ (calls, 1);
    EXPECT_FALSE (success);
    EXPECT_EQ (message, expected);
    EXPECT_FALSE (host.isPluginLoaded());
    EXPECT_EQ (host.recentPaths, juce::StringArray ("/earlier.vst3"));
    EXPECT_TRUE (host.filePath.isEmpty());
}

// A description that names no file cannot be loaded. The host reports a problem and keeps the
// element, so that the next save writes it back with its state text instead of losing the user's
// data.
TEST (PluginHost, RestoreOfADescriptionWithoutAFileLoadsNothingAndKeepsTheElement)
{
    PluginHost host;
    juce::XmlElement element ("HostedPlugin");
    element.createNewChildElement ("PLUGIN"); // no attributes: names no file
    element.createNewChildElement ("PluginState")->addTextElement ("3.xyz");

    host.restoreHostedPluginState (element);
    // Gives any creation queued on the message thread time to finish, so that the checks see the
    // final state.
    pumpMessages (50);

    EXPECT_FALSE (host.isPluginLoaded());
    EXPECT_TRUE (host.takeRestoreProblem().isNotEmpty());
    // With false the attributes must also stand in the same order, which makes this a strict
    // comparison.
    EXPECT_TRUE (host.saveHostedPluginState()->isEquivalentTo (&element, false));
}
TEST (PluginHost, RestoringADescribedPluginStartsItsCreationWithoutLoadingYet)
{
    juce::PluginDescription description;
    description.name = "Missing Synth";
    description.pluginFormatName = "VST3";
    description.fileOrIdentifier = "/nowhere/Missing Synth.vst3";
    description.isInstrument = true;

    juce::XmlElement element ("HostedPlugin");
    element.setAttribute ("filePath", "/nowhere/Missing Synth.vst3");
    // release() hands the raw pointer to the element, which owns its children and deletes them.
    element.addChildElement (description.createXml().release());

    PluginHost host;
    // No messages are pumped after this call, so the checks below see the host between the request
    // and its result. The file path is set at once, while the name stays empty until there is an
    // instance.
    host.restoreHostedPluginState (element);

    // The instance arrives later on the message thread; until then nothing plays through the host.
    EXPECT_FALSE (host.isPluginLoaded());
    EXPECT_TRUE (host.getPluginName().isEmpty());
    EXPECT_EQ (host.filePath, juce::String ("/nowhere/Missing Synth.vst3"));
}
} // namespace
