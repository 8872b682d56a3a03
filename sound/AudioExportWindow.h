#pragma once

#include "sound/AudioRender.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The windows of the Export Audio command: the result card with the rendered file to drag into
// a DAW, and the checks around "Save As...".

// The result card ("Audio Rendered", the file's length and size, and the drop box the file is
// dragged out of), 380 x 170.
class AudioExportResultComp : public juce::Component
{
public:
    AudioExportResultComp (const juce::File& file, const juce::String& duration, const juce::String& size);
    ~AudioExportResultComp() override;

    // The part of the drop box a drag starts from (it ends above the hint line).
    juce::Rectangle<int> getDragArea() const { return { 12, 38, getWidth() - 24, 70 }; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    juce::File renderedFile;
    juce::String durationText, sizeText;
    bool hovering = false;
    bool dragStarted = false;

    // Starts the drag of the file out of the program; replaceable so tests need no drag.
    std::function<void (const juce::File&)> startExternalDrag;

private:
    void updateHover (juce::Point<int> position);
};

// Shows the result window ("Export Audio": the card, "Save As..." and "Close") asynchronously;
// the window deletes itself. onSaveAs is called with the rendered file when "Save As..." is
// chosen. The window refers to nothing else, so it may outlive whoever opened it.
void showAudioExportResultWindow (const AudioExportResult& result,
                                  std::function<void (const juce::File& rendered)> onSaveAs);

// What the user chose in the "Save Audio As" chooser: nothing for an empty choice; otherwise
// the render is copied to getAudioSaveTarget (chosen), after asking whether to replace a file
// that is already there, and a failed copy is reported in a message box. done (may be empty)
// is told whether the file was saved.
void saveRenderedAudioAs (const juce::File& rendered, const juce::File& chosen,
                          std::function<void (bool saved)> done = {});
