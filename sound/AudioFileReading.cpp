#include "sound/AudioFileReading.h"

#include "sound/NoteLevelAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// The file is decoded in slices of about this many samples in all channels together, so a stop
// is noticed while a long file is being read and only one slice is held besides the mono mix.
constexpr int decodeSliceSamples = 131072;

constexpr juce::int64 largestInt64 = std::numeric_limits<juce::int64>::max();

// The most channels a file names: WAV and AIFF headers hold the count in 16 bits.
constexpr unsigned int maxFileChannels = 65535;

bool hasTag (const juce::uint8* bytes, const char* tag) noexcept
{
    return std::memcmp (bytes, tag, 4) == 0;
}

juce::uint32 read32 (const juce::uint8* p, bool littleEndian) noexcept
{
    return littleEndian ? juce::ByteOrder::littleEndianInt (p) : juce::ByteOrder::bigEndianInt (p);
}

// A 64-bit size as a non-negative int64 (larger ones are held at the largest).
juce::int64 readSize64 (const juce::uint8* p) noexcept
{
    const auto value = juce::ByteOrder::littleEndianInt64 (p);
    return value > (juce::uint64) largestInt64 ? largestInt64 : (juce::int64) value;
}

// The chunk list of a RIFF file (WAV, RF64) or an IFF file (AIFF, AIFC), walked as the framework's
// readers walk it.
struct ChunkList
{
    // The file is damaged and is not read:
    // - a chunk other than the audio claims more bytes than the file has left. The readers set
    //   aside memory of the claimed size for some chunks before they read them, so a file of a
    //   few bytes could ask for gigabytes;
    // - an AIFF marker or comment chunk counts more entries than its bytes can hold. The reader
    //   reads and keeps as many entries as the count says, on past the chunk and the file's end,
    //   so a file of a few hundred bytes could take seconds to open.
    bool damaged = false;
    // Where the audio frames begin, 0 when the list names no place.
    juce::int64 audioStart = 0;
};

ChunkList readChunkList (juce::InputStream& in)
{
    ChunkList list;
    const auto size = in.getTotalLength();
    juce::uint8 head[12];
    if (size < 12 || in.read (head, 12) != 12)
        return list;

    const bool rf64 = hasTag (head, "RF64");
    const bool riff = (hasTag (head, "RIFF") || rf64) && hasTag (head + 8, "WAVE");
    const bool iff = hasTag (head, "FORM") && (hasTag (head + 8, "AIFF") || hasTag (head + 8, "AIFC"));
    if (! riff && ! iff)
        return list;

    // The walk ends where the header says the file ends, or at the end of the file. RIFF sizes
    // are little-endian and unsigned, IFF sizes big-endian and read as signed.
    juce::int64 end = size;
    if (iff)
        end = 8 + (juce::int64) (juce::int32) read32 (head + 4, false);
    else if (! rf64)
        end = 8 + (juce::int64) read32 (head + 4, true);

    juce::int64 audioLength64 = 0; // an RF64 file's audio size, from its "ds64" chunk
    for (juce::int64 position = 12; position < end && position <= size - 8;)
    {
        juce::uint8 header[8];
        if (! in.setPosition (position) || in.read (header, 8) != 8)
            break;

        const auto body = position + 8;
        auto length = (juce::int64) read32 (header + 4, riff);

        if (rf64 && position == 12 && hasTag (header, "ds64") && length >= 28)
        {
            juce::uint8 sizes[16];
            if (in.read (sizes, 16) != 16)
                break;
            const auto riffSize = readSize64 (sizes);
            end = riffSize > largestInt64 - 8 ? largestInt64 : 8 + riffSize;
            audioLength64 = readSize64 (sizes + 8);
        }

        if (hasTag (header, riff ? "data" : "SSND"))
        {
            if (rf64 && audioLength64 > 0)
                length = audioLength64;

            list.audioStart = body;
            if (iff)
            {
                // The frames begin after the offset and block-size words, plus the offset.
                juce::uint8 offset[4];
                if (in.read (offset, 4) != 4)
                    break;
                list.audioStart = body + 8 + (juce::int64) (juce::int32) read32 (offset, false);
            }

            // Audio cut short is still read, as far as it goes (withCheckedLength); nothing after
            // it can be reached.
            if (length > size - body)
                break;
        }
        else if (length > size - body)
        {
            list.damaged = true;
            break;
        }
        else if (iff && (hasTag (header, "MARK") || hasTag (header, "COMT")))
        {
            // Each marker (id, place, name length, padded name) and each comment (time, marker,
            // text length, text) takes at least 8 bytes after the 2-byte count.
            juce::uint8 count[2];
            if (length < 2 || in.read (count, 2) != 2
                || 2 + 8 * (juce::int64) juce::ByteOrder::bigEndianShort (count) > length)
            {
                list.damaged = true;
                break;
            }
        }

        // RIFF pads every odd-sized chunk; IFF keeps chunks at even places in the file.
        const auto chunkEnd = body + length;
        position = chunkEnd + (riff ? (length & 1) : (chunkEnd & 1));
    }

    return list;
}

// How many samples a file of `fileBytes` bytes can hold at most in each compressed format, at its
// densest: a FLAC frame of at least 8 bytes holds at most 65535 samples, an Ogg Vorbis packet of
// at least one byte at most 4096, and an MP3 frame, counted as 1152 samples by the reader, takes
// at least 16 bytes. A length beyond that was not written by an encoder.
struct DensestCoding
{
    const char* extension;
    juce::int64 samplesPerByte;
};

const DensestCoding densestCodings[] = {
    { ".flac", 8192 },
    { ".ogg", 4096 },
    { ".mp3", 72 },
};

// A reader whose length the file can hold: uncompressed audio is held to the frames its bytes
// hold (so a file cut short reads as what is there); a compressed file that claims more samples
// than it could hold is not read. Null for the latter.
std::unique_ptr<juce::AudioFormatReader> withCheckedLength (std::unique_ptr<juce::AudioFormatReader> reader,
                                                            juce::AudioFormatManager& formats, juce::int64 fileBytes,
                                                            const ChunkList& chunks)
{
    const auto isFormat = [&] (const char* extension)
    {
        const auto* format = formats.findFormatForFileExtension (extension);
        return format != nullptr && reader->getFormatName() == format->getFormatName();
    };

    if (isFormat (".wav") || isFormat (".aiff"))
    {
        // Every frame takes at least a byte, whatever a damaged header says its samples take.
        const auto bytesPerFrame = juce::jmax ((juce::int64) 1, (juce::int64) reader->numChannels * (juce::int64) reader->bitsPerSample / 8);
        const auto audioBytes = juce::jmax ((juce::int64) 0, fileBytes - juce::jmax ((juce::int64) 0, chunks.audioStart));
        reader->lengthInSamples = juce::jmin (reader->lengthInSamples, audioBytes / bytesPerFrame);
        return reader;
    }

    for (const auto& coding : densestCodings)
        if (isFormat (coding.extension) && reader->lengthInSamples / coding.samplesPerByte > fileBytes)
            return nullptr;

    return reader;
}
} // namespace

std::unique_ptr<juce::AudioFormatReader> openAudioFileReader (const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile())
        return nullptr;

    ChunkList chunks;
    {
        juce::FileInputStream in (file);
        if (! in.openedOk())
            return nullptr;
        chunks = readChunkList (in);
    }
    if (chunks.damaged)
        return nullptr;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    // The manager only asks the formats whose extension the file has.
    if (reader == nullptr)
        reader.reset (formats.createReaderFor (file.createInputStream()));

    // A channel count read from a damaged header can be zero or beyond what a buffer can index.
    if (reader == nullptr || reader->numChannels < 1 || reader->numChannels > maxFileChannels)
        return nullptr;
    return withCheckedLength (std::move (reader), formats, file.getSize(), chunks);
}

std::unique_ptr<juce::AudioFormatReader> openAnalysableAudioFile (const juce::File& file, juce::int64 maxSamples)
{
    auto reader = openAudioFileReader (file);
    if (reader == nullptr || reader->lengthInSamples < 1 || ! (reader->sampleRate > 0.0)
        || reader->lengthInSamples > juce::jmin (maxSamples, (juce::int64) std::numeric_limits<int>::max()))
        return nullptr;
    return reader;
}

bool decodeAudioFileToMono (const juce::File& file, std::vector<float>& mono, double& sampleRate,
                            const std::function<bool()>& shouldStop, juce::int64 maxSamples)
{
    const auto reader = openAnalysableAudioFile (file, maxSamples);
    if (reader == nullptr)
        return false;

    const auto length = (int) reader->lengthInSamples;
    sampleRate = reader->sampleRate;
    mono.assign ((size_t) length, 0.0f);

    const int channels = (int) reader->numChannels;
    const int decodeSliceLength = juce::jmax (64, decodeSliceSamples / channels);
    juce::AudioBuffer<float> slice (channels, juce::jmin (length, decodeSliceLength));

    for (int start = 0; start < length; start += decodeSliceLength)
    {
        if (shouldStop())
            return false;

        const int count = juce::jmin (decodeSliceLength, length - start);
        slice.setSize (slice.getNumChannels(), count, false, false, true);
        if (! reader->read (&slice, 0, count, start, true, true))
            slice.clear();

        // Checked after the mix: two large channels can add up to infinity.
        const auto part = NoteLevelAnalysis::mixToMono (slice);
        std::copy (part.begin(), part.end(), mono.begin() + start);
        replaceNonFiniteSamples (mono.data() + start, part.size());
    }

    return true;
}

void replaceNonFiniteSamples (float* samples, size_t count) noexcept
{
    for (size_t i = 0; i < count; ++i)
        if (! std::isfinite (samples[i]))
            samples[i] = 0.0f;
}

juce::String unreadableAudioFileMessage (const juce::File& file)
{
    return "Could not read this audio file: " + file.getFullPathName();
}
