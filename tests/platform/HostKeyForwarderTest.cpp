#include <gtest/gtest.h>

// The framework's X11 symbol table, to play the host: a program with its own connection.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "platform/HostKeyForwarder.h"
#include "tests/support/NeedsDisplay.h"

#include <vector>

#if JUCE_LINUX || JUCE_BSD
namespace
{
// Windows of another program, made through a connection of their own to the X server, as a
// host's are. Key events reach them only through the server, never through this process's
// own event loop.
class ForeignWindows
{
public:
    ForeignWindows() : x (juce::X11Symbols::getInstance()), display (x->xOpenDisplay (nullptr)) {}

    ~ForeignWindows()
    {
        if (display == nullptr)
            return;

        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            x->xDestroyWindow (display, *it);
        x->xCloseDisplay (display);
    }

    bool isOpen() const { return display != nullptr; }

    // A mapped window inside `parent` (the root when 0) that listens to key events.
    ::Window create (::Window parent, bool managed)
    {
        XSetWindowAttributes attributes {};
        attributes.event_mask = KeyPressMask | KeyReleaseMask;
        const auto window = x->xCreateWindow (display, parent != 0 ? parent : x->xDefaultRootWindow (display), 0, 0, 400, 300, 0,
                                              CopyFromParent, InputOutput, nullptr, CWEventMask, &attributes);
        windows.push_back (window);

        // What a window manager puts on every top-level client window it manages.
        if (managed)
        {
            const auto wmState = x->xInternAtom (display, "WM_STATE", False);
            const long state[2] = { 1 /* NormalState */, 0 };
            x->xChangeProperty (display, window, wmState, wmState, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*> (state), 2);
        }

        x->xMapWindow (display, window);
        x->xSync (display, False);
        return window;
    }

    // The key events these windows have received of everything `sender` sent before: both
    // connections are synchronised with the server first, so nothing is still on its way.
    std::vector<XKeyEvent> takeKeyEvents (::Display* sender)
    {
        {
            juce::XWindowSystemUtilities::ScopedXLock xLock;
            x->xSync (sender, False);
        }
        x->xSync (display, False);

        std::vector<XKeyEvent> events;
        XEvent event;
        for (const auto window : windows)
            while (x->xCheckWindowEvent (display, window, KeyPressMask | KeyReleaseMask, &event))
                events.push_back (event.xkey);
        return events;
    }

    ::Display* getDisplay() const { return display; }

private:
    juce::X11Symbols* x;
    ::Display* display;
    std::vector<::Window> windows;
};

::Display* frameworkDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}
} // namespace

TEST (HostKeyForwarder, TopLevelWindowSendsNothing)
{
    auto forwarder = createHostKeyForwarder();
    juce::Component window;
    window.setSize (200, 100);

    // Not on screen at all.
    EXPECT_FALSE (forwarder->forwardSpaceBar (window));

    window.addToDesktop (0);
    window.setVisible (true);
    EXPECT_FALSE (forwarder->forwardSpaceBar (window));
}

// The editor's window inside a chain of a host's windows: the press and the release go to the
// host's top-level client window, the first one a window manager manages, or else the last one
// below the root.
TEST (HostKeyForwarder, EmbeddedWindowReachesTheHostWindow)
{
    SKIP_WITHOUT_DISPLAY();

    auto* sender = frameworkDisplay();
    ASSERT_NE (sender, nullptr);

    const struct
    {
        const char* name;
        std::vector<bool> chain; // from the top down, whether each host window is managed
        size_t expected;         // index in the chain of the window that gets the key
    } cases[] = {
        { "one plain window", { false }, 0 },
        { "nested plain windows", { false, false, false }, 0 },
        { "frame, managed client, inner view", { false, true, false }, 1 },
        { "managed client holding the editor", { false, true }, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ForeignWindows host;
        ASSERT_TRUE (host.isOpen());

        std::vector<::Window> chain;
        for (const auto managed : c.chain)
            chain.push_back (host.create (chain.empty() ? 0 : chain.back(), managed));

        juce::Component editor;
        editor.setSize (200, 100);
        editor.addToDesktop (0, (void*) (juce::pointer_sized_uint) chain.back());
        editor.setVisible (true);

        auto forwarder = createHostKeyForwarder();
        EXPECT_TRUE (forwarder->forwardSpaceBar (editor));

        const auto events = host.takeKeyEvents (sender);
        ASSERT_EQ (events.size(), 2u);

        const auto spaceKeycode = juce::X11Symbols::getInstance()->xKeysymToKeycode (host.getDisplay(), XK_space);
        const int pressThenRelease[] = { 2 /* KeyPress */, 3 /* KeyRelease */ };
        for (size_t i = 0; i < events.size(); ++i)
        {
            EXPECT_EQ (events[i].type, pressThenRelease[i]);
            EXPECT_EQ (events[i].window, chain[c.expected]);
            EXPECT_EQ (events[i].keycode, (unsigned int) spaceKeycode);
            EXPECT_EQ (events[i].state, 0u);
            EXPECT_TRUE (events[i].send_event);
        }

        editor.removeFromDesktop();
    }
}
#endif
