/*
 * Checks that encoded PNG, JPEG and GIF bytes become pictures with the right size and colours, and
 * that damaged, cut or oversized input gives an invalid image. Most input is made on the spot: a
 * generated picture is encoded by JUCE, then passed to the loader whole, cut short or with bytes
 * changed. A small GIF is spelled out by hand, and further pictures come from the seed folder in
 * the source tree. The random sources have fixed seeds, so every run sees the same input.
 */
#include <gtest/gtest.h>

#include "formats/PictureLoader.h"

#include <juce_graphics/juce_graphics.h>

#include <random>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// A picture with detail in every pixel, so its compressed form is not tiny.
juce::Image testPicture (int width, int height, bool withAlpha)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    // The standard fixes this generator's sequence, so seed 7 gives the same pixels on every
    // platform.
    std::mt19937 rng (7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Alpha runs from 0 in the first column to 255 in the last: at width 40, column 39
            // gives 39 * 255 / 39 = 255. The max avoids a division by zero for a picture one pixel
            // wide.
            const auto alpha = withAlpha ? (juce::uint8) (x * 255 / std::max (1, width - 1)) : (juce::uint8) 255;
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 20), (juce::uint8) (y * 30), (juce::uint8) (rng() & 0xff), alpha));
        }
    return image;
}

// Smooth gradients, which a lossy coder keeps close.
juce::Image smoothPicture (int width, int height)
{
    // Both sides must be at least 2 pixels, because the gradients divide by the side less one.
    juce::Image image (juce::Image::RGB, width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 255 / (width - 1)), (juce::uint8) (y * 255 / (height - 1)), (juce::uint8) 100));
    return image;
}

// Uses EXPECT, since the fatal ASSERT macros cannot be used in a function that returns a value.
// The bytes are copied out because the stream's buffer goes away with the stream.
Bytes encode (juce::ImageFileFormat& format, const juce::Image& image)
{
    juce::MemoryOutputStream out;
    EXPECT_TRUE (format.writeImageToStream (image, out));
    const auto* data = static_cast<const uint8_t*> (out.getData());
    return Bytes (data, data + out.getDataSize());
}

Bytes pngOf (const juce::Image& image)
{
    juce::PNGImageFormat png;
    return encode (png, image);
}

Bytes jpegOf (const juce::Image& image)
{
    juce::JPEGImageFormat jpeg;
    // The best quality keeps the coding error small enough for the tolerance in
    // ReadsJpegCloseToItsSource.
    jpeg.setQuality (1.0f);
    return encode (jpeg, image);
}

// A 2 x 1 GIF (red, green) followed by a second frame that paints its first pixel green.
const Bytes twoFrameGif {
    'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0,
    0xff, 0x00, 0x00, 0x00, 0xff, 0x00,
    0x2c, 0, 0, 0, 0, 2, 0, 1, 0, 0, 2, 2, 0x44, 0x0a, 0,
    0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4c, 0x01, 0,
    0x3b,
};

// Where the data of the last image data chunk of a PNG ends (its checksum follows): cutting the
// file anywhere before loses pixels.
size_t endOfPngImageData (const Bytes& png)
{
    size_t end = 0;
    // Starts behind the 8-byte signature. A chunk is a 4-byte length, a 4-byte type, the data and
    // a 4-byte checksum.
    for (size_t pos = 8; pos + 8 <= png.size();)
    {
        // The length is stored with its highest byte first and counts the data alone, which is why
        // the step to the next chunk adds 12. The 13-byte header chunk at position 8 therefore
        // leads to 8 + 12 + 13 = 33.
        const size_t length = ((size_t) png[pos] << 24) | ((size_t) png[pos + 1] << 16) | ((size_t) png[pos + 2] << 8) | png[pos + 3];
        if (std::equal (png.begin() + (std::ptrdiff_t) pos + 4, png.begin() + (std::ptrdiff_t) pos + 8, "IDAT"))
            end = pos + 8 + length;
        pos += 12 + length;
    }
    return end;
}

// Returns the worst difference of a single channel over the whole picture, alpha included. The
// size is taken from the first image, so both should be equally large.
int largestChannelDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
        }
    return largest;
}
} // namespace

TEST (PictureLoader, ReadsPngWithItsTransparency)
{
    const auto source = testPicture (40, 20, true);
    const auto bytes = pngOf (source);
    const auto picture = loadPicture (bytes.data(), bytes.size());

    ASSERT_TRUE (picture.isValid());
    ASSERT_EQ (40, picture.getWidth());
    ASSERT_EQ (20, picture.getHeight());

    // Lossless: alpha exactly, colour up to the rounding of premultiplied storage.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const auto got = picture.getPixelAt (x, y), want = source.getPixelAt (x, y);
            ASSERT_EQ (want.getAlpha(), got.getAlpha()) << x << "," << y;
            // Colours are stored multiplied by alpha in 8 bits, so the fainter the pixel, the less
            // of its colour survives. At alpha 128 one stored step stands for about two steps of
            // colour, which is where the tolerance of 2 comes from. Fainter pixels are checked by
            // alpha only.
            if (want.getAlpha() >= 128)
            {
                EXPECT_NEAR (want.getRed(), got.getRed(), 2) << x << "," << y;
                EXPECT_NEAR (want.getGreen(), got.getGreen(), 2) << x << "," << y;
                EXPECT_NEAR (want.getBlue(), got.getBlue(), 2) << x << "," << y;
            }
        }
}

TEST (PictureLoader, ReadsJpegCloseToItsSource)
{
    const auto source = smoothPicture (32, 16);
    const auto bytes = jpegOf (source);
    const auto picture = loadPicture (bytes.data(), bytes.size());

    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (32, picture.getWidth());
    EXPECT_EQ (16, picture.getHeight());
    // JPEG has no alpha channel, so the picture must come out fully opaque.
    EXPECT_EQ (255, picture.getPixelAt (5, 5).getAlpha());
    // Lossy, but at the best quality a smooth picture stays close.
    EXPECT_LE (largestChannelDifference (picture, source), 16);
}

TEST (PictureLoader, ReadsTheFirstFrameOfAGif)
{
    const auto picture = loadPicture (twoFrameGif.data(), twoFrameGif.size());

    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (2, picture.getWidth());
    EXPECT_EQ (1, picture.getHeight());
    // The second frame would turn this pixel green, so red shows that only the first was painted.
    EXPECT_EQ (juce::Colour (255, 0, 0), picture.getPixelAt (0, 0));
    EXPECT_EQ (juce::Colour (0, 255, 0), picture.getPixelAt (1, 0));
}

TEST (PictureLoader, DamagedOrUnknownBytesGiveNoPicture)
{
    const auto png = pngOf (testPicture (40, 20, true));
    const auto jpeg = jpegOf (testPicture (40, 20, false));
    // Makes sure the 95-byte cut below really falls inside the image data. With a smaller PNG that
    // case might lose no pixels.
    ASSERT_GT (endOfPngImageData (png), 95u);

    struct Case { const char* name; Bytes bytes; };
    // The cases range from input too short to be recognised to files that are nearly whole. The
    // JPEG end marker is two bytes long, so that case still holds all of its pixel data and must
    // be refused anyway.
    const Case cases[] = {
        { "PNG cut to 95 bytes", Bytes (png.begin(), png.begin() + 95) },
        { "PNG cut inside its signature", Bytes (png.begin(), png.begin() + 5) },
        { "JPEG cut in half", Bytes (jpeg.begin(), jpeg.begin() + (std::ptrdiff_t) jpeg.size() / 2) },
        { "JPEG without its end marker", Bytes (jpeg.begin(), jpeg.end() - 2) },
        { "JPEG start marker only", Bytes { 0xff, 0xd8, 0xff } },
        { "GIF header only", Bytes (twoFrameGif.begin(), twoFrameGif.begin() + 13) },
        { "text", Bytes { 'h', 'e', 'l', 'l', 'o' } },
        { "a bitmap header", Bytes { 'B', 'M', 0x3e, 0, 0, 0, 0, 0, 0, 0, 0x3e, 0, 0, 0 } },
        { "nothing", Bytes {} },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (loadPicture (c.bytes.data(), c.bytes.size()).isValid()) << c.name;

    // A null pointer must be refused even when the size claims there is data.
    EXPECT_FALSE (loadPicture (nullptr, 100).isValid());
}

TEST (PictureLoader, EveryCutThatLosesPixelsGivesNoPicture)
{
    const auto png = pngOf (testPicture (24, 12, true));
    // Stops at the end of the image data, because a longer cut loses only checksums or closing
    // chunks and no pixels. The test leaves open what the loader does with those.
    for (size_t size = 0; size < endOfPngImageData (png); ++size)
        ASSERT_FALSE (loadPicture (png.data(), size).isValid()) << "PNG cut to " << size;

    const auto jpeg = jpegOf (testPicture (24, 12, false));
    // Here each shorter length must fail, down to a file that lacks just its last byte.
    for (size_t size = 0; size < jpeg.size(); ++size)
        ASSERT_FALSE (loadPicture (jpeg.data(), size).isValid()) << "JPEG cut to " << size;
}

TEST (PictureLoader, PicturesBeyondTheLimitsAreRefused)
{
    const auto source = testPicture (40, 20, true);
    const auto png = pngOf (source);
    const auto jpeg = jpegOf (source);

    struct Case { const char* name; PictureLimits limits; bool loads; };
    // The picture has 40 * 20 = 800 pixels, so a limit of 800 passes and 799 fails: the limits are
    // inclusive. The case that is too wide has ample room for pixels, so the width alone must
    // refuse it.
    const Case cases[] = {
        { "exactly at the limits", { 40, 800, 1 << 20 }, true },
        { "one pixel too many", { 40, 799, 1 << 20 }, false },
        { "too wide", { 39, 1 << 20, 1 << 20 }, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (loadPicture (png.data(), png.size(), c.limits).isValid(), c.loads) << "PNG " << c.name;
        EXPECT_EQ (loadPicture (jpeg.data(), jpeg.size(), c.limits).isValid(), c.loads) << "JPEG " << c.name;
    }

    // A GIF whose canvas is wider than allowed.
    EXPECT_FALSE (loadPicture (twoFrameGif.data(), twoFrameGif.size(), { 1, 100, 100 }).isValid());
}

TEST (PictureLoader, FilesAreReadWithinTheirSizeLimit)
{
    const juce::TemporaryFile holder (".png");
    const auto file = holder.getFile();
    const auto png = pngOf (testPicture (8, 8, false));
    ASSERT_TRUE (file.replaceWithData (png.data(), png.size()));

    // The default limits accept the file, while a limit one byte below its size refuses it. A
    // missing file and a folder in place of a file also give an invalid picture.
    EXPECT_TRUE (loadPictureFile (file).isValid());
    EXPECT_FALSE (loadPictureFile (file, { 16384, 1 << 26, png.size() - 1 }).isValid());
    EXPECT_FALSE (loadPictureFile (file.getSiblingFile ("missing.png")).isValid());
    EXPECT_FALSE (loadPictureFile (file.getParentDirectory()).isValid());
}

// Flipped bytes anywhere in a valid file: a picture of the right size or none, never a crash.
TEST (PictureLoader, RandomDamageNeverCrashesTheLoader)
{
    const Bytes valid[] = { pngOf (testPicture (16, 8, true)), jpegOf (testPicture (16, 8, false)), twoFrameGif };

    std::mt19937 rng (99);
    for (const auto& original : valid)
    {
        for (int round = 0; round < 400; ++round)
        {
            // Each round damages a new copy, so the changes of earlier rounds do not pile up.
            auto damaged = original;
            const int flips = 1 + (int) (rng() % 8);
            // The positions start at 8, which leaves the first eight bytes intact. For a PNG that
            // is the whole signature, so the damage lands in the parts that are decoded. A new
            // byte may happen to equal the old one.
            for (int i = 0; i < flips; ++i)
                damaged[8 + rng() % (damaged.size() - 8)] = (uint8_t) rng();

            const auto picture = loadPicture (damaged.data(), damaged.size());
            // Either outcome is accepted, since some damage still leaves a readable picture. Its
            // size must then stay within the default limit, even if a changed header asks for
            // more.
            if (picture.isValid())
            {
                EXPECT_GT (picture.getWidth(), 0);
                EXPECT_LE ((size_t) picture.getWidth() * (size_t) picture.getHeight(), PictureLimits().maxPixels);
            }
        }
    }
}

// The fuzz seeds come from encoders of their own (scripts/make_fuzz_corpus.py), so they check the
// loader against files the framework did not write.
TEST (PictureLoader, ReadsTheSeedPicturesOfTheFuzzCorpus)
{
    // The build has to define this macro as the root of the source tree, because the seed files
    // are read from there.
    const auto folder = juce::File (KESTRELUNE_SOURCE_DIR).getChildFile ("tests/fuzz/corpus/picture");

    struct Case { const char* name; int width; int height; };
    const Case cases[] = {
        { "rgba.png", 8, 6 },
        { "palette_with_transparency.png", 4, 4 },
        { "grey16_interlaced.png", 1, 1 },
        { "grey.jpg", 16, 8 },
        { "colour.jpg", 8, 8 },
        { "still.gif", 8, 8 },
        { "animated.gif", 4, 4 },
    };

    for (const auto& c : cases)
    {
        const auto picture = loadPictureFile (folder.getChildFile (c.name));
        // Fatal, so the first seed that does not load ends the test and is named in the message.
        ASSERT_TRUE (picture.isValid()) << c.name;
        EXPECT_EQ (c.width, picture.getWidth()) << c.name;
        EXPECT_EQ (c.height, picture.getHeight()) << c.name;
    }

    // Two-bit palette indices 0, 1, 2, 3 in every row; entry i is (67 i, 131 i, 29 i) modulo 256,
    // the first two with alpha 0 and 128.
    const auto palette = loadPictureFile (folder.getChildFile ("palette_with_transparency.png"));
    ASSERT_TRUE (palette.isValid());
    // Only alpha is compared here, because premultiplied storage keeps no colour at alpha 0.
    EXPECT_EQ (0, palette.getPixelAt (0, 3).getAlpha());
    EXPECT_EQ (128, palette.getPixelAt (1, 3).getAlpha());
    // Entry 2 is (134, 262, 58), and 262 wraps to 6. In entry 3, 393 wraps to 137.
    EXPECT_EQ (juce::Colour (134, 6, 58), palette.getPixelAt (2, 3));
    EXPECT_EQ (juce::Colour (201, 137, 87), palette.getPixelAt (3, 3));

    // 16-bit grey 0x1234 narrows to 0x12.
    const auto grey = loadPictureFile (folder.getChildFile ("grey16_interlaced.png"));
    ASSERT_TRUE (grey.isValid());
    EXPECT_EQ (juce::Colour (0x12, 0x12, 0x12), grey.getPixelAt (0, 0));

    // The folder also holds a damaged seed, which must be refused like the cut files above.
    EXPECT_FALSE (loadPictureFile (folder.getChildFile ("damaged_cut.png")).isValid());
}
