#pragma once

#include "engine/InstanceRegistry.h"
#include "engine/NoteSequence.h"
#include "pianoroll/interaction/LfoDialogLink.h"
#include "pianoroll/view/PianoRollGeometry.h"
#include "pianoroll/view/PianoRollProcessorLink.h"
#include "pianoroll/view/RollState.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <unordered_map>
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

// Pictures the note painter draws many times a paint and keeps between paints: one pitch-point
// glyph per colour, size and emphasis, so a point costs an image copy instead of five shapes.
//
// And one picture per unselected note as last drawn, with everything it was drawn from: a
// note is immutable once in a snapshot (an edit makes a new one), so the picture holds while the
// note, the view's scale and sub-pixel offset, the look and the theme are the same. Pictures of
// notes not drawn in a paint are dropped after it.
struct RollPaintCache
{
    std::map<std::tuple<uint32_t, float, float>, juce::Image> pointGlyphs;
    RunnerFrameCache runner;

    struct NoteSprite
    {
        SharedNote note; // keeps the address from being reused while the picture lives
        uint64_t key = 0;
        juce::Image image;
        juce::Point<int> origin;
        juce::Point<float> noteOffset; // where the note's left edge and row top lie in the picture
        bool clipped = false;          // drawn cut by the view's edge
        bool used = false;
    };
    std::unordered_map<const NoteData*, NoteSprite> noteSprites;

    // The whole notes layer as last drawn, kept while nothing it is drawn from changed.
    juce::Image layer;
    uint64_t layerKey = 0;
    SharedNoteList layerNotes;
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

// Notes (RollNotePainter.cpp).
void paintRollNotes (juce::Graphics&, const RollPaintContext&);
void paintRollNote (juce::Graphics&, const RollPaintContext&, const NoteData& note, bool selected);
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
