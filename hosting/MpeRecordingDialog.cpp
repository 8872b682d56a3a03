/*
 * Turns the user's choice in the MPE recording window into settings on the processor.
 * showMpeRecordingDialog reads the processor's current values, builds the window from them and
 * returns at once. When the window closes, its modal callback passes the result to
 * handleMpeRecordingResult, which reads the combo boxes, and applyMpeRecordingChoice then stores
 * the outcome in the processor. The small mapping functions translate between combo indices and
 * semitones and are used both when filling the window and when reading it back.
 */
#include "hosting/MpeRecordingDialog.h"

#include "engine/Processor.h"

namespace
{
// Indexed by the range combo's item index, so the order must match getMpeRecordRangeNames and the
// cases in mpeRecordRangeIndexFor.
constexpr int rangeSemitones[4] = { 12, 24, 48, 96 };

// The same keys are used to add the combo boxes and to find them again; with differing keys the
// lookup gives null and the fallback values are stored instead.
const char* const presetKey = "preset";
const char* const rangeKey = "pbrange";
} // namespace

juce::StringArray getMpeControllerPresetNames()
{
    // The item index is what gets stored as the preset, and mpeRecordBendRangeFor treats 1 to 3 as
    // the named controllers, so reordering these changes behaviour.
    return { "Custom", "ROLI Seaboard", "Expressive E Osmose", "Ableton Push 3" };
}

juce::StringArray getMpeRecordRangeNames()
{
    return { "12 semitones", "24 semitones", "48 semitones (default)", "96 semitones" };
}

int mpeRecordRangeForIndex (int index)
{
    // The clamp keeps the lookup inside the table: -1 (nothing selected) gives 12, and 7 gives 96.
    return rangeSemitones[juce::jlimit (0, 3, index)];
}

int mpeRecordRangeIndexFor (int semitones)
{
    switch (semitones)
    {
        case 12: return 0;
        case 24: return 1;
        case 96: return 3;
        // A stored range that is not in the list shows as 48: 60 gives index 2, and updating with
        // "Custom" then stores 48.
        default: return 2;
    }
}

int mpeRecordBendRangeFor (int preset, int rangeIndex)
{
    // The named controllers send their bends over 48 semitones whatever is chosen.
    if (preset >= 1 && preset <= 3)
        return 48;

    // With "Custom" (0) and index 0 the result is 12; with preset 1 and index 0 it is 48. No
    // selection (-1) also takes the chosen range.
    return mpeRecordRangeForIndex (rangeIndex);
}

juce::String mpeRecordingStatusText (bool recordMpe, bool recordArmed)
{
    if (! recordMpe)
        return "Status: Disabled";

    // The dash is spelled as UTF-8 bytes, so the text must go through CharPointer_UTF8. The space
    // after \x94 also ends the escape; a hex digit directly behind it would be read as part of it.
    return recordArmed ? juce::String (juce::CharPointer_UTF8 ("Status: ARMED \xe2\x80\x94 play your controller to record"))
                       : juce::String (juce::CharPointer_UTF8 ("Status: MPE mode active \xe2\x80\x94 arm recording to capture"));
}

void applyMpeRecordingChoice (KestreluneAudioProcessor& processor, MpeRecordingChoice choice, int preset, int rangeIndex)
{
    switch (choice)
    {
        case MpeRecordingChoice::enableOrUpdate:
            // Preset and range are stored before the flags, so when recording is switched on, a
            // thread that sees recordMpe set also finds the new settings.
            processor.recordControllerPreset.store (preset);
            processor.recordBendRange.store (mpeRecordBendRangeFor (preset, rangeIndex));
            processor.recordMpe.store (true);
            processor.recordArmed.store (true);
            break;

        case MpeRecordingChoice::disable:
            processor.recordMpe.store (false);
            processor.recordClockRunning.store (false);
            processor.recordClockBeats.store (0.0);
            break;

        case MpeRecordingChoice::cancel:
            break;
    }
}

void handleMpeRecordingResult (KestreluneAudioProcessor& processor, juce::AlertWindow& window, int result)
{
    if (result == (int) MpeRecordingChoice::enableOrUpdate)
    {
        auto* presetBox = window.getComboBoxComponent (presetKey);
        auto* rangeBox = window.getComboBoxComponent (rangeKey);

        const int preset = presetBox != nullptr ? presetBox->getSelectedItemIndex() : 0;
        // A missing box falls back to index 2 (48 semitones), while a box with nothing selected
        // reports -1 and is clamped to 0.
        const int rangeIndex = rangeBox != nullptr ? juce::jlimit (0, 3, rangeBox->getSelectedItemIndex()) : 2;

        applyMpeRecordingChoice (processor, MpeRecordingChoice::enableOrUpdate, preset, rangeIndex);
    }
    else if (result == (int) MpeRecordingChoice::disable)
    {
        // The preset and range arguments are ignored when disabling, so the zeros do not reach the
        // stored settings.
        applyMpeRecordingChoice (processor, MpeRecordingChoice::disable, 0, 0);
    }
}

juce::AlertWindow* showMpeRecordingDialog (KestreluneAudioProcessor& processor, juce::Component* parent)
{
    // Read once, so the status line and the buttons describe the state at opening and do not
    // follow later changes.
    const bool enabled = processor.recordMpe.load();
    const int preset = processor.recordControllerPreset.load();
    const int range = processor.recordBendRange.load();
    const bool armed = processor.recordArmed.load();

    auto* window = new juce::AlertWindow ("Record MPE Controller",
                                          "Capture live MPE performances from hardware controllers.\n"
                                          "Pitch bends, pressure, and slide are recorded as editable curves.\n\n"
                                          "Arm recording (record button in playback bar), then play your\n"
                                          "controller while playback is running.",
                                          juce::MessageBoxIconType::NoIcon, nullptr);

    window->addComboBox (presetKey, getMpeControllerPresetNames(), "Controller");
    // A stored preset outside 0..3 leaves the box without a selection.
    if (auto* box = window->getComboBoxComponent (presetKey))
        box->setSelectedItemIndex (preset >= 0 && preset <= 3 ? preset : -1, juce::dontSendNotification);

    window->addComboBox (rangeKey, getMpeRecordRangeNames(), "Pitch Bend Range");
    if (auto* box = window->getComboBoxComponent (rangeKey))
        box->setSelectedItemIndex (mpeRecordRangeIndexFor (range), juce::dontSendNotification);

    window->addTextBlock (mpeRecordingStatusText (enabled, armed));

    if (enabled)
    {
        window->addButton ("Disable MPE Recording", (int) MpeRecordingChoice::disable);
        window->addButton ("Update Settings", (int) MpeRecordingChoice::enableOrUpdate, juce::KeyPress (juce::KeyPress::returnKey));
    }
    else
    {
        window->addButton ("Enable MPE Recording", (int) MpeRecordingChoice::enableOrUpdate, juce::KeyPress (juce::KeyPress::returnKey));
    }
    window->addButton ("Cancel", (int) MpeRecordingChoice::cancel, juce::KeyPress (juce::KeyPress::escapeKey));

    // Centred over the editor once, rather than handing the window the editor to lay itself
    // out around: it keeps that pointer and could use it after the editor is gone.
    if (parent != nullptr)
        window->centreAroundComponent (parent, window->getWidth(), window->getHeight());

    // The window is a desktop window of its own and may outlive the editor it was opened
    // from, and the processor with it: its result is applied only while that editor (which
    // the processor outlives) still exists. It deletes itself after the callback ran.
    auto* processorPtr = &processor;
    // Kept separately because a null safe pointer alone cannot tell "opened without a parent" from
    // "the parent has been deleted".
    const bool hasParent = parent != nullptr;
    juce::Component::SafePointer<juce::Component> parentAlive (parent);

    // This call returns immediately. The final true makes the window delete itself on dismissal,
    // so the returned pointer must not be used after that.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([processorPtr, window, hasParent, parentAlive] (int result)
                                                                         {
                                                                             if (hasParent && parentAlive == nullptr)
                                                                                 return;

                                                                             handleMpeRecordingResult (*processorPtr, *window, result);
                                                                         }),
                             true);
    return window;
}
