#include <gtest/gtest.h>

// The framework's X11 symbol table and display: the questions below go the way the framework's
// own go, through its connection.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/support/ForeignWindowErrors.h"

#include <cstdlib>

#if JUCE_LINUX || JUCE_BSD
namespace
{
// A window another program made through a connection of its own and has closed again, as a test
// program's window is when that program ends. Its number is what a walk of the window tree
// could still be holding.
::Window createWindow (::Display* display)
{
    auto* x = juce::X11Symbols::getInstance();
    XSetWindowAttributes attributes {};
    return x->xCreateWindow (display, x->xDefaultRootWindow (display), 0, 0, 50, 50, 0, CopyFromParent, InputOutput,
                             nullptr, 0, &attributes);
}

::Window aVanishedWindowOfAnotherClient()
{
    auto* x = juce::X11Symbols::getInstance();
    auto* other = x->xOpenDisplay (nullptr);
    if (other == nullptr)
        return 0;

    const auto window = createWindow (other);
    x->xMapWindow (other, window);
    x->xSync (other, False);
    x->xDestroyWindow (other, window);
    x->xCloseDisplay (other);
    return window;
}

::Display* framework()
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

// Asks the server about a window this program made through the framework's connection and has
// destroyed: a mistake of its own.
void askAboutAVanishedWindowOfItsOwn()
{
    auto* x = juce::X11Symbols::getInstance();
    auto* display = framework();
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    const auto window = createWindow (display);
    x->xDestroyWindow (display, window);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    x->xQueryTree (display, window, &root, &parent, &children, &count);
    x->xSync (display, False);
    std::_Exit (0);
}
} // namespace

// What ended test programs on the shared display: the framework asks whether the window with the
// keyboard focus, another program's, lies inside one of its own, and that window has gone by the
// time the server walks its parents.
TEST (ForeignWindowErrors, TheFrameworkWalkingAVanishedWindowOfAnotherProgramGoesOn)
{
    auto* display = framework();
    if (display == nullptr)
        GTEST_SKIP() << "no X display";

    juce::Component own;
    own.setBounds (0, 0, 80, 60);
    own.addToDesktop (0);
    ASSERT_NE (own.getPeer(), nullptr);
    const auto ownWindow = (::Window) (juce::pointer_sized_uint) own.getPeer()->getNativeHandle();

    const auto vanished = aVanishedWindowOfAnotherClient();
    ASSERT_NE (vanished, (::Window) 0);

    const auto before = foreign_window_errors::ignoredCount();
    EXPECT_FALSE (juce::XWindowSystem::getInstance()->isParentWindowOf (ownWindow, vanished));
    EXPECT_EQ (1, foreign_window_errors::ignoredCount() - before);
}

// Each way a request names a window that is gone: as a window, and as a drawable.
TEST (ForeignWindowErrors, EveryRequestAboutAVanishedWindowOfAnotherProgramGoesOn)
{
    auto* display = framework();
    if (display == nullptr)
        GTEST_SKIP() << "no X display";

    auto* x = juce::X11Symbols::getInstance();
    struct Case
    {
        const char* request;
        void (*ask) (juce::X11Symbols*, ::Display*, ::Window);
    };
    const Case cases[] = {
        { "query tree (BadWindow)",
          [] (juce::X11Symbols* s, ::Display* d, ::Window w)
          {
              ::Window root = 0, parent = 0, *children = nullptr;
              unsigned int count = 0;
              if (s->xQueryTree (d, w, &root, &parent, &children, &count) != 0 && children != nullptr)
                  s->xFree (children);
          } },
        { "geometry (BadDrawable)",
          [] (juce::X11Symbols* s, ::Display* d, ::Window w)
          {
              ::Window root = 0;
              int wx = 0, wy = 0;
              unsigned int ww = 0, wh = 0, border = 0, depth = 0;
              s->xGetGeometry (d, (::Drawable) w, &root, &wx, &wy, &ww, &wh, &border, &depth);
          } },
        { "attributes (BadWindow)",
          [] (juce::X11Symbols* s, ::Display* d, ::Window w)
          {
              XWindowAttributes attributes {};
              s->xGetWindowAttributes (d, w, &attributes);
          } },
    };

    for (const auto& c : cases)
    {
        const auto vanished = aVanishedWindowOfAnotherClient();
        ASSERT_NE (vanished, (::Window) 0);

        const auto before = foreign_window_errors::ignoredCount();
        {
            juce::XWindowSystemUtilities::ScopedXLock xLock;
            c.ask (x, display, vanished);
            x->xSync (display, False);
        }
        EXPECT_EQ (1, foreign_window_errors::ignoredCount() - before) << c.request;
    }
}

// A bad request about a window this program made itself is its own fault and still ends it, with
// Xlib's report, as it did before the filter.
TEST (ForeignWindowErrorsDeathTest, AVanishedWindowOfItsOwnStillEndsTheProgram)
{
    if (framework() == nullptr)
        GTEST_SKIP() << "no X display";

    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (askAboutAVanishedWindowOfItsOwn(),
        ::testing::ExitedWithCode (1), "BadWindow");
}
#endif
