/*
 * Tells a click from a drag on one button and serves both. mouseDown clears the two press flags,
 * mouseDrag sets dragStarted once the pointer has gone far enough, and mouseUp opens the export
 * menu only if no drag began. The menu answers later through handleMenuResult, which shows the
 * hint or forwards the id to onExport. The owner supplies the actual work through the callbacks.
 */
#include "editor/MidiDragButton.h"

#include "ui/Fonts.h"
#include "ui/ThemeManager.h"

namespace
{
// Presses that move this far (rounded) or less stay clicks.
constexpr int dragThreshold = 4;
} // namespace

MidiDragButton::MidiDragButton()
    : externalDragStarter ([] (const juce::File& file)
      {
          // Copy only: the receiver may not move the file away, it is rewritten by the next export.
          juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, false,
                                                                      nullptr, nullptr);
      })
{
    setTooltip ("Click for export options, or drag to your DAW's piano roll");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

MidiDragButton::~MidiDragButton()
{
    makeDragFile = nullptr;
    onExport = nullptr;
    canRenderAudio = nullptr;
}


// Without a sound source the audio item stays in the menu but is disabled, and its label says what
// is needed.
juce::PopupMenu MidiDragButton::buildExportMenu (bool audioPossible)
{
    juce::PopupMenu menu;
    menu.addItem (exportMidiItem, "Export MIDI (.mid)");
    menu.addItem (exportMpeItem, "Export MPE MIDI (.mpe)");
    menu.addSeparator();
    menu.addItem (exportAudioItem,
                  audioPossible ? "Export Audio (.wav)" : "Export Audio (.wav) - load a synth first",
                  audioPossible);
    menu.addSeparator();
    menu.addItem (dragHintItem, "Drag to DAW...");
    return menu;
}

void MidiDragButton::mouseDown (const juce::MouseEvent&)
{
    dragStarted = false;
    menuShown = false;
    repaint();
}

void MidiDragButton::mouseDrag (const juce::MouseEvent& e)
{
    if (dragStarted)
        return;

    // The distance is rounded before the comparison: 4.4 pixels becomes 4 and is still a click,
    // 4.6 becomes 5 and starts a drag.
    if (juce::roundToInt (e.getDistanceFromDragStart()) <= dragThreshold)
        return;

    // Set before the file is made, so a press that yields no file is not tried again on each
    // further mouse move, and mouseUp does not open the menu after it.
    dragStarted = true;
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);

    if (! makeDragFile)
        return;

    // No notes give an empty file: nothing to drag and nothing to say.
    const auto file = makeDragFile();
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return;

    if (externalDragStarter)
        externalDragStarter (file);

    if (auto* top = getTopLevelComponent())
        top->grabKeyboardFocus();
}

void MidiDragButton::mouseUp (const juce::MouseEvent&)
{
    if (! dragStarted && ! menuShown)
    {
        // Asked anew for each menu, so a synth loaded since the last click counts. An unset
        // callback means no audio.
        const bool audioPossible = canRenderAudio ? canRenderAudio() : false;
        menuShown = true;

        // The menu outlives this call, and the button may be deleted before an item is chosen.
        juce::Component::SafePointer<MidiDragButton> safeThis (this);
        buildExportMenu (audioPossible)
            .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                            [safeThis] (int id)
                            {
                                if (safeThis != nullptr)
                                    safeThis->handleMenuResult (id);
                            });
    }

    dragStarted = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void MidiDragButton::handleMenuResult (int id)
{
    if (id == dragHintItem)
    {
        juce::AlertWindow::showMessageBoxAsync (
            juce::MessageBoxIconType::InfoIcon, "Drag to DAW",
            "Click and drag the EXPORT button directly into your DAW's piano roll or arrangement view.\n\n"
            "The MIDI file will be created and dropped where you release.",
            "Got it", nullptr);
        return;
    }

    // Only ids 1 to 3 of this menu get here, since the hint has returned above and a dismissal is
    // 0.
    if (id > 0 && onExport)
        onExport (id);
}

void MidiDragButton::paint (juce::Graphics& g)
{
    const auto& theme = ThemeManager::getInstance();
    const auto header = juce::Colour (theme.getCurrentSkin().header);
    // The half-pixel inset keeps the one-pixel outline, which is centred on its path, inside the
    // button: at 66 by 28 the path runs from 0.5 to 65.5 across and to 27.5 down. jmax stops a
    // button without size from giving a negative rectangle.
    const juce::Rectangle<float> area (0.5f, 0.5f, (float) juce::jmax (0, getWidth() - 1),
                                       (float) juce::jmax (0, getHeight() - 1));

    g.setColour (isMouseOver (false) ? theme.getHeaderHoverColour() : header);
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (theme.getControlColour());
    g.drawRoundedRectangle (area, 4.0f, 1.0f);

    g.setFont (getToolbarFont (11.0f));
    g.setColour (juce::Colour (0xffd0d8e0));
    g.drawText ("EXPORT", getLocalBounds(), juce::Justification::centred, true);
}
