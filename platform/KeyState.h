#pragma once

#include <memory>

// Whether a physical key is held right now, asked of the system rather than taken from key
// events: a release that the component never hears about (the focus moved, a window popped up)
// still counts, so held notes and chord previews end when the key comes up.
//
// Key codes are the ones the piano roll keeps (see normaliseKeyCode): upper-case letters,
// plain characters, and the framework's codes for the other keys.
class KeyStateProvider
{
public:
    virtual ~KeyStateProvider() = default;

    // Message thread.
    virtual bool isKeyDown (int keyCode) const = 0;

    bool isSpaceDown() const { return isKeyDown (' '); }
};

// The provider of this platform: the framework's view of the keyboard (on X11 the key map the
// window system keeps from its events).
std::unique_ptr<KeyStateProvider> createKeyStateProvider();

// One spelling per key. The X11 key handler gives letters as lower-case characters (upper case
// with Shift) and the numeric keypad's plus and minus as plain '+' and '-', where other
// systems give upper-case letter codes and keypad codes of their own; the piano roll's key maps
// and commands use upper-case letters and plain '+' and '-' everywhere.
int normaliseKeyCode (int keyCode) noexcept;
