/*
 * Copies the theme's current colours into a plain value: three raw skin entries are wrapped as
 * colours, the others come from the theme's getters, and the light flag later decides which way
 * shadedBackground shades.
 */
#include "pianoroll/view/PanelPalette.h"

#include "ui/ThemeManager.h"

PanelPalette PanelPalette::fromCurrentTheme()
{
    const auto& theme = ThemeManager::getInstance();
    const auto& skin = theme.getCurrentSkin();

    PanelPalette p;
    p.background = juce::Colour (skin.background);
    p.header = juce::Colour (skin.header);
    p.accent = juce::Colour (skin.accent);
    p.recessed = theme.getRecessedColour();
    p.panel = theme.getPanelColour();
    p.control = theme.getControlColour();
    p.border = theme.getBorderColour();
    p.text = theme.getTextColour();
    p.secondaryText = theme.getSecondaryTextColour();
    p.light = Skin::isLight (skin);
    return p;
}
