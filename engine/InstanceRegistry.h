#pragma once

#include "engine/NoteData.h"
#include "engine/NoteSequence.h"

#include <juce_core/juce_core.h>

#include <atomic>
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
    SharedNoteList notes; // the instance's last published notes, shared with its note store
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
    SharedNote note; // shared with the owner's note store, never copied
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

    // Replaces the processor's notes; nothing happens without an entry. The shared notes are held
    // as they are (a pointer each).
    void publishNotes (KestreluneAudioProcessor* processor, SharedNoteList notes);

    // Grows with every registration, removal and publication: a reader that saw the same count
    // before has nothing new to show.
    uint64_t changeCount() const noexcept { return changes.load(); }

    int countOtherInstances (KestreluneAudioProcessor* self) const;
    std::vector<InstanceSummary> getInstanceSummaries (KestreluneAudioProcessor* self) const;

    // The notes of every entry that is neither self nor excluded, in registry order.
    std::vector<LinkedNote> getLinkedNotes (KestreluneAudioProcessor* self,
                                            const std::set<KestreluneAudioProcessor*>& excluded) const;

private:
    mutable std::mutex lock;
    std::map<KestreluneAudioProcessor*, InstanceInfo> instances;
    int instanceCounter = 0;
    std::atomic<uint64_t> changes { 0 };

    JUCE_DECLARE_NON_COPYABLE (InstanceRegistry)
};
