#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>

// Shows the computer keyboard's piano layout with note names, lights the held keys, changes the
// octave and switches computer-keyboard MIDI on and off. It owns no state: it reads the piano
// roll's flag, octave and held keys through pointers and reports clicks through callbacks.
class KeyboardMidiDialog : public juce::Component
{
public:
    std::function<void (bool)> onToggle;
    std::function<void()> onClose;
    std::function<void (int)> onOctaveChange;

    const bool* enabledFlag = nullptr;
    const int* octave = nullptr;
    const std::map<int, int>* heldKeys = nullptr;

    juce::Rectangle<float> toggleArea, closeArea, octaveDownArea, octaveUpArea;

    bool isEnabled() const { return enabledFlag != nullptr && *enabledFlag; }
    int currentOctave() const { return octave != nullptr ? *octave : 3; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void paintKeyRow (juce::Graphics& g, int row, int y, int height, float keyWidth,
                      const std::map<int, int>& held) const;

    juce::ComponentDragger dragger;
    bool dragging = false;
};
