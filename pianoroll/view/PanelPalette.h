#pragma once

#include <juce_graphics/juce_graphics.h>

// The skin colours the piano roll's hand-drawn panels and lanes paint with, taken once per
// frame so a painter never reaches for the process-wide theme itself and tests can pass any
// palette they like.
struct PanelPalette
{
    juce::Colour background, header, accent;
    juce::Colour recessed, panel, control, border;
    juce::Colour text, secondaryText;
    bool light = false;

    // The current skin of the process-wide theme.
    static PanelPalette fromCurrentTheme();

    // Skin background darker on light skins, brighter on dark ones, by the given amounts.
    juce::Colour shadedBackground (float darkerOnLight, float brighterOnDark) const
    {
        return light ? background.darker (darkerOnLight) : background.brighter (brighterOnDark);
    }
};
