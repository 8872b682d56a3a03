// Brings in the framework's X11 symbol table and display (before the module header is first
// included), so that no second connection to the X server is opened and nothing links libX11
// directly.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "platform/HostKeyForwarder.h"

namespace
{
#if JUCE_LINUX || JUCE_BSD
class X11HostKeyForwarder final : public HostKeyForwarder
{
public:
    bool forwardSpaceBar (juce::Component& component) override
    {
        auto* peer = component.getPeer();
        if (peer == nullptr)
            return false;

        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
        if (display == nullptr)
            return false;

        const auto own = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
        if (own == 0)
            return false;

        juce::XWindowSystemUtilities::ScopedXLock xLock;
        auto* x = juce::X11Symbols::getInstance();

        const auto wmState = juce::XWindowSystemUtilities::Atoms::getIfExists (display, "WM_STATE");

        // A window the window manager manages (it carries WM_STATE) is a top-level window of its
        // own, even though the manager has put it into a frame: there is no host to tell.
        if (hasProperty (display, own, wmState))
            return false;

        ::Window root = 0;
        auto parent = parentOf (display, own, root);
        if (parent == 0 || parent == root)
            return false;

        // Up to the host's top-level client window: the first ancestor the window manager
        // manages, or else the last one below the root.
        auto target = parent;
        for (int depth = 0; depth < 64; ++depth)
        {
            if (hasProperty (display, target, wmState))
                break;

            ::Window ignoredRoot = 0;
            const auto next = parentOf (display, target, ignoredRoot);
            if (next == 0 || next == root)
                break;

            target = next;
        }

        const auto keycode = x->xKeysymToKeycode (display, XK_space);

        // X11's KeyPress and KeyRelease event types; the framework's headers take back the
        // KeyPress name for juce::KeyPress.
        constexpr int x11KeyPress = 2, x11KeyRelease = 3;

        for (const auto type : { x11KeyPress, x11KeyRelease })
        {
            XEvent event {};
            event.xkey.type = type;
            event.xkey.display = display;
            event.xkey.window = target;
            event.xkey.root = root;
            event.xkey.subwindow = None;
            event.xkey.time = CurrentTime;
            event.xkey.same_screen = True;
            event.xkey.keycode = keycode;
            event.xkey.state = 0;
            x->xSendEvent (display, target, True, type == x11KeyPress ? KeyPressMask : KeyReleaseMask, &event);
        }

        x->xFlush (display);
        return true;
    }

private:
    static ::Window parentOf (::Display* display, ::Window window, ::Window& rootOut)
    {
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned int numChildren = 0;
        auto* x = juce::X11Symbols::getInstance();

        if (x->xQueryTree (display, window, &rootOut, &parent, &children, &numChildren) == 0)
            return 0;

        if (children != nullptr)
            x->xFree (children);

        return parent;
    }

    static bool hasProperty (::Display* display, ::Window window, Atom property)
    {
        if (property == None)
            return false;

        juce::XWindowSystemUtilities::GetXProperty prop (display, window, property, 0, 1, false, AnyPropertyType);
        return prop.success && prop.actualType != None;
    }
};
#else
// Platforms without a way to reach the host's window send nothing.
class NullHostKeyForwarder final : public HostKeyForwarder
{
public:
    bool forwardSpaceBar (juce::Component&) override { return false; }
};
#endif
} // namespace

std::unique_ptr<HostKeyForwarder> createHostKeyForwarder()
{
#if JUCE_LINUX || JUCE_BSD
    return std::make_unique<X11HostKeyForwarder>();
#else
    return std::make_unique<NullHostKeyForwarder>();
#endif
}
