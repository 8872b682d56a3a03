#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KestreluneAudioProcessor;

// The "Record MPE Controller" window: switches MPE controller recording on or off and sets the
// input pitch-bend range, chosen directly or implied by one of three named controllers.

// What the user chose in the window.
enum class MpeRecordingChoice
{
    cancel = 0,
    enableOrUpdate = 1,
    disable = 3
};

// Controller names in combo order: 0 "Custom" and the three named controllers.
juce::StringArray getMpeControllerPresetNames();
// Range texts in combo order and their semitones {12, 24, 48, 96}.
juce::StringArray getMpeRecordRangeNames();
int mpeRecordRangeForIndex (int index);            // index clamped to 0..3
int mpeRecordRangeIndexFor (int semitones);        // 12 -> 0, 24 -> 1, 96 -> 3, else 2

// The range stored for a preset: 48 for the three named controllers, else the chosen range.
int mpeRecordBendRangeFor (int preset, int rangeIndex);

// The window's status line for the processor's current flags.
juce::String mpeRecordingStatusText (bool recordMpe, bool recordArmed);

// Applies the choice: enabling or updating stores the preset in recordControllerPreset, sets
// recordBendRange and switches recordMpe and recordArmed on; disabling switches recordMpe off
// and stops the recording clock; cancel changes nothing.
void applyMpeRecordingChoice (KestreluneAudioProcessor& processor, MpeRecordingChoice choice,
                              int preset, int rangeIndex);

// Builds the window and shows it asynchronously; the result is applied when it closes and the
// window deletes itself. With a parent (the editor), the result is applied only while that
// parent still exists; without one the processor must outlive the window.
// Returns the window, owned by the modal machinery.
juce::AlertWindow* showMpeRecordingDialog (KestreluneAudioProcessor& processor, juce::Component* parent);

// Reads the window's combo boxes and applies the result (the window's modal callback).
void handleMpeRecordingResult (KestreluneAudioProcessor& processor, juce::AlertWindow& window, int result);
