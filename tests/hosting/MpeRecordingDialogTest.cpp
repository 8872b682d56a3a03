/*
 * Checks the MPE recording window from the inside out: first the function that applies a choice to
 * the processor, then the index and status text helpers, then the window with its boxes, buttons
 * and modal result. The processor's record fields carry the outcome, so a test sets them up, acts
 * and reads them back. Tests that open a window are skipped without a display. They pump messages
 * after exitModalState, because the modal callback that applies the result and deletes the window
 * runs from the message loop.
 */
#include "hosting/MpeRecordingDialog.h"

#include "engine/Processor.h"
#include "tests/support/MessagePump.h"
#include "tests/support/NeedsDisplay.h"

#include <gtest/gtest.h>

namespace
{
// The texts of the window's buttons, in the order they were added.
juce::StringArray buttonTexts (juce::AlertWindow& window)
{
    juce::StringArray texts;
    // The window's children also include its combo boxes, which the cast filters out. The order of
    // the children is kept, so tests can compare both texts and positions.
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            texts.add (button->getButtonText());
    return texts;
}

TEST (MpeRecordingChoice, EnableStoresPresetRangeAndArms)
{
    // rangeIndex is a position in the list 12, 24, 48, 96, while expectedRange is in semitones.
    // Index 3 therefore means 96 with preset 0, but a preset above 0 overrides it with 48.
    struct Case { const char* what; int preset, rangeIndex, expectedRange; };
    const Case cases[] = {
        { "custom with 12", 0, 0, 12 },
        { "custom with 96", 0, 3, 96 },
        { "named controller forces 48", 1, 3, 48 },
        { "third named controller", 3, 0, 48 },
        { "no selection behaves like custom", -1, 1, 24 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KestreluneAudioProcessor processor;
        applyMpeRecordingChoice (processor, MpeRecordingChoice::enableOrUpdate, c.preset, c.rangeIndex);

        // The preset is stored as given: -1 stays -1 and is not turned into 0, even though it
        // picks the range the way custom does.
        EXPECT_EQ (processor.recordControllerPreset.load(), c.preset);
        EXPECT_EQ (processor.recordBendRange.load(), c.expectedRange);
        EXPECT_TRUE (processor.recordMpe.load());
        EXPECT_TRUE (processor.recordArmed.load());
    }
}

TEST (MpeRecordingChoice, DisableStopsTheClockAndKeepsTheArmedState)
{
    KestreluneAudioProcessor processor;
    processor.recordMpe.store (true);
    processor.recordArmed.store (true);
    processor.recordClockRunning.store (true);
    processor.recordClockBeats.store (7.5);
    processor.recordBendRange.store (24);

    // Preset 2 with index 3 would store 2 and a range of 48 if it were applied. The range staying
    // at 24 shows that disabling ignores both arguments.
    applyMpeRecordingChoice (processor, MpeRecordingChoice::disable, 2, 3);

    EXPECT_FALSE (processor.recordMpe.load());
    EXPECT_FALSE (processor.recordClockRunning.load());
    EXPECT_EQ (processor.recordClockBeats.load(), 0.0);
    EXPECT_TRUE (processor.recordArmed.load());
    EXPECT_EQ (processor.recordBendRange.load(), 24);

    // Cancel must not switch recording back on. The preset still being 0 also shows that neither
    // the 2 passed with disable nor the 1 passed here was stored.
    applyMpeRecordingChoice (processor, MpeRecordingChoice::cancel, 1, 0);
    EXPECT_FALSE (processor.recordMpe.load());
    EXPECT_EQ (processor.recordControllerPreset.load(), 0);
}

TEST (MpeRecordingChoice, RangeIndexAndStatusTexts)
{
    EXPECT_EQ (mpeRecordRangeIndexFor (12), 0);
    EXPECT_EQ (mpeRecordRangeIndexFor (24), 1);
    EXPECT_EQ (mpeRecordRangeIndexFor (96), 3);
    EXPECT_EQ (mpeRecordRangeIndexFor (30), 2); // not offered: the default

    // The first argument says whether MPE recording is on, the second whether it is armed. Off
    // wins over armed, so this pair reads as disabled.
    EXPECT_EQ (mpeRecordingStatusText (false, true), juce::String ("Status: Disabled"));
    EXPECT_TRUE (mpeRecordingStatusText (true, true).startsWith ("Status: ARMED"));
    EXPECT_TRUE (mpeRecordingStatusText (true, false).startsWith ("Status: MPE mode active"));
}

TEST (MpeRecordingWindow, ShowsTheProcessorsStateAndAppliesTheChoice)
{
    SKIP_WITHOUT_DISPLAY();

    KestreluneAudioProcessor processor;
    processor.recordControllerPreset.store (0);
    processor.recordBendRange.store (12);

    juce::Component parent;
    // The test does not own the returned window. It stays valid until its modal callback has run,
    // so the pointer must not be used after the messages are pumped.
    auto* window = showMpeRecordingDialog (processor, &parent);
    ASSERT_NE (window, nullptr);

    auto* preset = window->getComboBoxComponent ("preset");
    auto* range = window->getComboBoxComponent ("pbrange");
    ASSERT_NE (preset, nullptr);
    ASSERT_NE (range, nullptr);
    EXPECT_EQ (preset->getSelectedItemIndex(), 0);
    EXPECT_EQ (range->getSelectedItemIndex(), 0);
    EXPECT_EQ (buttonTexts (*window), juce::StringArray ({ "Enable MPE Recording", "Cancel" }));

    preset->setSelectedItemIndex (1, juce::dontSendNotification);
    range->setSelectedItemIndex (3, juce::dontSendNotification);
    // Calls the handler directly while the window is still open, since it reads the selection from
    // the two boxes. Index 3 is 96 semitones, but the named controller at index 1 turns that into
    // 48.
    handleMpeRecordingResult (processor, *window, 1);

    EXPECT_EQ (processor.recordControllerPreset.load(), 1);
    EXPECT_EQ (processor.recordBendRange.load(), 48);
    EXPECT_TRUE (processor.recordMpe.load());

    // Closing with 0 counts as cancel, so it applies nothing more. Pumping here lets the window go
    // before the parent and the processor leave scope.
    window->exitModalState (0);
    pumpMessages (100);
}

// The window's result handler reads its two boxes as the user left them.
TEST (MpeRecordingWindow, ResultHandlerTable)
{
    SKIP_WITHOUT_DISPLAY();

    // Result 1 applies the boxes, 3 disables and 0 cancels. The last four fields are the
    // processor's state afterwards.
    struct Case { const char* what; int presetIndex, rangeIndex, result; int presetAfter, rangeAfter; bool enabledAfter, armedAfter; };
    const Case cases[] = {
        { "a named controller forces 48", 1, 3, 1, 1, 48, true, true },
        { "another named controller", 2, 0, 1, 2, 48, true, true },
        { "Custom with 12 keeps 12", 0, 0, 1, 0, 12, true, true },
        { "Custom with 96", 0, 3, 1, 0, 96, true, true },
        { "no controller selected behaves like Custom", -1, 1, 1, -1, 24, true, true },
        { "no range selected reads as the first", 0, -1, 1, 0, 12, true, true },
        { "Cancel changes nothing", 1, 3, 0, 0, 48, false, false },
        { "Disable keeps the range", 1, 3, 3, 0, 48, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new processor for each row keeps one row's result out of the next. The rows for Cancel
        // and Disable thus expect its starting values, preset 0 and range 48.
        KestreluneAudioProcessor processor;
        auto* window = showMpeRecordingDialog (processor, nullptr);
        ASSERT_NE (window, nullptr);
        window->getComboBoxComponent ("preset")->setSelectedItemIndex (c.presetIndex, juce::dontSendNotification);
        window->getComboBoxComponent ("pbrange")->setSelectedItemIndex (c.rangeIndex, juce::dontSendNotification);

        window->exitModalState (c.result); // the modal callback applies it and deletes the window
        pumpMessages (60);

        EXPECT_EQ (processor.recordControllerPreset.load(), c.presetAfter);
        EXPECT_EQ (processor.recordBendRange.load(), c.rangeAfter);
        EXPECT_EQ (processor.recordMpe.load(), c.enabledAfter);
        EXPECT_EQ (processor.recordArmed.load(), c.armedAfter);
    }

    // What was confirmed is what the next opening shows.
    KestreluneAudioProcessor processor;
    processor.recordBendRange.store (12);
    auto* window = showMpeRecordingDialog (processor, nullptr);
    EXPECT_EQ (window->getComboBoxComponent ("pbrange")->getText(), juce::String ("12 semitones"));
    // 30 is not an offered range, so the next window falls back to 48, as the index helper does
    // for the same value. Closing the present window with 0 must not write its 12 back over it.
    processor.recordBendRange.store (30);
    window->exitModalState (0);
    pumpMessages (60);
    window = showMpeRecordingDialog (processor, nullptr);
    EXPECT_EQ (window->getComboBoxComponent ("pbrange")->getText(), juce::String ("48 semitones (default)"));
    window->exitModalState (0);
    pumpMessages (60);
}

TEST (MpeRecordingWindow, EnabledRecordingOffersDisableAndUpdate)
{
    SKIP_WITHOUT_DISPLAY();

    KestreluneAudioProcessor processor;
    processor.recordMpe.store (true);
    processor.recordControllerPreset.store (9); // outside the list: nothing selected

    auto* window = showMpeRecordingDialog (processor, nullptr);
    ASSERT_NE (window, nullptr);

    EXPECT_EQ (window->getComboBoxComponent ("preset")->getSelectedItemIndex(), -1);
    EXPECT_EQ (buttonTexts (*window), juce::StringArray ({ "Disable MPE Recording", "Update Settings", "Cancel" }));

    // The modal callback runs when the window is dismissed.
    window->exitModalState (3);
    pumpMessages (100);
    EXPECT_FALSE (processor.recordMpe.load());
}

TEST (MpeRecordingWindow, ResultIsDroppedOnceItsEditorIsGone)
{
    SKIP_WITHOUT_DISPLAY();

    KestreluneAudioProcessor processor;
    // Held by pointer so that the test can destroy it while the window is still open.
    auto parent = std::make_unique<juce::Component>();
    auto* window = showMpeRecordingDialog (processor, parent.get());
    ASSERT_NE (window, nullptr);

    parent.reset();
    // Result 1 would normally enable recording. With the parent already destroyed the callback
    // must drop it, so recordMpe keeps its initial false.
    window->exitModalState (1);
    pumpMessages (100);

    EXPECT_FALSE (processor.recordMpe.load());
}
} // namespace
