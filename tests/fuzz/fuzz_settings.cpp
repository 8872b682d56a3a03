// Feeds arbitrary bytes to the settings.json reader, as if they were the file's contents.
#include "settings/AppSettings.h"
#include "settings/ShortcutManager.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Bytes are decoded exactly as AppSettings::load decodes the file.
    const auto text = juce::String::createStringFromData (data, (int) juce::jmin (size, (size_t) 1 << 24));

    ShortcutManager shortcuts;
    AppSettings settings (juce::File(), shortcuts);   // bound to no file: nothing is written
    settings.loadFromJsonText (text);

    // Whatever was read must be writable again.
    const auto written = settings.toJsonText();
    juce::ignoreUnused (written);
    return 0;
}
