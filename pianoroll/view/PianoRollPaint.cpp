/*
 * Draws one frame of the piano roll. paint first brings notes, timeline length and followed view
 * up to date, and paintLayers then packs them into one context that the painters share. The layers
 * go back to front, so the order of the calls decides what covers what. Along the way the
 * rectangles of the clickable parts are stored in hitBoxes, which ties them to what was last
 * drawn.
 */
#include "pianoroll/view/PianoRollEditor.h"

#include "settings/AppSettings.h"
#include "engine/InstanceRegistry.h"
#include "pianoroll/view/ExpressionLanePainter.h"
#include "pianoroll/view/FollowMotion.h"
#include "pianoroll/view/RollPainting.h"
#include "sound/Oscilloscope.h"
#include "sound/ReferenceAudio.h"
#include "ui/ThemeManager.h"

void PianoRollEditor::paint (juce::Graphics& g)
{
    // Re-read only after an edit: a repaint alone changes no note, and the snapshot is shared,
    // not copied.
    if (noteStore.changeCount() != syncedChangeCount)
        syncNotesFromModel();

    // The cast gives null both when no dialog is open and when it is of another type. With nothing
    // selected (a negative id) the scope keeps the note it had.
    if (auto* scope = dynamic_cast<Oscilloscope*> (dialogs.oscilloscope.get()))
        if (scope->getTriggerMode() == Oscilloscope::midiMode && selection.selectedNoteId >= 0)
            scope->setMidiNoteId (selection.selectedNoteId);

    // pixelsPerBeat depends on totalBeats, so a new length rescales the whole roll. At width 1320
    // and zoom 2, 64 beats give 40 px per beat and 68 beats about 37.6, which would slide a note
    // away from the pointer in mid-drag.
    if (! noteDragHoldsTimeline())
        view.totalBeats = computeTotalBeats();

    g.fillAll (themeBackgroundColour());

    const auto& settings = AppSettings::getInstance();
    // Runs before paintLayers takes the geometry, so a scroll written to view here already shows
    // in this frame. The clock counts milliseconds and is passed on in seconds.
    applyFollowMotion (view, transport, viewNotes(),
                       { settings.getCameraFollowSmoothing(), settings.getCameraShakeAmount(), clock->nowMs() * 0.001 });

    paintLayers (g);
}

void PianoRollEditor::paintEmbedded (juce::Graphics& g, RollEmbeddedPanel* panel, juce::Rectangle<float> area)
{
    if (panel == nullptr)
        return;
    // Restores the clip, transform and colour a panel changes, so the layers painted after it
    // start from the roll's own graphics state.
    juce::Graphics::ScopedSaveState state (g);
    panel->paint (g, area);
}

RollDragLights PianoRollEditor::dragLights() const
{
    // Trim and point fields keep their defaults unless that gesture is active, so a finished drag
    // leaves no light behind.
    RollDragLights l;
    l.keyboardPreviewNote = mouse.audition.keyboardPreviewNote;
    l.dragPreviewNote = mouse.audition.dragPreviewNote;
    l.dragPreviewPitch = mouse.audition.dragPreviewPitch;
    if (mouse.trim.isActive())
    {
        l.trimNoteId = mouse.trim.trimmedNoteId();
        l.trimFromStart = mouse.trim.trimsStart();
    }
    if (mouse.pointMove.isActive())
        l.movedPointIndex = mouse.pointMove.pressedPointIndex();
    return l;
}

void PianoRollEditor::paintLayers (juce::Graphics& g)
{
    const auto& settings = AppSettings::getInstance();
    // The values are matched by position, so their order has to follow the context's own. The
    // geometry is computed once here, and the ghost flag is true only while the setting is on and
    // the transport plays.
    const RollPaintContext c { geometry(), viewNotes(), view, transport, appearance, selection, gestures, keys, panels,
                               currentTool, link, settings.getHideGhostsDuringPlayback() && transport.isPlaying,
                               gestures.pointer, &paintCache, &snapshot->notes,
                               RollPanelCover { helpCard.showHelpOverlay, keyBindingPanel.keyBindingPanelVisible,
                                                designPanel.showDesignPanel, settingsPanels.preferencesPanelVisible },
                               playback.loopStartBar, dragLights(), &mouse.lfoDialog };
    const auto& geo = c.geometry;
    const float w = (float) getWidth(), h = (float) getHeight();

    // Stays empty without a processor, and the linked layer is still called with it.
    std::vector<LinkedNote> linked;
    if (processor != nullptr)
        linked = InstanceRegistry::getInstance().getLinkedNotes (processor, panels.hiddenLinkedInstances);

    paintRollGrid (g, c);
    paintRollLinkedNotes (g, c, linked);

    paintSpectrogramLayer (g);

    ImageOverlay::paintPicture (g, imageOverlay, makeOverlayView());

    paintRollRuler (g, c);
    hitBoxes.playbackPanel = { 0.0f, 0.0f, w, (float) PianoRollLayout::playbackBarHeight };
    paintEmbedded (g, embedded.playbackPanel.get(), hitBoxes.playbackPanel);
    ExpressionLanePainter::paintTimelineEnd (g, lane, makeLaneView());
    paintRollLoopBar (g, c);
    paintRollToolIcons (g, c, hitBoxes);

    paintRollCameraPath (g, c);
    paintRollNotes (g, c);
    paintRollMarquee (g, c);
    paintRollSelectionBox (g, c);
    paintRollCutLine (g, c);
    paintRollBrushStroke (g, c);
    paintStampLayers (g);
    paintRollPerformOverlay (g, c);
    paintRollPlayhead (g, c);
    paintRollNoteRunner (g, c, paintCache.runner);

    paintAudioScanOverlays (g);

    paintRollCrosshair (g, c);
    // Comes after notes and playhead because beats before scrollBeat map to x below 40. At 40 px
    // per beat, beat 3 with scrollBeat 4 lands at x 0, where the keys have to cover it.
    paintRollKeyboard (g, c);

    // The strip starts where noteArea ends: at height 600 with a 34 px strip both give y 566.
    hitBoxes.expressionLane = { 0.0f, h - (float) geo.laneStripHeight, w, (float) geo.laneStripHeight };
    if (embedded.expressionLane != nullptr)
        paintEmbedded (g, embedded.expressionLane.get(), hitBoxes.expressionLane);
    else
    {
        // Until the lane draws itself, the strip is a plain band so the notes end above it.
        const auto& theme = ThemeManager::getInstance();
        g.setColour (theme.getRecessedColour());
        g.fillRect (hitBoxes.expressionLane);
        g.setColour (theme.getPanelColour());
        g.drawHorizontalLine ((int) hitBoxes.expressionLane.getY(), 0.0f, w);
    }

    if (imageOverlay.overlayShown && imageOverlay.overlayImage.isValid() && embedded.imageOverlayPanel != nullptr)
    {
        paintEmbedded (g, embedded.imageOverlayPanel.get(), geo.noteArea());
        // Asks for the press bounds with the same area the panel was just painted into, so drawing
        // and hit test agree.
        hitBoxes.imagePanel = embedded.imageOverlayPanel->getPressBounds (geo.noteArea());
    }

    const int others = processor != nullptr ? InstanceRegistry::getInstance().countOtherInstances (processor) : 0;
    paintRollCornerButtons (g, c, others, hitBoxes);
    paintRollKeyBindingButton (g, c, hitBoxes);
    paintRollDisabledBanner (g, c);
    paintRollHint (g, c, hint);
    paintRollHoldRing (g, c, clock->nowMs());
    paintRollSegmentMarkers (g, c);
    paintRollKeyboardWarning (g, c, hitBoxes);
    paintRollDropHighlight (g, c);

    if (panels.linkPanelVisible && processor != nullptr)
    {
        const auto layout = layoutLinkPanel (getWidth(), InstanceRegistry::getInstance().getInstanceSummaries (processor));
        hitBoxes.linkPanel = layout.panel;
        hitBoxes.linkPanelClose = layout.close;
        // Emptied first, since each repaint appends one entry per row and old ones would otherwise
        // pile up.
        hitBoxes.linkRows.clear();
        for (const auto& [summary, row] : layout.rows)
            hitBoxes.linkRows.push_back ({ summary.processor, linkRowEyeBounds (row) });
        // The hidden list is empty here, unlike for the linked layer above, so the panel also
        // receives the notes of instances hidden in the roll.
        paintRollLinkPanel (g, c, layout, InstanceRegistry::getInstance().getLinkedNotes (processor, {}));
    }
    if (panels.mergeDragActive)
        paintRollMergeCard (g, panels);

    paintKeyPanels (g);
}
