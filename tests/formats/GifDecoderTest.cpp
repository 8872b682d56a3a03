/*
 * Checks the GIF decoder against pictures built byte by byte in memory, so that the expected
 * pixels, delays and failures are known exactly. GifBuilder appends header, extension and image
 * blocks to one growing byte vector, encodeLzw supplies the compressed indices, and decode runs
 * the result through decodeGifFrames. The tests then compare single pixels as ARGB values. Blocks
 * land in the order of the builder calls, so a control call has to come before the image it
 * describes. Some tests cut, extend or overwrite the built bytes to see which frames survive.
 */
#include "formats/GifDecoder.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Channel bytes in the order a GIF colour table stores them, so putTable can write them out as
// they are.
struct Rgb
{
    uint8_t r, g, b;
};

const Rgb red { 255, 0, 0 };
const Rgb green { 0, 255, 0 };
const Rgb blue { 0, 0, 255 };
const Rgb white { 255, 255, 255 };

// A plain GIF LZW encoder: longest dictionary match, codes least significant bit first, the
// code width following the decoder's table exactly (the decoder adds an entry one code later
// than the encoder does).
Bytes encodeLzw (const std::vector<uint8_t>& indices, int minCodeSize)
{
    Bytes out;
    uint32_t bitBuffer = 0;
    int bitCount = 0;
    const int clearCode = 1 << minCodeSize;
    int width = minCodeSize + 1;
    // The two codes after the roots are taken by clear and end. With a minimum code size of 2 the
    // roots are 0 to 3, clear is 4, end is 5 and the first free code is 6.
    int decoderFree = clearCode + 2;
    int codesSinceClear = 0;

    // Packs a code above the bits still waiting, then moves whole bytes out. At most 7 bits wait
    // and a code has at most 12, so no more than 19 of the 32 bits are in use.
    auto emit = [&] (int code)
    {
        bitBuffer |= (uint32_t) code << bitCount;
        bitCount += width;
        while (bitCount >= 8)
        {
            out.push_back ((uint8_t) bitBuffer);
            bitBuffer >>= 8;
            bitCount -= 8;
        }

        if (code == clearCode)
        {
            width = minCodeSize + 1;
            decoderFree = clearCode + 2;
            codesSinceClear = 0;
            return;
        }

        // The first code after a clear gives the decoder nothing to join it to, so no entry is
        // counted for it. With a minimum code size of 2 the second code moves the free count from
        // 6 to 7 and the third to 8, which is 1 << 3, so the fourth code is written with 4 bits.
        // The width stops at 12 and the count at 4096.
        if (codesSinceClear++ > 0 && decoderFree < 4096)
            if (++decoderFree == (1 << width) && width < 12)
                ++width;
    };

    // A string is kept as the code of its shorter beginning plus one more index, so matching goes
    // on index by index without storing whole strings.
    std::map<std::pair<int, uint8_t>, int> dictionary;
    int nextCode = clearCode + 2;
    emit (clearCode);

    // -1 means that no string has begun, since 0 is a valid index. Empty input therefore produces
    // just the clear and end codes.
    int prefix = -1;
    for (const auto index : indices)
    {
        if (prefix < 0)
        {
            prefix = index;
            continue;
        }

        const auto found = dictionary.find ({ prefix, index });
        if (found != dictionary.end())
        {
            prefix = found->second;
            continue;
        }

        // The longest known string ends here. Its code goes out, the string plus this index
        // becomes a new entry while codes below 4096 remain, and the index begins the next string.
        // A full dictionary stays as it is, since no second clear code is sent.
        emit (prefix);
        if (nextCode < 4096)
            dictionary[{ prefix, index }] = nextCode++;
        prefix = index;
    }

    // The last string has no following index to push it out, so it is sent here, ahead of the end
    // code.
    if (prefix >= 0)
        emit (prefix);
    emit (clearCode + 1);

    if (bitCount > 0)
        out.push_back ((uint8_t) bitBuffer);
    return out;
}

// Writes blocks in call order and checks nothing, which lets tests describe zero-sized, oversized
// or broken pictures.
class GifBuilder
{
public:
    GifBuilder (int width, int height, std::vector<Rgb> globalTable = {}, int background = 0)
    {
        bytes = { 'G', 'I', 'F', '8', '9', 'a' };
        put16 (width);
        put16 (height);
        // The top bit announces a global table and the low bits give its size as a power of two,
        // so four colours write 0x81. Without a table the byte is 0 and putTable adds nothing,
        // which keeps the two in step.
        bytes.push_back (globalTable.empty() ? 0 : (uint8_t) (0x80 | tableSizeBits (globalTable.size())));
        bytes.push_back ((uint8_t) background);
        bytes.push_back (0);
        putTable (globalTable);
    }

    GifBuilder& control (int delayHundredths, int transparentIndex = -1, int disposal = 0)
    {
        bytes.insert (bytes.end(), { 0x21, 0xf9, 0x04 });
        // The disposal method starts at bit 2, and bit 0 says whether the transparent index
        // counts. Disposal 3 with a transparent index gives 0x0d; a negative index leaves bit 0
        // clear.
        bytes.push_back ((uint8_t) ((disposal << 2) | (transparentIndex >= 0 ? 1 : 0)));
        put16 (delayHundredths);
        bytes.push_back ((uint8_t) (transparentIndex >= 0 ? transparentIndex : 0));
        bytes.push_back (0);
        return *this;
    }

    // The length goes out as one byte for a single sub-block, so the text has to be 1 to 255 bytes
    // long.
    GifBuilder& comment (const std::string& text)
    {
        bytes.insert (bytes.end(), { 0x21, 0xfe, (uint8_t) text.size() });
        bytes.insert (bytes.end(), text.begin(), text.end());
        bytes.push_back (0);
        return *this;
    }

    // `indices` in storage order (for an interlaced image, its rows in interlace order).
    GifBuilder& image (int left, int top, int width, int height, const std::vector<uint8_t>& indices,
                       bool interlaced = false, std::vector<Rgb> localTable = {}, int minCodeSize = 2)
    {
        bytes.push_back (0x2c);
        put16 (left);
        put16 (top);
        put16 (width);
        put16 (height);
        // Bit 6 marks interlaced storage and bit 7 a local table, sized like the global one. An
        // interlaced image with two local colours writes 0xc0.
        uint8_t flags = interlaced ? 0x40 : 0;
        if (! localTable.empty())
            flags |= (uint8_t) (0x80 | tableSizeBits (localTable.size()));
        bytes.push_back (flags);
        putTable (localTable);
        return codeBlocks (minCodeSize, encodeLzw (indices, minCodeSize));
    }

    // Splits the code into sub-blocks, each led by its length in one byte, and closes them with a
    // zero length. 600 bytes become blocks of 255, 255 and 90; empty code writes just the closing
    // zero.
    GifBuilder& codeBlocks (int minCodeSize, const Bytes& code)
    {
        bytes.push_back ((uint8_t) minCodeSize);
        for (size_t pos = 0; pos < code.size(); pos += 255)
        {
            const size_t n = std::min<size_t> (255, code.size() - pos);
            bytes.push_back ((uint8_t) n);
            bytes.insert (bytes.end(), code.begin() + (std::ptrdiff_t) pos, code.begin() + (std::ptrdiff_t) (pos + n));
        }
        bytes.push_back (0);
        return *this;
    }

    // Returns a copy, but the trailer also stays in the builder, so this is called once and last.
    Bytes finish()
    {
        bytes.push_back (0x3b);
        return bytes;
    }

    // Public so that tests can note block positions, cut the stream or add raw bytes between
    // blocks.
    Bytes bytes;

private:
    // Low byte first, as GIF stores its numbers: 4097 becomes 0x01, 0x10.
    void put16 (int v)
    {
        bytes.push_back ((uint8_t) v);
        bytes.push_back ((uint8_t) (v >> 8));
    }

    // Finds the smallest exponent whose table of 2 << bits entries is large enough: 1 or 2 colours
    // give 0, 3 or 4 give 1, 5 give 2.
    static int tableSizeBits (size_t entries)
    {
        int bits = 0;
        while ((size_t) (2 << bits) < entries)
            ++bits;
        return bits;
    }

    void putTable (const std::vector<Rgb>& table)
    {
        if (table.empty())
            return;
        const size_t entries = (size_t) 2 << tableSizeBits (table.size());
        for (size_t i = 0; i < entries; ++i)
        {
            // The header can declare only powers of two, so missing colours are filled up with
            // black: three colours still take four entries, 12 bytes.
            const auto c = i < table.size() ? table[i] : Rgb { 0, 0, 0 };
            bytes.insert (bytes.end(), { c.r, c.g, c.b });
        }
    }
};

// Keeps the return value beside the frames, since a damaged file can still succeed with the frames
// before the damage.
struct Decoded
{
    bool ok = false;
    std::vector<GifFrame> frames;
};

// Starts from an empty frame list; tests about entries already in the list call decodeGifFrames
// themselves.
Decoded decode (const Bytes& bytes, const GifDecodeLimits& limits = {})
{
    Decoded d;
    d.ok = decodeGifFrames (d.frames, bytes.data(), bytes.size(), limits);
    return d;
}

juce::Colour colourOf (const Rgb& c)
{
    return juce::Colour (c.r, c.g, c.b);
}

// The pixel as an exact ARGB value, so that "transparent" and "opaque red" compare plainly.
juce::uint32 pixel (const GifFrame& frame, int x, int y)
{
    return frame.image.getPixelAt (x, y).getARGB();
}

const juce::uint32 transparent = 0;

std::vector<uint8_t> filled (size_t count, uint8_t index)
{
    return std::vector<uint8_t> (count, index);
}
} // namespace

TEST (GifDecoder, LzwRoundTripsIndicesThroughTheEncoder)
{
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    juce::Random random (7);
    std::vector<uint8_t> noisy (3000);
    for (auto& v : noisy)
        v = (uint8_t) random.nextInt (4);

    struct Case
    {
        const char* name;
        std::vector<uint8_t> indices;
        int minCodeSize;
    };
    // The long run makes the encoder send code 6 second, right after defining it as 3, 3. The
    // decoder has not added that entry yet and must build it from the previous string. The
    // eight-bit case steps by 37, which is odd, so its first 256 indices are all different.
    const Case cases[] = {
        { "single index", { 1 }, 2 },
        { "long run (strings defined by their own code)", filled (5000, 3), 2 },
        { "noise filling the table past 4096 entries", noisy, 2 },
        { "eight-bit indices", [] { std::vector<uint8_t> v; for (int i = 0; i < 2000; ++i) v.push_back ((uint8_t) (i * 37)); return v; }(), 8 },
    };

    for (const auto& c : cases)
    {
        std::vector<uint8_t> out;
        decodeGifLzw (encodeLzw (c.indices, c.minCodeSize), out, c.minCodeSize, c.indices.size());
        EXPECT_EQ (c.indices, out) << c.name;
    }
}

TEST (GifDecoder, LzwStopsAtThePixelCountAndOnBadData)
{
    const auto code = encodeLzw (filled (100, 2), 2);

    // Decoding appends, so the two entries already here must survive: 2 + 37 gives 39. The code
    // holds 100 indices, so it is the limit that ends the decoding.
    std::vector<uint8_t> out { 9, 9 };
    decodeGifLzw (code, out, 2, 37);
    EXPECT_EQ (39u, out.size());
    EXPECT_EQ (filled (37, 2), std::vector<uint8_t> (out.begin() + 2, out.end()));

    // 3-bit codes, least significant bit first: clear (4), 1, then 7, which is above the free
    // code 6: decoding ends after the one index.
    std::vector<uint8_t> bad;
    decodeGifLzw ({ 0xcc, 0x01 }, bad, 2, 10);
    EXPECT_EQ (std::vector<uint8_t> { 1 }, bad);

    // A first code that is no root gives nothing.
    std::vector<uint8_t> noRoot;
    decodeGifLzw ({ 0x34 }, noRoot, 2, 10);
    EXPECT_TRUE (noRoot.empty());

    // Minimum code sizes 1 and 12 lie outside what the decoder accepts, and an empty stream has no
    // codes; none of the three calls may add an index.
    std::vector<uint8_t> none;
    decodeGifLzw (code, none, 1, 10);
    decodeGifLzw (code, none, 12, 10);
    decodeGifLzw ({}, none, 2, 10);
    EXPECT_TRUE (none.empty());
}

TEST (GifDecoder, InterlacedRowsAreStoredInPassOrder)
{
    // The passes take every eighth row from 0, every eighth from 4, every fourth from 2 and every
    // second from 1. Height 10 gives 0, 8, then 4, then 2, 6, then the odd rows. With small
    // heights some passes are empty.
    const std::pair<int, std::vector<int>> cases[] = {
        { 0, {} },
        { 1, { 0 } },
        { 5, { 0, 4, 2, 1, 3 } },
        { 10, { 0, 8, 4, 2, 6, 1, 3, 5, 7, 9 } },
        { 17, { 0, 8, 16, 4, 12, 2, 6, 10, 14, 1, 3, 5, 7, 9, 11, 13, 15 } },
    };

    for (const auto& [height, rows] : cases)
        EXPECT_EQ (rows, buildGifInterlaceRowOrder (height)) << height;
}

TEST (GifDecoder, InterlacedImageIsDrawnInDisplayOrder)
{
    // Rows stored 0, 4, 2, 1, 3 carry the colours 0, 1, 2, 3, 0.
    const auto gif = GifBuilder (1, 5, { red, green, blue, white })
                         .image (0, 0, 1, 5, { 0, 1, 2, 3, 0 }, true)
                         .finish();
    const auto d = decode (gif);
    ASSERT_EQ (1u, d.frames.size());

    // Stored row 1 is green and belongs at display row 4, stored row 3 is white and belongs at
    // display row 1, hence white second and green last.
    const Rgb expected[] = { red, white, blue, red, green };
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ (colourOf (expected[y]).getARGB(), pixel (d.frames[0], 0, y)) << "row " << y;
}

TEST (GifDecoder, FrameDelaysFollowTheControlExtension)
{
    // The field counts hundredths of a second. Field 1 would be 10 ms and is raised to the minimum
    // of 20, field 2 is already there, and 0 stands for 100 ms.
    const std::pair<int, int> cases[] = { { 0, 100 }, { 1, 20 }, { 2, 20 }, { 3, 30 }, { 50, 500 } };

    for (const auto& [field, delayMs] : cases)
    {
        const auto gif = GifBuilder (2, 2, { red, green }).control (field).image (0, 0, 2, 2, filled (4, 1)).finish();
        const auto d = decode (gif);
        ASSERT_TRUE (d.ok);
        ASSERT_EQ (1u, d.frames.size());
        EXPECT_EQ (delayMs, d.frames[0].delayMs) << "field " << field;
    }
}

// The second image has no control block, so it gets the default 100 ms and no transparent index.
// The comment block in between must neither end the stream nor carry the old settings over.
TEST (GifDecoder, ControlExtensionAppliesToTheNextImageOnly)
{
    const auto gif = GifBuilder (2, 1, { red, green, blue, white }, 0)
                         .control (7, 2)
                         .image (0, 0, 2, 1, { 1, 2 })
                         .comment ("between")
                         .image (0, 0, 2, 1, { 2, 3 })
                         .finish();
    const auto d = decode (gif);
    ASSERT_TRUE (d.ok);
    ASSERT_EQ (2u, d.frames.size());

    EXPECT_EQ (70, d.frames[0].delayMs);
    EXPECT_EQ (colourOf (green).getARGB(), pixel (d.frames[0], 0, 0));
    EXPECT_EQ (colourOf (red).getARGB(), pixel (d.frames[0], 1, 0)); // transparent: background shows

    EXPECT_EQ (100, d.frames[1].delayMs);
    EXPECT_EQ (colourOf (blue).getARGB(), pixel (d.frames[1], 0, 0)); // index 2 is opaque again
    EXPECT_EQ (colourOf (white).getARGB(), pixel (d.frames[1], 1, 0));
}

// A background index counts only if the global table has that entry. Index 5 in a table of two
// gives a transparent start, and so does index 0 without a global table, even though the image has
// a local one.
TEST (GifDecoder, CanvasStartsFromTheBackgroundColourOnlyWhenItExists)
{
    struct Case
    {
        const char* name;
        Bytes gif;
        juce::uint32 corner;
    };

    // Each picture draws one pixel at (1, 1) of a 2 x 2 canvas; the corner shows the start.
    const Case cases[] = {
        { "background in the table", GifBuilder (2, 2, { red, green }, 1).image (1, 1, 1, 1, { 0 }).finish(),
          colourOf (green).getARGB() },
        { "background beyond the table", GifBuilder (2, 2, { red, green }, 5).image (1, 1, 1, 1, { 0 }).finish(),
          transparent },
        { "no global table", GifBuilder (2, 2).image (1, 1, 1, 1, { 0 }, false, { red, green }).finish(), transparent },
    };

    for (const auto& c : cases)
    {
        const auto d = decode (c.gif);
        ASSERT_EQ (1u, d.frames.size()) << c.name;
        EXPECT_EQ (c.corner, pixel (d.frames[0], 0, 0)) << c.name;
        EXPECT_EQ (colourOf (red).getARGB(), pixel (d.frames[0], 1, 1)) << c.name;
        // The frame has the size of the canvas although its image covers just one pixel.
        EXPECT_EQ (2, d.frames[0].image.getWidth());
        EXPECT_EQ (juce::Image::ARGB, d.frames[0].image.getFormat());
    }
}

// The background is green, so a restored start can be told apart from the blue first image and
// from cleared pixels.
TEST (GifDecoder, DisposalMethodsActOnTheFollowingFrame)
{
    struct Case
    {
        const char* name;
        int disposal;
        juce::uint32 underSecondFrame; // pixel (0, 0), which the second image does not cover
    };
    const Case cases[] = {
        { "0 leaves the canvas", 0, colourOf (blue).getARGB() },
        { "1 leaves the canvas", 1, colourOf (blue).getARGB() },
        { "2 clears to transparent, not to the background", 2, transparent },
        { "3 restores the canvas as it was before", 3, colourOf (green).getARGB() },
    };

    for (const auto& c : cases)
    {
        const auto gif = GifBuilder (2, 1, { red, green, blue, white }, 1)
                             .control (10, -1, c.disposal)
                             .image (0, 0, 1, 1, { 2 })
                             .image (1, 0, 1, 1, { 3 })
                             .finish();
        const auto d = decode (gif);
        ASSERT_EQ (2u, d.frames.size()) << c.name;
        // Disposal takes effect after the frame is stored, so the first frame shows its blue pixel
        // whatever the method.
        EXPECT_EQ (colourOf (blue).getARGB(), pixel (d.frames[0], 0, 0)) << c.name;
        EXPECT_EQ (c.underSecondFrame, pixel (d.frames[1], 0, 0)) << c.name;
        EXPECT_EQ (colourOf (white).getARGB(), pixel (d.frames[1], 1, 0)) << c.name;
    }
}

TEST (GifDecoder, ImagesReachingPastTheCanvasAreClipped)
{
    // The 3 x 3 image at (1, 1) leaves one pixel on the 2 x 2 canvas. The image at (500, 500)
    // leaves none, yet still counts as a frame that shows the canvas unchanged.
    const auto gif = GifBuilder (2, 2, { red, green })
                         .image (1, 1, 3, 3, filled (9, 1))
                         .image (500, 500, 2, 2, filled (4, 0))
                         .finish();
    const auto d = decode (gif);
    ASSERT_EQ (2u, d.frames.size());
    EXPECT_EQ (colourOf (green).getARGB(), pixel (d.frames[0], 1, 1));
    EXPECT_EQ (colourOf (red).getARGB(), pixel (d.frames[0], 0, 0));
    EXPECT_EQ (colourOf (red).getARGB(), pixel (d.frames[1], 0, 1));
}

TEST (GifDecoder, ShortImageDataLeavesTheRestTransparent)
{
    // Two indices are given for four pixels. There is no global table, so the canvas starts
    // transparent and the undrawn half can be recognised.
    const auto gif = GifBuilder (4, 1).image (0, 0, 4, 1, { 1, 1 }, false, { red, green }).finish();
    const auto d = decode (gif);
    ASSERT_EQ (1u, d.frames.size());
    EXPECT_EQ (colourOf (green).getARGB(), pixel (d.frames[0], 1, 0));
    EXPECT_EQ (transparent, pixel (d.frames[0], 2, 0));
    EXPECT_EQ (transparent, pixel (d.frames[0], 3, 0));
}

TEST (GifDecoder, TruncatedFileKeepsItsCompleteFrames)
{
    GifBuilder builder (3, 3, { red, green, blue, white });
    builder.control (5).image (0, 0, 3, 3, filled (9, 1));
    builder.control (5).image (0, 0, 3, 3, filled (9, 2));
    // Positions noted while building stay valid, because later calls only append.
    const size_t twoFramesEnd = builder.bytes.size();
    builder.control (5, -1, 2);
    // A control block has 8 bytes, so this cut falls 5 bytes into it.
    const size_t inThirdControl = builder.bytes.size() - 3;
    builder.image (0, 0, 3, 3, filled (9, 3));
    // Skips the 8-byte control block and ends 5 bytes into the 10-byte image descriptor.
    const size_t inThirdDescriptor = twoFramesEnd + 8 + 5;
    const auto whole = builder.finish();

    ASSERT_EQ (3u, decode (whole).frames.size());

    for (const size_t cut : { twoFramesEnd, inThirdControl, inThirdDescriptor })
    {
        const Bytes truncated (whole.begin(), whole.begin() + (std::ptrdiff_t) cut);
        const auto d = decode (truncated);
        EXPECT_TRUE (d.ok) << "cut at " << cut;
        ASSERT_EQ (2u, d.frames.size()) << "cut at " << cut;
        EXPECT_EQ (colourOf (blue).getARGB(), pixel (d.frames[1], 2, 2));
        // The last cut leaves the third control block complete, and its settings must not reach
        // back to the second frame.
        EXPECT_EQ (50, d.frames[1].delayMs);
    }
}

TEST (GifDecoder, DamagedStreamAfterTheHeaderEndsQuietly)
{
    struct Case
    {
        const char* name;
        Bytes tail;
    };
    // The first two tails are well formed apart from the code size, so a decoder that merely
    // skipped them would reach the image added below. 0x87 announces a local table of 256 colours,
    // 768 bytes, far more than remain. After the last tail, the next image's 0x2c is taken as an
    // extension label.
    const Case cases[] = {
        { "minimum code size 1", { 0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0x01, 0x01, 0x00, 0x00 } },
        { "minimum code size 12", { 0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0x0c, 0x01, 0x00, 0x00 } },
        { "local table past the end", { 0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0x87, 1, 2, 3 } },
        { "extension running past the end", { 0x21, 0xfe, 0x40, 'a', 'b' } },
        { "extension introducer swallowing the next image", { 0x21 } },
    };

    for (const auto& c : cases)
    {
        GifBuilder builder (1, 1, { red, green });
        builder.image (0, 0, 1, 1, { 1 });
        builder.bytes.insert (builder.bytes.end(), c.tail.begin(), c.tail.end());
        builder.image (0, 0, 1, 1, { 0 }); // never reached as an image

        const auto d = decode (builder.bytes);
        EXPECT_TRUE (d.ok) << c.name;
        EXPECT_EQ (1u, d.frames.size()) << c.name;
    }
}

TEST (GifDecoder, UnusablePicturesAreRefused)
{
    struct Case
    {
        const char* name;
        Bytes gif;
    };

    const auto small = GifBuilder (2, 2, { red, green }).image (0, 0, 2, 2, filled (4, 1)).finish();
    auto notGif = small;
    notGif[0] = 'J';

    // Signature and screen descriptor take 13 bytes, so 12 is one short. The table of two colours
    // takes 6 more, so 15 bytes end inside it.
    const Case cases[] = {
        { "twelve bytes", Bytes (small.begin(), small.begin() + 12) },
        { "no signature", notGif },
        { "zero width", GifBuilder (0, 2, { red }).image (0, 0, 1, 1, { 0 }).finish() },
        { "zero height", GifBuilder (2, 0, { red }).image (0, 0, 1, 1, { 0 }).finish() },
        { "canvas wider than 4096", GifBuilder (4097, 1, { red }).image (0, 0, 1, 1, { 0 }).finish() },
        { "canvas taller than 4096", GifBuilder (1, 4097, { red }).image (0, 0, 1, 1, { 0 }).finish() },
        { "global table longer than the data", Bytes (small.begin(), small.begin() + 15) },
        { "no image at all", GifBuilder (2, 2, { red }).finish() },
    };

    for (const auto& c : cases)
    {
        std::vector<GifFrame> frames;
        EXPECT_FALSE (decodeGifFrames (frames, c.gif.data(), c.gif.size())) << c.name;
        EXPECT_TRUE (frames.empty()) << c.name;
    }

    std::vector<GifFrame> none;
    EXPECT_FALSE (decodeGifFrames (none, nullptr, 100));
}

TEST (GifDecoder, TooManyFramesOrTooMuchFrameMemoryIsRefusedWhole)
{
    // The images are 1 x 1, but each frame stores the whole 16 x 16 canvas, and that is what the
    // memory limit counts.
    auto framesGif = [] (int count)
    {
        GifBuilder builder (16, 16, { red, green });
        for (int i = 0; i < count; ++i)
            builder.image (0, 0, 1, 1, { (uint8_t) (i & 1) });
        return builder.finish();
    };

    // Frames already in the list stay as they were.
    std::vector<GifFrame> frames (1);
    frames[0].delayMs = 1234;
    const auto tooMany = framesGif (1001);
    EXPECT_FALSE (decodeGifFrames (frames, tooMany.data(), tooMany.size()));
    ASSERT_EQ (1u, frames.size());
    EXPECT_EQ (1234, frames[0].delayMs);

    EXPECT_EQ (1000u, decode (framesGif (1000)).frames.size());

    // 16 x 16 x 4 bytes = 1 KiB a frame.
    GifDecodeLimits limits;
    // Three frames fill the limit exactly and pass. A fourth exceeds it, and the result is then
    // dropped whole, not cut down to three.
    limits.maxFrameBytes = 3 * 1024;
    EXPECT_EQ (3u, decode (framesGif (3), limits).frames.size());
    const auto over = decode (framesGif (4), limits);
    EXPECT_FALSE (over.ok);
    EXPECT_TRUE (over.frames.empty());
}

// A file of a few dozen bytes can describe frame after frame of the largest canvas, each of
// which costs a full canvas of memory; the frames of one picture stay within 256 MiB.
TEST (GifDecoder, SmallFileCannotHoldMoreThanAQuarterGigabyteOfFrames)
{
    const GifDecodeLimits defaults;
    const int side = defaults.maxCanvasSide;
    const size_t frameBytes = (size_t) side * (size_t) side * 4;
    const size_t framesThatFit = ((size_t) 256 * 1024 * 1024) / frameBytes;

    GifBuilder builder (side, side, { red, green });
    // Writes one image more than fits. With a side of 4096 a frame takes 64 MiB, so four fit and
    // five images are written, at 15 bytes each.
    for (size_t i = 0; i <= framesThatFit; ++i)
        builder.image (0, 0, 1, 1, { 1 });
    const auto bytes = builder.finish();
    ASSERT_LT (bytes.size(), 200u);

    const auto d = decode (bytes);
    EXPECT_FALSE (d.ok);
    EXPECT_TRUE (d.frames.empty());
}

TEST (GifDecoder, DecodingStopsOnceTheWantedFramesExist)
{
    GifBuilder builder (2, 1, { red, green });
    builder.control (30);
    builder.image (0, 0, 2, 1, { 0, 1 });
    // This image would turn the left pixel green, so the red checked below shows that the returned
    // frame does not include it.
    builder.image (0, 0, 1, 1, { 1 });
    const auto bytes = builder.finish();

    GifDecodeLimits firstOnly;
    firstOnly.framesWanted = 1;
    const auto d = decode (bytes, firstOnly);
    ASSERT_TRUE (d.ok);
    ASSERT_EQ (1u, d.frames.size());
    EXPECT_EQ (colourOf (red).getARGB(), pixel (d.frames[0], 0, 0));
    EXPECT_EQ (colourOf (green).getARGB(), pixel (d.frames[0], 1, 0));
    EXPECT_EQ (300, d.frames[0].delayMs);
    EXPECT_EQ (2u, decode (bytes).frames.size());
}

TEST (GifDecoder, ImageLargerThanAnyCanvasEndsTheDecoding)
{
    GifBuilder builder (2, 2, { red, green });
    builder.image (0, 0, 2, 2, filled (4, 1));
    // Declares about 4.3 billion pixels with ten indices behind them. Decoding stops here, keeps
    // the first frame and does not go on to the valid third image.
    builder.image (0, 0, 65535, 65535, filled (10, 0));
    builder.image (0, 0, 2, 2, filled (4, 0));

    const auto d = decode (builder.finish());
    EXPECT_TRUE (d.ok);
    EXPECT_EQ (1u, d.frames.size());
}

TEST (GifDecoder, RandomDamageNeverCrashesTheDecoder)
{
    GifBuilder builder (8, 8, { red, green, blue, white });
    builder.control (4, 0, 3).image (0, 0, 8, 8, filled (64, 1));
    builder.control (4, 1, 2).image (2, 2, 4, 4, { 0, 1, 2, 3, 3, 2, 1, 0, 0, 1, 2, 3, 3, 2, 1, 0 }, true);
    // Index 2 lies past the two local colours, so even the undamaged picture covers that case.
    builder.image (0, 0, 8, 8, filled (64, 2), false, { white, blue });
    const auto valid = builder.finish();

    juce::Random random (5);
    for (int round = 0; round < 2000; ++round)
    {
        auto bytes = valid;
        const int changes = 1 + random.nextInt (6);
        // Damage starts behind the six signature bytes, since a broken signature is refused at
        // once and would test little.
        for (int i = 0; i < changes; ++i)
            bytes[(size_t) (6 + random.nextInt ((int) bytes.size() - 6))] = (uint8_t) random.nextInt (256);

        GifDecodeLimits limits;
        // Damaged size fields can reach 65535. The lower limit keeps a frame at 256 KiB or less,
        // so 2000 rounds stay affordable.
        limits.maxCanvasSide = 256;
        const auto d = decode (bytes, limits);
        for (const auto& frame : d.frames)
        {
            ASSERT_GE (frame.delayMs, 20);
            ASSERT_EQ (d.frames[0].image.getBounds(), frame.image.getBounds());
        }
    }
}
