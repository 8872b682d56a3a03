#pragma once

#include "engine/Processor.h"

// A document's saved state as the processor hands it to a host.
inline juce::MemoryBlock savedStateOf (const NoteList& notes)
{
    KestreluneAudioProcessor source;
    source.noteStore.replaceAll (notes);
    juce::MemoryBlock saved;
    source.getStateInformation (saved);
    return saved;
}
