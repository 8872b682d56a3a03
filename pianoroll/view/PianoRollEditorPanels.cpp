/*
 * Draws the editor's overlay panels and routes pointer events to them. The panels' code sits in
 * other classes, so each call here packs the editor's state into a view, context or values object,
 * hands it over, and copies back or syncs what the panel changed. Painting also stores hit boxes
 * that later presses are tested against. A press that a panel takes is remembered in
 * pressedKeyPanel, and drag and release go by that field alone until the release clears it. The
 * two dialogs work through callbacks that write their settings back into the editor.
 */
#include "pianoroll/view/PianoRollEditor.h"

#include "settings/AppSettings.h"
#include "settings/ShortcutManager.h"
#include "pianoroll/view/PanelPalette.h"
#include "sound/ReferenceAudio.h"
#include "ui/ThemeManager.h"

// The panels drawn over the roll: the spectrogram layer and its scan panel, the stamp panel,
// the Design panel, the note design editor, Preferences and Camera Settings, the key-binding
// panel and the help card, and the two floating dialogs. Painted in that order; a press goes
// to the one drawn on top first, and the drags and the release go to the panel that took it.

SpectrogramView PianoRollEditor::spectrogramView() const
{
    // Built afresh from the current zoom and scroll on each call; the layer and its overlays both
    // use it, so they line up with each other and with the notes.
    const auto geo = geometry();
    SpectrogramView v;
    v.noteArea = geo.noteArea();
    v.pixelsPerBeat = geo.pixelsPerBeat();
    v.scrollBeat = view.scrollBeat;
    v.rowHeight = geo.rowHeight();
    v.scrollRow = view.scrollRow;
    v.nowMs = clock->nowMs();
    return v;
}

void PianoRollEditor::paintSpectrogramLayer (juce::Graphics& g)
{
    // Without reference audio there is no layer to draw. The overlays below have no such test and
    // pass the pointer on even when it is null.
    if (referenceAudio == nullptr)
        return;
    juce::Graphics::ScopedSaveState state (g);
    AudioScanPanel::paintSpectrogram (g, referenceAudio, spectrogramView());
}

void PianoRollEditor::paintAudioScanOverlays (juce::Graphics& g)
{
    {
        juce::Graphics::ScopedSaveState state (g);
        AudioScanPanel::paintOverlays (g, audioScanPanel, referenceAudio, spectrogramView());
    }
    // The picture-overlay panel sits below the scan panel.
    hitBoxes.scanPanel = audioScanPanel.scanPanelBounds;
    // Copied after the paint call, so the hit boxes hold whatever bounds that call left in
    // audioScanPanel.
    hitBoxes.analysisCancel = audioScanPanel.analysisCancelBounds;
}

// The context keeps the address of the list it is given, not a copy, so the caller's list must
// outlive it. That is why the callers hold the converted notes in a named local.
NoteDesignContext PianoRollEditor::noteDesignContext (const NoteList& notes) const
{
    NoteDesignContext c;
    c.notes = &notes;
    c.selectedNoteIds = &selection.selectedNoteIds;
    c.noteWidthFactor = appearance.noteWidthFactor;
    c.accent = ThemeManager::getInstance().getAccentColour();
    c.width = getWidth();
    c.height = getHeight();
    return c;
}

DesignViewValues PianoRollEditor::designViewValues() const
{
    // Filled by position, so the order here must match DesignViewValues. A field added here also
    // needs a line in applyDesignViewValues, or the panel's change to it is lost.
    return { appearance.gridOpacity, appearance.noteWidthFactor, appearance.pitchPointSize, appearance.playheadColour,
             appearance.playheadOpacity, appearance.cleanUi, appearance.flatBackground };
}

// Inverse of designViewValues: the press and drag handlers let the panel work on a copy, then
// write the whole copy back here.
void PianoRollEditor::applyDesignViewValues (const DesignViewValues& v)
{
    appearance.gridOpacity = v.gridOpacity;
    appearance.noteWidthFactor = v.noteWidthFactor;
    appearance.pitchPointSize = v.pitchPointSize;
    appearance.playheadColour = v.playheadColour;
    appearance.playheadOpacity = v.playheadOpacity;
    appearance.cleanUi = v.cleanUi;
    appearance.flatBackground = v.flatBackground;
}

void PianoRollEditor::paintKeyPanels (juce::Graphics& g)
{
    const auto palette = PanelPalette::fromCurrentTheme();
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The saved state lives as long as the returned pointer, so each block restores clip,
    // transform and colour at its closing brace and no panel's changes reach the next one.
    const auto save = [&g] { return std::make_unique<juce::Graphics::ScopedSaveState> (g); };

    // Bottom to top. keyPanelsPointerDown asks these same panels in the reverse order, so moving
    // one here means moving it there too, or a press would reach a panel that is covered.
    if (noteDesign.noteDesignEditorOpen)
    {
        auto s = save();
        const auto designNotes = toNoteList (snapshot->notes);
        NoteDesignEditor::paint (g, noteDesign, noteDesignContext (designNotes));
    }
    if (designPanel.showDesignPanel)
    {
        auto s = save();
        DesignPanel::paint (g, designPanel, designViewValues(), ThemeManager::getInstance(), w, h);
    }
    if (settingsPanels.anyOpen())
    {
        auto s = save();
        SettingsPanels::paint (g, settingsPanels, rollSettings(), w, h, palette, gestures.pointer.toInt());
    }
    if (keyBindingPanel.keyBindingPanelVisible)
    {
        auto s = save();
        KeyBindingPanel::paint (g, keyBindingPanel, rollShortcuts(), w, h, palette);
    }
    if (helpCard.showHelpOverlay)
    {
        auto s = save();
        HelpOverlay::paint (g, helpCard, hitBoxes.helpButton, w, rollShortcuts(), rollSettings(), palette);
    }
}

StampGhostView PianoRollEditor::stampGhostView() const
{
    const auto geo = geometry();
    StampGhostView v;
    v.stampToolCurrent = currentTool == Tool::stamp;
    v.editingNote = mouse.stampEditingNote;
    v.hoverX = mouse.stampCursorX;
    v.hoverY = mouse.stampCursorY;
    v.dragging = mouse.stampPlacing;
    v.dragStartBeat = mouse.stampBeat;
    v.dragRootNote = mouse.stampNote;
    v.stampLength = stampLengthBeats;
    v.settings = stampPanel;
    v.noteArea = geo.noteArea();
    v.componentWidth = (float) getWidth();
    v.rowHeight = geo.rowHeight();
    v.pixelsPerBeat = geo.pixelsPerBeat();
    v.scrollBeat = view.scrollBeat;
    // These callbacks capture the editor itself, so the view must not outlive it; it is built for
    // one paint call and then dropped.
    v.noteToY = [this] (int note) { return noteToY (note); };
    v.yToNote = [this] (float y) { return yToNote (y); };
    v.snappedBeatAt = [this] (float x) { return snapBeatToGrid (xToBeat (x), false); };
    // Set only when the scale is both highlighted and locked. Otherwise the callback stays unset,
    // and the ghost's painter has to allow for that.
    if (appearance.scaleHighlight && appearance.scaleLock)
        v.snapNoteToScale = [this] (int note) { return snapNoteToScale (note); };
    v.accent = ThemeManager::getInstance().getAccentColour();
    return v;
}

// The stamp tool's ghost chord, then its panel on top of it; between the roll's own strokes and
// its perform overlay and playhead.
void PianoRollEditor::paintStampLayers (juce::Graphics& g)
{
    if (currentTool != Tool::stamp)
    {
        // Clears the rectangle of the last paint, so that the area does not go on counting as
        // stamp panel once another tool is chosen.
        hitBoxes.stampPanel = {};
        return;
    }
    StampGhostPainter::paint (g, stampGhostView());
    juce::Graphics::ScopedSaveState state (g);
    // The left edge comes from the same leftFor call that the press handler uses; both must agree,
    // or presses would miss the controls as drawn.
    hitBoxes.stampPanel = StampPanel::paint (g, stampPanel, StampPanel::leftFor ((float) getWidth()), PanelPalette::fromCurrentTheme());
}

// Returns true when a panel took the press. A panel that is open but does not handle the press
// lets it fall through to the next one down, and may still have changed something, which is why
// most blocks repaint before they look at handled.
bool PianoRollEditor::keyPanelsPointerDown (const PointerEvent& e)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // Records the owner of the press for the drags and release that follow, and returns true so
    // that a branch can return its result directly.
    const auto take = [this] (KeyPanel panel, bool needsRepaint)
    {
        pressedKeyPanel = panel;
        if (needsRepaint)
            repaint();
        return true;
    };
    // Cleared first, so that a press no panel takes leaves none behind, and its drag and release
    // are then refused here as well.
    pressedKeyPanel = KeyPanel::none;

    if (helpCard.showHelpOverlay)
    {
        const auto r = HelpOverlay::mouseDown (e, helpCard, rollSettings());
        if (r.repaint)
            repaint();
        if (r.handled)
            return take (KeyPanel::help, r.repaint);
    }

    if (keyBindingPanel.keyBindingPanelVisible)
    {
        const auto r = KeyBindingPanel::mouseDown (e, keyBindingPanel, rollShortcuts(), rollSettings(), w, h);
        if (r.repaint)
            repaint();
        if (r.handled)
            return take (KeyPanel::keyBindings, r.repaint);
    }

    if (settingsPanels.anyOpen())
    {
        const auto r = SettingsPanels::mouseDown (e, settingsPanels, rollSettings(), link, w, h);
        // The key-binding panel was already asked above, so this press only opens it; the next one
        // is the first it can receive.
        if (r.openShortcutCustomising)
            keyBindingPanel.openCustomising();
        // Acts whether or not the press counts as handled, and drops the stored length back to 64
        // beats.
        if (r.resetTimelineHighWater)
            view.maxTotalBeats = 64;
        if (r.repaint || r.openShortcutCustomising)
            repaint();
        if (r.handled)
            return take (KeyPanel::settings, r.repaint);
    }

    if (designPanel.showDesignPanel)
    {
        // The panel works on this copy, which is applied before any result is examined, so a
        // change is kept even if the press then falls through.
        auto values = designViewValues();
        const auto r = DesignPanel::mouseDown (e, designPanel, values, ThemeManager::getInstance(), noteStore, w, h);
        applyDesignViewValues (values);
        if (r.notesChanged)
            syncNotesFromModel();
        // The editor may have no parent, so the wider repaint is skipped then.
        if (r.repaintWindow && getParentComponent() != nullptr)
            getParentComponent()->repaint();
        if (r.repaint || r.notesChanged)
            repaint();
        if (r.handled)
            return take (KeyPanel::design, r.repaint);
    }

    // The computer-keyboard warning opens the keyboard's dialog and holds the press.
    if (! hitBoxes.keyboardWarning.isEmpty() && hitBoxes.keyboardWarning.contains (e.position))
    {
        showKeyboardMidiDialog();
        return take (KeyPanel::keyboardWarning, true);
    }

    if (noteDesign.noteDesignEditorOpen)
    {
        // Converted from the snapshot for this one event; the context points into the list, so it
        // has to stay alive through the call.
        const auto designNotes = toNoteList (snapshot->notes);
        const auto r = NoteDesignEditor::mouseDown (e, noteDesign, noteStore, noteDesignContext (designNotes));
        if (r.notesChanged)
            syncNotesFromModel();
        if (r.repaint || r.notesChanged)
            repaint();
        if (r.handled)
            return take (KeyPanel::noteDesign, r.repaint);
    }

    // The stamp panel answers the left button only; a right press goes on to the notes.
    if (currentTool == Tool::stamp && ! e.isRight())
    {
        // Taking the press and changing something are separate answers: a press that alters
        // nothing is still held by the panel, only without a repaint.
        bool changed = false;
        if (StampPanel::mouseDown (e, stampPanel, StampPanel::leftFor ((float) getWidth()), changed))
            return take (KeyPanel::stamp, changed);
    }

    // Asked when there is audio, or when the scan panel has bounds even without audio. Here a
    // repaint is honoured only if the press was handled.
    if (referenceAudio != nullptr || ! audioScanPanel.scanPanelBounds.isEmpty())
    {
        const auto r = AudioScanPanel::mouseDown (e, audioScanPanel, referenceAudio);
        if (r.handled)
            return take (KeyPanel::audioScan, r.repaint);
    }

    // No panel wanted it: pressedKeyPanel is still none and the caller may use the press itself.
    return false;
}

bool PianoRollEditor::keyPanelsPointerDrag (const PointerEvent& e)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    bool changed = false;

    // Chosen by the owner of the press, not by the pointer's position, so a control keeps
    // following after the pointer has left its panel.
    switch (pressedKeyPanel)
    {
        case KeyPanel::none: return false;
        case KeyPanel::settings: changed = SettingsPanels::mouseDrag (e, settingsPanels, rollSettings()); break;
        case KeyPanel::noteDesign:
        {
            const auto designNotes = toNoteList (snapshot->notes);
            const auto r = NoteDesignEditor::mouseDrag (e, noteDesign, noteStore, noteDesignContext (designNotes));
            if (r.notesChanged)
                syncNotesFromModel();
            changed = r.repaint || r.notesChanged;
            break;
        }
        case KeyPanel::design:
        {
            auto values = designViewValues();
            const auto r = DesignPanel::mouseDrag (e, designPanel, values, ThemeManager::getInstance(), w, h);
            applyDesignViewValues (values);
            changed = r.repaint;
            break;
        }
        case KeyPanel::audioScan: changed = AudioScanPanel::mouseDrag (e, audioScanPanel, referenceAudio); break;
        // These do nothing on a drag, yet the function still returns true, which keeps the drag
        // from reaching the roll underneath.
        case KeyPanel::help:
        case KeyPanel::keyBindings:
        case KeyPanel::keyboardWarning:
        case KeyPanel::stamp: break;
    }

    if (changed)
        repaint();
    return true;
}

bool PianoRollEditor::keyPanelsPointerUp (const PointerEvent&)
{
    switch (pressedKeyPanel)
    {
        case KeyPanel::none: return false;
        case KeyPanel::settings: SettingsPanels::mouseUp (settingsPanels, rollSettings()); break;
        case KeyPanel::noteDesign: NoteDesignEditor::mouseUp (noteDesign); break;
        case KeyPanel::design: DesignPanel::mouseUp (designPanel); break;
        case KeyPanel::audioScan: AudioScanPanel::mouseUp (audioScanPanel); break;
        case KeyPanel::help:
        case KeyPanel::keyBindings:
        case KeyPanel::keyboardWarning:
        case KeyPanel::stamp: break;
    }

    // Ends the ownership only after the panel has had its mouseUp; until the next taken press,
    // drags return false.
    pressedKeyPanel = KeyPanel::none;
    repaint();
    return true;
}

//==============================================================================
void PianoRollEditor::showKeyboardMidiDialog()
{
    helpCard.showHelpOverlay = false;
    // The binding holds addresses of the editor's own fields, so the dialog edits them in place
    // and must not outlive the editor.
    KeyboardMidiBinding binding;
    binding.computerKeyboardEnabled = &computerKeyboard.enabled;
    binding.keyboardOctave = &computerKeyboard.octave;
    binding.heldKeys = &computerKeyboard.heldKeys;
    binding.releaseHeldNotes = [this]
    {
        // Before the input goes off or the octave moves: the held keys' note-offs, the input
        // left as it was (switching it is the dialog's switch alone).
        const bool wasOn = computerKeyboard.enabled;
        setComputerKeyboardEnabled (false);
        // Written straight to the field rather than through the setter, which is called above only
        // for its effect of releasing the keys.
        computerKeyboard.enabled = wasOn;
        mirrorKeyStates();
    };
    // The dialog writes through plain pointers, which tell the editor nothing, so this callback is
    // its cue to catch up.
    binding.changed = [this]
    {
        mirrorKeyStates();
        repaint();
    };
    // The binding already holds this field's address, so setting it now still gives the dialog the
    // roll's current octave to start from.
    computerKeyboard.octave = keys.keyboardOctave;
    floatingDialogs.showKeyboardMidiDialog (*this, std::move (binding));
}

void PianoRollEditor::showScaleHighlightDialog()
{
    helpCard.showHelpOverlay = false;
    // A member, not a local, because the callback below reads it after this function has returned.
    scaleDialogSettings = { appearance.scaleHighlight, appearance.scaleRoot, appearance.scaleMode,
                            appearance.scalePredictor, appearance.scaleLock };
    floatingDialogs.showScaleHighlightDialog (*this, scaleDialogSettings, [this]
    {
        // Highlight, root and mode go through the setter together; predictor and lock are plain
        // assignments.
        setScaleHighlight (scaleDialogSettings.scaleHighlight, scaleDialogSettings.scaleRoot, scaleDialogSettings.scaleMode);
        appearance.scalePredictor = scaleDialogSettings.scalePredictor;
        appearance.scaleLock = scaleDialogSettings.scaleLock;
    });
}
