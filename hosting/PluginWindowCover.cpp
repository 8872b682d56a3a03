/*
 * Calls setPluginWindowHidden only when the set of open overlays turns from empty to filled or
 * back, so repeated or unknown reports change nothing.
 */
#include "hosting/PluginWindowCover.h"

void PluginWindowCover::opened (const void* overlay)
{
    const bool first = open.empty();
    if (! open.insert (overlay).second)
        return;

    if (first && setPluginWindowHidden)
        setPluginWindowHidden (true);
}

void PluginWindowCover::closed (const void* overlay)
{
    if (open.erase (overlay) == 0)
        return;

    if (open.empty() && setPluginWindowHidden)
        setPluginWindowHidden (false);
}
