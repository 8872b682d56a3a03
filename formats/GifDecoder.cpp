/*
 * Walks a GIF's blocks with one read position and turns each image into a full-canvas frame. A
 * control block fills the pending values; the next image takes its own or the global colour table,
 * its sub-blocks are joined, unpacked to colour indices and drawn onto one canvas that lasts the
 * whole run. The canvas is copied into the frame first and only then cleared or restored, because
 * disposal prepares the ground for the next image. Damage inside the block loop keeps the frames
 * so far, while passing the frame limits removes them.
 */
#include "formats/GifDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace
{
constexpr int maxLzwCodes = 4096;
constexpr int maxLzwWidth = 12;
constexpr uint16_t noPrefix = 0xffff;

constexpr int defaultDelayMs = 100;
constexpr int shortestDelayMs = 20;
// Colour indices are 0 to 255, so -1 matches none of them.
constexpr int noTransparency = -1;

uint32_t opaque (uint8_t r, uint8_t g, uint8_t b) noexcept
{
    return juce::PixelARGB (255, r, g, b).getNativeARGB();
}

int read16 (const uint8_t* p) noexcept
{
    return p[0] | (p[1] << 8);
}

struct ColourTable
{
    std::array<uint32_t, 256> colours {}; // native ARGB, opaque
    int count = 0;

    // Reads a table whose flag and size bits are in `flags`; false when the data is too short.
    bool read (uint8_t flags, const uint8_t* data, size_t size, size_t& pos)
    {
        // The low three bits n give 2 << n entries: 0 means 2 colours, 7 means 256.
        const int entries = 2 << (flags & 7);
        const size_t bytes = (size_t) entries * 3;
        // Callers keep `pos` at or below `size`, so the subtraction cannot wrap.
        if (bytes > size - pos)
            return false;

        colours.fill (opaque (0, 0, 0));
        for (int i = 0; i < entries; ++i)
        {
            const auto* rgb = data + pos + (size_t) i * 3;
            colours[(size_t) i] = opaque (rgb[0], rgb[1], rgb[2]);
        }

        count = entries;
        pos += bytes;
        return true;
    }
};

// The graphic control values, which apply to the next image only.
struct PendingControl
{
    int delayMs = defaultDelayMs;
    int transparentIndex = noTransparency;
    int disposal = 0;
};

struct Canvas
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // native ARGB, premultiplied (every pixel opaque or clear)

    juce::Image toImage() const
    {
        // The image is not cleared on creation (false) because the loop below writes all its
        // pixels.
        juce::Image image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
        juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < height; ++y)
        {
            auto* line = bitmap.getLinePointer (y);
            const auto* source = pixels.data() + (size_t) y * (size_t) width;

            if (bitmap.pixelStride == (int) sizeof (uint32_t))
                std::memcpy (line, source, (size_t) width * sizeof (uint32_t));
            else
                for (int x = 0; x < width; ++x)
                    std::memcpy (line + x * bitmap.pixelStride, source + x, sizeof (uint32_t));
        }

        return image;
    }

    // Sets every pixel of the rectangle that lies on the canvas.
    void fillRect (int left, int top, int w, int h, uint32_t colour)
    {
        // Clips to the canvas: on a width of 10, left 8 and w 5 give columns 8 and 9.
        const int x0 = std::max (0, left), x1 = std::min (width, left + w);
        const int y0 = std::max (0, top), y1 = std::min (height, top + h);

        // A rectangle that lies wholly off the canvas has nothing to set.
        if (x0 >= x1 || y0 >= y1)
            return;

        for (int y = y0; y < y1; ++y)
            std::fill (pixels.begin() + (std::ptrdiff_t) ((size_t) y * (size_t) width + (size_t) x0),
                       pixels.begin() + (std::ptrdiff_t) ((size_t) y * (size_t) width + (size_t) x1),
                       colour);
    }
};

struct ImageDescriptor
{
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
};

// Draws an image's decoded indices onto the canvas. Every colour is opaque, so drawing with
// alpha blending comes down to writing the pixels that are not transparent.
void drawImage (Canvas& canvas, const ImageDescriptor& image, const std::vector<uint8_t>& indices,
                const ColourTable& table, int transparentIndex)
{
    // The row order is worked out once per image and looked up per pixel.
    const auto rowOrder = image.interlaced ? buildGifInterlaceRowOrder (image.height) : std::vector<int>();
    const size_t width = (size_t) image.width;

    for (size_t k = 0; k < indices.size(); ++k)
    {
        const int index = indices[k];
        // An index beyond the table is treated like a transparent one: the canvas keeps what it
        // had there.
        if (index == transparentIndex || index >= table.count)
            continue;

        // The caller draws only images with pixels, so the width is not zero here, and a short
        // index list simply leaves the remaining rows untouched.
        const size_t storedRow = k / width;
        const int row = image.interlaced ? rowOrder[storedRow] : (int) storedRow;
        const int x = image.left + (int) (k % width);
        const int y = image.top + row;

        // Left and top come from unsigned 16-bit fields, so a pixel can leave the canvas only to
        // the right or below.
        if (x < canvas.width && y < canvas.height)
            canvas.pixels[(size_t) y * (size_t) canvas.width + (size_t) x] = table.colours[(size_t) index];
    }
}

// Skips the data sub-blocks starting at `pos`; false when the data ends inside them.
bool skipSubBlocks (const uint8_t* data, size_t size, size_t& pos)
{
    for (;;)
    {
        if (pos >= size)
            return false;

        const size_t length = data[pos++];
        if (length == 0)
            return true;

        if (length > size - pos)
            return false;
        pos += length;
    }
}

// Gathers an image's data sub-blocks; a sub-block running past the end is dropped.
void gatherSubBlocks (const uint8_t* data, size_t size, size_t& pos, std::vector<uint8_t>& out)
{
    out.clear();

    while (pos < size)
    {
        const size_t length = data[pos++];
        if (length == 0)
            return;

        if (length > size - pos)
        {
            // Moving to the end makes the block loop stop after this image, which is still drawn
            // from the sub-blocks gathered so far.
            pos = size;
            return;
        }

        out.insert (out.end(), data + pos, data + pos + length);
        pos += length;
    }
}
} // namespace

std::vector<int> buildGifInterlaceRowOrder (int height)
{
    std::vector<int> rows;
    if (height <= 0)
        return rows;

    rows.reserve ((size_t) height);
    constexpr int passStart[] = { 0, 4, 2, 1 };
    constexpr int passStep[] = { 8, 8, 4, 2 };

    // For a height of 10 the order is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9; each row appears once.
    for (int pass = 0; pass < 4; ++pass)
        for (int row = passStart[pass]; row < height; row += passStep[pass])
            rows.push_back (row);

    return rows;
}

// Each dictionary entry is an earlier code (prefix) plus one byte (suffix), so a string is read
// backwards by following prefixes down to a root below the clear code. Every code after the first
// one also defines a new entry: the previous string plus the first byte of the current one.
void decodeGifLzw (const std::vector<uint8_t>& codeBytes, std::vector<uint8_t>& pixels,
                   int minCodeSize, size_t pixelCount)
{
    // With 11 the first codes are already 12 bits wide, the widest the dictionary can number.
    if (minCodeSize < 2 || minCodeSize > 11 || pixelCount == 0)
        return;

    // The list may already hold indices, so the target counts from its present size; the sum is
    // capped instead of wrapping.
    const size_t target = pixelCount > std::numeric_limits<size_t>::max() - pixels.size()
                              ? std::numeric_limits<size_t>::max()
                              : pixels.size() + pixelCount;

    std::array<uint16_t, maxLzwCodes> prefix;
    std::array<uint8_t, maxLzwCodes> suffix;
    // A prefix is always a smaller code than its entry, so no chain is longer than the dictionary
    // and the stack cannot overflow.
    std::array<uint8_t, maxLzwCodes> stack;

    // For a minimum size of 2 the roots are 0 to 3, clear is 4, end is 5, the first free code is 6
    // and codes start 3 bits wide.
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;

    for (int i = 0; i < clearCode; ++i)
    {
        prefix[(size_t) i] = noPrefix;
        suffix[(size_t) i] = (uint8_t) i;
    }

    int width = minCodeSize + 1;
    int freeCode = clearCode + 2;
    int previous = -1; // none yet: the next code starts afresh

    const size_t totalBits = codeBytes.size() * 8;
    size_t bitPos = 0;

    while (pixels.size() < target)
    {
        // A code is read only when all its bits are there, so `bitPos` never passes `totalBits`
        // and the difference cannot wrap.
        if (totalBits - bitPos < (size_t) width)
            break;

        int code = 0;
        // With 3-bit codes the byte 0x44 gives bits 0 to 2 = 4 and bits 3 to 5 = 0; its top two
        // bits start the next code.
        for (int bit = 0; bit < width; ++bit, ++bitPos)
            if ((codeBytes[bitPos >> 3] >> (bitPos & 7)) & 1)
                code |= 1 << bit;

        if (code == clearCode)
        {
            // The old entries need no wiping: codes at or above `freeCode` are not looked up until
            // they are defined again.
            width = minCodeSize + 1;
            freeCode = clearCode + 2;
            previous = -1;
            continue;
        }

        if (code == endCode)
            break;

        if (previous < 0)
        {
            // The first code after the start or a clear must be a root.
            if (code >= clearCode)
                break;

            // There is no previous string to extend yet, so this code defines no entry.
            pixels.push_back (suffix[(size_t) code]);
            previous = code;
            continue;
        }

        // A code equal to `freeCode` is allowed: it names the very entry this step is about to
        // define.
        if (code > freeCode)
            break;

        // Unwind the string (the previous one for the not-yet-defined code) onto the stack.
        const int stringCode = code < freeCode ? code : previous;
        size_t depth = 0;
        for (int c = stringCode; depth < stack.size();)
        {
            stack[depth++] = suffix[(size_t) c];
            if (c < clearCode)
                break;
            c = prefix[(size_t) c];
        }

        // The root was pushed last, so the top of the stack is the first byte of the string.
        const uint8_t firstByte = stack[depth - 1];

        while (depth > 0 && pixels.size() < target)
            pixels.push_back (stack[--depth]);

        // The undefined code stands for the previous string plus its own first byte. With a
        // minimum size of 2, root 1 followed by code 6 writes 1, then 1 1, and stores entry 6 as 1
        // 1.
        if (code == freeCode && pixels.size() < target)
            pixels.push_back (firstByte);

        // A full dictionary takes no more entries, but decoding goes on with 12-bit codes until a
        // clear.
        if (freeCode < maxLzwCodes)
        {
            prefix[(size_t) freeCode] = (uint16_t) previous;
            suffix[(size_t) freeCode] = firstByte;
            ++freeCode;

            // The width grows as soon as the next free code needs another bit: 3-bit codes become
            // 4-bit when `freeCode` reaches 8.
            if (freeCode == (1 << width) && width < maxLzwWidth)
                ++width;
        }

        previous = code;
    }
}

bool decodeGifFrames (std::vector<GifFrame>& frames, const uint8_t* data, size_t size,
                      const GifDecodeLimits& limits)
{
    // Thirteen bytes must be present, because the fields up to byte 11 are read unchecked and the
    // blocks start at 13.
    if (data == nullptr || size <= 12)
        return false;

    if (data[0] != 'G' || data[1] != 'I' || data[2] != 'F')
        return false;

    Canvas canvas;
    canvas.width = read16 (data + 6);
    canvas.height = read16 (data + 8);

    if (canvas.width == 0 || canvas.height == 0
        || canvas.width > limits.maxCanvasSide || canvas.height > limits.maxCanvasSide)
        return false;

    size_t pos = 13;
    ColourTable global;
    const uint8_t screenFlags = data[10];
    if ((screenFlags & 0x80) != 0 && ! global.read (screenFlags, data, size, pos))
        return false;

    const size_t canvasPixels = (size_t) canvas.width * (size_t) canvas.height;
    const size_t frameBytes = canvasPixels * sizeof (uint32_t);
    const size_t largestImage = (size_t) limits.maxCanvasSide * (size_t) limits.maxCanvasSide;

    // The canvas starts clear and takes the background colour only if the global table has that
    // entry; without a table the count is 0.
    canvas.pixels.assign (canvasPixels, 0);
    const int background = data[11];
    if (background < global.count)
        canvas.fillRect (0, 0, canvas.width, canvas.height, global.colours[(size_t) background]);

    // The caller's list may already hold frames; limits and removal concern only those from here
    // on.
    const size_t firstNewFrame = frames.size();
    PendingControl pending;
    std::vector<uint8_t> codeBytes, indices;
    std::vector<uint32_t> savedCanvas;
    size_t decodedPixels = 0;

    while (pos < size)
    {
        const uint8_t block = data[pos];

        if (block == 0x3b)
            break;

        if (block == 0x21)
        {
            if (size - pos < 2)
                break;

            if (data[pos + 1] == 0xf9)
            {
                if (size - pos < 8)
                    break;

                // Bit 0 says whether the transparent index counts, bits 2 to 4 hold the disposal:
                // 0x0d gives a transparent index and disposal 3.
                const uint8_t packed = data[pos + 3];
                // The stored delay is in hundredths of a second: 0 becomes 100 ms, 1 is raised to
                // 20 ms, 5 gives 50 ms.
                const int delay = read16 (data + pos + 4) * 10;
                pending.delayMs = delay == 0 ? defaultDelayMs : std::max (shortestDelayMs, delay);
                pending.transparentIndex = (packed & 1) != 0 ? data[pos + 6] : noTransparency;
                pending.disposal = (packed >> 2) & 7;
                // If the closing zero is missing, that byte is left to be read as the next block.
                pos += data[pos + 7] == 0 ? 8 : 7;
                continue;
            }

            size_t p = pos + 2;
            if (! skipSubBlocks (data, size, p))
                break;
            pos = p;
            continue;
        }

        if (block != 0x2c)
        {
            // An unknown byte is stepped over singly until a known block starts.
            ++pos;
            continue;
        }

        // Image descriptor.
        if (size - pos < 10)
            break;

        ImageDescriptor image;
        image.left = read16 (data + pos + 1);
        image.top = read16 (data + pos + 3);
        image.width = read16 (data + pos + 5);
        image.height = read16 (data + pos + 7);
        const uint8_t imageFlags = data[pos + 9];
        image.interlaced = (imageFlags & 0x40) != 0;
        pos += 10;

        ColourTable local;
        const ColourTable* table = &global;
        if ((imageFlags & 0x80) != 0)
        {
            if (! local.read (imageFlags, data, size, pos))
                break;
            table = &local;
        }

        if (pos >= size)
            break;

        const int minCodeSize = data[pos++];
        if (minCodeSize < 2 || minCodeSize > 11)
            break;

        gatherSubBlocks (data, size, pos, codeBytes);

        // An image far beyond any canvas, or more pixels than a picture can sensibly hold,
        // would only cost time and memory: treat it as damage.
        const size_t pixelCount = (size_t) image.width * (size_t) image.height;
        // The running total never exceeds the limit, so the subtraction cannot wrap.
        if (pixelCount > largestImage || pixelCount > limits.maxDecodedPixels - decodedPixels)
            break;
        decodedPixels += pixelCount;

        // decodeGifLzw appends, so the previous image's indices must go first.
        indices.clear();
        decodeGifLzw (codeBytes, indices, minCodeSize, pixelCount);

        bool keptCopy = false;
        if (pixelCount > 0 && ! indices.empty())
        {
            if (pending.disposal == 3)
            {
                // Disposal 3 brings back the canvas as it was before this image, so the copy must
                // be taken before drawing.
                savedCanvas = canvas.pixels;
                keptCopy = true;
            }
            drawImage (canvas, image, indices, *table, pending.transparentIndex);
        }

        const size_t newFrames = frames.size() - firstNewFrame + 1;
        // Dividing avoids an overflowing product, and a canvas has at least one pixel. A 4096 by
        // 4096 canvas takes 64 MiB per frame, so the default limit admits four.
        if (newFrames > limits.maxFrames || newFrames > limits.maxFrameBytes / frameBytes)
        {
            frames.erase (frames.begin() + (std::ptrdiff_t) firstNewFrame, frames.end());
            return false;
        }

        // An image that drew nothing still yields a frame, so its delay is kept.
        frames.push_back ({ canvas.toImage(), pending.delayMs });

        if (frames.size() - firstNewFrame >= limits.framesWanted)
            break;

        // Disposal 2 clears the image's rectangle to transparent, not to the background colour.
        if (pending.disposal == 2)
            canvas.fillRect (image.left, image.top, image.width, image.height, 0);
        else if (pending.disposal == 3 && keptCopy)
            canvas.pixels.swap (savedCanvas);

        // Without this reset an image that has no control block would inherit the last one's
        // delay, transparency and disposal.
        pending = {};
    }

    return ! frames.empty();
}
