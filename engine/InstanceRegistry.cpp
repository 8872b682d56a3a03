/*
 * Keeps a mutex-guarded map from each processor to its name, colour and last published notes. A
 * processor has to register before it publishes, since notes without an entry are dropped. Readers
 * get vectors built under the lock and can use them after it is released. Writers raise the change
 * count after altering the map and before unlocking, so a reader that sees a new count and then
 * queries finds the map already changed.
 */
#include "engine/InstanceRegistry.h"

#include <utility>

InstanceRegistry& InstanceRegistry::getInstance()
{
    // The language initialises a local static once, even when several threads make the first call
    // together.
    static InstanceRegistry registry;
    return registry;
}

void InstanceRegistry::registerProcessor (KestreluneAudioProcessor* processor)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (instances.count (processor) != 0)
        return;

    ++instanceCounter;

    InstanceInfo info;
    info.name = "Kestrelune " + juce::String (instanceCounter);
    // The size is read before the insertion: with two entries left after three registrations, the
    // next is "Kestrelune 4" with palette[2].
    info.colour = palette[instances.size() % 8];
    instances.emplace (processor, std::move (info));
    ++changes;
}

void InstanceRegistry::unregisterProcessor (KestreluneAudioProcessor* processor)
{
    const std::lock_guard<std::mutex> guard (lock);
    if (instances.erase (processor) != 0)
        ++changes;
}

void InstanceRegistry::publishNotes (KestreluneAudioProcessor* processor, SharedNoteList notes)
{
    // Must stay declared before the guard: locals are destroyed in reverse order, so freeing the
    // replaced notes does not keep other callers waiting.
    SharedNoteList old; // released after the lock
    const std::lock_guard<std::mutex> guard (lock);

    auto entry = instances.find (processor);
    if (entry != instances.end())
    {
        old = std::exchange (entry->second.notes, std::move (notes));
        ++changes;
    }
}

int InstanceRegistry::countOtherInstances (KestreluneAudioProcessor* self) const
{
    const std::lock_guard<std::mutex> guard (lock);

    int count = 0;
    for (const auto& entry : instances)
        if (entry.first != self)
            ++count;

    return count;
}

std::vector<InstanceSummary> InstanceRegistry::getInstanceSummaries (KestreluneAudioProcessor* self) const
{
    const std::lock_guard<std::mutex> guard (lock);

    std::vector<InstanceSummary> summaries;
    summaries.reserve (instances.size());

    for (const auto& [processor, info] : instances)
    {
        InstanceSummary summary;
        summary.processor = processor;
        summary.name = info.name;
        summary.colour = info.colour;
        summary.noteCount = (int) info.notes.size();
        summary.isSelf = processor == self;
        summaries.push_back (std::move (summary));
    }

    return summaries;
}

std::vector<LinkedNote> InstanceRegistry::getLinkedNotes (KestreluneAudioProcessor* self,
                                                          const std::set<KestreluneAudioProcessor*>& excluded) const
{
    const std::lock_guard<std::mutex> guard (lock);

    std::vector<LinkedNote> linked;

    for (const auto& [processor, info] : instances)
    {
        if (processor == self || excluded.count (processor) != 0)
            continue;

        for (const auto& note : info.notes)
            linked.push_back ({ note, info.colour, info.name });
    }

    return linked;
}
