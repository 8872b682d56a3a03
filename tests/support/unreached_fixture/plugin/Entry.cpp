// Stands for the framework's plug-in wrapper: not one of the program's folders, and the only
// symbol the module exports.
#include "app/PluginEntry.h"

extern "C" __attribute__ ((visibility ("default"))) int fixturePluginEntry (int x)
{
    return pluginEntry (x);
}
