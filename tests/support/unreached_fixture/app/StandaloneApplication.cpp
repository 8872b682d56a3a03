/*
 * Feeds in the argument count, a value the compiler cannot know beforehand.
 */
#include "app/PluginEntry.h"

int main (int argc, char**)
{
    return pluginEntry (argc);
}
