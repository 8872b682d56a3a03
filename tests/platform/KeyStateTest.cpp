#include <gtest/gtest.h>

// The framework's X11 symbol table, to deliver key events as the X server would.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/KeyState.h"
#include "tests/support/ManualKeyState.h"
#include "tests/support/MessagePump.h"
#include "tests/support/NeedsDisplay.h"

TEST (KeyState, KeyCodesHaveOneSpelling)
{
    struct Case
    {
        int in, out;
    };
    const Case cases[] = {
        { 'a', 'A' }, { 'z', 'Z' }, { 'Q', 'Q' }, { '2', '2' }, { ',', ',' }, { '+', '+' }, { '-', '-' },
        { juce::KeyPress::numberPadAdd, '+' }, { juce::KeyPress::numberPadSubtract, '-' },
        { juce::KeyPress::spaceKey, ' ' }, { juce::KeyPress::escapeKey, juce::KeyPress::escapeKey },
        { juce::KeyPress::upKey, juce::KeyPress::upKey },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.out, normaliseKeyCode (c.in)) << c.in;
}

TEST (KeyState, ManualStatesAreWhatTheCallerSets)
{
    ManualKeyState keys;
    EXPECT_FALSE (keys.isSpaceDown());
    keys.press (' ');
    keys.press ('Z');
    EXPECT_TRUE (keys.isSpaceDown());
    EXPECT_TRUE (keys.isKeyDown ('Z'));
    keys.release ('Z');
    EXPECT_FALSE (keys.isKeyDown ('Z'));
    keys.releaseAll();
    EXPECT_FALSE (keys.isSpaceDown());
}

#if JUCE_LINUX || JUCE_BSD
namespace
{
// A key event as the X server delivers it to one of this program's windows.
void sendKey (::Window window, KeySym symbol, bool press)
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem->getDisplay();
    auto* x = juce::X11Symbols::getInstance();

    juce::XWindowSystemUtilities::ScopedXLock xLock;
    XEvent event {};
    event.xkey.type = press ? 2 /* KeyPress */ : 3 /* KeyRelease */;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = x->xDefaultRootWindow (display);
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.keycode = x->xKeysymToKeycode (display, symbol);
    x->xSendEvent (display, window, False, press ? KeyPressMask : KeyReleaseMask, &event);
    x->xFlush (display);
}
} // namespace

// Letters are kept as upper-case codes; the provider finds their keys however the system
// names them.
TEST (KeyState, TheSystemProviderSeesKeysGoDownAndUp)
{
    SKIP_WITHOUT_DISPLAY();

    auto* windowSystem = juce::XWindowSystem::getInstance();
    ASSERT_NE (nullptr, windowSystem);
    ASSERT_NE (nullptr, windowSystem->getDisplay());

    juce::Component window;
    window.setSize (120, 80);
    window.addToDesktop (0);
    window.setVisible (true);
    const auto handle = (::Window) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle();
    pumpMessages (300); // the window's own map and focus events first

    auto keys = createKeyStateProvider();
    EXPECT_FALSE (keys->isKeyDown ('Z'));
    EXPECT_FALSE (keys->isSpaceDown());

    // The server also reports the whole keymap when the window gains the focus, and the
    // framework takes that report over its own state; a key event that such a report overtook
    // is sent again.
    auto sendUntil = [&] (KeySym symbol, bool press, int code)
    {
        for (int attempt = 0; attempt < 30; ++attempt)
        {
            sendKey (handle, symbol, press);
            for (int i = 0; i < 10; ++i)
            {
                pumpMessages (10);
                if (keys->isKeyDown (code) == press)
                    return true;
            }
        }
        return false;
    };

    EXPECT_TRUE (sendUntil (XK_z, true, 'Z'));
    EXPECT_TRUE (sendUntil (XK_space, true, ' '));
    EXPECT_TRUE (keys->isKeyDown ('Z'));
    EXPECT_TRUE (keys->isSpaceDown());
    EXPECT_FALSE (keys->isKeyDown ('X'));

    EXPECT_TRUE (sendUntil (XK_z, false, 'Z'));
    EXPECT_FALSE (keys->isKeyDown ('Z'));
    EXPECT_TRUE (keys->isSpaceDown()) << "the other key stays down";
    EXPECT_TRUE (sendUntil (XK_space, false, ' '));
    EXPECT_FALSE (keys->isSpaceDown());

    window.removeFromDesktop();
}
#endif
