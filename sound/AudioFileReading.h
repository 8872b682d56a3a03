#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>
#include <vector>

// Opening the audio files that the sampler and the reference track read: WAV, AIFF, FLAC,
// Ogg Vorbis and MP3. A file is offered to the format its extension names first; a file whose
// extension names none of them is offered to every format by its content. Null when no format
// reads it, and for a damaged file that claims more than it holds: a chunk larger than the file,
// or more compressed audio than its bytes could carry. Uncompressed audio cut short reads as the
// frames that are there.
std::unique_ptr<juce::AudioFormatReader> openAudioFileReader (const juce::File& file);

// The longest file the reference track takes, in samples: about an hour and a half at 48 kHz,
// a gigabyte once decoded.
constexpr juce::int64 maxReferenceSamples = juce::int64 (1) << 28;

// A reader of a file the reference track's analysis can take: not empty, with a usable rate, no
// longer than maxSamples. Null otherwise.
std::unique_ptr<juce::AudioFormatReader> openAnalysableAudioFile (const juce::File& file,
                                                                  juce::int64 maxSamples = maxReferenceSamples);

// Decodes the whole of such a file into one mono channel, a slice at a time, asking shouldStop
// between slices. False when the file cannot be taken (see openAnalysableAudioFile) or when
// shouldStop said so.
bool decodeAudioFileToMono (const juce::File& file, std::vector<float>& mono, double& sampleRate,
                            const std::function<bool()>& shouldStop, juce::int64 maxSamples = maxReferenceSamples);

// Decoders hand back whatever a damaged file holds; a value that is not a number (or one that
// grew infinite in a mix) would stick in a filter or reach the output, so it becomes silence.
void replaceNonFiniteSamples (float* samples, size_t count) noexcept;

// What the program tells the user about an audio file it cannot read.
juce::String unreadableAudioFileMessage (const juce::File& file);
