#pragma once

int liveInShapes (int x);

struct Shape
{
    int width = 0;
    int height = 0;

    // The plug-in calls it; the compiler inlines every call.
    int area() const { return width * height; }
    // Nothing calls it.
    int perimeter() const { return 2 * (width + height); }
    // Only a dead function calls it, and holds it inlined.
    int drawnOnlyByDeadCode() const { return width - height; }
};

// The plug-in calls it; the linker keeps its one out-of-line copy.
[[gnu::noinline]] inline int keptOutOfLine (int x)
{
    return liveInShapes (x) * 2;
}

// Dead functions in two objects the programs take call it: the linker keeps one copy of it to
// drop, and discards the other without a word.
[[gnu::noinline]] inline int onlyDeadCallers (int x)
{
    return x * x - 1;
}

// Only an instantiation of a template calls it.
inline int helperOfTemplate (int x)
{
    return x ^ 3;
}

template <typename Value>
int viaTemplate (Value value)
{
    return helperOfTemplate ((int) value);
}

// Only constant expressions use it: the compiler evaluates it and never calls it.
constexpr int tableSize()
{
    return 4;
}

static_assert (tableSize() == 4);
