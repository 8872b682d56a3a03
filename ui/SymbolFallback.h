#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

// Symbols (check marks, close crosses, warning signs, the camera, link and keyboard signs, dice,
// notes, arrows) that the text faces have no glyph for. The framework draws a missing character
// with the face's own missing-glyph box and never looks in another face, so every face the
// program draws text with is wrapped: each run of characters the face has is drawn by it, each
// other run by the embedded symbol face.

// The embedded symbol face (Symbola), created on first use and kept for the life of the process.
juce::Typeface::Ptr getSymbolTypeface();

// A typeface with the name, style and metrics of `primary` that draws the characters `primary`
// lacks with `fallback` (the symbol face unless given), scaled so that both faces' capital
// letters are equally tall. A typeface that already falls back is returned as it is.
juce::Typeface::Ptr withSymbolFallback (juce::Typeface::Ptr primary, juce::Typeface::Ptr fallback = nullptr);

// The look of the program's windows: the framework's own look, except that every face found by
// name (the default typeface of labels, buttons, menus and tooltips) falls back to the symbol
// face.
class SymbolFallbackLookAndFeel : public juce::LookAndFeel_V4
{
public:
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

private:
    juce::CriticalSection lock;
    std::vector<std::pair<juce::Typeface::Ptr, juce::Typeface::Ptr>> wrapped; // face found, face drawn
};

// Message thread. Makes a SymbolFallbackLookAndFeel the framework's default look (the one popup
// menus, tooltips and every component without a look of its own use) unless it already is, and
// forgets faces looked up by name before. The look lives until the framework shuts down.
void useSymbolFallbackLook();
