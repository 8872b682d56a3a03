#include "app/KestreluneParts.h"
#include "engine/Processor.h"

// Both deliverables (the VST3 plug-in and the standalone program) create the processor here.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    installKestreluneParts();
    return new KestreluneAudioProcessor();
}
