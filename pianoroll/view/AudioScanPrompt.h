#pragma once

#include "sound/ReferenceAudio.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The "Scan Audio" question asked when an audio file is dropped on the piano roll, and what
// its answer does. The window may outlive the piano roll: the answer is then ignored.
namespace AudioScanPrompt
{
// The tempo a scan is aligned to: the processor's, or 120 when there is none or it is 0.
double scanTempo (const double* tempoBpm) noexcept;

// The message the window shows for a file.
juce::String messageFor (const juce::File& audioFile);

// The answer handler: only "Scan" (result 1), and only while `roll` still exists and
// `currentAudio` (asked then) still gives a reference track, starts the analysis of `path` at
// `bpm` from beat 0 and then calls `afterStart` (the roll polls the analysis and repaints).
// Neither function is called once the roll is gone.
std::function<void (int)> makeAnswerHandler (juce::Component& roll, juce::String path, double bpm,
                                             std::function<ReferenceAudio*()> currentAudio,
                                             std::function<void()> afterStart);

// Shows the window over `roll` with the handler above.
void show (juce::Component& roll, const juce::File& audioFile, double bpm, std::function<ReferenceAudio*()> currentAudio,
           std::function<void()> afterStart);
} // namespace AudioScanPrompt
