/*
 * Answers pointer input on the tool icons, ruler and keyboard column, and carries out the pan,
 * zoom, ghost and stamp gestures. The free functions keep no state of their own: they read the
 * view values and hand results back by return value or through the references passed in. PanDrag
 * and GhostPaint hold one gesture's state, so press must run before drag or reach to replace what
 * the previous gesture left. StampChoice instead keeps its accumulator from one wheel event to the
 * next.
 */
#include "pianoroll/interaction/HeaderAndRuler.h"


#include "generators/StampChords.h"

#include <cmath>

int toolIconAt (int width, float x, float y) noexcept
{
    if (y < 5.0f || y > 39.0f)
        return -1;
    for (int k = 0; k < 7; ++k)
    {
        // Icons are 36 px wide, 37 px apart and anchored to the right edge: at width 800 icon 0
        // covers 536 to 572 and icon 1 starts at 573. A position between the two gives -1.
        const float left = (float) (width - 264 + 37 * k);
        if (x >= left && x <= left + 36.0f)
            return k;
    }
    return -1;
}

RulerPress rulerPressAt (const RollViewValues& view, const PointerEvent& e, int tool, double timelineLengthBeats)
{
    const bool rangeTool = tool == 2 || (e.mods.isRightButtonDown() && (tool == 0 || tool == 1));
    if (rangeTool)
        return { RulerPress::loopRange, std::max (0.0, view.snapBeat (view.xToBeat (e.position.x), e.isAlt())) };
    if (std::abs (e.position.x - view.beatToX (timelineLengthBeats)) < 12.0f)
        return { RulerPress::loopEnd, timelineLengthBeats };
    return { RulerPress::startMarker, view.snapBeat (std::max (0.0, view.xToBeat (e.position.x)), e.isAlt()) };
}

bool selectNotesInLoopRange (const NoteList& notes, double start, double end, double& playStartMarker,
                             EditSelection& selection)
{
    if (end <= start)
        return false;
    playStartMarker = start;
    selection.selectedNoteIds.clear();
    selection.selectedNoteId = -1;
    for (const auto& n : notes)
        if (n.startBeat < end && n.startBeat + n.lengthBeats > start)
        {
            selection.selectedNoteIds.insert (n.id);
            if (selection.selectedNoteId == -1)
                selection.selectedNoteId = n.id;
        }
    return ! selection.selectedNoteIds.empty();
}

void auditionKeyboardRow (PianoRollProcessorLink& link, int& keyboardPreviewNote, int note)
{
    if (keyboardPreviewNote >= 0 && keyboardPreviewNote != note)
        link.queueUiMidiMessage (juce::MidiMessage::noteOff (16, keyboardPreviewNote, (juce::uint8) 0));
    keyboardPreviewNote = note;
    // 8192 is the centre of the 14-bit pitch wheel; sent before the note-on, it keeps an earlier
    // bend on the channel from detuning the note.
    link.queueUiMidiMessage (juce::MidiMessage::pitchWheel (16, 8192));
    link.queueUiMidiMessage (juce::MidiMessage::noteOn (16, note, (juce::uint8) 100));
}

bool glideKeyboardRow (PianoRollProcessorLink& link, int& keyboardPreviewNote, int note)
{
    if (note < 0 || note > 127 || note == keyboardPreviewNote)
        return false;
    auditionKeyboardRow (link, keyboardPreviewNote, note);
    return true;
}

int curveEndClickNote (NoteStore& store, const RollViewValues& view, const PointerEvent& release, EditSelection& selection)
{
    if (release.dragDistance() >= 4.0f)
        return -1;
    const double beat = std::max (0.0, view.snapBeat (view.xToBeat (release.position.x), release.isAlt()));
    const float ppb = view.pixelsPerBeat();
    const double length = ppb > 50.0f ? 0.25 : (ppb >= 15.0f ? 1.0 : 4.0);
    store.pushUndoSnapshot();
    const int id = store.createNote (view.yToNote (release.position.y), beat, length);
    if (id >= 0)
    {
        selection.selectedNoteId = id;
        selection.selectedNoteIds = { id };
    }
    return id;
}

void PanDrag::press (const RollViewValues& view, juce::Point<float> p)
{
    pressPos = p;
    pressY = p.y;
    startScrollBeat = view.scrollBeat;
    startScrollRow = view.scrollRow;
}

void PanDrag::drag (RollViewValues& view, const PointerEvent& e, const std::function<int (const RollViewValues&)>& timelineBeats)
{
    const float x = e.position.x, y = e.position.y;
    const float dy = y - pressPos.y;
    if (e.isCtrl())
    {
        // Uses pressY because pressPos.y moves with each zoom event; otherwise the anchor note
        // would drift during the drag.
        const int anchor = view.yToNote (pressY);
        const double f = juce::jlimit (0.0, 1.0, (double) (pressY - 70.0f) / (double) (view.height - 70));
        view.verticalZoom = juce::jlimit (0.5f, 8.0f, view.verticalZoom * (1.0f - dy * 0.004f));
        const double visible = 128.0 / view.verticalZoom;
        // Row 0 is note 127. With note 60 pressed halfway down and 32 rows visible, the top row
        // becomes 67 - 16 = 51, which leaves the note halfway down.
        view.scrollRow = (float) juce::jlimit (0.0, std::max (0.0, 128.0 - visible), (127.0 - anchor) - visible * f);
        pressPos.y = y;
        return;
    }
    if (e.isAlt())
    {
        // The beat under the press must be read before the zoom and total change, since both alter
        // the mapping from x.
        const double b = view.xToBeat (pressPos.x);
        view.horizontalZoom = juce::jlimit (1.0f, 32.0f, view.horizontalZoom * (1.0f - dy * 0.004f));
        if (timelineBeats)
            view.totalBeats = timelineBeats (view);
        const double f = juce::jlimit (0.0, 1.0, (double) (pressPos.x - 40.0f) / (double) (view.width - 40));
        const double visible = view.totalBeats / (double) view.horizontalZoom;
        view.scrollBeat = (float) juce::jlimit (0.0, std::max (0.0, view.totalBeats - visible), b - f * visible);
        pressPos.y = y;
        return;
    }
    const double visibleBeats = view.totalBeats / (double) view.horizontalZoom;
    const double visibleRows = 128.0 / view.verticalZoom;
    // Panning works from the scroll saved at the press, not from the last event, so hitting a
    // limit loses no movement. At 20 px a beat, 40 px to the right scrolls 2 beats earlier.
    view.scrollBeat = (float) juce::jlimit (0.0, std::max (0.0, view.totalBeats - visibleBeats),
                                            (double) startScrollBeat - (x - pressPos.x) / view.pixelsPerBeat());
    view.scrollRow = (float) juce::jlimit (0.0, std::max (0.0, 128.0 - visibleRows),
                                           (double) startScrollRow - dy / view.rowHeight());
}

void GhostPaint::press (NoteStore& store, int noteId, const SettleNote& settle)
{
    visited.clear();
    valueDecided = false;
    undo.reset();
    if (noteId >= 0)
        reach (store, noteId, settle);
}

bool GhostPaint::reach (NoteStore& store, int noteId, const SettleNote& settle)
{
    if (noteId < 0 || visited.count (noteId) > 0)
        return false;
    visited.insert (noteId);
    if (settle)
        settle (noteId);
    // Looked up only after settle, which may have removed the note. The id stays in visited, so
    // the stroke does not try it again.
    const auto note = store.findNote (noteId);
    if (note == nullptr)
        return false;
    if (! valueDecided)
    {
        value = ! note->ghosted;
        valueDecided = true;
    }
    undo.before (store);
    store.setGhosted (noteId, value);
    return true;
}

bool StampChoice::wheel (float deltaY, bool ctrl, bool shift)
{
    wheelAccumulator += deltaY;
    if (std::abs (wheelAccumulator) < 0.15f)
        return false;
    const int step = wheelAccumulator > 0.0f ? 1 : -1;
    // The surplus is dropped: two moves of 0.1 make one step and leave 0, and a single move of 1.0
    // is also one step.
    wheelAccumulator = 0.0f;

    auto intervalCount = [this] { return (int) stampChordAt (family, chordIndex).intervals.size(); };
    if (ctrl)
    {
        // Adding the count before the second modulo wraps a step back from 0 to the last family,
        // where a plain % would give -1.
        family = ((family + step) % numStampFamilies + numStampFamilies) % numStampFamilies;
        // The new family may hold fewer chords, and the new chord fewer intervals, so the index is
        // clamped first and the inversion after it.
        chordIndex = juce::jlimit (0, (int) stampChordsForFamily (family).size() - 1, chordIndex);
        inversion = juce::jlimit (0, std::max (0, intervalCount() - 1), inversion);
    }
    else if (shift)
    {
        inversion = juce::jlimit (0, std::max (0, intervalCount() - 1), inversion + step);
    }
    else
    {
        const int count = (int) stampChordsForFamily (family).size();
        chordIndex = ((chordIndex + step) % count + count) % count;
        inversion = juce::jlimit (0, std::max (0, intervalCount() - 1), inversion);
    }
    return true;
}
