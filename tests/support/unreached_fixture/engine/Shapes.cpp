#include "engine/Shape.h"

namespace
{
// Dead twins of engine/Numbers.cpp's live functions of the same names: only a table nothing
// reads takes their addresses, so the compiler keeps them and the linker drops them.
int endBeatOf (int x)
{
    return x - 16;
}
} // namespace

static int startBeatOf (int x)
{
    return x * 5 + 3;
}

int (*beatTable[]) (int) = { endBeatOf, startBeatOf };

int deadInShapes (int x)
{
    const Shape shape { x, 2 };
    return onlyDeadCallers (x) * shape.drawnOnlyByDeadCode();
}

int liveInShapes (int x)
{
    return x + 7;
}
