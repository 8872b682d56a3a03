#pragma once

#include "generators/DialogFrame.h"
#include "generators/StripDraggedDialog.h"
#include "generators/GlowButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// How joined notes glide into each other: one fixed transition length (edited in place through
// the pointer) or a random length per transition between two steps. "Join" runs the join and
// keeps the dialog open; "Done" closes it.
class JoinSettingsDialog : public StripDraggedDialog
{
public:
    explicit JoinSettingsDialog (double* transitionLengthToEdit);

    std::function<void()> onJoin;
    std::function<void()> onDone;

    double* transitionLength = nullptr;
    bool joinEnabled = false;
    bool randomize = false;
    int randomMinIndex = 0;
    int randomMaxIndex = 5;
    double randomMin = 0.01;
    double randomMax = 1.0;
    int seed = 0;
    int dialogHeight = 300;

    GlowButton joinButton { "Join", juce::Colour (DialogColours::green), GlowButton::checkMark };
    GlowButton doneButton { "Done", juce::Colour (DialogColours::slate500), GlowButton::cross };

    int lengthRowY = 46, lengthGridY = 74, randomizeRowY = 146, minRowY = 0, maxRowY = 0, hintY = 180;
    juce::Rectangle<float> onToggle, offToggle, seedButton;

    // The length grid's button i and the Min / Max rows' button i, as painted and hit-tested.
    juce::Rectangle<float> lengthButtonBounds (int index) const;
    juce::Rectangle<float> rangeButtonBounds (int index, int rowY) const;

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    void pressBelowStrip (const juce::MouseEvent&) override;

private:
    double currentLength() const { return transitionLength != nullptr ? *transitionLength : 0.5; }
    void updateRange();

};
