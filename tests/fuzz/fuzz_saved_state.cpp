// Feeds arbitrary bytes to KestreluneAudioProcessor::setStateInformation, as a host or an opened
// .kq document would hand them over.
//
// The first byte picks the form: even, the rest goes in as it is (header checks included); odd,
// the rest is wrapped in a well-formed XML-block header so the XML reader and the state restore
// behind it get the mutations.
#include "engine/Processor.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace juce
{
// The framework's own message pump step (defined in juce_events, not in its headers).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
constexpr uint32_t xmlBlockMagic = 0x21324356;

KestreluneAudioProcessor& processor()
{
    // Created once: a processor starts servers and threads, far too slow to make per input.
    static auto* instance = []
    {
        auto* p = new KestreluneAudioProcessor();
        p->setPlayConfigDetails (0, 2, 48000.0, 512);
        p->prepareToPlay (48000.0, 512);
        return p;
    }();
    return *instance;
}

void writeLittleEndian (uint8_t* out, uint32_t v)
{
    out[0] = (uint8_t) v;
    out[1] = (uint8_t) (v >> 8);
    out[2] = (uint8_t) (v >> 16);
    out[3] = (uint8_t) (v >> 24);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 24))
        return 0;

    auto& p = processor();
    const bool wrap = (data[0] & 1) != 0;
    const auto* body = data + 1;
    const auto bodySize = size - 1;

    if (wrap)
    {
        juce::HeapBlock<uint8_t> block (bodySize + 9);
        writeLittleEndian (block.get(), xmlBlockMagic);
        writeLittleEndian (block.get() + 4, (uint32_t) bodySize);
        if (bodySize > 0)
            std::memcpy (block.get() + 8, body, bodySize);
        block[bodySize + 8] = 0;
        p.setStateInformation (block.get(), (int) (bodySize + 9));
    }
    else
    {
        p.setStateInformation (bodySize > 0 ? body : nullptr, (int) bodySize);
    }

    // Whatever was restored must be writable again.
    juce::MemoryBlock saved;
    p.getStateInformation (saved);

    // A restored hosted-plug-in entry queues its creation on the message thread; run the queue
    // so such requests do not pile up over a long run.
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
    return 0;
}
