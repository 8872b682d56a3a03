#include "sound/AudioFileReading.h"

std::unique_ptr<juce::AudioFormatReader> openAudioFileReader (const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile())
        return nullptr;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    // The manager only asks the formats whose extension the file has.
    if (reader == nullptr)
        reader.reset (formats.createReaderFor (file.createInputStream()));

    return reader;
}

juce::String unreadableAudioFileMessage (const juce::File& file)
{
    return "Could not read this audio file: " + file.getFullPathName();
}
