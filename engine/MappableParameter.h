#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

// One of the processor's 128 host-automatable slots. A slot stands for one control of whatever
// synth plays the notes (a hosted plug-in's parameter or a built-in synth control); every value
// change the host makes is forwarded through onValueChanged. An unmapped slot forwards nothing
// useful: the processor's callback ignores it.
class MappableParameter : public juce::AudioParameterFloat
{
public:
    explicit MappableParameter (int slotIndex);
    ~MappableParameter() override;

    // The default name a slot carries while it has no target: "Param " and its 1-based number.
    static juce::String defaultName (int slotIndex);

    bool isMapped() const noexcept { return hostedParamIndex.load() >= 0; }

    // Message thread. An empty name keeps the default name shown to the host.
    void mapTo (int targetIndex, const juce::String& targetName);
    void unmap();

    juce::String getHostedParameterName() const { return hostedParamName; }

    juce::String getName (int maximumStringLength) const override;

    // Called with (slot index, new value) on every value change, on whatever thread set the value.
    std::function<void (int, float)> onValueChanged;

    const int slotIndex;
    // Read by the value callback on the host's automation thread while the message thread maps.
    std::atomic<int> hostedParamIndex { -1 };
    juce::String hostedParamName;
    juce::String displayName;

protected:
    void valueChanged (float newValue) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappableParameter)
};
