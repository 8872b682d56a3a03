#include "pianoroll/view/TakesWindowFocus.h"

TakesWindowFocus::TakesWindowFocus (juce::Component& c)
    : juce::ComponentMovementWatcher (&c), target (c)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

TakesWindowFocus::~TakesWindowFocus()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void TakesWindowFocus::takeWhenFirstShown()
{
    if (shownOnce || ! target.isShowing() || target.getPeer() == nullptr)
        return;

    // The components hear that the window shows before it is on screen: the focus is taken from
    // the message loop, once the window is there to receive it.
    shownOnce = true;
    juce::Component::SafePointer<juce::Component> safe (&target);
    juce::MessageManager::callAsync ([safe]
    {
        if (safe != nullptr && safe->isShowing())
            safe->grabKeyboardFocus();
    });
}

void TakesWindowFocus::globalFocusChanged (juce::Component* focused)
{
    if (focused != nullptr && focused != &target && focused == target.getTopLevelComponent() && target.isShowing())
        target.grabKeyboardFocus();
}
