#include "formats/PictureLoader.h"

#include "formats/GifDecoder.h"

#include <spng.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace
{
// A progressive JPEG may hold any number of scans, each of which costs a pass over the whole
// picture; real files have a dozen or so.
constexpr int maxJpegScans = 500;

bool startsWith (const uint8_t* data, size_t size, const char* signature, size_t length) noexcept
{
    return size >= length && std::memcmp (data, signature, length) == 0;
}

bool withinLimits (uint32_t width, uint32_t height, const PictureLimits& limits) noexcept
{
    return width > 0 && height > 0 && width <= (uint32_t) limits.maxSide && height <= (uint32_t) limits.maxSide
           && (size_t) width * (size_t) height <= limits.maxPixels;
}

// Rows of 8-bit pixels (RGB or RGBA with straight alpha) as a premultiplied ARGB image.
juce::Image imageFromPixels (const std::vector<uint8_t>& pixels, int width, int height, int channels)
{
    juce::Image image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        const auto* source = pixels.data() + (size_t) y * (size_t) width * (size_t) channels;

        for (int x = 0; x < width; ++x, source += channels)
        {
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (bitmap.getPixelPointer (x, y));
            pixel->setARGB (channels == 4 ? source[3] : 255, source[0], source[1], source[2]);
            pixel->premultiply();
        }
    }

    return image;
}

//==============================================================================
juce::Image loadPng (const uint8_t* data, size_t size, const PictureLimits& limits)
{
    const std::unique_ptr<spng_ctx, decltype (&spng_ctx_free)> context (spng_ctx_new (0), &spng_ctx_free);
    if (context == nullptr)
        return {};

    auto* ctx = context.get();
    spng_set_image_limits (ctx, (uint32_t) limits.maxSide, (uint32_t) limits.maxSide);
    // Text and other side chunks are not used; keep what one file may make the decoder hold small.
    spng_set_chunk_limits (ctx, 16u * 1024u * 1024u, 64u * 1024u * 1024u);

    spng_ihdr header {};
    size_t decodedSize = 0;

    if (spng_set_png_buffer (ctx, data, size) != 0 || spng_get_ihdr (ctx, &header) != 0
        || ! withinLimits (header.width, header.height, limits)
        || spng_decoded_image_size (ctx, SPNG_FMT_RGBA8, &decodedSize) != 0
        || decodedSize != (size_t) header.width * header.height * 4)
        return {};

    std::vector<uint8_t> pixels;
    try
    {
        pixels.resize (decodedSize);
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }

    if (spng_decode_image (ctx, pixels.data(), pixels.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0)
        return {};

    return imageFromPixels (pixels, (int) header.width, (int) header.height, 4);
}

//==============================================================================
// The library reports errors through a callback that must not return; it leaves through
// longjmp back into decodeJpeg, which only then destroys the decoder. Only C frames of the
// library lie between, and everything decodeJpeg keeps lives in the caller's JpegPicture.
struct JpegErrors
{
    jpeg_error_mgr manager {};
    std::jmp_buf escape {};
};

[[noreturn]] void leaveJpeg (j_common_ptr info)
{
    std::longjmp (reinterpret_cast<JpegErrors*> (info->err)->escape, 1);
}

// Warnings are not printed; a file that ends early, which the library would fill in with grey,
// counts as damaged.
void onJpegMessage (j_common_ptr info, int level)
{
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        leaveJpeg (info);
}

void limitJpegScans (j_common_ptr info)
{
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr> (info)->input_scan_number > maxJpegScans)
        leaveJpeg (info);
}

struct JpegPicture
{
    std::vector<uint8_t> pixels; // RGB rows
    int width = 0;
    int height = 0;
};

bool decodeJpeg (const uint8_t* data, size_t size, const PictureLimits& limits, JpegPicture& out)
{
    jpeg_decompress_struct info {};
    JpegErrors errors;
    jpeg_progress_mgr progress {};

    info.err = jpeg_std_error (&errors.manager);
    errors.manager.error_exit = leaveJpeg;
    errors.manager.emit_message = onJpegMessage;
    progress.progress_monitor = limitJpegScans;

    if (setjmp (errors.escape) != 0)
    {
        jpeg_destroy_decompress (&info);
        return false;
    }

    jpeg_create_decompress (&info);
    info.progress = &progress;
    // Progressive files keep every coefficient of the picture; nothing larger is needed.
    info.mem->max_memory_to_use = (long) std::min<size_t> (limits.maxPixels * 8, (size_t) LONG_MAX);
    jpeg_mem_src (&info, data, (unsigned long) size);

    if (jpeg_read_header (&info, TRUE) != JPEG_HEADER_OK
        || ! withinLimits (info.image_width, info.image_height, limits))
    {
        jpeg_destroy_decompress (&info);
        return false;
    }

    info.out_color_space = JCS_RGB; // grey pictures are widened; CMYK ones are refused
    jpeg_start_decompress (&info);

    if (info.output_components != 3 || ! withinLimits (info.output_width, info.output_height, limits))
    {
        jpeg_destroy_decompress (&info);
        return false;
    }

    out.width = (int) info.output_width;
    out.height = (int) info.output_height;
    const size_t rowBytes = (size_t) out.width * 3;

    try
    {
        out.pixels.resize (rowBytes * (size_t) out.height);
    }
    catch (const std::bad_alloc&)
    {
        jpeg_destroy_decompress (&info);
        return false;
    }

    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = out.pixels.data() + rowBytes * info.output_scanline;
        if (jpeg_read_scanlines (&info, &row, 1) != 1)
        {
            jpeg_destroy_decompress (&info);
            return false;
        }
    }

    jpeg_finish_decompress (&info);
    jpeg_destroy_decompress (&info);
    return true;
}

juce::Image loadJpeg (const uint8_t* data, size_t size, const PictureLimits& limits)
{
    JpegPicture picture;
    if (! decodeJpeg (data, size, limits, picture))
        return {};

    return imageFromPixels (picture.pixels, picture.width, picture.height, 3);
}

//==============================================================================
juce::Image loadGifFirstFrame (const uint8_t* data, size_t size, const PictureLimits& limits)
{
    GifDecodeLimits gifLimits;
    gifLimits.framesWanted = 1;
    gifLimits.maxCanvasSide = std::min (gifLimits.maxCanvasSide, limits.maxSide);

    std::vector<GifFrame> frames;
    if (! decodeGifFrames (frames, data, size, gifLimits))
        return {};

    const auto& image = frames.front().image;
    if (! withinLimits ((uint32_t) image.getWidth(), (uint32_t) image.getHeight(), limits))
        return {};

    return image;
}
} // namespace

juce::Image loadPicture (const void* data, size_t size, const PictureLimits& limits)
{
    if (data == nullptr || size == 0)
        return {};

    const auto* bytes = static_cast<const uint8_t*> (data);

    try
    {
        if (startsWith (bytes, size, "\x89PNG\r\n\x1a\n", 8))
            return loadPng (bytes, size, limits);

        if (startsWith (bytes, size, "\xff\xd8\xff", 3))
            return loadJpeg (bytes, size, limits);

        if (startsWith (bytes, size, "GIF8", 4))
            return loadGifFirstFrame (bytes, size, limits);
    }
    catch (...)
    {
        // Out of memory while building the image, and the like: no picture.
    }

    return {};
}

juce::Image loadPictureFile (const juce::File& file, const PictureLimits& limits)
{
    if (! file.existsAsFile() || file.getSize() <= 0 || (juce::uint64) file.getSize() > limits.maxFileBytes)
        return {};

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return {};

    return loadPicture (bytes.getData(), bytes.getSize(), limits);
}
