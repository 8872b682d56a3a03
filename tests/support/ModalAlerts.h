#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The alert window that is currently modal, null when none is open.
inline juce::AlertWindow* openAlert()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modal.getNumModalComponents(); ++i)
        if (auto* window = dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (i)))
            return window;
    return nullptr;
}
