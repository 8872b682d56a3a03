#include "tests/support/ForeignWindowErrors.h"

#include <atomic>
#include <mutex>

#include <dlfcn.h>

// Only the types (and the display's resource range): the X library is loaded at run time, as the
// framework itself does, so the same library and its one process-wide handler are shared.
#include <X11/Xlibint.h>

namespace foreign_window_errors
{
namespace
{
std::atomic<XErrorHandler> previousHandler { nullptr };
std::atomic<int> ignored { 0 };

// Every resource a connection creates carries the connection's base in the bits outside its mask.
bool createdThrough (Display* display, XID resource)
{
    const auto* connection = reinterpret_cast<const _XDisplay*> (display);
    return (resource & ~connection->resource_mask) == connection->resource_base;
}

int filter (Display* display, XErrorEvent* event)
{
    const bool aboutAWindow = event->error_code == BadWindow || event->error_code == BadDrawable;

    // Window 0 is never another program's: a request naming it is this program's own mistake.
    if (aboutAWindow && event->resourceid != 0 && ! createdThrough (display, event->resourceid))
    {
        ignored.fetch_add (1);
        return 0;
    }

    if (auto* previous = previousHandler.load())
        return previous (display, event);
    return 0;
}
} // namespace

void install()
{
    static std::once_flag once;
    std::call_once (once, []
    {
        auto* library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;

        using SetErrorHandler = XErrorHandler (*) (XErrorHandler);
        auto setErrorHandler = reinterpret_cast<SetErrorHandler> (dlsym (library, "XSetErrorHandler"));
        if (setErrorHandler == nullptr)
            return;

        // Xlib hands back its default handler when none was set, so "before" is never empty.
        previousHandler.store (setErrorHandler (filter));
    });
}

int ignoredCount()
{
    return ignored.load();
}
} // namespace foreign_window_errors
