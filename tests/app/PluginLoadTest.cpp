#include "engine/Processor.h"
#include "tests/app/BuiltPlugin.h"
#include "tests/support/MessagePump.h"
#include "tests/support/NeedsDisplay.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <utility>
#include <vector>


namespace
{
using app_test::loadBuiltPlugin;

struct PlayingHead : juce::AudioPlayHead
{
    double ppq = 0.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setPpqPosition (ppq);
        info.setBpm (120.0);
        info.setIsPlaying (true);
        return info;
    }
};
} // namespace

TEST (PluginLoad, Vst3BundleDescribesItselfAndPlaysABlock)
{
    ASSERT_TRUE (juce::File (KESTRELUNE_VST3_PATH).isDirectory()) << KESTRELUNE_VST3_PATH;

    juce::PluginDescription desc;
    auto instance = loadBuiltPlugin (desc);
    ASSERT_NE (instance, nullptr);

    EXPECT_EQ (desc.name, "Kestrelune");
    EXPECT_EQ (desc.manufacturerName, "Vantrelbay");
    EXPECT_EQ (desc.version, "0.9.71");
    EXPECT_EQ (desc.category, "Instrument|Synth");
    EXPECT_TRUE (desc.isInstrument);

    // The host sees the 130 parameters in order, then the wrapper's own bypass.
    const auto& parameters = instance->getParameters();
    ASSERT_GE (parameters.size(), 130);
    EXPECT_EQ (parameters[0]->getName (100), "Param 1");
    EXPECT_EQ (parameters[127]->getName (100), "Param 128");
    EXPECT_EQ (parameters[128]->getName (100), "_internal");
    EXPECT_EQ (parameters[129]->getName (100), "Play Trigger");

    PlayingHead head;
    instance->setPlayHead (&head);
    instance->setPlayConfigDetails (0, 2, 48000.0, 512);
    instance->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    for (int block = 0; block < 8; ++block)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        instance->processBlock (buffer, midi);
        head.ppq += 512.0 / 48000.0 * 2.0;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));
    }
    EXPECT_EQ (buffer.getNumChannels(), 2);

    instance->releaseResources();
    instance.reset();
}

// A host that prepared the plug-in for 512 samples hands over one longer block. The plug-in's
// wrapper plays it in pieces no longer than what was prepared, and the whole block's MIDI still
// comes back out where it was; the blocks after it play as before.
TEST (PluginLoad, Vst3BlockLongerThanPreparedKeepsToThePreparedSize)
{
    for (const int length : { 513, 600, 1024, 2048, 4096 })
    {
        SCOPED_TRACE (length);
        juce::PluginDescription desc;
        auto instance = loadBuiltPlugin (desc);
        ASSERT_NE (instance, nullptr);

        PlayingHead head;
        instance->setPlayHead (&head);
        instance->setPlayConfigDetails (0, 2, 48000.0, 512);
        instance->prepareToPlay (48000.0, 512);

        // Notes for the built-in synth's preview voice at the block's start, middle and end.
        const std::vector<std::pair<int, int>> sent { { 0, 50 }, { length / 2, 52 }, { length - 1, 55 } };
        juce::MidiBuffer midi;
        for (const auto& [sample, note] : sent)
            midi.addEvent (juce::MidiMessage::noteOn (16, note, (juce::uint8) 100), sample);

        juce::AudioBuffer<float> buffer (2, length);
        buffer.clear();
        instance->processBlock (buffer, midi);

        std::vector<std::pair<int, int>> echoed;
        for (const auto meta : midi)
        {
            const auto message = meta.getMessage();
            if (message.isNoteOn() && message.getChannel() == 16)
                echoed.push_back ({ meta.samplePosition, message.getNoteNumber() });
        }
        EXPECT_EQ (echoed, sent);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));

        for (int block = 0; block < 4; ++block)
        {
            head.ppq += 512.0 / 48000.0 * 2.0;
            juce::AudioBuffer<float> next (2, 512);
            next.clear();
            juce::MidiBuffer none;
            instance->processBlock (next, none);
            EXPECT_GT (next.getMagnitude (0, 512), 0.0f) << block; // the preview notes still sound
        }

        instance->releaseResources();
        instance.reset();
    }
}

// The plug-in's entry creates the processor; a filled note store plays out as MPE on the
// member channels, in time with the host.
TEST (PluginLoad, EntryPointProcessorPlaysItsNotesAsMpe)
{
    std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
    auto* processor = dynamic_cast<KestreluneAudioProcessor*> (created.get());
    ASSERT_NE (processor, nullptr);

    for (const auto& [number, start] : { std::pair { 60, 0.0 }, std::pair { 64, 0.5 }, std::pair { 67, 1.0 } })
    {
        NoteData note;
        note.noteNumber = number;
        note.startBeat = start;
        note.lengthBeats = 0.25;
        processor->noteStore.addNote (note);
    }

    PlayingHead head;
    processor->setPlayHead (&head);
    processor->setPlayConfigDetails (0, 2, 48000.0, 512);
    processor->prepareToPlay (48000.0, 512);

    std::vector<std::pair<int, int>> noteOns; // note, channel
    int noteOffs = 0;
    bool configured = false;

    juce::AudioBuffer<float> buffer (2, 512);
    for (int block = 0; block < 120; ++block) // 2.56 beats
    {
        buffer.clear();
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
        head.ppq += 512.0 / 48000.0 * 2.0;

        for (const auto meta : midi)
        {
            const auto message = meta.getMessage();
            if (message.isController() && message.getChannel() == 1 && message.getControllerNumber() == 6)
                configured = true;
            if (message.isNoteOn())
                noteOns.push_back ({ message.getNoteNumber(), message.getChannel() });
            if (message.isNoteOff())
                ++noteOffs;
        }
    }

    EXPECT_TRUE (configured);
    ASSERT_EQ (noteOns.size(), 3u);
    EXPECT_EQ (noteOns[0].first, 60);
    EXPECT_EQ (noteOns[1].first, 64);
    EXPECT_EQ (noteOns[2].first, 67);
    for (const auto& [note, channel] : noteOns)
        EXPECT_TRUE (channel >= 2 && channel <= 15) << note;
    EXPECT_EQ (noteOffs, 3);

    processor->releaseResources();
}

// A host opens the plug-in's own window at the size the processor remembers, shows it for a
// while and closes it again; the plug-in keeps working and saving afterwards.
TEST (PluginLoad, Vst3EditorOpensAndCloses)
{
    SKIP_WITHOUT_DISPLAY();

    juce::PluginDescription desc;
    auto instance = loadBuiltPlugin (desc);
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    instance->setPlayConfigDetails (0, 2, 48000.0, 512);
    instance->prepareToPlay (48000.0, 512);

    for (int round = 0; round < 2; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1200);
        EXPECT_EQ (editor->getHeight(), 750);

        editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor->setVisible (true);
        pumpMessages (400);
        EXPECT_TRUE (editor->isShowing());

        // Audio keeps flowing while the window is open.
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        instance->processBlock (buffer, midi);

        editor.reset();
        pumpMessages (100);
    }

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    EXPECT_GT (state.getSize(), 8u);

    instance->releaseResources();
    instance.reset();
}
