#include "engine/Processor.h"
#include "NoteFixtures.h"
#include "tests/support/ThemeRestorer.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <thread>

// A host restores one project after another while another of its threads saves the state: each
// save holds one whole document, the one before the restore or the one after it, never the notes
// of one with the settings, theme or view of the other.

namespace
{
juce::MemoryBlock saveOf (KestreluneAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// A document that differs from its sibling in every part a restore replaces: the notes, the
// root's settings and view, the built-in synth, the hosted plug-in's paths, the slot mapping,
// the theme and the saved designs. Both name the same slot and carry every part, so restoring
// one over the other leaves nothing of the first behind.
juce::MemoryBlock makeDocument (int variant)
{
    const bool first = variant == 0;

    KestreluneAudioProcessor source;
    NoteList notes = variedNotes (first ? 300 : 180);
    for (auto& note : notes)
        note.noteNumber = (note.noteNumber + variant * 5) % 128;
    source.noteStore.replaceAll (std::move (notes));

    const auto saved = saveOf (source);
    const auto tree = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    auto& root = *tree;

    const std::array<std::pair<const char*, juce::var>, 13> attributes {
        std::pair<const char*, juce::var> { "loopStartBar", first ? 1.0 : 3.0 },
        { "loopCount", first ? 1.0 : 4.0 },
        { "outputEnabled", first ? 1 : 0 },
        { "midiOutputEnabled", first ? 0 : 1 },
        { "internalAudioEnabled", first ? 1 : 0 },
        { "mpePitchBendRange", first ? 48 : 24 },
        { "triggerNote", first ? -1 : 62 },
        { "viewZoomX", first ? 2.0 : 6.5 },
        { "scaleRoot", first ? 0 : 7 },
        { "bisWave", first ? 1 : 3 },
        { "bisRel", first ? 0.05 : 1.5 },
        { "uiTool", first ? 0 : 2 },
        { "uiKbOctave", first ? 3 : 5 },
    };
    for (const auto& [name, value] : attributes)
        root.setAttribute (name, value.toString());

    auto* hosted = root.getChildByName ("HostedPlugin");
    hosted->deleteAllChildElements();
    hosted->createNewChildElement ("RecentPaths")->createNewChildElement ("Path")->addTextElement (first ? "/a/First.vst3" : "/b/Second.vst3");

    auto* mappings = root.getChildByName ("ParamMappings");
    mappings->deleteAllChildElements();
    auto* slot = mappings->createNewChildElement ("Slot");
    slot->setAttribute ("index", 3);
    slot->setAttribute ("hostedParam", first ? 10 : 20);
    slot->setAttribute ("name", first ? "Cutoff" : "Drive");
    slot->setAttribute ("value", first ? 0.25 : 0.75);

    root.removeChildElement (root.getChildByName ("Theme"), true);
    auto* theme = root.createNewChildElement ("Theme");
    theme->setAttribute ("skinIndex", first ? 0 : 1);
    for (const auto* colour : { "customBg", "customHeader", "customAccent", "customNote", "customGrid" })
        theme->setAttribute (colour, (int) (first ? 0xff102030u : 0xff405060u));

    auto* designs = root.createNewChildElement ("SavedDesigns");
    for (int i = 0; i < (first ? 2 : 5); ++i)
    {
        auto* design = designs->createNewChildElement ("Design");
        design->setAttribute ("name", juce::String (first ? "First " : "Second ") + juce::String (i));
        design->setAttribute ("colA", (int) (first ? 0xff112233u : 0xff445566u));
    }

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);
    return block;
}

struct Threads
{
    const char* name;
    bool restoreOnMessageThread; // otherwise on a thread of the host's own, as saves are
};

void PrintTo (const Threads& t, std::ostream* os) { *os << t.name; }

class SaveWhileRestoring : public ::testing::TestWithParam<Threads>
{
protected:
    void restore (const juce::MemoryBlock& document)
    {
        if (GetParam().restoreOnMessageThread)
            processor.setStateInformation (document.getData(), (int) document.getSize());
        else
            std::thread ([&] { processor.setStateInformation (document.getData(), (int) document.getSize()); }).join();
    }

    // What a host's thread saves once the restore is over: the document as the processor keeps it.
    juce::MemoryBlock savedOnAnotherThread()
    {
        juce::MemoryBlock block;
        std::thread ([&] { block = saveOf (processor); }).join();
        return block;
    }

    ThemeRestorer themeGuard;
    KestreluneAudioProcessor processor;
};

TEST_P (SaveWhileRestoring, EverySaveIsOneWholeDocument)
{
    const std::array<juce::MemoryBlock, 2> documents { makeDocument (0), makeDocument (1) };

    std::array<juce::MemoryBlock, 2> whole;
    for (int round = 0; round < 2; ++round) // the second round shows a restore replaces every part
        for (size_t i = 0; i < documents.size(); ++i)
        {
            restore (documents[i]);
            const auto saved = savedOnAnotherThread();
            if (round == 1)
                ASSERT_EQ (saved, whole[i]) << "document " << i << " saved differently after a second restore";
            whole[i] = saved;
        }
    ASSERT_NE (whole[0], whole[1]);

    constexpr int restores = 120;
    std::atomic<bool> restoring { true };
    std::atomic<int> saves { 0 }, mixed { 0 };
    std::thread host ([&]
    {
        while (restoring.load())
        {
            const auto saved = saveOf (processor);
            if (saved != whole[0] && saved != whole[1])
                ++mixed;
            ++saves;
        }
    });

    for (int i = 0; i < restores; ++i)
    {
        // The host's thread saves at least once between two restores, so they keep meeting.
        const int before = saves.load();
        while (saves.load() == before)
            std::this_thread::yield();
        restore (documents[(size_t) (i % 2)]);
    }
    restoring = false;
    host.join();

    EXPECT_EQ (mixed.load(), 0) << "of " << saves.load() << " saves";
    EXPECT_EQ (savedOnAnotherThread(), whole[(restores - 1) % 2]);
}

INSTANTIATE_TEST_SUITE_P (SavedState, SaveWhileRestoring,
                          ::testing::Values (Threads { "restores on the message thread", true },
                                             Threads { "restores on another thread", false }));
} // namespace
