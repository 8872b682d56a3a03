#pragma once

#include "pianoroll/interaction/MenuModel.h"
#include "pianoroll/interaction/RollViewValues.h"

#include "engine/NoteData.h"

#include <set>
#include <utility>

// Item ids of the piano roll's popup menus. Each menu's callback answers with one of these.
namespace NoteMenuItem
{
enum : int
{
    deleteNotes = 1, arpeggiate = 2, tune = 3, ghost = 4, follow = 5, changeDesign = 6,
    resetColour = 7, lfo = 8, simplify = 9, setPitch = 10, editLfo = 11, bakeLfo = 12,
    unison = 13, copyPitch = 14, pastePitch = 15, copy = 16, cut = 17, paste = 18,
    editChop = 20, bakeChop = 21, deleteChop = 22, chop = 23, alignNoteOn = 25, convertToMidi = 26,
    deleteLfo = 27
};
}

namespace MultiNoteMenuItem
{
enum : int
{
    deleteNotes = 1, arpeggiate = 2, join = 3, tune = 4, ghost = 5, simplify = 6, changeDesign = 7,
    resetColour = 8, setPitch = 9, unison = 10, flipVertical = 11, flipHorizontal = 12, strum = 13,
    copy = 14, cut = 15, paste = 16, chop = 20, convertToMidi = 21
};
}

namespace ToolsMenuItem
{
enum : int
{
    quadGrid = 1, tripletGrid = 2, ramp = 10, strum = 11, joinSettings = 12, scaleHighlight = 13,
    computerKeyboard = 14, lfo = 15, chop = 16, unison = 18, unghostAll = 19, rhythmGate = 20
};
}

namespace PointMenuItem
{
enum : int { deletePoints = 1, setPitch = 2, copyPitch = 3, pastePitch = 4, tunePoints = 5, addLfo = 6, simplifyPoints = 7 };
}

// What the note context menu's callback keeps from the moment the menu opened.
struct NoteMenuContext
{
    int noteId = -1;
    int fromPoint = -1;     // the pitch segment under the press; -1 when the note was not found
    int toPoint = -1;
    bool addEndpoints = false; // fewer than two pitch points: the LFO item adds the missing ends first
    int lfoRegionIndex = -1;   // the pitch LFO region under the press, -1 none
};

// The segment and LFO region of `noteId` under the press at component x `pressX`.
NoteMenuContext noteMenuContextFor (const NoteList& notes, int noteId, float pressX, const RollViewValues& view);

// The state the note menus are built from.
struct NoteMenuState
{
    const NoteList* notes = nullptr;
    const EditSelection* selection = nullptr;
    bool clipboardEmpty = true;
    double copiedPitch = -1.0;
    int followMode = 0;
    int followedNoteId = -1;
    // The "Right-Click Follow" setting: "Follow Note" is offered only while it is on; a note
    // already followed still offers "Stop Following Note".
    bool offerFollowNote = true;
    ShortcutKeyText keyText;
};

MenuModel buildNoteContextMenu (const NoteMenuState& state, const NoteMenuContext& context);
MenuModel buildMultiNoteMenu (const NoteMenuState& state);
MenuModel buildGhostNotePopup();                        // 1 "Unghost Note", 2 "Delete Note"
MenuModel buildExpressionSegmentPopup();                // 1 "Add LFO..."

// The expression-point popup: `selected` are the lane's selected indices of `note`'s curve of
// `laneKind` (1 pressure, 2 slide, 3 pan); `laneValueClipboard` below 0 is empty.
MenuModel buildExpressionPointPopup (const NoteData* note, int laneKind, const std::set<int>& selected,
                                     double laneValueClipboard);

struct ToolsMenuState
{
    bool hasSelection = false;
    bool anyGhosted = false;
    bool tripletGrid = false;
    bool scaleHighlight = false;
    bool computerKeyboard = false;
    ShortcutKeyText keyText;
};

MenuModel buildToolsMenu (const ToolsMenuState& state);

// The pitch-point menu; also tells which note and index range "Add LFO..." would use.
struct PointMenuLfoRange
{
    bool offered = false;
    int noteId = -1;
    int fromIndex = 99999;
    int toIndex = -1;
};

PointMenuLfoRange pointMenuLfoRange (const std::set<std::pair<int, int>>& selectedPoints);
// "Simplify Points..." is offered when three or more of the selected points lie on the menu's note.
MenuModel buildPointMenu (const std::set<std::pair<int, int>>& selectedPoints, double copiedPitch, int menuNoteId = -1);

// "1 note" / "3 notes".
juce::String countedNotes (int n);
