#pragma once

#include <functional>
#include <set>

// Keeps the hosted plug-in's native editor window hidden while any of the editor's overlays
// (the routing dialog, the MPE guides) is open. The native window sits above every component,
// so it must stay hidden until the last overlay has closed, whichever closes first.
class PluginWindowCover
{
public:
    // Hides (true) or shows again (false) the plug-in's window; set by the editor.
    std::function<void (bool hidden)> setPluginWindowHidden;

    // An overlay opened or closed; each overlay counts once however often it is reported.
    void opened (const void* overlay);
    void closed (const void* overlay);


private:
    std::set<const void*> open;
};
