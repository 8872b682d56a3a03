/*
 * Offers a root and a tuning scale and shows the resulting corrections as read-only text. setNotes
 * takes the notes, presets both boxes from guessTuning and fills the list; after that, a change in
 * either box rebuilds the list from the stored notes. Nothing here retunes a note: Apply only
 * calls the owner, which can read the choice through chosenRoot and chosenScale.
 */
#include "generators/TuneDialog.h"

#include "generators/JustTuning.h"

#include <algorithm>

TuneDialog::TuneDialog() : StripDraggedDialog (28)
{
    for (auto* caption : { &rootCaption, &scaleCaption })
    {
        caption->setFont (juce::Font (11.0f));
        caption->setColour (juce::Label::textColourId, juce::Colours::white);
        addAndMakeVisible (*caption);
    }
    rootCaption.setText ("Root", juce::dontSendNotification);
    scaleCaption.setText ("Scale", juce::dontSendNotification);
    detectedLabel.setFont (juce::Font (10.0f));
    detectedLabel.setColour (juce::Label::textColourId, juce::Colour (DialogColours::greyText));
    detectedLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (detectedLabel);

    // A ComboBox keeps id 0 for "nothing selected", so ids start at 1 and each is the pitch class
    // plus one; chosenRoot takes the one off again.
    for (int i = 0; i < 12; ++i)
        rootBox.addItem (pitchClassName (i), i + 1);
    scaleBox.addItem ("Just Major", 1);
    scaleBox.addItem ("Just Minor", 2);
    scaleBox.addItem ("Pythagorean", 3);
    for (auto* box : { &rootBox, &scaleBox })
    {
        box->setSelectedId (1, juce::dontSendNotification);
        box->setColour (juce::ComboBox::backgroundColourId, juce::Colour (DialogColours::slate700));
        box->setColour (juce::ComboBox::textColourId, juce::Colours::white);
        box->onChange = [this] { refreshNoteList(); };
        addAndMakeVisible (*box);
    }

    noteList.setMultiLine (true);
    noteList.setReadOnly (true);
    noteList.setFont (juce::Font (10.0f));
    noteList.setColour (juce::TextEditor::backgroundColourId, juce::Colour (DialogColours::slate800));
    noteList.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    noteList.setColour (juce::TextEditor::outlineColourId, juce::Colour (DialogColours::slate700));
    addAndMakeVisible (noteList);

    applyButton.setColour (juce::TextButton::buttonColourId, juce::Colour (DialogColours::green));
    cancelButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xffdc2626));
    for (auto* b : { &applyButton, &cancelButton })
    {
        b->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        addAndMakeVisible (*b);
    }
    applyButton.onClick = [this] { if (onApply) onApply(); };
    cancelButton.onClick = [this] { if (onCancel) onCancel(); };
}

// Id 10 gives pitch class 9. With nothing selected the id is 0, and the limit turns the resulting
// -1 into 0.
int TuneDialog::chosenRoot() const
{
    return juce::jlimit (0, 11, rootBox.getSelectedId() - 1);
}

// Has to match the ids given to scaleBox in the constructor; an empty selection counts as just
// major.
int TuneDialog::chosenScale() const
{
    switch (scaleBox.getSelectedId())
    {
        case 2:  return justMinor;
        case 3:  return pythagorean;
        default: return justMajor;
    }
}

void TuneDialog::setNotes (std::vector<NoteData> newNotes)
{
    notes = std::move (newNotes);
    // Orders the list by pitch; being stable, the sort keeps notes of the same number in the order
    // they came.
    std::stable_sort (notes.begin(), notes.end(),
                      [] (const NoteData& a, const NoteData& b) { return a.noteNumber < b.noteNumber; });

    const auto guess = guessTuning (notes);
    // Both boxes are set silently so that the list is built once, by the call at the end, and not
    // from a new root paired with the old scale.
    rootBox.setSelectedId (guess.root + 1, juce::dontSendNotification);
    // The preset is either minor or major, so new notes replace a Pythagorean choice made by hand.
    scaleBox.setSelectedId (guess.scale == justMinor ? 2 : 1, juce::dontSendNotification);
    detectedLabel.setText ("Detected: " + pitchClassName (guess.root) + " "
                               + (guess.scale == justMinor ? "minor" : "major"),
                           juce::dontSendNotification);
    refreshNoteList();
}

void TuneDialog::refreshNoteList()
{
    noteList.setText (tuningCorrectionList (notes, chosenRoot(), chosenScale()), juce::dontSendNotification);
}

void TuneDialog::resized()
{
    const int w = getWidth(), h = getHeight();
    rootCaption.setBounds (10, 30, 50, 24);
    rootBox.setBounds (64, 30, 90, 24);
    detectedLabel.setBounds (160, 30, 140, 24);
    scaleCaption.setBounds (10, 60, 50, 24);
    scaleBox.setBounds (64, 60, 140, 24);
    // The list starts at 92 and ends at h - 44, which leaves 6 pixels above the buttons at h - 38.
    noteList.setBounds (10, 92, w - 20, h - 136);
    applyButton.setBounds (w - 218, h - 38, 100, 28);
    cancelButton.setBounds (w - 110, h - 38, 100, 28);
}

void TuneDialog::paint (juce::Graphics& g)
{
    // Held by value, so the title font set next applies to this dialog's frame alone.
    auto style = dialogFrameStyle (DialogKind::tune);
    style.titleFont = juce::Font (14.0f, juce::Font::bold);
    paintDialogFrame (g, style, getWidth(), getHeight());
}
