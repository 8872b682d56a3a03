#include "sound/AudioFileReading.h"
#include "sound/ReferenceAudio.h"
#include "sound/SamplerSample.h"

#include "SoundTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

// Audio files from outside, as the sampler and the reference track read them: damaged headers
// must not make a small file cost gigabytes, and what a decoder hands back reaches the output
// only as numbers.
namespace
{
using namespace sound_test;
using Bytes = std::vector<uint8_t>;

void putTag (Bytes& out, const char* tag)
{
    out.insert (out.end(), tag, tag + 4);
}

void put16 (Bytes& out, uint32_t value, bool littleEndian)
{
    const uint8_t bytes[] = { (uint8_t) (value >> 8), (uint8_t) value };
    if (littleEndian)
        out.insert (out.end(), { bytes[1], bytes[0] });
    else
        out.insert (out.end(), { bytes[0], bytes[1] });
}

void put32 (Bytes& out, uint32_t value, bool littleEndian)
{
    if (littleEndian)
        out.insert (out.end(), { (uint8_t) value, (uint8_t) (value >> 8), (uint8_t) (value >> 16), (uint8_t) (value >> 24) });
    else
        out.insert (out.end(), { (uint8_t) (value >> 24), (uint8_t) (value >> 16), (uint8_t) (value >> 8), (uint8_t) value });
}

// A chunk whose length field says `claimed` (its real length when not given).
Bytes chunk (const char* tag, const Bytes& body, bool littleEndian, int64_t claimed = -1)
{
    Bytes out;
    putTag (out, tag);
    put32 (out, (uint32_t) (claimed >= 0 ? claimed : (int64_t) body.size()), littleEndian);
    out.insert (out.end(), body.begin(), body.end());
    if (body.size() % 2 != 0)
        out.push_back (0);
    return out;
}

Bytes container (const char* outer, const char* kind, const std::vector<Bytes>& chunks, bool littleEndian)
{
    Bytes body;
    putTag (body, kind);
    for (const auto& c : chunks)
        body.insert (body.end(), c.begin(), c.end());
    Bytes out;
    putTag (out, outer);
    put32 (out, (uint32_t) body.size(), littleEndian);
    out.insert (out.end(), body.begin(), body.end());
    return out;
}

// 16-bit mono frames of a quiet ramp.
Bytes pcm16 (int frames, bool littleEndian)
{
    Bytes out;
    for (int i = 0; i < frames; ++i)
        put16 (out, (uint32_t) (uint16_t) (int16_t) (i * 7), littleEndian);
    return out;
}

Bytes wavFmt16Mono (uint32_t rate)
{
    Bytes fmt;
    put16 (fmt, 1, true);
    put16 (fmt, 1, true);
    put32 (fmt, rate, true);
    put32 (fmt, rate * 2, true);
    put16 (fmt, 2, true);
    put16 (fmt, 16, true);
    return chunk ("fmt ", fmt, true);
}

// A WAV file of `frames` 16-bit mono frames whose data chunk claims `claimedFrames`, followed by
// `after`.
Bytes wavFile (int frames, int64_t claimedFrames, const std::vector<Bytes>& after = {})
{
    std::vector<Bytes> chunks { wavFmt16Mono (8000), chunk ("data", pcm16 (frames, true), true, claimedFrames * 2) };
    chunks.insert (chunks.end(), after.begin(), after.end());
    return container ("RIFF", "WAVE", chunks, true);
}

// An AIFF file of `frames` 16-bit mono frames at 8 kHz whose header and sound chunk claim
// `claimedFrames`, followed by `after`.
Bytes aiffFile (int frames, int64_t claimedFrames, const std::vector<Bytes>& after = {})
{
    Bytes comm;
    put16 (comm, 1, false);
    put32 (comm, (uint32_t) claimedFrames, false);
    put16 (comm, 16, false);
    comm.insert (comm.end(), { 0x40, 0x0b, 0xfa, 0, 0, 0, 0, 0, 0, 0 }); // 8000 as an 80-bit float
    Bytes sound (8, 0);                                                 // offset and block size
    const auto frameBytes = pcm16 (frames, false);
    sound.insert (sound.end(), frameBytes.begin(), frameBytes.end());
    std::vector<Bytes> chunks { chunk ("COMM", comm, false), chunk ("SSND", sound, false, 8 + claimedFrames * 2) };
    chunks.insert (chunks.end(), after.begin(), after.end());
    return container ("FORM", "AIFF", chunks, false);
}

juce::File writeFile (const TempFolder& temp, const juce::String& name, const Bytes& bytes)
{
    const auto file = temp.folder.getChildFile (name);
    EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    return file;
}

std::vector<float> decodedByTheReferenceTrack (const juce::File& file, bool* taken = nullptr)
{
    std::vector<float> mono;
    double rate = 0.0;
    const bool ok = decodeAudioFileToMono (file, mono, rate, [] { return false; });
    if (taken != nullptr)
        *taken = ok;
    return ok ? mono : std::vector<float> {};
}

// A recording cut short keeps the length its header was to be given at the end. Both readers
// take the frames that are there, not millions of frames of silence.
TEST (AudioFileReading, UncompressedAudioCutShortReadsAsTheFramesThatAreThere)
{
    TempFolder temp;
    constexpr int frames = 1000;
    constexpr int64_t claimed = 5000000;
    const juce::File files[] = {
        writeFile (temp, "cut.wav", wavFile (frames, claimed)),
        writeFile (temp, "cut.aiff", aiffFile (frames, claimed)),
    };

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        const auto sample = SamplerSample::loadFromFile (file);
        ASSERT_NE (sample, nullptr);
        EXPECT_EQ (frames, sample->numSamples);
        EXPECT_NEAR (sample->channelData (0)[frames - 1], (float) ((frames - 1) * 7) / 32768.0f, 1.0e-6f);

        bool taken = false;
        const auto mono = decodedByTheReferenceTrack (file, &taken);
        EXPECT_TRUE (taken);
        EXPECT_EQ ((size_t) frames, mono.size());
    }
}

// The framework's readers set aside memory of a chunk's claimed size before reading some chunks
// (a loop list, an instrument chunk): a chunk that claims more than the file holds marks the file
// as damaged, and neither reader takes it. Told truly, the same chunk is read.
TEST (AudioFileReading, AChunkClaimingMoreThanTheFileHoldsIsNotRead)
{
    TempFolder temp;
    const Bytes loopList (60, 0);
    const Bytes instrument (20, 0);
    constexpr int64_t huge = 0xfffffff0;

    struct Case
    {
        const char* name;
        Bytes bytes;
        bool read;
    };
    const Case cases[] = {
        { "loops.wav", wavFile (400, 400, { chunk ("smpl", loopList, true) }), true },
        { "loops claimed.wav", wavFile (400, 400, { chunk ("smpl", loopList, true, huge) }), false },
        { "instrument.aiff", aiffFile (400, 400, { chunk ("INST", instrument, false) }), true },
        { "instrument claimed.aiff", aiffFile (400, 400, { chunk ("INST", instrument, false, huge) }), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = writeFile (temp, c.name, c.bytes);
        EXPECT_EQ (c.read, SamplerSample::loadFromFile (file) != nullptr);
        EXPECT_EQ (c.read, ReferenceAudio::canRead (file));
    }
}

// The AIFF reader reads as many markers and comments as their chunk's count says, past the chunk
// and the file's end, keeping each one: a count the chunk cannot hold marks the file as damaged,
// where opening a file of a few hundred bytes took seconds. Counts the chunk holds are read.
TEST (AudioFileReading, AMarkerOrCommentCountBeyondItsChunkIsNotRead)
{
    TempFolder temp;
    // `count` markers, each an id, a place and an empty padded name; `count` comments, each a time,
    // a marker id and empty text.
    const auto markers = [] (uint32_t count, int written)
    {
        Bytes body;
        put16 (body, count, false);
        for (int i = 0; i < written; ++i)
        {
            put16 (body, (uint32_t) i + 1, false);
            put32 (body, (uint32_t) i * 10, false);
            body.insert (body.end(), { 0, 0 });
        }
        return chunk ("MARK", body, false);
    };
    const auto comments = [] (uint32_t count, int written)
    {
        Bytes body;
        put16 (body, count, false);
        for (int i = 0; i < written; ++i)
        {
            put32 (body, 0, false);
            put16 (body, 0, false);
            put16 (body, 0, false);
        }
        return chunk ("COMT", body, false);
    };

    struct Case
    {
        const char* name;
        Bytes bytes;
        bool read;
    };
    const Case cases[] = {
        { "markers.aiff", aiffFile (400, 400, { markers (3, 3) }), true },
        { "no markers.aiff", aiffFile (400, 400, { markers (0, 0) }), true },
        { "markers counted.aiff", aiffFile (400, 400, { markers (0xffff, 1) }), false },
        { "one marker too many.aiff", aiffFile (400, 400, { markers (4, 3) }), false },
        { "comments.aiff", aiffFile (400, 400, { comments (2, 2) }), true },
        { "comments counted.aiff", aiffFile (400, 400, { comments (0xffff, 1) }), false },
        { "empty marker chunk.aiff", aiffFile (400, 400, { chunk ("MARK", {}, false) }), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = writeFile (temp, c.name, c.bytes);
        EXPECT_EQ (c.read, SamplerSample::loadFromFile (file) != nullptr);
        EXPECT_EQ (c.read, ReferenceAudio::canRead (file));
    }
}

// A compressed file whose header claims more samples than its bytes could carry at the format's
// densest is damaged: neither reader takes it, where the reference track would otherwise have
// set aside gigabytes for it.
TEST (AudioFileReading, ACompressedFileClaimingMoreThanItCanHoldIsNotRead)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("tone.flac");
    {
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        ASSERT_TRUE (stream->openedOk());
        juce::FlacAudioFormat flac;
        std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (stream.get(), 8000.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        const auto tone = sineTone (440.0, 8000.0, 2000);
        const float* channels[] = { tone.data() };
        ASSERT_TRUE (writer->writeFromFloatArrays (channels, 1, 2000));
    }
    ASSERT_TRUE (ReferenceAudio::canRead (file));
    ASSERT_EQ (2000u, decodedByTheReferenceTrack (file).size());

    // The stream information block follows "fLaC" and its own four-byte header; its 36-bit
    // sample count starts in the low four bits of its 14th byte.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    ASSERT_EQ (0, std::memcmp (bytes.getData(), "fLaC", 4));
    auto* count = static_cast<uint8_t*> (bytes.getData()) + 8 + 13;
    count[0] &= 0xf0;
    count[1] = 0x08; // 2^27 samples: within the reference track's limit, far beyond what the file could carry
    count[2] = count[3] = count[4] = 0;
    const auto claiming = temp.folder.getChildFile ("claiming.flac");
    ASSERT_TRUE (claiming.replaceWithData (bytes.getData(), bytes.getSize()));

    EXPECT_FALSE (ReferenceAudio::canRead (claiming));
    EXPECT_EQ (nullptr, SamplerSample::loadFromFile (claiming));
}

// A float WAV file of the given frames (one value a channel).
Bytes floatWav (const std::vector<std::vector<float>>& frames)
{
    const auto channels = (uint32_t) frames.front().size();
    Bytes fmt;
    put16 (fmt, 3, true);
    put16 (fmt, channels, true);
    put32 (fmt, 8000, true);
    put32 (fmt, 8000 * 4 * channels, true);
    put16 (fmt, 4 * channels, true);
    put16 (fmt, 32, true);
    Bytes data;
    for (const auto& frame : frames)
        for (const float v : frame)
        {
            uint32_t raw;
            std::memcpy (&raw, &v, 4);
            put32 (data, raw, true);
        }
    return container ("RIFF", "WAVE", { chunk ("fmt ", fmt, true), chunk ("data", data, true) }, true);
}

// Float files can hold values that are not numbers, and two channels of huge values add up to
// infinity in the reference track's mono mix. The reference track plays its samples into the
// output as they are, so such values arrive as silence there, as they do in the sampler.
TEST (AudioFileReading, ValuesThatAreNotNumbersDecodeAsSilence)
{
    TempFolder temp;
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    constexpr float huge = 3.0e38f;

    struct Case
    {
        const char* name;
        std::vector<std::vector<float>> frames;
        std::vector<float> mono; // as the reference track holds it
    };
    const Case cases[] = {
        { "mono.wav", { { 0.25f }, { nan }, { -0.5f }, { infinity }, { 0.125f } }, { 0.25f, 0.0f, -0.5f, 0.0f, 0.125f } },
        { "stereo.wav", { { 0.5f, 0.25f }, { huge, huge }, { -huge, -huge }, { nan, 0.5f } }, { 0.375f, 0.0f, 0.0f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = writeFile (temp, c.name, floatWav (c.frames));
        EXPECT_EQ (c.mono, decodedByTheReferenceTrack (file));

        const auto sample = SamplerSample::loadFromFile (file);
        ASSERT_NE (sample, nullptr);
        for (int channel = 0; channel < sample->numChannels; ++channel)
            for (size_t i = 0; i < c.frames.size(); ++i)
            {
                const float value = c.frames[i][(size_t) channel];
                EXPECT_EQ (std::isfinite (value) ? value : 0.0f, sample->channelData (channel)[i]) << channel << ", " << i;
            }
    }
}

// A channel count read from a damaged header (a WAV or AIFF count of 32768 or more reads as a
// number beyond what a buffer can index) makes neither reader set aside memory for it.
TEST (AudioFileReading, AChannelCountBeyondReachIsNotRead)
{
    TempFolder temp;
    for (const uint32_t channels : { 1u, 0x8000u, 0xffffu })
    {
        SCOPED_TRACE (channels);
        Bytes fmt;
        put16 (fmt, 1, true);
        put16 (fmt, channels, true);
        put32 (fmt, 8000, true);
        put32 (fmt, 16000, true);
        put16 (fmt, 2, true);
        put16 (fmt, 16, true);
        const auto file = writeFile (temp, "channels.wav",
                                     container ("RIFF", "WAVE", { chunk ("fmt ", fmt, true), chunk ("data", pcm16 (400, true), true) }, true));

        const bool usable = channels == 1;
        EXPECT_EQ (usable, SamplerSample::loadFromFile (file) != nullptr);
        EXPECT_EQ (usable, ReferenceAudio::canRead (file));
    }
}

// The reference track holds its file whole in memory, so it takes files up to a length.
TEST (AudioFileReading, TheReferenceTrackRefusesFilesLongerThanItsLimit)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("long.wav");
    ASSERT_TRUE (writeWav (file, { std::vector<float> (5000, 0.1f) }, 8000.0, 16));

    std::vector<float> mono;
    double rate = 0.0;
    EXPECT_FALSE (decodeAudioFileToMono (file, mono, rate, [] { return false; }, 4999));
    EXPECT_TRUE (decodeAudioFileToMono (file, mono, rate, [] { return false; }, 5000));
    EXPECT_EQ (5000u, mono.size());
}
} // namespace
