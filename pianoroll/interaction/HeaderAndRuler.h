#pragma once

#include "pianoroll/interaction/PointerEvent.h"
#include "pianoroll/interaction/RollViewValues.h"
#include "pianoroll/view/PianoRollProcessorLink.h"

#include "engine/NoteStore.h"

// Presses above and beside the notes: the tool icons, the header's playback controls, the
// ruler, the keyboard column; and the pan and zoom drags, ghost painting, the curve-end click
// and the stamp tool's wheel.

// The tool icon under (x, y) in a piano roll `width` wide: 0 pencil .. 6 perform, -1 none.
int toolIconAt (int width, float x, float y) noexcept;

// A press on the ruler strip (44 <= y < 70): the loop range with the Select tool or the right
// button of the Pencil and Point tools; else the loop end when within 12 px of it; else the
// playback start marker.
struct RulerPress
{
    enum Kind { loopRange, loopEnd, startMarker };
    Kind kind = startMarker;
    double beat = 0.0; // the range's anchor or the marker's beat
};

RulerPress rulerPressAt (const RollViewValues& view, const PointerEvent& e, int tool, double timelineLengthBeats);

// The release of a loop-range drag: with a non-empty range, the start marker moves to its start
// and every note overlapping it (ghosts too) becomes the selection. True when it selected.
bool selectNotesInLoopRange (const NoteList& notes, double start, double end, double& playStartMarker,
                             EditSelection& selection);

// A press on the keyboard column sounds the row's note (velocity 100, channel 16), ending the
// one sounding before unless it is the same.
void auditionKeyboardRow (PianoRollProcessorLink& link, int& keyboardPreviewNote, int note);

// Dragging down the keyboard column plays each row it reaches: the sounding note ends and the
// new one starts (velocity 100). The row already sounding sends nothing. True when it changed.
bool glideKeyboardRow (PianoRollProcessorLink& link, int& keyboardPreviewNote, int note);

// A click (under 4 px) on a bent note's curve-end handle starts a new note where it landed: a
// quarter beat when zoomed in past 50 px a beat, a beat from 15 px, else a bar. One undo step.
int curveEndClickNote (NoteStore& store, const RollViewValues& view, const PointerEvent& release,
                       EditSelection& selection);

// The middle-button drag: pans from the press, or with Ctrl zooms rows and with Alt zooms
// beats about the pressed point by 0.004 a pixel of each event's vertical movement.
struct PanDrag
{
    juce::Point<float> pressPos;  // its y follows the zoom drags
    float pressY = 0.0f;          // the press's own y, which stays
    float startScrollBeat = 0.0f, startScrollRow = 0.0f;

    void press (const RollViewValues& view, juce::Point<float> p);
    void drag (RollViewValues& view, const PointerEvent& e, const std::function<int (const RollViewValues&)>& timelineBeats);
};

// Right double-click ghost painting: the first note reached decides ghost or audible, every
// note the drag crosses takes it. One undo step, taken at the first note painted.
class GhostPaint
{
public:
    // Runs before a note is painted: the dialogs previewing it close as Cancel (the rhythm gate
    // ghosts the notes it gates), so the state the stroke reads and sets is the document's. A
    // note that is gone afterwards was only a preview's and is passed over.
    using SettleNote = std::function<void (int noteId)>;

    void press (NoteStore& store, int noteIdUnderPress, const SettleNote& settle = {});
    // True when a new note was painted.
    bool reach (NoteStore& store, int noteId, const SettleNote& settle = {});

private:
    bool valueDecided = false, value = true;
    std::set<int> visited;
    UndoOnce<NoteStore> undo; // taken at the first note painted: a stroke over nothing leaves no step
};

// The stamp tool's wheel: small movements add up to a step (0.15); plain steps the chord
// (wrapping), Shift the inversion (clamped), Ctrl the family (wrapping). True when it stepped.
struct StampChoice
{
    int family = 2;
    int chordIndex = 0;
    int inversion = 0;
    float wheelAccumulator = 0.0f;

    bool wheel (float deltaY, bool ctrl, bool shift);
};
