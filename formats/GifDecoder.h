#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// Decoding of animated GIF pictures (GIF87a and GIF89a) for the piano roll's picture overlay.
// Every frame is the whole composited canvas after one image was drawn, so the overlay can show
// any frame on its own. Free code without state; damaged files end quietly with the frames
// decoded so far.

// One frame of an animated overlay picture.
struct GifFrame
{
    juce::Image image; // ARGB, the full logical screen size
    int delayMs = 100; // time on screen, at least 20
};

// Bounds that keep a hostile or broken file from exhausting memory: every frame holds a full
// copy of the canvas, so a few hundred bytes describing many empty frames on a large canvas
// would otherwise take gigabytes.
struct GifDecodeLimits
{
    int maxCanvasSide = 4096;                 // logical screen width and height
    size_t maxFrames = 1000;
    size_t maxFrameBytes = 256u * 1024u * 1024u; // all frame images of one picture together
    size_t maxDecodedPixels = 128u * 1024u * 1024u; // colour indices of all images together
    // Decoding ends once this many frames were produced (the rest of the file is not read);
    // a still picture needs only the first.
    size_t framesWanted = std::numeric_limits<size_t>::max();
};

// Appends the decoded frames to `frames` and returns true when the list is not empty at the
// end. A picture whose canvas, frame count or frame memory lies beyond the limits is refused:
// false, and nothing of it is appended. An image larger than the largest canvas, or images
// whose colour indices together exceed maxDecodedPixels, end the decoding like damage does.
bool decodeGifFrames (std::vector<GifFrame>& frames, const uint8_t* data, size_t size,
                      const GifDecodeLimits& limits = {});

// Decodes the concatenated data sub-blocks of one image (variable-length LZW, least
// significant bit first) into colour indices appended to `pixels`, until `pixelCount` indices
// were added or the data ends or turns invalid.
void decodeGifLzw (const std::vector<uint8_t>& codeBytes, std::vector<uint8_t>& pixels,
                   int minCodeSize, size_t pixelCount);

// The rows of an interlaced image in storage order: 0, 8, 16, ...; 4, 12, ...; 2, 6, ...;
// 1, 3, 5, ...
std::vector<int> buildGifInterlaceRowOrder (int height);
