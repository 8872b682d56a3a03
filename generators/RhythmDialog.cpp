/*
 * Lets the user pick a rhythm pattern and a gap, and cuts a note's span into pieces from them on
 * request. The pattern list is painted, not built from components: paint records a rectangle for
 * each row, and rowAt looks up presses and hovers in those records. What lies below the list is
 * placed at an offset of 24 per pattern, in both resized and paint, so the two must agree. A
 * change of pattern or gap calls onPreview, which carries no data; the owner then calls gatePieces
 * with its own notes.
 */
#include "generators/RhythmDialog.h"

#include "ui/Fonts.h"
#include "generators/DialogWidgetHelpers.h"

RhythmDialog::RhythmDialog() : StripDraggedDialog (52), presets (rhythmPresets())
{
    showCaption (*this, gapCaption, "Gap", juce::Colours::white, 15.0f);
    showCaption (*this, gapValueLabel, "10%", juce::Colour (DialogColours::lightGreen), 13.0f);
    gapValueLabel.setJustificationType (juce::Justification::centredRight);
    showDialogSlider (*this, gapSlider, sliderLookAndFeel, 0.0, 50.0, 1.0);
    // Silent, so the handler does not run for the opening value; the label above therefore starts
    // with a matching text and both must be changed together.
    gapSlider.setValue (10.0, juce::dontSendNotification);

    for (auto* b : { &applyButton, &cancelButton, &importButton })
        addAndMakeVisible (*b);

    gapSlider.onValueChange = [this]
    {
        gapValueLabel.setText (juce::String ((int) gapSlider.getValue()) + "%", juce::dontSendNotification);
        preview();
    };
    importButton.onClick = [this] { openImportChooser(); };
    applyButton.onClick = [this] { if (onApply) onApply(); };
    cancelButton.onClick = [this] { if (onCancel) onCancel(); };
}

RhythmDialog::~RhythmDialog()
{
    // The look is declared after the slider and dies first, so the slider must drop it here.
    gapSlider.setLookAndFeel (nullptr);
}

void RhythmDialog::preview()
{
    if (onPreview)
        onPreview();
}

std::vector<std::pair<double, double>> RhythmDialog::gatePieces (double offset, double length) const
{
    // selectedPreset is public and may be set to anything; an index outside the list yields no
    // pieces. The :: below reaches the free function that this member hides.
    if (selectedPreset < 0 || selectedPreset >= (int) presets.size())
        return {};
    return ::gatePieces (presets[(size_t) selectedPreset], gapSlider.getValue(), offset, length);
}

bool RhythmDialog::importMidiFile (const juce::File& file)
{
    // The file is read before anything is touched, so a failed import leaves the list and the
    // selection as they were.
    auto preset = importRhythmMidiFile (file);
    if (! preset)
        return false;

    presets.push_back (std::move (*preset));
    selectedPreset = (int) presets.size() - 1;

    // The longer list moves the preview box down: the Gap row and the buttons move below it,
    // and the dialog grows to keep them inside.
    const int heightNeeded = 24 * (int) presets.size() + 232;
    // The buttons end at 24 per pattern plus 222, which leaves a margin of 10. The 12 built-in
    // patterns and one import need 544. The dialog never shrinks here, and when it is already tall
    // enough its size stays the same, so resized must be called directly to move the controls.
    if (getHeight() < heightNeeded)
        setSize (getWidth(), heightNeeded);
    else
        resized();

    repaint();
    preview();
    return true;
}

void RhythmDialog::openImportChooser()
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    // Kept in a member because launchAsync returns at once and the chooser has to outlive this
    // function.
    fileChooser = std::make_unique<juce::FileChooser> ("Import Rhythm MIDI", desktop.isDirectory() ? desktop : juce::File(),
                                                       "*.mid;*.midi");
    // The dialog may be deleted while the chooser is open; this pointer then turns null, where a
    // captured this would dangle.
    juce::Component::SafePointer<RhythmDialog> safeThis (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safeThis] (const juce::FileChooser& chooser)
                              {
                                  // A cancelled chooser gives an empty File, which is skipped.
                                  const auto chosen = chooser.getResult();
                                  if (safeThis != nullptr && chosen != juce::File())
                                      safeThis->importMidiFile (chosen);
                              });
}

void RhythmDialog::resized()
{
    const int w = getWidth();
    const int n = (int) presets.size();
    importButton.setBounds (w - 120, 10, 108, 26);
    gapCaption.setBounds (12, 24 * n + 144, 50, 32);
    gapSlider.setBounds (62, 24 * n + 144, w - 128, 32);
    gapValueLabel.setBounds (w - 62, 24 * n + 144, 50, 32);
    // Two buttons of 120 with a gap of 8 make 248, centred as a pair.
    applyButton.setBounds ((w - 248) / 2, 24 * n + 186, 120, 36);
    cancelButton.setBounds ((w - 248) / 2 + 128, 24 * n + 186, 120, 36);
}

void RhythmDialog::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int n = (int) presets.size();
    const auto violet = juce::Colour (DialogColours::violet);

    paintDialogFrame (g, dialogFrameStyle (DialogKind::rhythm), w, getHeight());
    drawDividerLine (g, 12, *this, 52);

    g.setColour (violet);
    g.setFont (getRegularFont (11.0f));
    g.drawText ("PRESETS", 12, 54, 80, 16, juce::Justification::centredLeft);

    // Rebuilt on every paint, so hit tests follow the rows as last drawn; before the first paint
    // there are none and rowAt finds nothing.
    presetRowBounds.assign ((size_t) n, {});
    for (int i = 0; i < n; ++i)
    {
        const juce::Rectangle<int> row (12, 72 + 24 * i, w - 24, 24);
        presetRowBounds[(size_t) i] = row;
        const bool selected = i == selectedPreset;
        const auto& preset = presets[(size_t) i];

        if (selected)
        {
            g.setColour (juce::Colour (0x30a78bfa));
            g.fillRoundedRectangle (row.toFloat(), 4.0f);
            g.setColour (violet);
            g.drawRoundedRectangle (row.toFloat().reduced (0.5f), 4.0f, 1.0f);
        }
        else if (i == hoveredPreset)
        {
            g.setColour (juce::Colour (0x15ffffff));
            g.fillRoundedRectangle (row.toFloat(), 4.0f);
        }

        g.setColour (selected ? juce::Colours::white : juce::Colour (0xffcbd5e1));
        g.setFont (getRegularFont (13.0f));
        g.drawText (preset.name, row.getX() + 8, row.getY(), row.getWidth() - 8, 24, juce::Justification::centredLeft, true);

        // A miniature of the pattern, 72 wide and ending 8 short of the row's right edge. A hit of
        // 0.4 beats in a 4-beat pattern is 7.2 wide, and the minimum of 1 keeps very short hits
        // visible.
        const juce::Rectangle<float> box ((float) row.getRight() - 80.0f, (float) row.getY() + 6.0f, 72.0f, 12.0f);
        g.setColour (juce::Colour (0x20ffffff));
        g.fillRoundedRectangle (box, 2.0f);
        // Guards the divisions by the length below.
        if (preset.lengthBeats > 0.001)
        {
            g.setColour (selected ? violet : juce::Colour (DialogColours::slate500));
            for (const auto& [start, end] : preset.hits)
                g.fillRoundedRectangle (box.getX() + 72.0f * (float) (start / preset.lengthBeats), box.getY() + 1.0f,
                                        juce::jmax (1.0f, 72.0f * (float) ((end - start) / preset.lengthBeats)), 10.0f,
                                        1.0f);
        }
    }

    drawDividerLine (g, 12, *this, 24 * n + 78);
    g.setColour (violet);
    g.setFont (getRegularFont (11.0f));
    g.drawText ("PATTERN PREVIEW", 12, 24 * n + 86, 140, 14, juce::Justification::centredLeft);

    patternPreviewBounds = { 12.0f, (float) (24 * n + 102), (float) (w - 24), 28.0f };
    g.setColour (juce::Colour (DialogColours::slate900));
    g.fillRoundedRectangle (patternPreviewBounds, 4.0f);
    g.setColour (juce::Colour (DialogColours::slate700));
    g.drawRoundedRectangle (patternPreviewBounds, 4.0f, 0.8f);

    if (selectedPreset >= 0 && selectedPreset < n)
    {
        const auto& preset = presets[(size_t) selectedPreset];
        const double length = preset.lengthBeats;
        if (length > 0.001)
        {
            const auto box = patternPreviewBounds;
            g.setColour (juce::Colour (0x30ffffff));
            // Lines fall between beats and not on the box edges: a 4-beat pattern gets three, at
            // 1, 2 and 3.
            for (int beat = 1; beat <= (int) length - 1; ++beat)
                g.fillRect ((int) box.getX() + (int) (box.getWidth() * (float) beat / length), (int) box.getY(), 1,
                            (int) box.getHeight());

            // Shortens hits from their end as gatePieces does, so the picture follows the gap: at
            // 10% a hit from 0 to 0.4 is drawn to 0.36. The starts do not move.
            const double keep = 1.0 - gapSlider.getValue() / 100.0;
            g.setGradientFill (juce::ColourGradient (violet, 0.0f, box.getY(), juce::Colour (0xff7c3aed), 0.0f,
                                                     box.getBottom(), false));
            for (const auto& [start, end] : preset.hits)
                g.fillRoundedRectangle (box.getX() + box.getWidth() * (float) (start / length), box.getY() + 2.0f,
                                        juce::jmax (1.0f, box.getWidth() * (float) ((end - start) / length * keep)),
                                        24.0f, 2.0f);
        }
    }

    drawDividerLine (g, 12, *this, 24 * n + 136);
}

int RhythmDialog::rowAt (juce::Point<int> p) const
{
    for (size_t i = 0; i < presetRowBounds.size(); ++i)
        if (presetRowBounds[i].contains (p))
            return (int) i;
    return -1;
}

void RhythmDialog::pressBelowStrip (const juce::MouseEvent& e)
{
    const int row = rowAt (e.getPosition());
    if (row < 0)
        return;

    // Pressing the selected row again also sends a preview.
    selectedPreset = row;
    repaint();
    preview();
}

void RhythmDialog::mouseMove (const juce::MouseEvent& e)
{
    const int row = rowAt (e.getPosition());
    // Mouse moves come in quick succession, so the dialog repaints just when the pointer enters
    // another row or leaves the rows.
    if (row != hoveredPreset)
    {
        hoveredPreset = row;
        repaint();
    }
}

void RhythmDialog::mouseExit (const juce::MouseEvent&)
{
    // Once the pointer is outside, no mouseMove arrives to clear the highlight, so it is cleared
    // here.
    if (hoveredPreset != -1)
    {
        hoveredPreset = -1;
        repaint();
    }
}
