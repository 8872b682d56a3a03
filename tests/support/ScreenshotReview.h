#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// With KESTRELUNE_SCREENSHOT_DIR set, screenshot tests also write their shots there as PNG
// files to look at.
inline void saveForReview (const juce::Image& image, const char* name)
{
    const auto dir = juce::SystemStats::getEnvironmentVariable ("KESTRELUNE_SCREENSHOT_DIR", {});
    if (dir.isEmpty())
        return;
    const auto file = juce::File (dir).getChildFile (juce::String (name) + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    if (out.openedOk())
        png.writeImageToStream (image, out);
}
