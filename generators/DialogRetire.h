#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Closes a dialog held in an owning slot: it leaves its parent and the screen at once and is
// destroyed from the message loop, after the handler that asked for it has returned. A dialog's
// own Apply, Cancel or Done button may thus close it from inside its callback.
template <typename Dialog>
void retireDialog (std::unique_ptr<Dialog>& slot)
{
    if (slot == nullptr)
        return;
    slot->setVisible (false);
    if (auto* parent = slot->getParentComponent())
        parent->removeChildComponent (slot.get());
    std::shared_ptr<Dialog> retired (slot.release());
    juce::MessageManager::callAsync ([retired] {});
}
