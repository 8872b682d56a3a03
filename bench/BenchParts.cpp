#include "app/KestreluneParts.h"

// The benchmark program's processors get the program's own engines, as the deliverables' do.
// Installing stores a few function addresses, so it may run before main.
namespace
{
[[maybe_unused]] const bool partsInstalled = [] { installKestreluneParts(); return true; }();
}
