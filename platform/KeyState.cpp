#include "platform/KeyState.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class FrameworkKeyState final : public KeyStateProvider
{
public:
    bool isKeyDown (int keyCode) const override
    {
        // The X11 key map is asked by key symbol; a letter's unshifted symbol is its lower-case
        // character, which finds the key whether or not Shift is held.
        if (keyCode >= 'A' && keyCode <= 'Z')
            keyCode += 'a' - 'A';

        return juce::KeyPress::isKeyCurrentlyDown (keyCode);
    }
};
} // namespace

std::unique_ptr<KeyStateProvider> createKeyStateProvider()
{
    return std::make_unique<FrameworkKeyState>();
}

int normaliseKeyCode (int keyCode) noexcept
{
    if (keyCode >= 'a' && keyCode <= 'z')
        return keyCode - ('a' - 'A');

    if (keyCode == juce::KeyPress::numberPadAdd)
        return '+';

    if (keyCode == juce::KeyPress::numberPadSubtract)
        return '-';

    return keyCode;
}
