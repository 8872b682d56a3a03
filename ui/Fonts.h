#pragma once

#include <juce_graphics/juce_graphics.h>

// The interface fonts, made from the typefaces embedded in the program. Each typeface is
// created on first use and kept for the life of the process; the returned font has the
// requested height (the framework keeps heights within 0.1..10000) and no extra spacing. The
// symbols a face lacks are drawn with the embedded symbol face (ui/SymbolFallback.h).

// Inter Regular: default text of panels and dialogs.
juce::Font getRegularFont (float height);

// Inter Bold: titles and labels.
juce::Font getBoldFont (float height);

// Inter Bold through a typeface object of its own: toolbar buttons, editor header, cards.
juce::Font getToolbarFont (float height);

// The pixel-style display face of the header's product name.
juce::Font getDisplayFont (float height);
