#pragma once

#include "engine/InstanceRegistry.h"
#include "engine/NoteSequence.h"
#include "pianoroll/interaction/LfoDialogLink.h"
#include "pianoroll/view/PianoRollGeometry.h"
#include "pianoroll/view/PianoRollProcessorLink.h"
#include "pianoroll/view/RollState.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <tuple>
#include <vector>

// The note runner's frames, cut once from the runner sheet, and a recoloured copy of them for
// the colour last asked for, rebuilt only when that colour changes.
struct RunnerFrameCache
{
    std::vector<juce::Image> frames;
    std::vector<juce::Image> tintedFrames;
    uint32_t tintColour = 0;

    // Cuts the sheet into its frames while none are held; stays empty when there is no sheet.
    void load();
    // Recolours every frame by its brightness in `colour` (pixels of alpha 4 or less kept).
    void tint (uint32_t colour);
};

// The notes layer kept as one picture between paints. The picture holds the notes as drawn in
// the `anchor` view, moved by `shift` whole pixels since, as the view scrolled: a scroll moves the
// picture and draws only the strip that came into view; an edit or a selection draws again only
// where the notes it changed lie, before and after; a paint where nothing moved draws no note.
// Only a change of scale, size, tool, look or theme draws the whole layer again. Notes are placed
// on whole pixels while the view scrolls, so they may sit up to half a pixel from where a fresh
// drawing would put them until the next whole drawing.
struct RollNotesLayer
{
    juce::Image picture;
    bool drawn = false;
    uint64_t frameKey = 0;     // what every note's drawing depends on besides the scroll
    uint64_t selectionKey = 0; // the selection, hover and transport state the looks were taken in
    RollGeometry anchor;       // the view the picture's notes were drawn in
    juce::Point<int> shift;    // how far the content moved since (the picture shows anchor - shift)
    SharedNoteList notes;      // the notes in the picture, kept so their addresses stay theirs
    std::vector<uint64_t> looks;                  // each note's look as drawn
    std::vector<juce::Rectangle<int>> bounds;     // where each note's drawing lies, anchor pixels
};

// Pictures the note painter keeps between paints: one pitch-point glyph per colour, size and
// emphasis, so a point costs an image copy instead of five shapes; the runner's frames; the
// notes layer.
struct RollPaintCache
{
    std::map<std::tuple<uint32_t, float, float>, juce::Image> pointGlyphs;
    RunnerFrameCache runner;
    RollNotesLayer notesLayer;
};

// Everything one paint of the roll reads, gathered once per paint. The painters below only read
// it; those that lay out something a press tests store its rectangles in RollHitBoxes.
// Which of the panels drawn over the roll are open, for the buttons and warnings under them.
struct RollPanelCover
{
    bool help = false, keyBindings = false, design = false, preferences = false;
};

// What the mouse's gestures in progress light up: the keys its auditions sound, the trimmed
// edge and the dragged pitch point. Read from the gestures for each paint.
struct RollDragLights
{
    int keyboardPreviewNote = -1, dragPreviewNote = -1, dragPreviewPitch = -1;
    int trimNoteId = -1; // -1: no trim
    bool trimFromStart = false;
    int movedPointIndex = -1; // the focused note's point being dragged, -1 none
};

struct RollPaintContext
{
    RollGeometry geometry;
    NoteSequence notes;
    const RollView& view;
    const RollTransport& transport;
    const RollAppearance& appearance;
    const RollSelection& selection;
    const RollGestures& gestures;
    const RollKeyboardState& keys;
    const RollPanels& panels;
    int currentTool = 0;
    const PianoRollProcessorLink* link = nullptr;
    bool hideGhosts = false;          // ghosts are hidden while playing
    juce::Point<float> pointer { -1.0f, -1.0f };
    RollPaintCache* cache = nullptr; // null: every glyph and note drawn afresh
    const SharedNoteList* sharedNotes = nullptr; // the same notes as `notes`, shared, for the cache
    RollPanelCover cover {};
    double loopStartBar = 1.0;       // the playback bar's start bar, shaded before on the loop bar
    RollDragLights lights {};
    // An open pitch LFO edit: its preview is drawn over the note, and the region it edits is not.
    const LfoDialogLink* lfoEdit = nullptr;
    // Where the note area lies in the drawing's own coordinates (empty: the geometry's note
    // area); the notes layer draws its scrolled picture in the view it was first drawn in.
    juce::Rectangle<float> noteView {};
    // Where each of `notes` draws (from rollNoteBounds); with it the notes layer skips every note
    // that lies outside the clip.
    const std::vector<juce::Rectangle<int>>* noteBounds = nullptr;

    juce::Rectangle<float> shownNoteArea() const noexcept { return noteView.isEmpty() ? geometry.noteArea() : noteView; }
};

// Frame: grid, keyboard column, ruler, loop bar, playhead, tool icons (RollFramePainter.cpp).
void paintRollGrid (juce::Graphics&, const RollPaintContext&);
void paintRollKeyboard (juce::Graphics&, const RollPaintContext&);
void paintRollRuler (juce::Graphics&, const RollPaintContext&);
void paintRollLoopBar (juce::Graphics&, const RollPaintContext&);
void paintRollPlayhead (juce::Graphics&, const RollPaintContext&);
void paintRollToolIcons (juce::Graphics&, const RollPaintContext&, RollHitBoxes&);
// Where tool k's icon sits in the header (right-aligned at x0 + 37k + 31, bottom at y 40).
juce::Rectangle<float> toolIconBounds (int width, int tool);

// Notes (RollNotePainter.cpp): every note with its points, markers, chevrons and the dashed
// curves of chopped notes, drawn afresh.
void paintRollNotesLayer (juce::Graphics&, const RollPaintContext&);
void paintRollNote (juce::Graphics&, const RollPaintContext&, const NoteData& note, bool selected);
// Where everything the notes layer draws for the note lies (whole pixels, a little generous).
juce::Rectangle<int> rollNoteBounds (const RollPaintContext&, const NoteData& note);
// Where the note's drawing changes when the note area's left edge moves over `left` and its right
// edge over `right` (the drawing's own coordinates): all of it when the note comes into view or
// leaves it there, its name when the name keeps to the left edge; empty when nothing changes.
juce::Rectangle<int> rollNoteEdgeChange (const RollPaintContext&, const NoteData& note, juce::Rectangle<int> bounds,
                                         juce::Range<float> left, juce::Range<float> right);
// What besides the note and the frame decides how the note is drawn: its selection, its active
// points, the hovers and drag lights on it, whether it is hidden or shows its LFO lines.
uint64_t rollNoteLook (const RollPaintContext&, const NoteData& note);
// What every note's drawing depends on besides the scroll: size, scale, tool, look, theme.
uint64_t rollNotesFrameKey (const RollPaintContext&);
// The selection, hover, transport and LFO-edit state the looks depend on, in one number.
uint64_t rollNotesSelectionKey (const RollPaintContext&);

// The notes layer from the kept picture, brought up to date first (RollNotesLayer.cpp).
void paintRollNotes (juce::Graphics&, const RollPaintContext&);
// The running figure that rides the selected note's pitch curve at the playhead.
void paintRollNoteRunner (juce::Graphics&, const RollPaintContext&, RunnerFrameCache&);
// The label of a pitch point's value: note name, two spaces, signed semitones with one decimal.
juce::String pitchPointLabel (int noteNumber, double value);

// Gesture overlays (RollOverlayPainter.cpp).
void paintRollCameraPath (juce::Graphics&, const RollPaintContext&);
void paintRollMarquee (juce::Graphics&, const RollPaintContext&);
void paintRollSelectionBox (juce::Graphics&, const RollPaintContext&);
void paintRollCutLine (juce::Graphics&, const RollPaintContext&);
void paintRollBrushStroke (juce::Graphics&, const RollPaintContext&);
void paintRollPerformOverlay (juce::Graphics&, const RollPaintContext&);
// A fractional pitch's name with its cents, e.g. "C5 +12¢" (no cents part within half a cent).
juce::String fractionalPitchLabel (double pitch);

// Canvas extras (RollCanvasPainter.cpp): the picture overlay, crosshair, link and help buttons,
// key-binding button, disabled banner, hint toast, hold ring, segment markers, keyboard
// warning, file-drop highlight.
void paintRollCrosshair (juce::Graphics&, const RollPaintContext&);
void paintRollCornerButtons (juce::Graphics&, const RollPaintContext&, int otherInstances, RollHitBoxes&);
void paintRollKeyBindingButton (juce::Graphics&, const RollPaintContext&, RollHitBoxes&);
void paintRollDisabledBanner (juce::Graphics&, const RollPaintContext&);
void paintRollHint (juce::Graphics&, const RollPaintContext&, const HintToast&);
void paintRollHoldRing (juce::Graphics&, const RollPaintContext&, double nowMs);
void paintRollSegmentMarkers (juce::Graphics&, const RollPaintContext&);
void paintRollKeyboardWarning (juce::Graphics&, const RollPaintContext&, RollHitBoxes&);
void paintRollDropHighlight (juce::Graphics&, const RollPaintContext&);

// Linked instances (RollLinkPainter.cpp).
struct LinkPanelLayout
{
    juce::Rectangle<float> panel, title, close;
    std::vector<std::pair<InstanceSummary, juce::Rectangle<float>>> rows; // other instances only
};
// The one layout of the link panel that its painter draws and its presses test.
LinkPanelLayout layoutLinkPanel (int width, const std::vector<InstanceSummary>& summaries);
// The eye toggle of a link panel row.
juce::Rectangle<float> linkRowEyeBounds (juce::Rectangle<float> row);
// A row's mini preview of that instance's notes, where a merge drag starts.
juce::Rectangle<float> linkRowPreviewBounds (juce::Rectangle<float> row);

void paintRollLinkedNotes (juce::Graphics&, const RollPaintContext&, const std::vector<LinkedNote>& linked);
void paintRollLinkPanel (juce::Graphics&, const RollPaintContext&, const LinkPanelLayout& layout,
                         const std::vector<LinkedNote>& allLinked);
void paintRollMergeCard (juce::Graphics&, const RollPanels& panels);
