// Feeds arbitrary bytes to the animated GIF decoder of the picture overlay.
#include "formats/GifDecoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    std::vector<GifFrame> frames;
    const bool decoded = decodeGifFrames (frames, data, size);

    // The result must agree with what was appended, and every frame must be a usable image.
    if (decoded != ! frames.empty())
        __builtin_trap();

    for (const auto& frame : frames)
        if (! frame.image.isValid() || frame.delayMs < 20)
            __builtin_trap();
    return 0;
}
