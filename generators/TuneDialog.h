#pragma once

#include "engine/NoteData.h"
#include "generators/DialogFrame.h"
#include "generators/StripDraggedDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// Retunes notes to just intonation or Pythagorean tuning: guesses root and scale from the notes,
// lets the user change both and lists every note's correction. Only reports the two buttons; the
// owner reads the choice and writes the notes.
class TuneDialog : public StripDraggedDialog
{
public:
    TuneDialog();

    std::function<void()> onApply;
    std::function<void()> onCancel;

    std::vector<NoteData> notes;
    juce::Label rootCaption, scaleCaption, detectedLabel;
    juce::ComboBox rootBox, scaleBox;
    juce::TextEditor noteList;
    juce::TextButton applyButton { "Apply Tuning" };
    juce::TextButton cancelButton { "Cancel" };

    int chosenRoot() const;
    int chosenScale() const;

    void setNotes (std::vector<NoteData> newNotes);
    void refreshNoteList();

    void paint (juce::Graphics&) override;
    void resized() override;

};
