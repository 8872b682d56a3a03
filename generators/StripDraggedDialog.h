#pragma once

#include "generators/DialogFrame.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A dialog moved by its drag strip: presses in the strip move it, the others go to
// pressBelowStrip.
class StripDraggedDialog : public juce::Component
{
public:
    explicit StripDraggedDialog (int stripHeight) : dragStrip (stripHeight) {}

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (! dragStrip.mouseDown (*this, e))
            pressBelowStrip (e);
    }

    void mouseDrag (const juce::MouseEvent& e) override { dragStrip.mouseDrag (*this, e); }
    void mouseUp (const juce::MouseEvent&) override { dragStrip.mouseUp(); }

protected:
    virtual void pressBelowStrip (const juce::MouseEvent&) {}
    bool isInDragStrip (const juce::MouseEvent& e) const noexcept { return dragStrip.isInStrip (e); }

private:
    DialogDragStrip dragStrip;
};
