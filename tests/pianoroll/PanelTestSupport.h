/*
 * Helpers shared by panel tests: a throwaway settings folder, pointer events for plain clicks, and
 * image tools for checking painted pixels. A test builds an event with at() or rightAt(), hands it
 * to the panel, and compares colours with a tolerance.
 */
#pragma once

#include "settings/AppSettings.h"
#include "settings/ShortcutManager.h"
#include "pianoroll/interaction/PointerEvent.h"

#include <gtest/gtest.h>

namespace PanelTest
{
// Settings kept in a folder of the test's own under the temporary folder, never the user's
// settings.json; the folder goes when the test ends.
struct SettingsHome
{
    // Members are initialised in the order they are declared, which matters here: the folder has
    // to exist before the settings are built on a file in it, and the shortcuts before the
    // settings that take them.
    SettingsHome()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("kestrelune_panels_test", "")),
          created (folder.createDirectory()),
          settingsFile (folder.getChildFile ("settings.json")),
          settings (settingsFile, shortcuts)
    {
    }

    ~SettingsHome() { folder.deleteRecursively(); }

    juce::var saved() const { return juce::JSON::parse (settingsFile.loadFileAsString()); }

    juce::File folder;
    bool created;
    juce::File settingsFile;
    ShortcutManager shortcuts;
    AppSettings settings;
};

inline PointerEvent at (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    PointerEvent e;
    e.position = p;
    e.pressPosition = p;
    e.mods = mods;
    return e;
}

inline PointerEvent rightAt (juce::Point<float> p)
{
    return at (p, juce::ModifierKeys::rightButtonModifier);
}

inline juce::Image blankImage (int w, int h, juce::Colour fill = juce::Colours::black)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), fill);
    return image;
}

// The tolerance applies to each colour channel separately; alpha is not compared.
inline bool near (juce::Colour a, juce::Colour b, int tolerance = 4)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

inline juce::Colour pixel (const juce::Image& image, juce::Point<float> p)
{
    return image.getPixelAt ((int) p.x, (int) p.y);
}
} // namespace PanelTest
