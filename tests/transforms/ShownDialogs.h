#pragma once

// A dialog the roll shows, whatever its kind, with its controls found as a user finds them: the
// button that applies (the green tick, or "Apply"), the one that cancels (the red cross, or
// "Cancel") and its sliders. A dialog added later is driven without a line of its own.

#include "tests/transforms/EntryPointScene.h"

#include "generators/GlowButton.h"

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace entrypoints
{
struct ShownDialog
{
    juce::Component* dialog = nullptr;
    std::function<void()> apply, cancel;
    std::vector<juce::Slider*> sliders;

    std::string name() const
    {
        int status = 0;
        std::unique_ptr<char, void (*) (void*)> plain (abi::__cxa_demangle (typeid (*dialog).name(), nullptr, nullptr, &status), std::free);
        return status == 0 && plain != nullptr ? plain.get() : typeid (*dialog).name();
    }
};

namespace shown_dialogs
{
inline void collect (juce::Component& c, ShownDialog& found)
{
    for (auto* child : c.getChildren())
    {
        if (auto* glow = dynamic_cast<GlowButton*> (child))
        {
            if (glow->onClick != nullptr && glow->icon == GlowButton::checkMark && ! found.apply)
                found.apply = glow->onClick;
            if (glow->onClick != nullptr && glow->icon == GlowButton::cross && ! found.cancel)
                found.cancel = glow->onClick;
        }
        else if (auto* button = dynamic_cast<juce::TextButton*> (child))
        {
            const auto text = button->getButtonText();
            if (button->onClick != nullptr && text.startsWith ("Apply") && ! found.apply)
                found.apply = button->onClick;
            if (button->onClick != nullptr && text == "Cancel" && ! found.cancel)
                found.cancel = button->onClick;
        }
        else if (auto* slider = dynamic_cast<juce::Slider*> (child))
        {
            if (slider->isEnabled() && slider->isVisible() && slider->getMaximum() > slider->getMinimum())
                found.sliders.push_back (slider);
        }
        collect (*child, found);
    }
}
} // namespace shown_dialogs

// The newest dialog the roll shows that a user can apply and cancel.
inline std::optional<ShownDialog> shownDialog (const EntryWorld& w)
{
    const auto children = w.roll->getChildren();
    for (int i = children.size() - 1; i >= 0; --i)
    {
        auto* child = children[i];
        if (! child->isVisible())
            continue;
        ShownDialog found;
        found.dialog = child;
        shown_dialogs::collect (*child, found);
        if (found.apply && found.cancel)
            return found;
    }
    return std::nullopt;
}
} // namespace entrypoints
