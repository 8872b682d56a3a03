#include "app/KestreluneParts.h"
#include "tests/support/ForeignWindowErrors.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{
// On a bare virtual display (tests run under xvfb-run, with no window manager) nobody has
// created the window-manager atoms. The framework then names atom 0 when it sets up a window,
// and outside a standalone program no error handler of its own catches the error, so Xlib's
// default handler would end the test process. Creating them, as any window manager would have,
// lets GUI tests put real windows on the screen. The connection stays open: the server forgets
// its atoms when its last client leaves.
//
// A server whose last client has just left resets, and a process that connects at that moment
// may be refused until the reset is over, or have its connection dropped by the reset together
// with the atoms it created. So a refused connection is tried again, and a second connection,
// opened afterwards, checks that the atoms are there; if they are not, the first connection is
// gone (it is never used again) and the atoms are created once more.
void createWindowManagerAtoms()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return;

    auto* library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return;

    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
    auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (library, "XCloseDisplay"));
    auto internAtom = reinterpret_cast<InternAtom> (dlsym (library, "XInternAtom"));
    if (openDisplay == nullptr || closeDisplay == nullptr || internAtom == nullptr)
        return;

    const char* const names[] = { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                                  "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" };

    // A reset takes a moment; a display that stays away longer is not there at all.
    auto connect = [openDisplay]
    {
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            if (auto* display = openDisplay (nullptr))
                return display;
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
        return static_cast<void*> (nullptr);
    };

    auto* display = connect();
    if (display == nullptr)
        return;

    // One reset is all a starting process can run into; a few rounds leave room for more.
    for (int round = 0; round < 4; ++round)
    {
        for (auto* name : names)
            internAtom (display, name, 0); // a round trip each: the server has them when it returns

        auto* check = connect();
        if (check == nullptr)
            return;

        bool present = true;
        for (auto* name : names)
            present = present && internAtom (check, name, 1) != 0;

        if (present)
        {
            closeDisplay (check);
            return; // `display` stays open
        }

        // The reset took `display` (it is never used again): keep this connection instead.
        display = check;
    }
}
} // namespace

// Every test binary makes X errors about other programs' windows harmless before anything
// speaks to the X server (see ForeignWindowErrors.h), and runs with JUCE's message manager and
// GUI subsystem initialised once, so processors, components and timers can be created freely in
// tests; processors get the program's own engines and editor.
//
// The process-wide settings live in the user's application-data folder and tests write
// temporary files: each test process gets a home and a temporary folder of its own, so that
// tests never touch the real user's settings.json and parallel test processes never share
// a scratch folder.
int main (int argc, char** argv)
{
    foreign_window_errors::install();
    ::testing::InitGoogleTest (&argc, argv);
    installKestreluneParts();

    std::string home = "/tmp/kestrelune-test-home-XXXXXX";
    const bool ownHome = ::mkdtemp (home.data()) != nullptr;
    if (ownHome)
    {
        ::setenv ("HOME", home.c_str(), 1);
        ::setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        const auto tmp = home + "/tmp";
        if (juce::File (juce::String (tmp)).createDirectory().wasOk())
            ::setenv ("TMPDIR", tmp.c_str(), 1);
    }

    createWindowManagerAtoms();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        result = RUN_ALL_TESTS();
    }

    if (ownHome)
        juce::File (juce::String (home)).deleteRecursively();
    return result;
}
