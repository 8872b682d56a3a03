/*
 * Checks the link through which the piano roll talks to the audio processor. Calls made on the
 * link have to show up in the processor's own atomics, and values stored in those atomics have to
 * be readable through the link. Another case sets the request flags directly and runs audio blocks
 * to see them consumed, and the last one drives the roll's Escape key, first without a link and
 * then with a fake one that counts panics.
 */
#include "pianoroll/view/ProcessorRollLink.h"
#include "pianoroll/view/PianoRollEditor.h"

#include "engine/Processor.h"
#include "tests/support/FakeProcessorLink.h"

#include <gtest/gtest.h>

namespace
{
TEST (ProcessorRollLink, ReachesTheProcessorsOwnSwitchesAndRings)
{
    KestreluneAudioProcessor processor;
    ProcessorRollLink link (processor);

    EXPECT_EQ (link.getRegistryKey(), &processor);

    link.requestPanic();
    EXPECT_TRUE (processor.panicRequested.load());
    link.playBeatClick();
    EXPECT_TRUE (processor.beatClickRequested.load());
    link.playBarClick();
    EXPECT_EQ (processor.barClickPosition.load(), 0);

    // From here the direction turns: the state is stored in the processor after the link was
    // built, so the link has to read it live.
    processor.bypassed.store (true);
    EXPECT_TRUE (link.isHostDisabled());
    processor.outputEnabled.store (false);
    EXPECT_FALSE (link.isOutputEnabled());
    link.setPitchBendRange (24);
    EXPECT_EQ (processor.mpePitchBendRange.load(), 24);
    link.setScopeEnabled (true);
    EXPECT_TRUE (processor.scopeEnabled.load());

    EXPECT_TRUE (link.queueUiMidiMessage (juce::MidiMessage::noteOn (16, 60, (juce::uint8) 80)));
    EXPECT_FALSE (link.isOwnPlaying());
    link.togglePlayback (3.0);
    EXPECT_TRUE (link.isOwnPlaying());
}

TEST (ProcessorRollLink, TheNextBlockTakesThePanicAndTheBeatClick)
{
    KestreluneAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    processor.panicRequested.store (true);
    processor.beatClickRequested.store (true);
    processor.processBlock (buffer, midi);
    EXPECT_FALSE (processor.panicRequested.load()) << "taken once";

    // The panic must be gone after one block, the beat click after two.
    buffer.clear();
    midi.clear();
    processor.processBlock (buffer, midi);
    EXPECT_FALSE (processor.beatClickRequested.load());
    processor.releaseResources();
}

TEST (ProcessorRollLink, EscapeAsksForSilenceAndARollWithoutAProcessorSendsNothing)
{
    NoteStore store;
    PianoRollEditor roll (store);
    roll.setSize (800, 570);
    EXPECT_TRUE (roll.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))) << "no link: the key is still taken";

    FakeProcessorLink link;
    roll.attachProcessor (link, nullptr, nullptr);
    EXPECT_TRUE (roll.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (link.panics, 1);
    EXPECT_TRUE (link.queued.empty());
}
} // namespace
