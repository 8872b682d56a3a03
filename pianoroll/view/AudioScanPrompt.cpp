/*
 * Asks whether an audio file should be scanned and starts the analysis if the answer is yes. The
 * box is asynchronous, so the handler that show builds runs after show has returned; everything
 * the answer needs is therefore kept in the handler.
 */
#include "pianoroll/view/AudioScanPrompt.h"

namespace AudioScanPrompt
{
double scanTempo (const double* tempoBpm) noexcept
{
    // A null pointer, zero, a negative tempo and NaN all give 120.
    return tempoBpm != nullptr && *tempoBpm > 0.0 ? *tempoBpm : 120.0;
}

juce::String messageFor (const juce::File& audioFile)
{
    return "This will analyze the audio file and visually map its frequencies onto the piano roll as a spectrogram overlay.\n\n"
           "The scan may take a moment and could cause brief lag while processing.\n\nFile: "
         + audioFile.getFileName();
}

std::function<void (int)> makeAnswerHandler (juce::Component& roll, juce::String path, double bpm,
                                             std::function<ReferenceAudio*()> currentAudio, std::function<void()> afterStart)
{
    // The safe pointer becomes null when the roll is deleted; a plain reference would dangle if
    // that happened while the box is open.
    juce::Component::SafePointer<juce::Component> weakRoll (&roll);
    return [weakRoll, path, bpm, currentAudio = std::move (currentAudio), afterStart = std::move (afterStart)] (int result) {
        if (result != 1 || weakRoll == nullptr)
            return;
        // Asked now, since the track may have been replaced or removed while the box was open.
        auto* audio = currentAudio != nullptr ? currentAudio() : nullptr;
        if (audio == nullptr)
            return;
        audio->startAnalysis (path, bpm, 0.0);
        if (afterStart != nullptr)
            afterStart();
    };
}

void show (juce::Component& roll, const juce::File& audioFile, double bpm, std::function<ReferenceAudio*()> currentAudio,
           std::function<void()> afterStart)
{
    auto handler = makeAnswerHandler (roll, audioFile.getFullPathName(), bpm, std::move (currentAudio), std::move (afterStart));
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::InfoIcon, "Scan Audio", messageFor (audioFile), "Scan", "Cancel",
                                        &roll, juce::ModalCallbackFunction::create (std::move (handler)));
}
} // namespace AudioScanPrompt
