/*
 * Handles the sampler panel's input: pointer, wheel, keys, dropped files, the load dialog and the
 * root note menu. A press picks one gesture, held in panning, dragMarker or dragControl, which
 * pointerDrag carries on and pointerUp ends. Changes go straight to the engine and a repaint then
 * shows them. Loads from the dialog and from a drop meet in loadOrSaySo, after which
 * followLoadedSample resets the view and the waveform overview. A 50 ms timer also repaints the
 * visible panel, so changes made elsewhere appear.
 */
#include "sound/BuiltInSamplerPanel.h"

#include "sound/AudioFileReading.h"
#include "sound/BuiltInSamplerEngine.h"
#include "sound/SamplerSample.h"

BuiltInSamplerPanel::BuiltInSamplerPanel()
{
    setWantsKeyboardFocus (true);
    startTimer (50);
}

BuiltInSamplerPanel::~BuiltInSamplerPanel()
{
    stopTimer();
}

// The areas are tested in order and the first match takes the press, so the order of the blocks
// decides between overlapping areas.
void BuiltInSamplerPanel::pointerDown (const PanelPointer& pointer)
{
    const auto p = pointer.position();

    // JUCE expects a component to be on screen before it takes the focus. The focus is what brings
    // key presses to keyPressed.
    if (isShowing())
        grabKeyboardFocus();

    if (loadButtonBounds.contains (p))
    {
        // The button takes the press even without an engine; it just opens nothing.
        if (engine != nullptr)
            openLoadDialog();
        return;
    }

    // Tested before the engine check, so the tab also works while no engine is set.
    if (synthTabBounds.contains (p))
    {
        if (onSwitchToSynth)
            onSwitchToSynth();
        return;
    }

    if (engine == nullptr)
        return;

    if (rootBoxBounds.contains (p))
    {
        showRootMenu();
        return;
    }

    if (filterPowerBounds.contains (p))
    {
        clickSamplerCell (*engine, SamplerControl::filterPower);
        repaint();
        return;
    }

    // Marker handles come before the box, so a press near a marker line grabs the marker; of
    // two overlapping handles the play start wins. The crossfade handle is the small square at
    // the foot of the loop end's line, inside the line's own handle, so it is tried first.
    const std::pair<const juce::Rectangle<float>*, int> handles[] = {
        { &crossfadeHandleBounds, SamplerMarker::crossfade }, { &startHandleBounds, SamplerMarker::playStart },
        { &endHandleBounds, SamplerMarker::playEnd },         { &loopStartHandleBounds, SamplerMarker::loopStart },
        { &loopEndHandleBounds, SamplerMarker::loopEnd }
    };
    for (const auto& [bounds, marker] : handles)
    {
        if (bounds->contains (p))
        {
            dragMarker = marker;
            return;
        }
    }

    if (waveformBounds.contains (p))
    {
        // Keeps the pointer and view start as they were at the press. Each drag event pans from
        // these, not from the event before, so rounding does not build up over a long drag.
        panning = true;
        panStartX = p.x;
        panStartViewStart = viewStart;
        return;
    }

    for (const auto& knob : knobs)
    {
        if (knob.bounds.contains (p))
        {
            dragControl = knob.id;
            lastDragY = p.y;
            dragRemainder = 0.0f;
            return;
        }
    }

    for (const auto& cell : cells)
    {
        if (cell.bounds.contains (p))
        {
            const int id = cell.id; // the repaint below may rebuild the list
            // A press on a cell acts as a click at once and then also starts a drag of the same
            // cell. Knobs, by contrast, change only by drag or wheel.
            clickSamplerCell (*engine, id);
            repaint();
            dragControl = id;
            lastDragY = p.y;
            dragRemainder = 0.0f;
            return;
        }
    }
}

void BuiltInSamplerPanel::pointerDrag (const PanelPointer& pointer)
{
    if (engine == nullptr)
        return;

    const auto* sample = engine->getCurrentSample();
    // An empty box has no width with which to turn pixels into sample positions.
    const bool boxUsable = ! waveformBounds.isEmpty();

    if (panning && boxUsable)
    {
        if (sample != nullptr && sample->numSamples > 0)
        {
            auto v = view();
            v.pan (panStartX, pointer.x, waveformBounds.getWidth(), panStartViewStart, sample->numSamples);
            setView (v);
            repaint();
        }
        return;
    }

    if (dragMarker != SamplerMarker::none && boxUsable)
    {
        if (sample != nullptr && sample->numSamples >= 1)
        {
            int position = view().positionAt (pointer.x, waveformBounds.getX(), waveformBounds.getWidth(), sample->numSamples);
            // Shift moves the play and loop markers to a zero crossing found from the pointer's
            // position, where a jump in playback is less likely to click. The crossfade marker is
            // left out.
            if (pointer.shift && dragMarker != SamplerMarker::crossfade)
                position = sample->findZeroCrossing (position);

            dragSamplerMarker (*engine, *sample, dragMarker, position);
            repaint();
        }
        return;
    }

    // lastDragY moves on only when a step is taken, so slow movement adds up and is not lost.
    // After a press at 100, a drag to 99 does nothing, and 98 gives a delta of 2. Moving up is
    // positive.
    if (dragControl >= 0 && std::abs (lastDragY - pointer.y) >= 2.0f)
    {
        const float delta = lastDragY - pointer.y;
        lastDragY = pointer.y;
        if (adjustSamplerControl (*engine, dragControl, delta, dragRemainder))
            repaint();
    }
}

void BuiltInSamplerPanel::pointerUp (const PanelPointer&)
{
    // All three gestures are cleared, whichever was running. pointerDown does not reset them, so
    // one left set could take over the next drag.
    dragControl = SamplerControl::none;
    dragMarker = SamplerMarker::none;
    panning = false;
}

void BuiltInSamplerPanel::pointerWheel (const PanelPointer& pointer)
{
    if (engine == nullptr)
        return;

    const auto p = pointer.position();

    if (waveformBounds.contains (p))
    {
        const auto* sample = engine->getCurrentSample();
        if (sample != nullptr && sample->numSamples > 0 && waveformBounds.getWidth() > 0.0f)
        {
            auto v = view();
            // Passes the pointer's place as a fraction of the box width, so the zoom can centre on
            // it: with the box at 10 and 400 wide, a pointer at 110 gives 0.25.
            v.zoom (pointer.wheelDeltaY, (p.x - waveformBounds.getX()) / waveformBounds.getWidth(), sample->numSamples);
            setView (v);
            repaint();
        }
        // The waveform takes the wheel even when there is no sample to zoom.
        return;
    }

    // Wheel steps are separate gestures: a stepped control takes whole steps of each one.
    float noRemainder = 0.0f;
    for (const auto& knob : knobs)
    {
        if (knob.bounds.contains (p))
        {
            // Scales the wheel to the pixels of a drag: a wheel delta of 0.1 counts as 4 pixels.
            // The two-pixel threshold of pointerDrag does not apply here.
            if (adjustSamplerControl (*engine, knob.id, pointer.wheelDeltaY * 40.0f, noRemainder))
                repaint();
            return;
        }
    }

    for (const auto& cell : cells)
    {
        if (cell.bounds.contains (p))
        {
            if (adjustSamplerControl (*engine, cell.id, pointer.wheelDeltaY * 40.0f, noRemainder))
                repaint();
            return;
        }
    }
}

bool BuiltInSamplerPanel::keyPressed (const juce::KeyPress& key)
{
    return forwardSpaceBarToEditor (*this, key);
}

//==============================================================================
bool BuiltInSamplerPanel::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One suitable file among several is enough, which matches filesDropped, where the others are
    // passed over.
    for (const auto& file : files)
        if (isSamplerAudioFile (file))
            return true;

    return false;
}

void BuiltInSamplerPanel::fileDragEnter (const juce::StringArray&, int, int)
{
    fileDragOver = true;
    repaint();
}

void BuiltInSamplerPanel::fileDragExit (const juce::StringArray&)
{
    fileDragOver = false;
    repaint();
}

void BuiltInSamplerPanel::filesDropped (const juce::StringArray& files, int, int)
{
    // A drop ends the hover too, so the flag is cleared even when nothing gets loaded.
    fileDragOver = false;

    if (engine != nullptr)
    {
        for (const auto& file : files)
        {
            if (isSamplerAudioFile (file))
            {
                // Only the first suitable file is tried. The loop ends whether or not it loads, so
                // a drop shows at most one message.
                loadOrSaySo (juce::File (file));
                break;
            }
        }
    }

    repaint();
}

bool BuiltInSamplerPanel::loadSampleFile (const juce::File& file)
{
    // The tests run from left to right, so the engine is used only when it is set and the file
    // exists. On failure the view and overview stay with the sample already there.
    if (engine == nullptr || ! file.existsAsFile() || ! engine->loadSample (file))
        return false;

    followLoadedSample();
    return true;
}

void BuiltInSamplerPanel::loadOrSaySo (const juce::File& file)
{
    // Without an engine nothing was tried, so this returns silently and does not call the file
    // unreadable.
    if (engine == nullptr || loadSampleFile (file))
        return;

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Load Sample",
                                            unreadableAudioFileMessage (file), {}, this);
}

void BuiltInSamplerPanel::followLoadedSample()
{
    if (engine == nullptr)
        return;

    const auto generation = engine->getSampleGeneration();
    const auto* sample = engine->getCurrentSample();
    const float* data = sample != nullptr && sample->samples.getNumChannels() > 0 ? sample->channelData (0) : nullptr;

    // The data address alone is not enough, since a new sample may be allocated where a freed one
    // lay; the generation tells the two apart.
    if (generation == shownSampleGeneration && overview.source() == data)
        return;

    // A new sample is shown whole, from an overview of its own.
    shownSampleGeneration = generation;
    viewStart = viewEnd = 0;
    // The length is held to what the buffer contains: 1000 stated samples in a buffer of 800 give
    // 800. Without a sample the overview is built from null with length 0.
    overview.build (data, sample != nullptr ? std::min (sample->numSamples, sample->samples.getNumSamples()) : 0);
}

void BuiltInSamplerPanel::openLoadDialog()
{
    // Kept in a member because launchAsync returns at once and the chooser must outlive this call
    // until the user has answered.
    chooser = std::make_unique<juce::FileChooser> ("Load Sample", juce::File(), "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3", true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [safe = juce::Component::SafePointer<BuiltInSamplerPanel> (this)] (const juce::FileChooser& fc)
                          {
                              const auto file = fc.getResult();
                              // The panel may have been deleted while the dialog was open, so the
                              // pointer is tested first. A cancelled dialog gives an empty path.
                              if (safe == nullptr || file.getFullPathName().isEmpty() || ! file.existsAsFile())
                                  return;

                              safe->loadOrSaySo (file);
                              safe->repaint();
                          });
}

void BuiltInSamplerPanel::showRootMenu()
{
    const auto* sample = engine != nullptr ? engine->getCurrentSample() : nullptr;
    // Without a sample the menu ticks note 60.
    const int current = sample != nullptr ? sample->rootNote.load() : 60;

    juce::PopupMenu menu;
    for (int octave = 0; octave <= 10; ++octave)
    {
        juce::PopupMenu notes;
        // Octave 10 starts at 120 and stops at 127, so it has eight notes. Item ids are the note
        // plus one, because JUCE returns 0 for a dismissed menu and note 0 needs an id of its own.
        for (int n = 12 * octave; n <= std::min (12 * octave + 11, 127); ++n)
            notes.addItem (n + 1, samplerNoteName (n), true, n == current);
        menu.addSubMenu ("Octave " + juce::String (octave), notes);
    }

    // A strip one pixel high along the root box's lower edge, in screen coordinates, so the menu
    // opens from there.
    const auto area = localAreaToGlobal (juce::Rectangle<float> (rootBoxBounds.getX(), rootBoxBounds.getBottom(),
                                                                 rootBoxBounds.getWidth(), 1.0f).toNearestInt());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (area),
                        [safe = juce::Component::SafePointer<BuiltInSamplerPanel> (this)] (int result)
                        {
                            if (safe != nullptr)
                                safe->handleRootMenuResult (result);
                        });
}

void BuiltInSamplerPanel::handleRootMenuResult (int result)
{
    if (result <= 0 || engine == nullptr)
        return;

    // Takes the one off the item id again: a result of 61 sets note 60. Without a sample the
    // choice is dropped.
    if (engine->getCurrentSample() != nullptr)
        engine->setRootNote (result - 1);
    repaint();
}

void BuiltInSamplerPanel::timerCallback()
{
    // The timer keeps running while the panel is hidden, but asks for no repaints.
    if (engine != nullptr && isVisible())
        repaint();
}
