#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A pointer event as the piano roll's gesture code sees it. The component's mouse callbacks
// turn juce::MouseEvent into this and forward it, so tests drive gestures without a window.
struct PointerEvent
{
    juce::Point<float> position;
    juce::ModifierKeys mods;          // buttons and Shift, Ctrl (Cmd), Alt held
    int clicks = 1;                   // 2 for a double-click
    juce::Point<float> pressPosition; // where the current press started (drags and releases)
    juce::ModifierKeys heldAfter;     // on a release: the buttons still held once this one came up

    bool isRight() const noexcept { return mods.isPopupMenu(); }
    bool isShift() const noexcept { return mods.isShiftDown(); }
    bool isCtrl() const noexcept { return mods.isCommandDown(); }
    bool isAlt() const noexcept { return mods.isAltDown(); }
    float dragDistance() const noexcept { return position.getDistanceFrom (pressPosition); }

    static PointerEvent from (const juce::MouseEvent& e)
    {
        PointerEvent p;
        p.position = e.position;
        p.mods = e.mods;
        p.clicks = e.getNumberOfClicks();
        p.pressPosition = e.mouseDownPosition;
        p.heldAfter = juce::ModifierKeys::getCurrentModifiers();
        return p;
    }
};
