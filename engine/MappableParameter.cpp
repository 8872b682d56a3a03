/*
 * Keeps a slot's target index and names in step through mapping and unmapping, and hands value
 * changes to a callback along with the slot's index.
 */
#include "engine/MappableParameter.h"

MappableParameter::MappableParameter (int index)
    : juce::AudioParameterFloat (juce::ParameterID { "mappedParam" + juce::String (index), 1 },
                                 defaultName (index),
                                 juce::NormalisableRange<float> (0.0f, 1.0f, 0.0001f, 1.0f),
                                 0.0f),
      slotIndex (index),
      displayName (defaultName (index))
{
}

MappableParameter::~MappableParameter()
{
    onValueChanged = nullptr;
}

juce::String MappableParameter::defaultName (int index)
{
    return "Param " + juce::String (index + 1);
}

void MappableParameter::mapTo (int targetIndex, const juce::String& targetName)
{
    hostedParamName = targetName;
    // Slot 4 mapped with an empty name shows "Param 5", while hostedParamName stays empty.
    displayName = targetName.isEmpty() ? defaultName (slotIndex) : targetName;
    // Stored after the names, so an unmapped slot does not read as mapped before they are set;
    // unmap() goes the other way round.
    hostedParamIndex.store (targetIndex);
}

void MappableParameter::unmap()
{
    hostedParamIndex.store (-1);
    hostedParamName.clear();
    displayName = defaultName (slotIndex);
}

juce::String MappableParameter::getName (int maximumStringLength) const
{
    // A negative limit counts as 0 and gives an empty name.
    return displayName.substring (0, juce::jmax (0, maximumStringLength));
}

void MappableParameter::valueChanged (float newValue)
{
    // Calling an empty std::function throws, so without a callback the change is dropped.
    if (onValueChanged)
        onValueChanged (slotIndex, newValue);
}
