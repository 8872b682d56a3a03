#pragma once

#include <gtest/gtest.h>

// Tests that put real windows on the screen (message boxes, prompts, menus, choosers, a hosted
// plug-in's editor) need an X display: the framework cannot make a window without one, and some
// of its windows crash then. Such a test starts with SKIP_WITHOUT_DISPLAY(), so that a test
// program run by hand without a display skips it with a message instead (./scripts/test and the
// README's commands run the programs under xvfb-run, which gives them one).
namespace test_display
{
// True when the framework has a connection to an X display.
bool available();
} // namespace test_display

#define SKIP_WITHOUT_DISPLAY() \
    if (test_display::available()) {} else \
        GTEST_SKIP() << "needs an X display: run it under xvfb-run -a, as ./scripts/test does"
