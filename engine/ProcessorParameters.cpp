#include "engine/Processor.h"

// The 128 slots forward host automation to whatever synth plays the notes: the hosted plug-in's
// parameter by index, or one of the built-in synth's eight controls.

namespace
{
// Tells the slot's listeners (the host among them) its current value again.
void notifySlotListeners (MappableParameter& slot)
{
    auto& parameter = static_cast<juce::AudioProcessorParameter&> (slot);
    parameter.sendValueChangedMessageToListeners (parameter.getValue());
}
} // namespace

MappableParameter* KestreluneAudioProcessor::getParameterSlot (int index) const
{
    if (index < 0 || index >= numParameterSlots)
        return nullptr;

    return parameterSlots[(size_t) index];
}

void KestreluneAudioProcessor::mapParameterSlot (int index, int targetIndex, const juce::String& name)
{
    auto* slot = getParameterSlot (index);
    if (slot == nullptr)
        return;

    slot->mapTo (targetIndex, name);
    notifySlotListeners (*slot);
    updateHostDisplay (ChangeDetails().withParameterInfoChanged (true));
}

void KestreluneAudioProcessor::unmapParameterSlot (int index)
{
    auto* slot = getParameterSlot (index);
    if (slot == nullptr)
        return;

    slot->unmap();
    notifySlotListeners (*slot);
    updateHostDisplay (ChangeDetails().withParameterInfoChanged (true));
}

void KestreluneAudioProcessor::mapBuiltInSynthParameters()
{
    for (auto* slot : parameterSlots)
        if (slot != nullptr && slot->isMapped())
            slot->unmap();

    const auto names = soundBackend->getBuiltInSynthControlNames();
    for (int control = 0; control < names.size(); ++control)
        mapParameterSlot (control, control, names[control]);
}

void KestreluneAudioProcessor::markHostUndoPoint()
{
    if (undoGuardParameter == nullptr)
        return;

    // Alternating around the middle makes every mark a real change the host records.
    const float marked = undoGuardParameter->get() > 0.5f ? 0.49f : 0.51f;

    undoGuardParameter->beginChangeGesture();
    undoGuardParameter->setValueNotifyingHost (undoGuardParameter->convertTo0to1 (marked));
    undoGuardParameter->endChangeGesture();
}

void KestreluneAudioProcessor::applyMappedParameter (int slotIndex, float value)
{
    auto* slot = getParameterSlot (slotIndex);
    if (slot == nullptr || ! slot->isMapped())
        return;

    const int target = slot->hostedParamIndex.load();

    if (soundBackend->isHostedPluginLoaded())
    {
        // An index beyond the plug-in's parameters is ignored there.
        soundBackend->setHostedParameter (target, value);
        return;
    }

    // The synth follows its slots even while the sampler is the chosen sound.
    if (builtInActive.load())
        soundBackend->setBuiltInSynthControl (target, value);
}
