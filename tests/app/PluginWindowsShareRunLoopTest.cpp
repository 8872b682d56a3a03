#include <gtest/gtest.h>

// The framework's X11 symbol table, to play the host: windows on a connection of its own.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "engine/Processor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor", "-Wzero-as-null-pointer-constant")
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <public.sdk/source/common/memorystream.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#if JUCE_LINUX || JUCE_BSD
namespace
{
using namespace Steinberg;

// A host's run loop, one for every plug-in window, as hosts with a single run loop give it:
// it keeps the event handlers and timers the plug-ins register and calls them when their file
// descriptors are ready or their time has come. It lives on the test's stack; references are
// not counted.
class HostRunLoop final : public Linux::IRunLoop
{
public:
    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        if (handler == nullptr)
            return kInvalidArgument;
        handlers.push_back ({ handler, fd });
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        if (handler == nullptr)
            return kInvalidArgument;
        handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [handler] (const auto& h) { return h.handler == handler; }),
                        handlers.end());
        return kResultTrue;
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        if (handler == nullptr || milliseconds == 0)
            return kInvalidArgument;
        timers.push_back ({ handler, std::chrono::milliseconds (milliseconds), Clock::now() + std::chrono::milliseconds (milliseconds) });
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        timers.erase (std::remove_if (timers.begin(), timers.end(), [handler] (const auto& t) { return t.handler == handler; }),
                      timers.end());
        return kResultTrue;
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            *object = static_cast<Linux::IRunLoop*> (this);
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    // What is registered now: event handlers (with their descriptors) and timers.
    size_t registeredCount() const { return handlers.size() + timers.size(); }

    // Runs the loop for `duration`: ready descriptors call their handlers, due timers fire. A
    // call may register or unregister (the framework re-registers when its descriptors change),
    // so each round works from a copy and skips what went meanwhile.
    void runFor (std::chrono::milliseconds duration)
    {
        const auto end = Clock::now() + duration;
        while (Clock::now() < end)
        {
            std::vector<pollfd> fds;
            for (const auto& h : handlers)
                fds.push_back ({ h.fd, POLLIN, 0 });

            const auto untilEnd = std::chrono::duration_cast<std::chrono::milliseconds> (end - Clock::now()).count();
            const auto wait = (int) std::clamp<long long> (untilEnd, 0, 5);
            if (fds.empty())
                ::poll (nullptr, 0, wait);
            else
                ::poll (fds.data(), fds.size(), wait);

            const auto registered = handlers;
            for (const auto& ready : fds)
                if ((ready.revents & (POLLIN | POLLERR | POLLHUP)) != 0)
                    for (const auto& h : registered)
                        if (h.fd == ready.fd && isRegistered (h))
                            h.handler->onFDIsSet (h.fd);

            // A timer that unregisters itself shifts the later ones down; they fire next round.
            const auto now = Clock::now();
            for (size_t i = 0; i < timers.size(); ++i)
                if (timers[i].due <= now)
                {
                    timers[i].due = now + timers[i].interval;
                    timers[i].handler->onTimer();
                }
        }
    }

private:
    using Clock = std::chrono::steady_clock;
    struct Handler
    {
        Linux::IEventHandler* handler;
        Linux::FileDescriptor fd;
    };
    struct Timer
    {
        Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        Clock::time_point due;
    };

    bool isRegistered (const Handler& h) const
    {
        return std::any_of (handlers.begin(), handlers.end(), [&h] (const auto& r) { return r.handler == h.handler && r.fd == h.fd; });
    }

    std::vector<Handler> handlers;
    std::vector<Timer> timers;
};

// The host's frame around one plug-in window: it hands out the shared run loop and grants the
// sizes the plug-in asks for.
class HostFrame final : public IPlugFrame
{
public:
    explicit HostFrame (HostRunLoop& loop) : runLoop (loop) {}

    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
    {
        if (view == nullptr || newSize == nullptr)
            return kInvalidArgument;
        return view->onSize (newSize);
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
        {
            *object = static_cast<Linux::IRunLoop*> (&runLoop);
            return kResultOk;
        }
        if (FUnknownPrivate::iidEqual (iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            *object = static_cast<IPlugFrame*> (this);
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    HostRunLoop& runLoop;
};

// The host's own windows that the plug-in's windows go into, on a connection of the host's own,
// and what the X server shows of them. Other test programs open windows on the same display, at
// its corner: these stay clear of it and are raised before they are read.
class HostWindows
{
public:
    // The framework's window system loads the X library's symbols as it starts.
    HostWindows()
        : x (juce::XWindowSystem::getInstance() != nullptr ? juce::X11Symbols::getInstance() : nullptr),
          display (x != nullptr ? x->xOpenDisplay (nullptr) : nullptr)
    {
    }

    ~HostWindows()
    {
        if (display == nullptr)
            return;
        for (const auto window : windows)
            x->xDestroyWindow (display, window);
        x->xCloseDisplay (display);
    }

    bool isOpen() const { return display != nullptr; }

    // The `index`th of two places side by side, on the screen whatever its size, clear of its corner.
    juce::Rectangle<int> place (int index) const
    {
        XWindowAttributes screen {};
        x->xGetWindowAttributes (display, x->xDefaultRootWindow (display), &screen);
        return { screen.width / 20 + index * screen.width / 2, screen.height / 4, screen.width * 2 / 5, screen.height / 2 };
    }

    ::Window create (juce::Rectangle<int> place)
    {
        XSetWindowAttributes attributes {};
        attributes.background_pixel = 0;
        const auto window = x->xCreateWindow (display, x->xDefaultRootWindow (display), place.getX(), place.getY(),
                                              (unsigned) place.getWidth(), (unsigned) place.getHeight(), 0, CopyFromParent,
                                              InputOutput, nullptr, CWBackPixel, &attributes);
        windows.push_back (window);
        x->xMapWindow (display, window);
        x->xSync (display, False);
        return window;
    }

    void destroy (::Window window)
    {
        x->xDestroyWindow (display, window);
        x->xSync (display, False);
        windows.erase (std::remove (windows.begin(), windows.end(), window), windows.end());
    }

    // Above any other program's window; what that uncovers shows once the plug-in paints it again.
    void raise (::Window window)
    {
        x->xMapRaised (display, window);
        x->xSync (display, False);
    }

    // The window's pixels as the server holds them now, raised first.
    std::vector<unsigned long> read (::Window window)
    {
        raise (window);
        XWindowAttributes attributes {};
        x->xGetWindowAttributes (display, window, &attributes);
        std::vector<unsigned long> pixels;
        if (auto* image = x->xGetImage (display, window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap))
        {
            pixels.reserve ((size_t) (attributes.width * attributes.height));
            for (int py = 0; py < attributes.height; ++py)
                for (int px = 0; px < attributes.width; ++px)
                    pixels.push_back (image->f.get_pixel (image, px, py));
            x->xDestroyImage (image);
        }
        return pixels;
    }

private:
    juce::X11Symbols* x;
    ::Display* display;
    std::vector<::Window> windows;
};

size_t differingPixels (const std::vector<unsigned long>& a, const std::vector<unsigned long>& b)
{
    if (a.size() != b.size())
        return std::max (a.size(), b.size());
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        count += a[i] != b[i] ? 1 : 0;
    return count;
}

// Runs the loop in short rounds until `done` holds or `limit` has passed; whether it held.
bool runUntil (HostRunLoop& loop, std::chrono::milliseconds limit, const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (! done())
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        loop.runFor (std::chrono::milliseconds (50));
    }
    return true;
}

template <typename Interface>
struct Releaser
{
    void operator() (Interface* object) const { object->release(); }
};
template <typename Interface>
using ComPtr = std::unique_ptr<Interface, Releaser<Interface>>;

template <typename Interface>
ComPtr<Interface> queryFrom (FUnknown* object)
{
    void* found = nullptr;
    if (object == nullptr || object->queryInterface (Interface::iid, &found) != kResultOk)
        return nullptr;
    return ComPtr<Interface> (static_cast<Interface*> (found));
}

// The built Kestrelune.vst3's module, opened as a host opens it, and its factory.
class Vst3Module
{
public:
    Vst3Module()
    {
        juce::Array<juce::File> binaries;
        juce::File (KESTRELUNE_VST3_PATH).getChildFile ("Contents").findChildFiles (binaries, juce::File::findFiles, true, "*.so");
        if (binaries.isEmpty())
            return;

        // Never closed: the framework's other hosting in this process may hold the same module.
        auto* handle = dlopen (binaries[0].getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;

        using Entry = bool (*) (void*);
        using Exit = bool (*)();
        using GetFactory = IPluginFactory* (PLUGIN_API*) ();
        auto entry = reinterpret_cast<Entry> (dlsym (handle, "ModuleEntry"));
        auto getFactory = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory"));
        if (entry == nullptr || getFactory == nullptr || ! entry (handle))
            return;
        exit = reinterpret_cast<Exit> (dlsym (handle, "ModuleExit"));
        factory.reset (getFactory());
    }

    ~Vst3Module()
    {
        factory.reset();
        if (exit != nullptr)
            exit();
    }

    bool isLoaded() const { return factory != nullptr; }

    // A new object of the first of the factory's classes that `wanted` picks, as `Interface`.
    template <typename Interface>
    ComPtr<Interface> create (const std::function<bool (const PClassInfo&)>& wanted)
    {
        for (int32 i = 0; i < factory->countClasses(); ++i)
        {
            PClassInfo info;
            void* object = nullptr;
            if (factory->getClassInfo (i, &info) == kResultOk && wanted (info)
                && factory->createInstance (info.cid, Interface::iid, &object) == kResultOk)
                return ComPtr<Interface> (static_cast<Interface*> (object));
        }
        return nullptr;
    }

private:
    bool (*exit)() = nullptr;
    ComPtr<IPluginFactory> factory;
};

// One instance as a host holds it: component and controller connected, and its editor's view
// attached to a host window through a frame that gives it the shared run loop.
class Instance
{
public:
    Instance (Vst3Module& module, HostRunLoop& loop) : frame (loop)
    {
        component = module.create<Vst::IComponent> ([] (const PClassInfo& c) { return std::strcmp (c.category, kVstAudioEffectClass) == 0; });
        if (component == nullptr || component->initialize (nullptr) != kResultOk)
            return;
        TUID controllerId {};
        if (component->getControllerClassId (controllerId) != kResultOk)
            return;
        controller = module.create<Vst::IEditController> ([&controllerId] (const PClassInfo& c) { return FUnknownPrivate::iidEqual (c.cid, controllerId); });
        if (controller == nullptr || controller->initialize (nullptr) != kResultOk)
            return;

        componentPoint = queryFrom<Vst::IConnectionPoint> (component.get());
        controllerPoint = queryFrom<Vst::IConnectionPoint> (controller.get());
        if (componentPoint == nullptr || controllerPoint == nullptr)
            return;
        componentPoint->connect (controllerPoint.get());
        controllerPoint->connect (componentPoint.get());

        view.reset (controller->createView (Vst::ViewType::kEditor));
        if (view != nullptr)
            view->setFrame (&frame);
    }

    ~Instance()
    {
        close();
        view.reset();
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint.get());
            controllerPoint->disconnect (componentPoint.get());
        }
        if (controller != nullptr)
            controller->terminate();
        if (component != nullptr)
            component->terminate();
    }

    bool hasView() const { return view != nullptr; }

    bool open (::Window parent)
    {
        attached = view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) == kResultTrue
                   && view->attached (reinterpret_cast<void*> (parent), kPlatformTypeX11EmbedWindowID) == kResultTrue;
        return attached;
    }

    // What a host does when the user closes the plug-in's window.
    void close()
    {
        if (! attached)
            return;
        view->removed();
        view->setFrame (nullptr);
        attached = false;
    }

    // A host restoring a saved document into the instance.
    bool restore (const juce::MemoryBlock& document)
    {
        auto* stream = new MemoryStream();
        int32 written = 0;
        stream->write (const_cast<void*> (document.getData()), (int32) document.getSize(), &written);
        stream->seek (0, IBStream::kIBSeekSet, nullptr);
        const auto result = component->setState (stream);
        stream->release();
        return result == kResultOk;
    }

private:
    HostFrame frame;
    ComPtr<Vst::IComponent> component;
    ComPtr<Vst::IEditController> controller;
    ComPtr<Vst::IConnectionPoint> componentPoint, controllerPoint;
    ComPtr<IPlugView> view;
    bool attached = false;
};

// A document whose notes cover every pitch over the first bars, so wherever the roll looks,
// a window that shows it changes.
juce::MemoryBlock documentFullOfNotes()
{
    std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
    auto* processor = dynamic_cast<KestreluneAudioProcessor*> (created.get());
    juce::MemoryBlock saved;
    if (processor == nullptr)
        return saved;
    for (int number = 0; number < 128; ++number)
    {
        NoteData note;
        note.noteNumber = number;
        note.startBeat = (number % 4) * 0.5;
        note.lengthBeats = 32.0;
        processor->noteStore.addNote (note);
    }
    processor->getStateInformation (saved);
    return saved;
}

struct ClosingOrder
{
    const char* name;
    int closedFirst; // which of the two windows the user closes
};

void PrintTo (const ClosingOrder& order, std::ostream* out)
{
    *out << order.name;
}

class PluginWindowsShareRunLoop : public ::testing::TestWithParam<ClosingOrder>
{
};
} // namespace

// Two instances of the plug-in in one host, both windows open on the host's one run loop: the
// user closes either window, and the other keeps running: its handlers stay registered with the
// run loop, and a document the host restores into it shows in its window.
TEST_P (PluginWindowsShareRunLoop, ClosingOneWindowKeepsTheOtherRunning)
{
    HostWindows host;
    ASSERT_TRUE (host.isOpen());
    Vst3Module module;
    ASSERT_TRUE (module.isLoaded()) << KESTRELUNE_VST3_PATH;

    const auto document = documentFullOfNotes();
    ASSERT_GT (document.getSize(), 0u);

    HostRunLoop runLoop;
    std::vector<std::unique_ptr<Instance>> instances;
    std::vector<::Window> windows;
    std::vector<std::vector<unsigned long>> blank;
    for (int i = 0; i < 2; ++i)
    {
        instances.push_back (std::make_unique<Instance> (module, runLoop));
        ASSERT_TRUE (instances.back()->hasView()) << i;
        windows.push_back (host.create (host.place (i)));
        blank.push_back (host.read (windows.back()));
        ASSERT_FALSE (blank.back().empty()) << i;
    }
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE (instances[(size_t) i]->open (windows[(size_t) i])) << i;

    // Both windows draw themselves through the shared loop.
    const auto bothDrawn = [&]
    {
        return differingPixels (host.read (windows[0]), blank[0]) > 0 && differingPixels (host.read (windows[1]), blank[1]) > 0;
    };
    ASSERT_TRUE (runUntil (runLoop, std::chrono::seconds (20), bothDrawn));
    ASSERT_GT (runLoop.registeredCount(), 0u);

    const auto closed = (size_t) GetParam().closedFirst;
    const auto kept = 1 - closed;
    instances[closed]->close();
    host.destroy (windows[closed]);
    host.raise (windows[kept]);
    runLoop.runFor (std::chrono::milliseconds (300));

    // The framework's windows register their file descriptors (and no timers) with the loop.
    EXPECT_GT (runLoop.registeredCount(), 0u) << "the open window's handlers left the run loop";

    const auto before = host.read (windows[kept]);
    ASSERT_TRUE (instances[kept]->restore (document));

    // The notes cover the roll: a window that runs shows them over a good part of its area.
    const auto area = before.size();
    const auto shown = [&] { return differingPixels (host.read (windows[kept]), before) >= area / 20; };
    EXPECT_TRUE (runUntil (runLoop, std::chrono::seconds (10), shown))
        << differingPixels (host.read (windows[kept]), before) << " of " << area << " pixels changed";
}

INSTANTIATE_TEST_SUITE_P (Orders, PluginWindowsShareRunLoop,
                          ::testing::Values (ClosingOrder { "FirstOpenedClosed", 0 }, ClosingOrder { "SecondOpenedClosed", 1 }),
                          [] (const auto& row) { return std::string (row.param.name); });
#endif
