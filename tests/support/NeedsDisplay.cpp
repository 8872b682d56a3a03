#include "tests/support/NeedsDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

bool test_display::available()
{
    // The framework lists the screens of its X display; it lists none when it has no display
    // (it also tries ":0" when DISPLAY is not set, and finds none when the display given does
    // not answer).
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
