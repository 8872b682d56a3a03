#pragma once

#include "engine/SoundBackend.h"

#include <memory>

class KestreluneAudioProcessor;

// What a processor takes from the layers above the engine: its sound engines, its editor window
// and what starts with every instance (the usage heartbeat). The program installs them once,
// before it makes its first processor; a processor made without them is silent, has no editor
// and starts nothing.
struct ProcessorParts
{
    std::unique_ptr<SoundBackend> (*createSoundBackend)() = nullptr;
    juce::AudioProcessorEditor* (*createEditor) (KestreluneAudioProcessor&) = nullptr;
    void (*instanceCreated)() = nullptr;
};

// Any thread; installing the same parts again is harmless.
void installProcessorParts (const ProcessorParts& parts);
