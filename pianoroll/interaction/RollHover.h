#pragma once

#include "pianoroll/interaction/PointerHits.h"
#include "pianoroll/interaction/RollHitTesting.h"
#include "pianoroll/interaction/RollViewValues.h"
#include "pianoroll/interaction/StatusTexts.h"

#include "engine/NoteSequence.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

// What the roll shows while no button is held, and which cursor each gesture shows: plain
// decisions from the pointer, the tool, the modifiers and the hit tests. The piano roll feeds
// them its state and applies the answer (its cursor pictures, status texts, tooltip, the
// crosshair guide and the hover highlights).

// The cursors the roll shows; `keep` leaves the current one.
enum class RollCursor
{
    keep, normal, pointingHand, draggingHand, upDownResize, crosshair,
    pencil, point, select, cut, brush, stamp, perform, // the tools' own
    grab, trim, move, erase
};

// The cursor of a tool: its own for point to perform, the crosshair for the camera (7), the
// pencil's for the pencil and any other value.
RollCursor toolCursorKind (int tool) noexcept;

// The controls and panels over the roll that the hover tests, as their painters last laid them
// out (an empty rectangle is never hit).
struct HoverPanels
{
    std::array<std::pair<HeaderControl, juce::Rectangle<float>>, 9> headerControls {};
    bool spaceBarDAW = false;

    // Buttons under which the pointer shows a pointing hand: the link and help buttons, the
    // key-binding panel's toggle and (while its overview shows) its customise button, the
    // computer keyboard's button.
    std::vector<juce::Rectangle<float>> buttons;

    bool helpShown = false;
    juce::Rectangle<float> helpCard;
    bool overHelpControl = false; // on the card's close box, a tab or the checkbox

    bool preferencesShown = false;
    juce::Rectangle<float> customizeShortcuts;
    bool cameraSettingsShown = false;

    // The link panel's rows of other instances: their eye toggles and whole rows (a press on a
    // row outside its eye carries that instance's notes).
    std::vector<std::pair<juce::Rectangle<float>, juce::Rectangle<float>>> linkRows;
};

// The expression lane strip at the bottom.
struct HoverLane
{
    bool expanded = false;
    int kind = 0;            // 0 velocity, 1 pressure, 2 slide, 3 pan
    float top = 0.0f;        // the strip's top: the note area's bottom
    juce::Rectangle<float> headerRow; // a curve lane's range ruler
    std::array<juce::Rectangle<float>, 4> tabs {};
    bool noteFocused = false;
    int selectedPoints = 0;  // of the focused note's curve
};

struct HoverInputs
{
    juce::Point<float> position;
    int tool = 0;
    bool shift = false, ctrl = false, alt = false;
    const RollViewValues* view = nullptr;
    NoteSequence notes;
    const EditSelection* selection = nullptr;
    double playStartMarker = 0.0;
    double timelineLengthBeats = 0.0;
    bool selectionBoxVisible = false;
    bool crosshairVisible = false; // as it stands before this move
    HoverPanels panels;
    HoverLane lane;
    ToolStatusInputs texts;        // keys, right-click mode and stamp names of the descriptions
};

// One mouse move's answer. Optional fields are left as they were when empty.
struct HoverDecision
{
    RollCursor cursor = RollCursor::keep;
    juce::String hoverText, modeText;
    std::optional<juce::String> tooltip;     // the framework tooltip ("Loop End" or empty)
    std::optional<bool> crosshairVisible;
    float crosshairX = 0.0f, crosshairY = 0.0f;
    std::optional<bool> curveExtendHandleHover;
    std::optional<int> appendMarkerNoteId;
    std::optional<NoteIndexHit> hoveredPoint;
    bool repaint = false;
};

HoverDecision decideHover (const HoverInputs& in);

// The point tool's append marker under the pointer: the first note (list order) with pitch
// points whose last point lies 8 to 28 px left of the pointer and within 0.7 rows of it; -1.
int appendMarkerAt (const RollGeometry& g, NoteSequence notes, float x, float y);

// A modifier key went down or up while no button is held.
struct ModifierDecision
{
    RollCursor cursor = RollCursor::keep;
    bool hideCrosshair = false; // and repaint
};
ModifierDecision decideModifierChange (int tool, bool crosshairVisible, bool ctrl, bool alt) noexcept;

// The gesture records that decide the cursor while a button is held.
struct GestureCursorState
{
    int tool = 0;
    bool panning = false, curveExtend = false, erasing = false, ghostPainting = false;
    bool segmentHold = false;  // a bent note's body held, not yet grabbed
    bool holdGrabbed = false;  // the hold completed: the selection box carries the note
    bool pointMove = false, trim = false, selectionMove = false, newNote = false, noteMove = false;
    bool cameraDrag = false;
    bool marquee = false;      // a box selection (with the pencil, brush or stamp: "Highlight Select")
};

// The cursor of the gesture in progress (press and drag).
RollCursor gestureCursor (const GestureCursorState& s) noexcept;

// The cursor a release sets back (keep when the gesture leaves it): the tool's after moves,
// trims and camera drags, the select tool's after a selection move, the tool's after ghost
// painting, and after a pan the tool's for point to perform and the pencil's otherwise.
RollCursor releaseCursor (const GestureCursorState& s) noexcept;
