#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The file chooser dialogs the framework shows as modal now.
inline int shownChooserDialogs()
{
    int shown = 0;
    auto* modal = juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modal->getNumModalComponents(); ++i)
        if (dynamic_cast<juce::FileChooserDialogBox*> (modal->getModalComponent (i)) != nullptr)
            ++shown;
    return shown;
}
