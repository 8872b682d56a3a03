#pragma once

#include "generators/KeyboardMidiDialog.h"
#include "generators/ScaleHighlightDialog.h"

#include <functional>
#include <map>
#include <memory>

// The piano roll's five scale settings.
struct ScaleSettings
{
    bool scaleHighlight = false;
    int scaleRoot = 0;  // pitch class 0..11
    int scaleMode = 0;  // index into the scale definitions
    bool scalePredictor = false;
    bool scaleLock = false;
};

// What the computer-keyboard window shows and changes of the piano roll; the pointers are
// the roll's own members, which outlive the window.
struct KeyboardMidiBinding
{
    bool* computerKeyboardEnabled = nullptr;
    int* keyboardOctave = nullptr;
    const std::map<int, int>* heldKeys = nullptr;
    // Ends the notes of the held keys (the roll sends their note-offs when it has a processor).
    std::function<void()> releaseHeldNotes;
    // The roll repaints after a change.
    std::function<void()> changed;
};

// The piano roll's two floating windows, each in a slot of its own and a child of the roll:
// the computer-keyboard MIDI window (brought to the front when shown again) and the scale
// highlight window (rebuilt from the current settings when shown again).
class FloatingDialogs
{
public:
    ~FloatingDialogs();

    // Near the bottom-right corner of a roll of that size.
    static juce::Rectangle<int> keyboardMidiBounds (int rollWidth, int rollHeight);
    static juce::Rectangle<int> scaleHighlightBounds (int rollWidth, int rollHeight);

    void showKeyboardMidiDialog (juce::Component& roll, KeyboardMidiBinding binding);
    void showScaleHighlightDialog (juce::Component& roll, ScaleSettings& settings, std::function<void()> changed);

    KeyboardMidiDialog* getKeyboardMidiDialog() const noexcept { return keyboardMidiDialog.get(); }
    // The open scale window, or null.
    std::unique_ptr<ScaleHighlightDialog> scaleHighlightDialog;

    // Closes a window: it leaves the roll at once and is destroyed once the press that closed
    // it has returned (its own callback may be the caller).
    void closeKeyboardMidiDialog();
    void closeScaleHighlightDialog();

private:
    std::unique_ptr<KeyboardMidiDialog> keyboardMidiDialog;
    KeyboardMidiBinding keyboardBinding;
};
