/*
 * Presents a finished audio render in a small dialog from which the file can be dragged into
 * another program or saved elsewhere. The card component draws the details, tracks hovering and
 * starts the external drag; the window function puts the card into a modal dialog and passes the
 * file to the caller's callback when Save As is chosen. A separate function takes a chosen path,
 * asks before replacing an existing file, copies and reports the result. The dialogs do not block,
 * so the user's answers arrive later through callbacks that hold their own copies of the data.
 */
#include "sound/AudioExportWindow.h"

AudioExportResultComp::AudioExportResultComp (const juce::File& file, const juce::String& duration, const juce::String& size)
    : renderedFile (file), durationText (duration), sizeText (size)
{
    setSize (380, 170);
    // The drag sits behind a replaceable function, and mouseDrag() checks that it is set before
    // calling it. The `false` tells the receiving program that it may not move the file, so the
    // render stays in place for a second drag or Save As.
    startExternalDrag = [this] (const juce::File& rendered)
    {
        juce::DragAndDropContainer::performExternalDragDropOfFiles ({ rendered.getFullPathName() }, false, this);
    };
}

AudioExportResultComp::~AudioExportResultComp() = default;

void AudioExportResultComp::mouseMove (const juce::MouseEvent& e) { updateHover (e.getPosition()); }
void AudioExportResultComp::mouseEnter (const juce::MouseEvent& e) { updateHover (e.getPosition()); }

void AudioExportResultComp::mouseExit (const juce::MouseEvent&)
{
    if (hovering)
    {
        hovering = false;
        repaint();
    }
}

// Starts at most one external drag per mouse press. The pointer must be more than 4 pixels from
// where the button went down, so a slightly shaky click of 4 pixels does nothing and 5 starts the
// drag. The area test uses the current position, not the position of the press.
void AudioExportResultComp::mouseDrag (const juce::MouseEvent& e)
{
    if (dragStarted)
        return;

    if (getDragArea().contains (e.getPosition()) && e.getDistanceFromDragStart() > 4)
    {
        // Set before the drag begins, so further mouse moves during the same press return early.
        // It also stays set when the file no longer exists, and the next attempt needs a new
        // press, after mouseUp() has reset it.
        dragStarted = true;
        if (renderedFile.existsAsFile() && startExternalDrag)
            startExternalDrag (renderedFile);
    }
}

void AudioExportResultComp::mouseUp (const juce::MouseEvent&) { dragStarted = false; }

// Repaints only when the pointer crosses the edge of the area, not on each mouse move.
void AudioExportResultComp::updateHover (juce::Point<int> position)
{
    const bool now = getDragArea().contains (position);
    if (now != hovering)
    {
        hovering = now;
        repaint();
    }
}

// The vertical positions are fixed numbers that fit the height of 170 set in the constructor:
// title band to 32, card from 40 to 128, hint from 136 to 150. Hovering and dragging test
// getDragArea(), so moving the card here does not move the area that reacts to the mouse.
void AudioExportResultComp::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    g.setColour (juce::Colour (0xff111827));
    g.fillRect (0.0f, 0.0f, w, 32.0f);
    // The cast selects the 8-bit overload of withAlpha(): 0x26 is 38 of 255, about 15 % opaque. A
    // plain int would be ambiguous between that and the float overload.
    g.setColour (juce::Colour (0xff22c55e).withAlpha ((juce::uint8) 0x26));
    g.fillEllipse (10.0f, 6.0f, 20.0f, 20.0f);
    g.setColour (juce::Colour (0xff22c55e));
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText ("OK", juce::Rectangle<float> (10, 6, 20, 20), juce::Justification::centred, false);

    g.setColour (juce::Colour (0xffe2e8f0));
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText ("Audio Rendered", juce::Rectangle<float> (36, 4, w - 40, 14), juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xff64748b));
    g.setFont (juce::Font (10.5f));
    // The format part is fixed text, not read from the file, so it has to be changed along with
    // the format that is rendered.
    g.drawText (durationText + "  |  " + sizeText + "  |  24-bit 44.1kHz WAV",
                juce::Rectangle<float> (36, 18, w - 40, 12), juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0xff1e293b));
    g.fillRect (0.0f, 32.0f, w, 1.0f);

    if (hovering)
    {
        // A faint glow reaching 2 pixels beyond the card on each side; it is drawn first so that
        // the card covers its middle.
        g.setColour (juce::Colour (0xff22c55e).withAlpha (0.08f));
        g.fillRoundedRectangle (12.0f, 38.0f, w - 24.0f, 92.0f, 8.0f);
    }

    g.setColour (hovering ? juce::Colour (0xff0c2018) : juce::Colour (0xff0d1520));
    g.fillRoundedRectangle (14.0f, 40.0f, w - 28.0f, 88.0f, 7.0f);
    g.setColour (hovering ? juce::Colour (0xff22c55e) : juce::Colour (0xff2d4a6a));
    // The half-pixel offset puts a 1-pixel outline exactly on the card's outermost pixels: at the
    // left edge it covers 14 to 15 instead of blurring across two columns.
    g.drawRoundedRectangle (14.5f, 40.5f, w - 29.0f, 87.0f, 7.0f, hovering ? 1.5f : 1.0f);

    const auto arrowColour = hovering ? juce::Colour (0xff22c55e) : juce::Colour (0xff38bdf8);
    juce::Path arrow;
    // An upward arrow. At width 380 the tip is at (190, 56) and the base runs from 180 to 200 at y
    // = 68; the stem starts at 67, overlapping by one pixel so that no gap shows.
    arrow.addTriangle (w / 2, 56.0f, w / 2 - 10, 68.0f, w / 2 + 10, 68.0f);
    arrow.addRectangle (w / 2 - 3, 67.0f, 6.0f, 8.0f);
    g.setColour (arrowColour);
    g.fillPath (arrow);

    g.setColour (hovering ? juce::Colour (0xff22c55e) : juce::Colour (0xffe2e8f0));
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawText ("Drag to DAW", juce::Rectangle<float> (0, 78, w, 18), juce::Justification::centred, true);
    g.setColour (juce::Colour (0xff475569));
    g.setFont (juce::Font (10.0f));
    g.drawText ("Drop into your DAW's arrangement or sample browser",
                juce::Rectangle<float> (22, 100, w - 44, 14), juce::Justification::centred, true);
    g.setColour (juce::Colour (0xff334155));
    g.setFont (juce::Font (9.5f));
    g.drawText ("or Save As a file using the button below", juce::Rectangle<float> (0, 136, w, 14),
                juce::Justification::centred, true);
}

//==============================================================================
void showAudioExportResultWindow (const AudioExportResult& result,
                                  std::function<void (const juce::File& rendered)> onSaveAs)
{
    auto* window = new juce::AlertWindow (getAudioExportTitle(), {}, juce::MessageBoxIconType::NoIcon, nullptr);
    auto card = std::make_unique<AudioExportResultComp> (result.file, result.durationText, result.sizeText);
    window->addCustomComponent (card.get());
    // The numbers are the results handed to the modal callback below, where 1 is the one that
    // leads to onSaveAs.
    window->addButton ("Save As...", 1);
    window->addButton ("Close", 0);

    // The window does not own custom components: the callback, which runs before the window
    // is deleted, takes the card out and deletes it.
    auto* cardPtr = card.release();
    // `result` is a reference that may be gone by the time the user presses a button, so the
    // callback captures a copy of the file.
    const auto rendered = result.file;

    // Returns at once. The last argument makes the window delete itself when it is dismissed,
    // which is why nothing here keeps the pointer.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([cardPtr, rendered, onSaveAs] (int chosen)
                                                                         {
                                                                             // Taking ownership first means the card is deleted
                                                                             // on leaving the callback whichever button was
                                                                             // pressed. It is detached from the window before
                                                                             // that, so the window holds no pointer to a deleted
                                                                             // child.
                                                                             std::unique_ptr<juce::Component> ownedCard (cardPtr);
                                                                             if (auto* parent = ownedCard->getParentComponent())
                                                                                 parent->removeChildComponent (ownedCard.get());

                                                                             if (chosen == 1 && onSaveAs)
                                                                                 onSaveAs (rendered);
                                                                         }),
                             true);
}

//==============================================================================
namespace
{
// The warning box does not block, so `done` runs without waiting for the user to dismiss it.
// `done` may be empty.
void copyAndReport (const juce::File& rendered, const juce::File& target, const std::function<void (bool)>& done)
{
    const bool saved = copyRenderedAudio (rendered, target);

    if (! saved)
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, getAudioExportTitle(),
                                                "Could not save the audio as " + target.getFullPathName() + ".");

    if (done)
        done (saved);
}
} // namespace

// `done` gets true after a successful copy, and false after a failed copy or a refused
// replacement; only the failed copy also shows a warning. With no target it is not called at all,
// so a caller must not depend on it for cleanup.
void saveRenderedAudioAs (const juce::File& rendered, const juce::File& chosen, std::function<void (bool)> done)
{
    const auto target = getAudioSaveTarget (chosen);
    if (target == juce::File())
        return; // the chooser was cancelled

    if (! target.exists())
    {
        copyAndReport (rendered, target, done);
        return;
    }

    // The chooser does not ask (the name it was given may not be the one written), so the
    // question is asked here, about the file that would really be replaced.
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, getAudioExportTitle(),
                                        "\"" + target.getFileName() + "\" already exists. Do you want to replace it?",
                                        "Replace", "Cancel", nullptr,
                                        juce::ModalCallbackFunction::create ([rendered, target, done] (int answer)
                                        {
                                            // The box answers 1 for its first button, "Replace".
                                            // The lambda owns copies of both files and of `done`,
                                            // because saveRenderedAudioAs() has already returned
                                            // by then.
                                            if (answer == 1)
                                                copyAndReport (rendered, target, done);
                                            else if (done)
                                                done (false);
                                        }));
}
