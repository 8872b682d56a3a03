#pragma once

#include "engine/NoteData.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <functional>

class KestreluneAudioProcessor;

// Offline render of a note list through one sound source into a stereo WAV file, and the
// Export Audio command's steps around it.

struct AudioRenderSettings
{
    double sampleRate = 44100.0; // also the rate given to the MPE renderer
    int blockSize = 512;         // samples per block; must be > 0
    double bpm = 120.0;          // must be > 0
    double startBeat = 0.0;
    double endBeat = 0.0;        // the notes stop being played here
    double tailSeconds = 2.0;    // rendered after endBeat so releases ring out
    int bitDepth = 24;
    int pitchBendRange = 48;     // semitones the MPE renderer encodes bends with (1..96)
};

// Renders one block of the sound source into the buffer (2 channels, blockSize samples) for
// the MIDI in the MIDI buffer (positions are sample offsets within the block).
using AudioRenderCallback = std::function<void (juce::AudioBuffer<float>&, juce::MidiBuffer&)>;

// The folder rendered files live in ("Kestrelune_AudioExport" in the temporary folder; where
// the temporary folder is shared between users, inside the user's private folder there),
// created on every call (a failure is ignored).
juce::File getAudioExportFolder();

// The processor's own folder inside the export folder; an export deletes earlier renders only
// there, so instances side by side keep theirs.
juce::File getInstanceAudioExportFolder (const KestreluneAudioProcessor& processor);

// A new file name in the export folder: "Kestrelune_render_" + milliseconds since 1970 + ".wav".
// The file itself is not created.
juce::File createAudioExportFile (const juce::File& folder);

// Renders the notes through a private MPE renderer block by block from startBeat, playing while
// a block starts before endBeat, then tailSeconds more, into a WAV file. The notes are played as
// live playback plays them: ghosted notes are skipped, chopped notes sound as their slices, and
// bends are encoded with pitchBendRange. True only when the file was opened, every block rendered
// and written and the file closed; false when the file cannot be opened, no writer can be made,
// a write fails or the source throws.
bool renderNotesToWav (const juce::File& file, AudioRenderCallback renderer, const NoteList& notes,
                       const AudioRenderSettings& settings);

//==============================================================================
// The Export Audio command without its windows: stops local playback, raises the processor's
// exporting flag, saves and clears outputEnabled, waits until the audio thread has left any
// block that began before the flag went up, renders the note store's notes through the sound
// source in use (the hosted graph, else the sampler or the built-in synth) at 44.1 kHz in
// 512-sample blocks to 24-bit WAV with the live pitch-bend range, in a new file of the
// processor's export folder (its own earlier renders there are deleted), prepares that source
// again at the live rate, restores outputEnabled and lowers exporting.
struct AudioExportResult
{
    enum class Status
    {
        noSource, // nothing to render through; nothing was touched
        failed,   // the render failed or left no file
        rendered
    };

    Status status = Status::noSource;
    juce::File file;          // the rendered file (may be partial on failure)
    double bpm = 120.0;       // the tempo used
    double seconds = 0.0;     // rendered length including the tail
    juce::String durationText; // seconds with one decimal and "s"
    juce::String sizeText;     // megabytes with one decimal and " MB"
};

// endBeat: the piano roll's timeline length in beats. handOverTimeoutMs: how long to wait for
// the audio thread to leave a running block before giving up (the export then fails and
// touches no source). exportFolder: where renders live; the default (an empty file) is the
// processor's own folder.
AudioExportResult exportNotesToAudio (KestreluneAudioProcessor& processor, double endBeat,
                                      int handOverTimeoutMs = 2000, const juce::File& exportFolder = {});

// The render settings of an export: 44.1 kHz, 512-sample blocks, 24 bits, beat 0 to endBeat and
// 2 s of tail, at the processor's tempo (120 when it has none) and live pitch-bend range.
AudioRenderSettings makeExportRenderSettings (const KestreluneAudioProcessor& processor, double endBeat);

// The command's message texts (title "Export Audio").
juce::String getAudioExportTitle();
juce::String getAudioExportNoSourceMessage();
juce::String getAudioExportFailedMessage();

// Where "Save As..." puts a render chosen as `chosen`: the name with the extension ".wav"
// unless it already has it (any letter case).
juce::File getAudioSaveTarget (const juce::File& chosen);

// Copies a rendered file to target through a temporary file beside it, so an existing file
// there is replaced only by a complete copy. False when nothing was chosen, the render is gone
// or the copy failed.
bool copyRenderedAudio (const juce::File& rendered, const juce::File& target);
