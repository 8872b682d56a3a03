#pragma once

#include "pianoroll/interaction/MenuModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Showing the piano roll's menus and text prompts. Each callback runs only while the component
// that opened it still exists: a menu or prompt left open when the piano roll closes calls
// nothing.
void showMenuModelAsync (juce::Component& owner, const MenuModel& model, const juce::PopupMenu::Options& options,
                         std::function<void (int result)> onResult);

struct TextPrompt
{
    juce::String title, message, editorName, initialText;
    juce::String editorLabel;        // empty: no label
    bool associateWithOwner = false; // the window belongs to the piano roll
    bool returnAndEscapeKeys = false;
};

// A prompt with one text editor and OK / Cancel. On OK, `accept` gets the typed text and
// returns an empty text when it took it, else the reason it refused, which is then shown.
void showTextPrompt (juce::Component& owner, const TextPrompt& prompt,
                     std::function<juce::String (const juce::String& text)> accept);

// Runs `f` on the message thread later, only if `owner` still exists then (the timer's deferred
// note menu).
void callAsyncWhileAlive (juce::Component& owner, std::function<void()> f);
