#pragma once

#include "engine/NoteData.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

class KestreluneAudioProcessor;

// What the registry keeps about one processor.
struct InstanceInfo
{
    juce::String name;
    uint32_t colour = 0;
    std::vector<NoteData> notes; // the instance's last published notes
};

// One row of the link panel's list.
struct InstanceSummary
{
    KestreluneAudioProcessor* processor = nullptr; // for comparison only, never followed
    juce::String name;
    uint32_t colour = 0;
    int noteCount = 0;
    bool isSelf = false;
};

// A note of another instance, shown as an overlay in this instance's piano roll.
struct LinkedNote
{
    NoteData note;
    uint32_t colour = 0;
    juce::String name;
};

// Process-wide table of the processors living in this host process, so that one instance can
// show the others' notes. Processor pointers are keys only: an instance may be destroyed at any
// time, so they are compared and never dereferenced. Every operation holds the lock for its whole
// duration and returns copies.
class InstanceRegistry
{
public:
    InstanceRegistry() = default;

    // The registry shared by every processor of the process, created on first use.
    static InstanceRegistry& getInstance();

    static constexpr uint32_t palette[8] = { 0xff6366f1, 0xffec4899, 0xff14b8a6, 0xfff97316,
                                             0xff8b5cf6, 0xff22d3ee, 0xffa3e635, 0xfffbbf24 };

    // Adds the processor as "Kestrelune N" (N counts every registration of the process) with the
    // palette colour chosen by the current number of entries. A processor already present is kept.
    void registerProcessor (KestreluneAudioProcessor* processor);

    // Removes the processor's entry; nothing happens for an unknown processor.
    void unregisterProcessor (KestreluneAudioProcessor* processor);

    // Replaces the processor's notes with a copy; nothing happens without an entry.
    void publishNotes (KestreluneAudioProcessor* processor, const std::vector<NoteData>& notes);

    int countOtherInstances (KestreluneAudioProcessor* self) const;
    std::vector<InstanceSummary> getInstanceSummaries (KestreluneAudioProcessor* self) const;

    // The notes of every entry that is neither self nor excluded, in registry order.
    std::vector<LinkedNote> getLinkedNotes (KestreluneAudioProcessor* self,
                                            const std::set<KestreluneAudioProcessor*>& excluded) const;

private:
    mutable std::mutex lock;
    std::map<KestreluneAudioProcessor*, InstanceInfo> instances;
    int instanceCounter = 0;

    JUCE_DECLARE_NON_COPYABLE (InstanceRegistry)
};
