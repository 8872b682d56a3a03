#pragma once

#include "platform/KeyState.h"

#include <set>

// Key states the test sets, in place of the keyboard the platform asks.
class ManualKeyState final : public KeyStateProvider
{
public:
    bool isKeyDown (int keyCode) const override { return down.count (keyCode) > 0; }
    void press (int keyCode) { down.insert (keyCode); }
    void release (int keyCode) { down.erase (keyCode); }
    void releaseAll() { down.clear(); }

private:
    std::set<int> down;
};
