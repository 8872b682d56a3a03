#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Makes a component the keyboard's target in its window: it takes the keyboard focus as soon as
// the window shows, and again whenever the window itself takes the focus (as a window does when
// the system activates it) while the component is shown. A component cannot take the focus while
// it is being built (nothing is on screen yet), and a window that gains the system's focus takes
// the keyboard for itself, so both moments are watched. Other components that the user gives
// the focus keep it. A member of the component it serves, so it never outlives it. Message
// thread only.
class TakesWindowFocus final : private juce::ComponentMovementWatcher,
                               private juce::FocusChangeListener
{
public:
    explicit TakesWindowFocus (juce::Component& target);
    ~TakesWindowFocus() override;

private:
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override { takeWhenFirstShown(); }
    void componentVisibilityChanged() override { takeWhenFirstShown(); }
    void globalFocusChanged (juce::Component* focused) override;

    void takeWhenFirstShown();

    juce::Component& target;
    bool shownOnce = false;
};
