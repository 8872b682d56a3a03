/*
 * Checks that work handed to the message loop runs only while the component it was queued for
 * still exists, both for a plain deferred call and for the OK of a text prompt. Nothing is
 * delivered until the messages are pumped, so each expectation follows a pumpMessages().
 */
#include "pianoroll/interaction/PromptWindows.h"
#include "support/MessagePump.h"
#include "tests/support/NeedsDisplay.h"

#include <gtest/gtest.h>

namespace
{
TEST (DeferredCalls, SkipAPianoRollThatClosedMeanwhile)
{
    juce::ScopedJuceInitialiser_GUI gui;
    int calls = 0;

    auto kept = std::make_unique<juce::Component>();
    callAsyncWhileAlive (*kept, [&calls] { ++calls; });
    auto closed = std::make_unique<juce::Component>();
    // Adding 100 tells the outcomes apart: 1 means the kept call alone ran, 101 that both did.
    callAsyncWhileAlive (*closed, [&calls] { calls += 100; });
    closed.reset();

    pumpMessages (50);
    EXPECT_EQ (calls, 1);
}

TEST (DeferredCalls, PromptOkReachesOnlyALivePianoRoll)
{
    SKIP_WITHOUT_DISPLAY();

    juce::ScopedJuceInitialiser_GUI gui;
    auto owner = std::make_unique<juce::Component>();
    juce::String accepted;
    TextPrompt prompt;
    prompt.title = "Loop Count";
    prompt.message = "Enter loop count (supports .25):";
    prompt.editorName = "loops";
    prompt.initialText = "2.00";
    showTextPrompt (*owner, prompt, [&accepted] (const juce::String& text) { accepted = text; return juce::String(); });

    auto* window = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (window, nullptr);
    window->getTextEditor ("loops")->setText ("3.5");
    window->exitModalState (1);
    pumpMessages (50);
    EXPECT_EQ (accepted, "3.5");

    showTextPrompt (*owner, prompt, [&accepted] (const juce::String& text) { accepted = "late " + text; return juce::String(); });
    window = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (window, nullptr);
    // The owner goes while its prompt is still open, so accepted has to keep the first prompt's
    // 3.5.
    owner.reset();
    window->exitModalState (1);
    pumpMessages (50);
    EXPECT_EQ (accepted, "3.5");
}
} // namespace
