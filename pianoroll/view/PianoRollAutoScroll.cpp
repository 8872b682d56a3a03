// Auto-scroll while dragging in the note area. Held near an edge, a drag scrolls the view a
// little on every event; the gestures that measure from their press keep the press on the
// content, and the box selection keeps its start as a beat and a row, so what is dragged or
// boxed stays with the notes rather than with the screen.

#include "pianoroll/view/PianoRollEditor.h"

#include "pianoroll/interaction/BrushAndBoxes.h"

juce::Point<float> PianoRollEditor::autoScrollKeepingContent (juce::Point<float> pointer)
{
    const float beatBefore = view.scrollBeat, rowBefore = view.scrollRow;
    autoScrollAtEdges (pointer.x, pointer.y);
    return contentShiftSince (geometry(), beatBefore, rowBefore);
}

bool PianoRollEditor::noteDragHoldsTimeline() const noexcept
{
    return mouse.noteMove.isActive() || mouse.segmentDrag.isActive() || mouse.trim.isActive();
}

//==============================================================================
void PianoRollEditor::startMarquee (juce::Point<float> pressPos)
{
    auto& m = gestures.marquee;
    m.active = true;
    m.startPos = m.endPos = pressPos;
    m.startBeat = xToBeat (pressPos.x);
    m.startNote = yToNote (pressPos.y);
}

// The start corner where its beat and the top of its row lie now.
juce::Point<float> PianoRollEditor::marqueeStartCorner() const
{
    return { beatToX (gestures.marquee.startBeat), noteToY (gestures.marquee.startNote) };
}

// The Point tool boxes pitch points, the other tools notes; Shift adds to the selection.
void PianoRollEditor::selectInMarquee (bool additive)
{
    const auto& m = gestures.marquee;
    if (currentTool == Tool::point)
    {
        if (! additive)
            selection.selectedPointKeys.clear();
        const auto boxed = pitchPointKeys (noteStore, pitchPointsInBox (noteStore.getNotes(), viewValues(), m.startPos, m.endPos));
        selection.selectedPointKeys.insert (boxed.begin(), boxed.end());
    }
    else
    {
        selectNotesInRect (m.startPos.x, m.startPos.y, m.endPos.x, m.endPos.y, additive);
    }
}

// The selection follows the box live; then the view scrolls at the edges and the drawn start
// corner moves with it.
void PianoRollEditor::dragMarquee (const PointerEvent& e)
{
    auto& m = gestures.marquee;
    m.startPos = marqueeStartCorner();
    m.endPos = e.position;
    selectInMarquee (e.isShift());
    autoScrollAtEdges (e.position.x, e.position.y);
    m.startPos = marqueeStartCorner();
    repaint();
}

// The release selects once more between the start (on its content) and the last drag position;
// the pencil then shows its selection box around what it boxed.
void PianoRollEditor::endMarquee (const PointerEvent& e)
{
    auto& m = gestures.marquee;
    m.startPos = marqueeStartCorner();
    selectInMarquee (e.isShift());
    m = {};
    if (currentTool == Tool::pencil && ! selection.selectedNoteIds.empty())
        gestures.selectionBoxVisible = true;
    repaint();
}
