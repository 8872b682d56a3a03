#pragma once

#include "engine/NoteData.h"
#include "generators/DialogFrame.h"
#include "generators/StripDraggedDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The arpeggio dialog: rate and gate knobs, note type and pattern buttons. Every change runs
// `arpeggiate` on the source notes and hands the result to onPreview. The knobs announce their
// start values asynchronously, so an owner that installs its callbacks before returning to the
// message loop receives the first preview without asking. Nothing outlives the dialog: every
// opening starts at 1/8, 80 %, "Note", "Up" and seed 42.
class ArpDialog : public StripDraggedDialog
{
public:
    ArpDialog();

    std::function<void (std::vector<NoteData>)> onPreview;
    std::function<void()> onApply;
    std::function<void()> onCancel;

    std::vector<NoteData> sourceNotes;

    juce::Slider rateKnob, gateKnob;
    juce::Label rateLabel, gateLabel, rateValueLabel, gateValueLabel, typeLabel;
    juce::TextButton noteButton { "Note" }, dotButton { "Dot" }, tripButton { "Trip" };
    juce::Label patternLabel;
    juce::TextButton upButton { "Up" }, downButton { "Down" }, upDownButton { "U/D" }, randButton { "Rand" };
    juce::TextButton applyButton { "Apply" }, cancelButton { "Cancel" };

    int noteType = 0;
    int pattern = 0;
    int seed = 42;

    void generateAndPreview();
    void setNoteType (int type);
    void setPattern (int newPattern);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;

private:
    DialogFrameStyle frame = dialogFrameStyle (DialogKind::arpeggiate);
};
