#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Opening the audio files that the sampler and the reference track read: WAV, AIFF, FLAC,
// Ogg Vorbis and MP3. A file is offered to the format its extension names first; a file whose
// extension names none of them is offered to every format by its content. Null when no format
// reads it.
std::unique_ptr<juce::AudioFormatReader> openAudioFileReader (const juce::File& file);

// What the program tells the user about an audio file it cannot read.
juce::String unreadableAudioFileMessage (const juce::File& file);
