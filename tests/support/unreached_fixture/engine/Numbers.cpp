#include "engine/Numbers.h"

#include "engine/Shape.h"

int liveNumber (int x)
{
    return x * 3 + 1;
}

// In an object the programs take: the linker drops its section.
int deadInNumbers (int x)
{
    return onlyDeadCallers (x) + 2;
}
