#pragma once

#include "ui/BevelButtonLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class KestreluneAudioProcessor;

// The bar above the synth views that binds the processor's 128 host-automatable parameter
// slots to parameters of the hosted plug-in: pick a slot, press Learn, move a control on the
// plug-in's own editor, press Learn again, and the hosted parameter that moved most is bound
// to the slot. It also names the current synth and offers its MPE guide (a "?" coloured by the
// synth's tier), a synth switch and the parameter-automation help through the editor's callbacks.
// Message thread only. Its timer runs the learn button's pulse while a learn listens.
class ParamMappingStrip : public juce::Component,
                          public juce::Timer
{
public:
    ParamMappingStrip();
    ~ParamMappingStrip() override;

    //==============================================================================
    // Callbacks set by the editor; an empty callback is not called.
    std::function<void (const juce::String& synthName, const juce::String& guideText)> onShowGuide; // MPE guide
    std::function<void()> onNewSynth;     // confirm a synth switch ("Switch Synth?")
    std::function<void()> onShowHelp;     // parameter-automation help

    // Stores the processor and refreshes the slot names; null stops a running learn (its timer
    // and its flag) first.
    void setProcessor (KestreluneAudioProcessor* newProcessor);

    // Shows the synth's name and its controls; an empty name hides the controls.
    void setSynthInfo (const juce::String& name, const juce::String& notes, int tier);

    // Renames the 128 items of the parameter menu ("Param " and the slot number, or the mapped
    // hosted parameter's name), keeping the selection.
    void refreshParamNames();

    // Learn: the first call snapshots the hosted parameters and starts listening; the second
    // maps the selected slot to the hosted parameter that moved most since then.
    void startLearning();
    void finishLearning();
    // Stops listening without mapping anything (timer stopped, flag cleared).
    void stopLearning();
    bool isLearning() const noexcept { return learning; }

    // Unmaps the selected slot.
    void clearSelectedSlot();

    // The selected slot index 0..127, or -1 when nothing is selected.
    int getSelectedSlot() const;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::ComboBox paramBox;
    juce::TextButton learnButton { "Learn" };
    juce::TextButton clearButton { juce::String (juce::CharPointer_UTF8 ("\xc3\x97")) };
    juce::TextButton helpButton { "?" };
    juce::TextButton guideButton { "?" };
    juce::TextButton newSynthButton { "New Synth" };

    juce::String synthName;
    juce::String synthNotes;
    int synthTier = 3;
    float pulsePhase = 0.0f;
    bool learning = false;

    // The text the guide callback gets for a synth without notes of its own.
    static juce::String defaultGuideText();

    // The combo box and its pop-up list are drawn with a look of their own.
    class CappedPopupLookAndFeel : public juce::LookAndFeel_V4
    {
    };
    using BevelLF = BevelButtonLook;

    // The guide button's palette for a synth's tier: green, amber, red, else slate.
    BevelLF& guideLookForTier (int tier);

    // The Learn pulse, every 33 ms while listening.
    void timerCallback() override;

private:
    void learnClicked();

    CappedPopupLookAndFeel comboLook;
    BevelLF neutralLook { makeNeutralButtonPalette() };
    BevelLF learnIdleLook { makeNeutralButtonPalette() };
    BevelLF learnListeningLook { makeGreenButtonPalette() };
    BevelLF guideGreenLook { makeGreenButtonPalette() };
    BevelLF guideAmberLook { makeAmberButtonPalette() };
    BevelLF guideRedLook { makeRedButtonPalette() };
    BevelLF guideSlateLook { makeSlateButtonPalette() };
    BevelLF newSynthLook { makeRedButtonPalette() };

    KestreluneAudioProcessor* processor = nullptr;
    std::vector<float> paramSnapshot; // hosted parameter values when Learn started

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamMappingStrip)
};
