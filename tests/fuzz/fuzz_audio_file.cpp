// Feeds arbitrary bytes to the opening and decoding of outside audio files (WAV, AIFF, FLAC,
// Ogg Vorbis, MP3), as loading a sample into the sampler and the reference track's scan hand them
// over. The first byte picks the extension the rest is saved under: the format it names is
// asked first, and an extension no format names lets every format look at the content.
#include "sound/AudioFileReading.h"
#include "sound/SamplerSample.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <unistd.h>

namespace
{
const char* const extensions[] = { ".wav", ".aiff", ".flac", ".ogg", ".mp3", ".dat" };

// Where the input is saved: in memory where the system has such a folder, under a name of this
// process's own. Removed after each input; a crashing input leaves only its own file behind.
juce::File scratchFile (const char* extension)
{
    static const juce::File folder = []
    {
        const juce::File memory ("/dev/shm");
        return memory.isDirectory() ? memory : juce::File::getSpecialLocation (juce::File::tempDirectory);
    }();
    return folder.getChildFile ("kestrelune-fuzz-audio-" + juce::String ((int) getpid()) + extension);
}

bool allFinite (const float* data, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (! std::isfinite (data[i]))
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Smaller than the program's limits, so that single inputs stay quick; the paths are the same.
    constexpr juce::int64 maxFrames = juce::int64 (1) << 21;

    if (size < 1)
        return 0;

    const auto file = scratchFile (extensions[data[0] % std::size (extensions)]);
    if (! file.replaceWithData (data + 1, size - 1))
        __builtin_trap();

    // The sampler: the whole file in memory, within its limits, with no value that is not a number.
    if (const auto sample = SamplerSample::loadFromFile (file, maxFrames))
    {
        if (sample->numSamples < 0 || sample->numSamples > maxFrames || sample->numChannels < 1
            || sample->numChannels > SamplerSample::maxChannels)
            __builtin_trap();
        for (int c = 0; c < sample->numChannels; ++c)
            if (! allFinite (sample->channelData (c), (size_t) sample->numSamples))
                __builtin_trap();
    }

    // The reference track: the whole file mixed to one channel, which goes to the output as it is.
    std::vector<float> mono;
    double rate = 0.0;
    if (decodeAudioFileToMono (file, mono, rate, [] { return false; }, maxFrames))
    {
        if (mono.empty() || (juce::int64) mono.size() > maxFrames || ! (rate > 0.0) || ! allFinite (mono.data(), mono.size()))
            __builtin_trap();
    }

    file.deleteFile();
    return 0;
}
