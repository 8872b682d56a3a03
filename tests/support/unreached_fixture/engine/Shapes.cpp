#include "engine/Shape.h"

int deadInShapes (int x)
{
    const Shape shape { x, 2 };
    return onlyDeadCallers (x) * shape.drawnOnlyByDeadCode();
}

int liveInShapes (int x)
{
    return x + 7;
}
