#pragma once

// Starting the built standalone program on an X display of its own, finding and photographing
// its window, clicking the real pointer on it and closing it the way a window manager's close
// button does. The program runs with a private home and configuration folder, so the user's
// own settings are never read or written.
//
// The display is a virtual X server the test starts for itself rather than the one the test
// run shares: on the shared display other test programs' windows open at the screen's corner
// over the program's window while it paints and while it is clicked, and the pictures the
// test compares could hold their pixels instead of the program's.

#include "engine/Processor.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Only the types: the X library is loaded at run time, as the framework itself does. Included
// last, and its clashing macros removed, so they cannot collide with the framework's names.
#include <X11/Xlib.h>
#undef KeyPress
#undef KeyRelease

extern char** environ;

namespace standalone
{
// Runs a shell command built from fixed text and numbers; returns its standard output.
inline std::string runCommand (const std::string& command, int* exitCode = nullptr)
{
    std::string output;
    if (auto* pipe = popen (command.c_str(), "r"))
    {
        char buffer[256];
        while (fgets (buffer, sizeof (buffer), pipe) != nullptr)
            output += buffer;
        const int status = pclose (pipe);
        if (exitCode != nullptr)
            *exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }
    return output;
}

// A virtual X server of the test's own, as large as the shared one; stopped (by its own pid) when
// the test ends, and by the system should the test process die first.
class PrivateDisplay
{
public:
    PrivateDisplay()
    {
        int ready[2];
        if (pipe (ready) != 0)
            return;
        const auto fd = std::to_string (ready[1]);
        std::vector<const char*> argv { "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24",
                                        "-nolisten", "tcp", "-noreset", nullptr };

        pid = fork();
        if (pid == 0)
        {
            // Only calls that are safe between fork and exec in a process with threads.
            prctl (PR_SET_PDEATHSIG, SIGKILL);
            close (ready[0]);
            const int quiet = open ("/dev/null", O_RDWR);
            dup2 (quiet, STDIN_FILENO);
            dup2 (quiet, STDOUT_FILENO);
            dup2 (quiet, STDERR_FILENO);
            execvp (argv[0], const_cast<char* const*> (argv.data()));
            _exit (127);
        }
        close (ready[1]);

        // The server writes its display number once it accepts connections.
        std::string number;
        const auto end = juce::Time::getMillisecondCounter() + 60000;
        while (pid > 0 && juce::Time::getMillisecondCounter() < end)
        {
            pollfd p { ready[0], POLLIN, 0 };
            if (poll (&p, 1, 200) <= 0)
                continue;
            char c = 0;
            if (read (ready[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close (ready[0]);
        if (! number.empty())
            name = ":" + number;
    }

    ~PrivateDisplay()
    {
        if (pid > 0)
        {
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
        }
    }

    PrivateDisplay (const PrivateDisplay&) = delete;
    PrivateDisplay& operator= (const PrivateDisplay&) = delete;

    bool isReady() const { return ! name.empty(); }

    std::string name; // ":N", empty when the server did not start
    pid_t pid = -1;
};

// The started program; killed (by its own pid) if the test ends before it exited.
class ChildProgram
{
public:
    ~ChildProgram()
    {
        if (pid > 0 && ! exited)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    bool start (const juce::File& program, const std::string& display, const juce::File& home, const juce::File& log)
    {
        // The parent's environment with the test's display and a private home and
        // configuration, data and cache folders.
        std::vector<std::string> variables;
        for (char** e = environ; *e != nullptr; ++e)
        {
            const std::string entry (*e);
            const auto name = entry.substr (0, entry.find ('='));
            if (name != "HOME" && name != "DISPLAY" && name != "XAUTHORITY" && name.rfind ("XDG_", 0) != 0)
                variables.push_back (entry);
        }
        variables.push_back ("DISPLAY=" + display);
        const auto homePath = home.getFullPathName().toStdString();
        variables.push_back ("HOME=" + homePath);
        variables.push_back ("XDG_CONFIG_HOME=" + homePath + "/.config");
        variables.push_back ("XDG_DATA_HOME=" + homePath + "/.local/share");
        variables.push_back ("XDG_CACHE_HOME=" + homePath + "/.cache");

        std::vector<char*> envp;
        for (auto& v : variables)
            envp.push_back (v.data());
        envp.push_back (nullptr);

        const auto path = program.getFullPathName().toStdString();
        const auto logPath = log.getFullPathName().toStdString();
        std::vector<char*> argv { const_cast<char*> (path.c_str()), nullptr };

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);
        posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

        const int result = posix_spawn (&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy (&actions);
        if (result != 0)
            pid = -1;
        return result == 0;
    }

    // Waits for the program to end; true with its exit code when it ended in time.
    bool waitForExit (int timeoutMs, int& exitCode)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (juce::Time::getMillisecondCounter() < end)
        {
            int status = 0;
            const auto done = waitpid (pid, &status, WNOHANG);
            if (done == pid)
            {
                exited = true;
                exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
                return true;
            }
            juce::Thread::sleep (50);
        }
        return false;
    }

    bool isRunning()
    {
        int status = 0;
        if (exited || waitpid (pid, &status, WNOHANG) != 0)
        {
            exited = true;
            return false;
        }
        return true;
    }

    pid_t pid = -1;

private:
    bool exited = false;
};

// The few X library calls the test needs, loaded from the system's libraries (the input
// extension's library comes with xdotool).
class XLibrary
{
public:
    explicit XLibrary (const std::string& displayName)
    {
        handle = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;

        openDisplay = reinterpret_cast<decltype (openDisplay)> (dlsym (handle, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<decltype (closeDisplay)> (dlsym (handle, "XCloseDisplay"));
        internAtom = reinterpret_cast<decltype (internAtom)> (dlsym (handle, "XInternAtom"));
        sendEvent = reinterpret_cast<decltype (sendEvent)> (dlsym (handle, "XSendEvent"));
        flush = reinterpret_cast<decltype (flush)> (dlsym (handle, "XFlush"));
        sync = reinterpret_cast<decltype (sync)> (dlsym (handle, "XSync"));
        grabServer = reinterpret_cast<decltype (grabServer)> (dlsym (handle, "XGrabServer"));
        ungrabServer = reinterpret_cast<decltype (ungrabServer)> (dlsym (handle, "XUngrabServer"));
        defaultRootWindow = reinterpret_cast<decltype (defaultRootWindow)> (dlsym (handle, "XDefaultRootWindow"));
        queryPointer = reinterpret_cast<decltype (queryPointer)> (dlsym (handle, "XQueryPointer"));
        getImage = reinterpret_cast<decltype (getImage)> (dlsym (handle, "XGetImage"));
        setErrorHandler = reinterpret_cast<decltype (setErrorHandler)> (dlsym (handle, "XSetErrorHandler"));
        queryTree = reinterpret_cast<decltype (queryTree)> (dlsym (handle, "XQueryTree"));
        getWindowAttributes = reinterpret_cast<decltype (getWindowAttributes)> (dlsym (handle, "XGetWindowAttributes"));
        translateCoordinates = reinterpret_cast<decltype (translateCoordinates)> (dlsym (handle, "XTranslateCoordinates"));
        xFree = reinterpret_cast<decltype (xFree)> (dlsym (handle, "XFree"));

        testHandle = dlopen ("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (testHandle != nullptr)
            fakeButtonEvent = reinterpret_cast<decltype (fakeButtonEvent)> (dlsym (testHandle, "XTestFakeButtonEvent"));

        if (openDisplay != nullptr && ! displayName.empty())
            display = openDisplay (displayName.c_str());
    }

    ~XLibrary()
    {
        if (display != nullptr && closeDisplay != nullptr)
            closeDisplay (display);
        if (testHandle != nullptr)
            dlclose (testHandle);
        if (handle != nullptr)
            dlclose (handle);
    }

    XLibrary (const XLibrary&) = delete;
    XLibrary& operator= (const XLibrary&) = delete;

    bool isReady() const
    {
        return display != nullptr && internAtom != nullptr && sendEvent != nullptr && flush != nullptr;
    }

    // Creates the window-manager atoms on the server. Without a window manager nobody else
    // creates them, and the framework only uses them (the close protocol among them) when they
    // already exist as it opens the display.
    void createWindowManagerAtoms()
    {
        for (auto* name : { "WM_TAKE_FOCUS", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
                            "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
            internAtom (display, name, 0);

        protocols = internAtom (display, "WM_PROTOCOLS", 0);
        deleteWindow = internAtom (display, "WM_DELETE_WINDOW", 0);
        flush (display);
    }

    // What a window manager sends when the user clicks the window's close button.
    bool requestClose (unsigned long window)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) deleteWindow;
        event.xclient.data.l[1] = 0; // CurrentTime
        const auto sent = sendEvent (display, window, 0, 0, &event);
        flush (display);
        return sent != 0;
    }

    // Sends the window a client message of a type nobody handles, and so wakes the program's
    // event loop. The framework reads its X connection when the connection's socket has data;
    // events that another X call of the program (a popup menu's pointer query, a sync) has
    // already taken off the socket wait in the X library's queue until more data comes. A key,
    // a click or a close request that a test sends and then waits on with nothing else going on
    // was seen to wait there for a minute. A test that waits for what it sent to show wakes the
    // program meanwhile, as the stream of pointer motion a user makes does. False when it could
    // not be sent (the window is gone).
    bool wake (unsigned long window)
    {
        if (wakeMessage == 0)
            wakeMessage = internAtom (display, "KESTRELUNE_TEST_WAKE", 0);
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = wakeMessage;
        event.xclient.format = 32;
        // A window that went away is an error the default handler would end the process for.
        const auto previous = setErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        const auto sent = sendEvent (display, window, 0, 0, &event);
        sync (display, 0);
        setErrorHandler (previous);
        return sent != 0;
    }

    bool canClickAndRead() const
    {
        return display != nullptr && sync != nullptr && grabServer != nullptr && ungrabServer != nullptr
               && defaultRootWindow != nullptr && queryPointer != nullptr && fakeButtonEvent != nullptr
               && getImage != nullptr && setErrorHandler != nullptr && queryTree != nullptr
               && getWindowAttributes != nullptr && translateCoordinates != nullptr && xFree != nullptr;
    }

    unsigned long root() const { return defaultRootWindow (display); }

    // Where the window lies on the screen (empty when it is gone).
    juce::Rectangle<int> placeOnScreen (unsigned long window)
    {
        const auto previous = setErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        XWindowAttributes attributes {};
        Window unused = 0;
        int x = 0, y = 0;
        const bool known = getWindowAttributes (display, window, &attributes) != 0
                           && translateCoordinates (display, window, defaultRootWindow (display), 0, 0, &x, &y, &unused) != 0;
        sync (display, 0);
        setErrorHandler (previous);
        return known ? juce::Rectangle<int> { x, y, attributes.width, attributes.height } : juce::Rectangle<int> {};
    }

    // The shown top-level windows stacked above `window`, with their places on the screen.
    std::vector<std::pair<unsigned long, juce::Rectangle<int>>> windowsAbove (unsigned long window)
    {
        std::vector<std::pair<unsigned long, juce::Rectangle<int>>> above;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (queryTree (display, defaultRootWindow (display), &root, &parent, &children, &count) == 0)
            return above;
        bool passed = false; // the children come from the bottom of the stack up
        for (unsigned int i = 0; i < count; ++i)
        {
            if (children[i] == window)
                passed = true;
            else if (passed)
            {
                XWindowAttributes attributes {};
                if (getWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
                    above.push_back ({ children[i], { attributes.x, attributes.y, attributes.width, attributes.height } });
            }
        }
        if (children != nullptr)
            xFree (children);
        return above;
    }

    // The colours of a rectangle of the window as the X server holds them now (where another
    // window covers it, that window's); invalid when they cannot be read. Unlike a screenshot
    // tool this does not grab the server, so it can be asked often without starving the program
    // of the server while it paints.
    juce::Image readWindowArea (unsigned long window, juce::Rectangle<int> area)
    {
        // A window that went away is an error the default handler would end the process for.
        const auto previous = setErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        auto* image = getImage (display, window, area.getX(), area.getY(), (unsigned) area.getWidth(),
                                (unsigned) area.getHeight(), ~0ul, ZPixmap);
        sync (display, 0);
        setErrorHandler (previous);
        if (image == nullptr)
            return {};

        const auto channel = [] (unsigned long pixel, unsigned long mask) -> juce::uint8
        {
            if (mask == 0)
                return 0;
            int shift = 0;
            while (((mask >> shift) & 1) == 0)
                ++shift;
            const auto maximum = mask >> shift;
            return (juce::uint8) (((pixel & mask) >> shift) * 255 / maximum);
        };
        juce::Image colours (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto pixel = image->f.get_pixel (image, x, y);
                colours.setPixelAt (x, y, juce::Colour (channel (pixel, image->red_mask), channel (pixel, image->green_mask),
                                                        channel (pixel, image->blue_mask)));
            }
        image->f.destroy_image (image);
        return colours;
    }

    // Presses and releases the left button where the pointer rests, if it rests at `position`
    // in `window` and no other window covers it there; false when it does not. The look and the
    // click are made under a server grab, so no window can appear over the spot in between.
    bool clickIfPointerAt (unsigned long window, juce::Point<int> position, unsigned int button = 1)
    {
        grabServer (display);
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
        unsigned int mask = 0;
        const bool onTop = queryPointer (display, defaultRootWindow (display), &root, &child, &rootX, &rootY,
                                         &windowX, &windowY, &mask) != 0
                           && child == window;
        const bool over = onTop
                          && queryPointer (display, window, &root, &child, &rootX, &rootY, &windowX, &windowY, &mask) != 0
                          && juce::Point<int> (windowX, windowY) == position;
        if (over)
        {
            fakeButtonEvent (display, button, 1, 0);
            fakeButtonEvent (display, button, 0, 0);
        }
        ungrabServer (display);
        sync (display, 0);
        return over;
    }

private:
    void* handle = nullptr;
    void* testHandle = nullptr;
    Display* display = nullptr;
    Display* (*openDisplay) (const char*) = nullptr;
    int (*closeDisplay) (Display*) = nullptr;
    Atom (*internAtom) (Display*, const char*, int) = nullptr;
    int (*sendEvent) (Display*, Window, int, long, XEvent*) = nullptr;
    int (*flush) (Display*) = nullptr;
    int (*sync) (Display*, int) = nullptr;
    int (*grabServer) (Display*) = nullptr;
    int (*ungrabServer) (Display*) = nullptr;
    Window (*defaultRootWindow) (Display*) = nullptr;
    int (*queryPointer) (Display*, Window, Window*, Window*, int*, int*, int*, int*, unsigned int*) = nullptr;
    int (*fakeButtonEvent) (Display*, unsigned int, int, unsigned long) = nullptr;
    XImage* (*getImage) (Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int) = nullptr;
    XErrorHandler (*setErrorHandler) (XErrorHandler) = nullptr;
    int (*queryTree) (Display*, Window, Window*, Window*, Window**, unsigned int*) = nullptr;
    int (*getWindowAttributes) (Display*, Window, XWindowAttributes*) = nullptr;
    int (*translateCoordinates) (Display*, Window, Window, int, int, int*, int*, Window*) = nullptr;
    int (*xFree) (void*) = nullptr;
    Atom protocols = 0;
    Atom deleteWindow = 0;
    Atom wakeMessage = 0;
};

// Asks `condition` every 100 ms until it holds or `timeoutMs` have passed; whether it held.
template <typename Condition>
bool waitUntil (int timeoutMs, Condition&& condition)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    for (;;)
    {
        if (condition())
            return true;
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        juce::Thread::sleep (100);
    }
}

// How many different colours the picture holds (up to `enough`).
inline int countColours (const juce::Image& image, int enough)
{
    std::set<juce::uint32> colours;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
        {
            colours.insert (pixels.getPixelColour (x, y).getARGB());
            if ((int) colours.size() >= enough)
                return enough;
        }
    return (int) colours.size();
}

// The same inside one rectangle of the picture, every pixel.
inline int countColoursIn (const juce::Image& image, juce::Rectangle<int> area, int enough)
{
    return countColours (image.getClippedImage (area.getIntersection (image.getBounds())), enough);
}

// The editor opens at its default 1200 x 750 inside the wrapper's frame (an equal border left,
// right and below, the title bar above). The piano roll fills the editor below its 48-px
// toolbar, 6 px in from the other edges. The rectangle is in the window's own coordinates.
inline juce::Rectangle<int> rollInWindow (int windowWidth, int windowHeight)
{
    const int border = (windowWidth - 1200) / 2;
    return { border + 6, windowHeight - border - 750 + 48, 1188, 750 - 48 - 6 };
}

// Two-beat notes of pure red at (note number, start beat): red stands out on the screen.
inline std::vector<NoteData> redNotes (std::initializer_list<std::pair<int, double>> placed)
{
    std::vector<NoteData> notes;
    for (const auto& [number, start] : placed)
    {
        NoteData note;
        note.noteNumber = number;
        note.startBeat = start;
        note.lengthBeats = 2.0;
        note.customColour = true;
        note.colourA = note.colourB = 0xffff0000u;
        notes.push_back (note);
    }
    return notes;
}

// The piano roll's note area in the picture (right of the keyboard, below the playback bar and
// the ruler, above the lane's tab bar), or the part of it from `fromShare` to `toShare` of its
// width (a dialog may stand at the roll's right).
inline juce::Rectangle<int> noteArea (const juce::Image& picture, float fromShare = 0.0f, float toShare = 1.0f)
{
    const auto roll = rollInWindow (picture.getWidth(), picture.getHeight());
    const auto notes = roll.withTrimmedLeft (40).withTrimmedTop (70).withTrimmedBottom (34).getIntersection (picture.getBounds());
    const auto x = [&] (float share) { return notes.getX() + (int) ((float) notes.getWidth() * share); };
    return notes.withLeft (x (fromShare)).withRight (x (toShare));
}

// The red of the notes the tests draw, and the lighter red a selected one is drawn in: red stays
// high, green and blue rise.
inline bool isRed (juce::Colour c) { return c.getRed() > 170 && c.getGreen() < 100 && c.getBlue() < 100; }

inline bool isLighterRed (juce::Colour c)
{
    return c.getRed() > 200 && c.getGreen() > 60 && c.getBlue() > 60 && c.getGreen() < 180 && c.getBlue() < 180;
}

// The share of the pixels in a rectangle of the picture that are of a colour.
inline double share (const juce::Image& picture, juce::Rectangle<int> band, bool (*of) (juce::Colour))
{
    band = band.getIntersection (picture.getBounds());
    if (band.isEmpty())
        return 0.0;
    int count = 0;
    for (int y = band.getY(); y < band.getBottom(); ++y)
        for (int x = band.getX(); x < band.getRight(); ++x)
            if (of (picture.getPixelAt (x, y)))
                ++count;
    return (double) count / (double) band.getWidth() / (double) band.getHeight();
}

// Whether the red notes in the left `widthShare` of the note area show selected: drawn in the
// lighter red, with little red left (a selected note's edge is a darker red; one note of two
// left unselected leaves as much red as lighter red).
inline bool redNotesShowSelected (const juce::Image& picture, float widthShare = 1.0f)
{
    if (! picture.isValid())
        return false;
    const auto notes = noteArea (picture, 0.0f, widthShare);
    const double lighter = share (picture, notes, isLighterRed), red = share (picture, notes, isRed);
    return lighter * (double) notes.getWidth() * (double) notes.getHeight() > 100.0 && red < lighter / 4.0;
}

// The topmost row of red pixels in the piano roll's note area, or in the part of it from
// `fromShare` to `widthShare` of its width; -1 when none.
inline int topOfRed (const juce::Image& picture, float widthShare = 1.0f, float fromShare = 0.0f)
{
    if (! picture.isValid())
        return -1;
    const auto notes = noteArea (picture, fromShare, widthShare);
    for (int py = notes.getY(); py < notes.getBottom(); ++py)
        for (int px = notes.getX(); px < notes.getRight(); ++px)
        {
            const auto c = picture.getPixelAt (px, py);
            if (c.getRed() > 200 && c.getGreen() < 140 && c.getBlue() < 140)
                return py;
        }
    return -1;
}

// The window's picture, and how much of the editor it shows painted.
struct PaintedWindow
{
    juce::Image picture;
    int colours = 0;     // in the whole window, up to 8
    int barColours = 0;  // in the piano roll's playback bar, up to 6
    int tabColours = 0;  // in the lane's tab bar, up to 4

    // Whether the window is blank or the roll's playback bar or lane tabs are still unpainted.
    bool isComplete() const { return colours >= 8 && barColours >= 6 && tabColours >= 4; }
};
} // namespace standalone

// The built program, the X display and a private home folder (removed afterwards) for a run.
class StandaloneWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (program.existsAsFile()) << program.getFullPathName();
        ASSERT_TRUE (screen.isReady()) << "the test's own X server (Xvfb) did not start";
        ASSERT_TRUE (x.isReady()) << "cannot reach the X display " << screen.name;
        x.createWindowManagerAtoms();
        ASSERT_TRUE (home.getChildFile (".config").createDirectory().wasOk());
    }

    void TearDown() override { home.deleteRecursively(); }

    // A shell command that talks to the test's display.
    std::string onDisplay (const std::string& command) const { return "DISPLAY=" + screen.name + " " + command; }

    // Starts the program and finds its window, by its process and its name.
    void startAndFindWindow (unsigned long& windowId)
    {
        ASSERT_TRUE (child.start (program, screen.name, home, log));
        // The framework opens and closes windows of its own meanwhile; a window that goes away
        // while xdotool walks the tree makes that one search fail, so it is asked again.
        int searchExit = 1;
        std::string found;
        const auto deadline = juce::Time::getMillisecondCounter() + 60000;
        while (juce::Time::getMillisecondCounter() < deadline && child.isRunning())
        {
            found = standalone::runCommand (onDisplay ("xdotool search --onlyvisible --pid " + std::to_string (child.pid)
                                                       + " --name Kestrelune 2>/dev/null"),
                                            &searchExit);
            if (searchExit == 0 && ! found.empty())
                break;
            juce::Thread::sleep (200);
        }
        ASSERT_EQ (0, searchExit) << "no window appeared\n" << logText();
        windowId = std::stoul (found.substr (0, found.find ('\n')));
    }

    // The program's shown windows (its main window, menus, dialogs of their own); empty when the
    // search failed, as it may while a window goes away during it.
    std::set<unsigned long> programWindows()
    {
        int searchExit = 1;
        const auto found = standalone::runCommand (onDisplay ("xdotool search --onlyvisible --pid " + std::to_string (child.pid)
                                                              + " '' 2>/dev/null"),
                                                   &searchExit);
        std::set<unsigned long> windows;
        if (searchExit != 0)
            return windows;
        const auto text = juce::String (found);
        for (const auto& line : juce::StringArray::fromLines (text))
            if (line.trim().containsOnly ("0123456789") && line.trim().isNotEmpty())
                windows.insert (std::stoul (line.trim().toStdString()));
        return windows;
    }

    // A picture of the window as the X server holds it now; invalid when it could not be taken.
    // Read by the test itself: the screenshot tool it used before was seen on a busy display
    // stuck waiting for an event inside its capture while the server served no other client.
    juce::Image photograph (unsigned long windowId)
    {
        const auto place = x.placeOnScreen (windowId);
        return place.isEmpty() ? juce::Image() : x.readWindowArea (windowId, place.withZeroOrigin());
    }

    // Photographs the window until it shows more than an empty background and the piano roll's
    // playback bar and the lane's tab bar are painted: the editor may still be painting its first
    // frames, for seconds on a loaded machine. The playback bar is the roll's top 44 px, the
    // lane's tab bar its bottom 34 px, whose label and arrow sit left of the status line; each
    // draws text and controls, so neither is one flat band.
    standalone::PaintedWindow waitUntilPainted (unsigned long windowId)
    {
        using namespace standalone;
        PaintedWindow w;
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;
        while (! w.isComplete() && juce::Time::getMillisecondCounter() < deadline)
        {
            juce::Thread::sleep (300);
            w.picture = photograph (windowId);
            if (! w.picture.isValid())
                continue;
            w.colours = countColours (w.picture, 8);
            if (w.picture.getWidth() >= 1200 && w.picture.getHeight() >= 750)
            {
                const auto roll = rollInWindow (w.picture.getWidth(), w.picture.getHeight());
                w.barColours = countColoursIn (w.picture, { roll.getX(), roll.getY() + 4, 600, 36 }, 6);
                w.tabColours = countColoursIn (w.picture, { roll.getX(), roll.getBottom() - 30, 96, 26 }, 4);
            }
        }
        return w;
    }

    // What a failure needs explained: where the window is, where the pointer is and what lies
    // under it, which windows cover it, and a picture of the whole screen (and of `window`, the
    // picture the test compared against, when given), kept in the working folder.
    std::string describeScreen (unsigned long windowId, const juce::Image& window = {})
    {
        const auto name = juce::String ("StandaloneWindow-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()
                          + "-" + juce::String (getpid());
        const auto folder = juce::File::getCurrentWorkingDirectory();
        const auto writePicture = [] (const juce::Image& picture, const juce::File& file)
        {
            juce::FileOutputStream out (file);
            return picture.isValid() && out.openedOk() && out.setPosition (0) && out.truncate().wasOk()
                   && juce::PNGImageFormat().writeImageToStream (picture, out);
        };
        const auto screenShot = folder.getChildFile (name + "-screen.png");
        const bool screenSaved = writePicture (x.readWindowArea (x.root(), x.placeOnScreen (x.root())), screenShot);

        std::string text = "window " + std::to_string (windowId) + " at " + x.placeOnScreen (windowId).toString().toStdString()
                           + " on display " + screen.name + "\npointer: "
                           + standalone::runCommand (onDisplay ("xdotool getmouselocation 2>&1"));
        for (const auto& [id, place] : x.windowsAbove (windowId))
            text += "covered by window " + std::to_string (id) + " at " + place.toString().toStdString() + "\n";
        text += "screen: " + (screenSaved ? screenShot.getFullPathName().toStdString() : std::string ("(none)")) + "\n";
        const auto before = folder.getChildFile (name + "-window-before.png");
        if (writePicture (window, before))
            text += "window before: " + before.getFullPathName().toStdString() + "\n";
        return text;
    }

    // Closes the window as a window manager would; the wrapper saves the state and quits.
    // The program is woken while it is waited for (see XLibrary::wake).
    void closeAndWaitForExit (unsigned long windowId, int& exitCode)
    {
        ASSERT_TRUE (x.requestClose (windowId));
        bool exited = false;
        for (int waited = 0; waited < 60000 && ! exited; waited += 500)
        {
            exited = child.waitForExit (500, exitCode);
            if (! exited)
                x.wake (windowId);
        }
        ASSERT_TRUE (exited) << "the program did not quit\n" << logText();
    }

    // Waits as standalone::waitUntil does, waking the program before each look (see
    // XLibrary::wake): what the test typed or clicked is handled even when nothing else comes.
    template <typename Condition>
    bool waitForProgram (unsigned long windowId, int timeoutMs, Condition&& condition)
    {
        return standalone::waitUntil (timeoutMs, [&]
        {
            x.wake (windowId);
            return condition();
        });
    }

    // Where the framework's standalone wrapper keeps its device choice and the saved state.
    juce::File stateFile() const { return home.getChildFile (".config").getChildFile ("Kestrelune.settings"); }

    // The processor's state block as the wrapper saved it, under "filterState"; empty when
    // there is none.
    juce::MemoryBlock savedState() const
    {
        juce::MemoryBlock state;
        if (stateFile().existsAsFile())
        {
            juce::PropertiesFile properties (stateFile(), juce::PropertiesFile::Options());
            if (! state.fromBase64Encoding (properties.getValue ("filterState")))
                state.reset();
        }
        return state;
    }

    // How a step of a test went: whether its effect showed, and how many times it was made.
    struct StepOutcome
    {
        bool shown = false;
        int made = 0;
    };

    // Makes one step of a test (a key, a click) and waits until `shown` sees its effect, waking the
    // program meanwhile (see XLibrary::wake); should the effect not show within `patienceMs`, makes
    // the step again, until the step's own `deadlineMs` has passed. On a busy machine a key or a
    // click can be lost on the way: the first keys typed after the window shows were seen to go
    // nowhere, even with the window holding the X server's keyboard and the program woken, and
    // the same keys typed again to do their work. A step that reached the program and waits
    // unread is handled once the program is woken, well within the patience.
    //
    // The effect is looked for before each step, so a step is never made again once it showed. A
    // step whose second time would do more than the first (a key that moves the notes again or
    // opens a second dialog) first looks for the state the first one would have left and returns
    // false while it shows; so does a step that cannot be made yet (the pointer not yet over the
    // window). It is asked again shortly, the program woken meanwhile.
    template <typename Step, typename Shown>
    StepOutcome repeatUntilShown (unsigned long windowId, int deadlineMs, Step&& step, Shown&& shown, int patienceMs = 5000)
    {
        StepOutcome outcome;
        const auto start = juce::Time::getMillisecondCounter();
        const auto left = [&] { return deadlineMs - (int) (juce::Time::getMillisecondCounter() - start); };
        while (! (outcome.shown = shown()) && left() > 0)
        {
            if (! step())
            {
                x.wake (windowId);
                juce::Thread::sleep (200);
                continue;
            }
            ++outcome.made;
            if ((outcome.shown = waitForProgram (windowId, std::max (0, std::min (patienceMs, left())), shown)))
                break;
        }
        return outcome;
    }

    // Ctrl+A typed into the window until the red notes in the left `widthShare` of the roll show
    // selected; a second Ctrl+A selects what the first did.
    StepOutcome selectAllRedNotes (unsigned long windowId, float widthShare = 1.0f)
    {
        return repeatUntilShown (windowId, 20000, [&] { return typeIntoWindow (windowId, "ctrl+a"); },
                                 [&] { return standalone::redNotesShowSelected (photograph (windowId), widthShare); });
    }

    // Types keys (xdotool's names, one after another) into whichever window has the X server's
    // keyboard; false when xdotool could not.
    bool typeKeys (const std::string& keys) { return runXdotool ("key --delay 50 " + keys); }

    // The same into the window, once it has the X server's keyboard, as a window manager gives it
    // to a window it shows.
    bool typeIntoWindow (unsigned long windowId, const std::string& keys)
    {
        return runXdotool ("windowfocus --sync " + std::to_string (windowId) + " key --delay 50 " + keys);
    }

    bool runXdotool (const std::string& arguments)
    {
        int exitCode = -1;
        standalone::runCommand (onDisplay ("timeout 10 xdotool " + arguments + " 2>/dev/null"), &exitCode);
        return exitCode == 0;
    }

    // The notes the program saved as it quit, by start beat.
    std::vector<NoteData> savedNotesByStart()
    {
        auto notes = savedNotes();
        std::sort (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b) { return a.startBeat < b.startBeat; });
        return notes;
    }

    // Writes a document of these notes where the wrapper reads its state at start-up.
    void writeDocument (const std::vector<NoteData>& notes)
    {
        KestreluneAudioProcessor processor;
        for (const auto& note : notes)
            processor.noteStore.addNote (note);
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        juce::PropertiesFile properties (stateFile(), juce::PropertiesFile::Options());
        properties.setValue ("filterState", state.toBase64Encoding());
        ASSERT_TRUE (properties.saveIfNeeded());
    }

    // The notes of the document the program saved, read back by a processor of the test's own;
    // empty when it saved none.
    NoteList savedNotes() const
    {
        const auto state = savedState();
        if (state.getSize() <= 8)
            return {};
        KestreluneAudioProcessor restored;
        restored.setStateInformation (state.getData(), (int) state.getSize());
        return restored.noteStore.getNotes();
    }

    std::string logText() const { return "program output:\n" + log.loadFileAsString().getLastCharacters (4000).toStdString(); }

    const juce::File program { KESTRELUNE_STANDALONE_PATH };
    standalone::PrivateDisplay screen;
    standalone::XLibrary x { screen.name };
    juce::TemporaryFile folderHolder;
    const juce::File home = folderHolder.getFile();
    const juce::File log = home.getChildFile ("program.log");
    standalone::ChildProgram child;
};
