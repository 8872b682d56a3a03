#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>

// The one reader of pictures that come from outside (the overlay's "Import Image...", dropped
// pictures): PNG, JPEG and the first frame of a GIF, told apart by their content. The
// framework's own loaders built against the system's codec libraries do not survive damaged
// files, so PNG goes through a decoder made for untrusted input, JPEG through the system
// library with its errors caught, and GIF through our own decoder.

// Bounds on what one picture may cost.
struct PictureLimits
{
    int maxSide = 16384;                              // width and height
    size_t maxPixels = 64u * 1024u * 1024u;           // width x height: 256 MiB as ARGB
    size_t maxFileBytes = 256u * 1024u * 1024u;       // files only
};

// The picture the bytes hold, as an ARGB image; an invalid image when they are no picture of
// a known kind, are damaged or cut short anywhere, or exceed the limits. Never throws.
juce::Image loadPicture (const void* data, size_t size, const PictureLimits& limits = {});

// The same for a file's content; an invalid image when the file cannot be read.
juce::Image loadPictureFile (const juce::File& file, const PictureLimits& limits = {});
