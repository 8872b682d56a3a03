#include "engine/Numbers.h"

#include "engine/Shape.h"

// engine/Shapes.cpp has dead functions of the same names as these two live ones.
namespace
{
// Live: startBeatOf holds it inlined. Its out-of-line copy, which only a table nothing reads
// names, the linker drops.
int endBeatOf (int x)
{
    return x + 16;
}
} // namespace

int (*endBeatTable[]) (int) = { endBeatOf };

// Live: the linker keeps its copy.
[[gnu::noinline]] static int startBeatOf (int x)
{
    return endBeatOf (x * 4 - 3);
}

int liveNumber (int x)
{
    return startBeatOf (x) + 1;
}

// In an object the programs take: the linker drops its section.
int deadInNumbers (int x)
{
    return onlyDeadCallers (x) + 2;
}
