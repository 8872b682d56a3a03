/*
 * Opens menus, text prompts and deferred calls without blocking, and guards each callback with a
 * SafePointer to the owner component. That pointer turns null when the owner is deleted, so a late
 * result is dropped instead of reaching a dead object. The functions return before the callback
 * runs, so work that depends on the answer belongs inside it.
 */
#include "pianoroll/interaction/PromptWindows.h"

void showMenuModelAsync (juce::Component& owner, const MenuModel& model, const juce::PopupMenu::Options& options,
                         std::function<void (int)> onResult)
{
    juce::Component::SafePointer<juce::Component> safe (&owner);
    toPopupMenu (model).showMenuAsync (options, [safe, onResult = std::move (onResult)] (int result)
    {
        // JUCE reports 0 when a menu is dismissed without a choice, so onResult sees only chosen
        // item ids.
        if (safe != nullptr && result != 0 && onResult)
            onResult (result);
    });
}

void showTextPrompt (juce::Component& owner, const TextPrompt& prompt,
                     std::function<juce::String (const juce::String&)> accept)
{
    auto* window = new juce::AlertWindow (prompt.title, prompt.message, juce::MessageBoxIconType::NoIcon,
                                          prompt.associateWithOwner ? &owner : nullptr);
    window->addTextEditor (prompt.editorName, prompt.initialText, prompt.editorLabel, false);
    if (prompt.returnAndEscapeKeys)
    {
        window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    }
    else
    {
        window->addButton ("OK", 1);
        window->addButton ("Cancel", 0);
    }

    juce::Component::SafePointer<juce::Component> safe (&owner);
    // Copied because the caller's prompt may be gone by the time the window closes.
    const auto name = prompt.editorName;
    const auto title = prompt.title;
    window->enterModalState (true, juce::ModalCallbackFunction::create (
        [safe, window, name, title, accept = std::move (accept)] (int result)
        {
            // enterModalState is told not to delete the window, so this unique_ptr frees it on
            // each way out, including Cancel and a vanished owner.
            std::unique_ptr<juce::AlertWindow> owned (window);
            if (result != 1 || safe == nullptr || ! accept)
                return;
            const auto* editor = window->getTextEditor (name);
            const auto refusal = accept (editor != nullptr ? editor->getText().trim() : juce::String());
            if (refusal.isNotEmpty())
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, refusal);
        }), false);
}

void callAsyncWhileAlive (juce::Component& owner, std::function<void()> f)
{
    juce::Component::SafePointer<juce::Component> safe (&owner);
    juce::MessageManager::callAsync ([safe, f = std::move (f)]
    {
        if (safe != nullptr && f)
            f();
    });
}
