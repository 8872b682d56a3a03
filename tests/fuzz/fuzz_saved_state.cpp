// Feeds arbitrary bytes to KestreluneAudioProcessor::setStateInformation, as a host or an opened
// .kq document would hand them over.
//
// The first byte picks the form: even, the rest goes in as it is (header checks included); odd,
// the rest is wrapped in a well-formed XML-block header so the XML reader and the state restore
// behind it get the mutations. Whatever the checked reader lets through must nest no deeper than
// its bound: the framework's parser, which still reads the parts handed on as its trees, recurses
// once per level.
#include "engine/Processor.h"
#include "engine/ProcessorParts.h"
#include "engine/SavedState.h"
#include "hosting/SoundEngines.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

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
        // The sound engines a restored state is handed to, as the program installs them; the
        // editor and the usage heartbeat read nothing of it.
        ProcessorParts parts;
        parts.createSoundBackend = createSoundEngines;
        installProcessorParts (parts);
        auto* p = new KestreluneAudioProcessor();
        p->setPlayConfigDetails (0, 2, 48000.0, 512);
        p->prepareToPlay (48000.0, 512);
        return p;
    }();
    return *instance;
}

// Counted without recursion, so a tree the reader should have refused cannot crash the check.
int deepestNesting (pugi::xml_node root)
{
    int deepest = 0;
    std::vector<std::pair<pugi::xml_node, int>> pending { { root, 1 } };
    while (! pending.empty())
    {
        const auto [e, depth] = pending.back();
        pending.pop_back();
        deepest = std::max (deepest, depth);
        for (auto child = e.first_child(); child; child = child.next_sibling())
            pending.push_back ({ child, depth + 1 });
    }
    return deepest;
}

int deepestNesting (const juce::XmlElement& root)
{
    int deepest = 0;
    std::vector<std::pair<const juce::XmlElement*, int>> pending { { &root, 1 } };
    while (! pending.empty())
    {
        const auto [e, depth] = pending.back();
        pending.pop_back();
        deepest = std::max (deepest, depth);
        for (auto* child : e->getChildIterator())
            pending.push_back ({ child, depth + 1 });
    }
    return deepest;
}

// Whatever the reader lets through nests no deeper than its bound, and the parts handed on as
// the framework's trees no deeper than the block itself.
void checkNesting (const void* block, size_t size)
{
    if (auto state = SavedState::parseStateBlock (block, size))
    {
        if (deepestNesting (state->root()) > SavedState::maxNestingDepth + 1) // text sits one below
            __builtin_trap();
        for (const auto* part : { state->hostedPlugin.get(), state->theme.get() })
            if (part != nullptr && deepestNesting (*part) > SavedState::maxNestingDepth)
                __builtin_trap();
    }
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
        checkNesting (block.get(), bodySize + 9);
        p.setStateInformation (block.get(), (int) (bodySize + 9));
    }
    else
    {
        checkNesting (bodySize > 0 ? body : nullptr, bodySize);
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
