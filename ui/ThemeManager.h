#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>
#include <vector>

// One colour skin of the interface.
struct Skin
{
    juce::String name;
    uint32_t background = 0;
    uint32_t header = 0;
    uint32_t accent = 0;
    uint32_t note = 0;
    uint32_t grid = 0;

    // Light when the brightest channel of the background is above half of full scale; light
    // skins take dark text and darken their derived shades instead of brightening them.
    static bool isLight (const Skin& skin);
};

// The fourteen skins (the last, "Custom", takes the user's colours) and the current one.
// One instance serves the whole process (getInstance); the skin choice and the Custom
// colours travel with each document as the "Theme" element. Message thread only.
class ThemeManager
{
public:
    // Colour roles of setCustomColour, in Skin field order.
    enum CustomColourRole
    {
        backgroundRole = 0,
        headerRole = 1,
        accentRole = 2,
        noteRole = 3,
        gridRole = 4
    };

    ThemeManager();

    static ThemeManager& getInstance();

    // Lets documents save and restore this theme (through the engine's hook). The first
    // getInstance does it too; the program does it before it makes a processor, so a document
    // restored before any window exists finds the theme to restore into.
    static void installDocumentTheme();

    int getNumSkins() const { return (int) skins.size(); }
    int getNumPresetSkins() const { return getNumSkins() - 1; }
    const std::vector<Skin>& getSkins() const { return skins; }

    void setCurrentSkin (int index);
    int getCurrentSkinIndex() const { return currentIndex; }
    const Skin& getCurrentSkin() const { return skins[(size_t) currentIndex]; }

    void copySkinToCustom (int index);
    void setCustomColour (int role, juce::Colour colour);

    // The "Theme" element: "skinIndex" and the Custom skin's five colours as signed decimals.
    std::unique_ptr<juce::XmlElement> createXml() const;

    // Reads a "Theme" element back: an out-of-range "skinIndex" keeps the current skin, and
    // the Custom colours change only when "customBg" is present (absent roles keep theirs).
    void restoreFromXml (const juce::XmlElement& theme);

    juce::Colour getBackgroundColour() const;
    juce::Colour getAccentColour() const;
    juce::Colour getNoteColour() const;
    juce::Colour getNoteTint() const;
    juce::Colour getPanelColour() const;
    juce::Colour getControlColour() const;
    juce::Colour getBorderColour() const;
    juce::Colour getRecessedColour() const;
    juce::Colour getTextColour() const;
    juce::Colour getSecondaryTextColour() const;
    juce::Colour getDimTextColour() const;
    // Face of toolbar-like controls while the pointer is over them.
    juce::Colour getHeaderHoverColour() const;

    bool isCurrentSkinLight() const { return Skin::isLight (getCurrentSkin()); }

private:
    Skin& customSkin() { return skins.back(); }

    std::vector<Skin> skins;
    int32_t currentIndex = 0;
};

// Shorthands for the current skin of the process-wide theme.
juce::Colour themeBackgroundColour();
juce::Colour themeNoteColour();
juce::Colour themeNoteTint();
juce::Colour themeNoteTintStrong();
juce::Colour themeBackgroundTint();
juce::Colour themeBackgroundTintSaturated();
juce::Colour themeGridTint();
juce::Colour themeGridTintStrong();
