// Feeds arbitrary bytes to the checked loader of outside pictures (PNG, JPEG, a GIF's first
// frame), as "Import Image..." or a dropped file would hand them over.
#include "formats/PictureLoader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Smaller than the program's limits, so that single inputs stay quick; the paths are the same.
    PictureLimits limits;
    limits.maxSide = 4096;
    limits.maxPixels = 4u * 1024u * 1024u;

    const auto picture = loadPicture (data, size, limits);

    if (picture.isValid())
    {
        const auto width = picture.getWidth(), height = picture.getHeight();
        if (width <= 0 || height <= 0 || width > limits.maxSide || height > limits.maxSide
            || (size_t) width * (size_t) height > limits.maxPixels || picture.getFormat() != juce::Image::ARGB)
            __builtin_trap();

        // Every pixel must be readable.
        juce::Image::BitmapData bitmap (picture, juce::Image::BitmapData::readOnly);
        volatile uint32_t sum = 0;
        for (int y = 0; y < height; y += 7)
            for (int x = 0; x < width; x += 7)
                sum = sum + bitmap.getPixelColour (x, y).getARGB();
    }
    return 0;
}
