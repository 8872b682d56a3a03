/*
 * Adds up calls into the engine, which makes the functions they use live.
 */
#include "app/PluginEntry.h"

#include "engine/Numbers.h"
#include "engine/Shape.h"

int pluginEntry (int x)
{
    constexpr int slots = tableSize();
    const Shape shape { x, x + 1 };
    return liveNumber (x) + shape.area() + keptOutOfLine (x) + viaTemplate (x) + slots;
}
