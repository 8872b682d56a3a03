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
};

// Renders one block of the sound source into the buffer (2 channels, blockSize samples) for
// the MIDI in the MIDI buffer (positions are sample offsets within the block).
using AudioRenderCallback = std::function<void (juce::AudioBuffer<float>&, juce::MidiBuffer&)>;

// The folder rendered files live in ("Kestrelune_AudioExport" in the temporary folder),
// created on every call (a failure is ignored).
juce::File getAudioExportFolder();

// A new file name in the export folder: "Kestrelune_render_" + milliseconds since 1970 + ".wav".
// The file itself is not created.
juce::File createAudioExportFile();
juce::File createAudioExportFile (const juce::File& folder);

// Renders the notes (as given; ghosted notes are skipped by the renderer, chops are not
// expanded) through a private MPE renderer block by block from startBeat, playing while a
// block starts before endBeat, then tailSeconds more, into a WAV file. True only when the file
// was opened, every block rendered and the file closed; false when the file cannot be opened,
// no writer can be made, a write fails or the source throws.
bool renderNotesToWav (const juce::File& file, AudioRenderCallback renderer, const NoteList& notes,
                       const AudioRenderSettings& settings);

//==============================================================================
// The Export Audio command without its windows: stops local playback, raises the processor's
// exporting flag, saves and clears outputEnabled, waits settleMs for a running block to end,
// renders the note store's notes through the sound source in use (the hosted graph, else the
// sampler or the built-in synth) at 44.1 kHz in 512-sample blocks to 24-bit WAV in a new file
// of the export folder (earlier renders there are deleted), prepares that source again at the
// live rate, restores outputEnabled and lowers exporting.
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

// endBeat: the piano roll's timeline length in beats. exportFolder: where renders live; the
// default (an empty file) is getAudioExportFolder().
AudioExportResult exportNotesToAudio (KestreluneAudioProcessor& processor, double endBeat, int settleMs = 200,
                                      const juce::File& exportFolder = {});

// The command's message texts (title "Export Audio").
juce::String getAudioExportTitle();
juce::String getAudioExportNoSourceMessage();
juce::String getAudioExportFailedMessage();

// Copies a rendered file to a chosen destination, giving it the extension ".wav" unless it
// already has it (any letter case). False when nothing was chosen or the copy failed.
bool saveRenderedAudioAs (const juce::File& rendered, const juce::File& chosen);

// Shows the result window ("Audio Rendered" card with the file to drag out, "Save As..." and
// "Close"), asynchronously; the window deletes itself. onSaveAs is called when "Save As..." is
// chosen; it is given the rendered file. The window does not refer to its caller otherwise.
void showAudioExportResultWindow (const AudioExportResult& result,
                                  std::function<void (const juce::File& rendered)> onSaveAs);
