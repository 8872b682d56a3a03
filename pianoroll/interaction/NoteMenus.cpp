/*
 * Turns the roll's state at the moment of a press into popup menus, and changes none of that
 * state. For a note, noteMenuContextFor first freezes which pitch segment and LFO region lie under
 * the press. buildNoteContextMenu then picks its rows from that context and the NoteMenuState. The
 * builders put item ids from NoteMenus.h on the rows, and the menu's result handler gets the
 * chosen id back. Those ids are numbered per menu, so a result means something only to the handler
 * of the menu that gave it.
 */
#include "pianoroll/interaction/NoteMenus.h"

#include "engine/Curves.h"

#include <algorithm>
#include <cmath>

juce::String countedNotes (int n)
{
    return juce::String (n) + (n == 1 ? " note" : " notes");
}

NoteMenuContext noteMenuContextFor (const NoteList& notes, int noteId, float pressX, const RollViewValues& view)
{
    NoteMenuContext c;
    c.noteId = noteId;

    // A note that is gone leaves the segment and region at -1, so the menu built from this context
    // offers no LFO rows.
    const auto* note = findNoteIn (notes, noteId);
    if (note == nullptr)
        return c;

    const float ppb = view.pixelsPerBeat();
    const float noteX = (float) PianoRollLayout::keyboardWidth + (float) (note->startBeat - (double) view.scrollBeat) * ppb;
    // The press as a fraction of the note's length, the unit of point times and region ends. At 50
    // pixels per beat, a 2-beat note pressed 50 pixels past its left edge gives 50 / (50 * 2) =
    // 0.5. The clamp pulls a press just outside the note to its nearer end.
    const double t = clampUnit ((double) ((pressX - noteX) / (ppb * (float) note->lengthBeats)));

    const auto& points = note->pitchPoints;
    if (points.size() < 2)
    {
        // These are the indices the two end points will have once they are added, not points the
        // curve holds now.
        c.fromPoint = 0;
        c.toPoint = 1;
        c.addEndpoints = true;
    }
    else
    {
        // The whole curve is the fallback for a press before the first point or after the last.
        // With points at 0.2, 0.5 and 0.8, t = 0.6 picks 1..2, while t = 0.1 matches no pair and
        // keeps 0..2.
        c.fromPoint = 0;
        c.toPoint = (int) points.size() - 1;
        for (size_t i = 0; i + 1 < points.size(); ++i)
        {
            // Both ends count as inside, so a press exactly on a middle point fits two segments;
            // the break gives it to the earlier one.
            if (points[i].time <= t && t <= points[i + 1].time)
            {
                c.fromPoint = (int) i;
                c.toPoint = (int) i + 1;
                break;
            }
        }
    }

    for (size_t r = 0; r < note->pitchLfos.size(); ++r)
    {
        // Where regions touch or overlap, the one stored first wins.
        if (note->pitchLfos[r].t0 <= t && t <= note->pitchLfos[r].t1)
        {
            c.lfoRegionIndex = (int) r;
            break;
        }
    }
    return c;
}

namespace
{
juce::String key (const ShortcutKeyText& keyText, int command)
{
    // Without a key lookup the text is empty, and the labels show their brackets with no key in
    // them.
    return keyText ? keyText (command).toUpperCase() : juce::String();
}

// One ghosted note among the ids is enough to turn the menus' ghost row into "Unghost".
bool anySelectedGhosted (const NoteList& notes, const std::set<int>& ids)
{
    for (const auto& n : notes)
        if (ids.count (n.id) > 0 && n.ghosted)
            return true;
    return false;
}

bool anyBent (const NoteList& notes, const std::set<int>& ids)
{
    for (const auto& n : notes)
        if (ids.count (n.id) > 0 && ! n.pitchPoints.empty())
            return true;
    return false;
}

const NoteList& emptyNotes()
{
    // Static, because callers hold a reference to it for as long as they build the menu.
    static const NoteList none;
    return none;
}

const EditSelection& emptySelection()
{
    static const EditSelection none;
    return none;
}
} // namespace

MenuModel buildNoteContextMenu (const NoteMenuState& state, const NoteMenuContext& context)
{
    using namespace NoteMenuItem;
    const auto& notes = state.notes != nullptr ? *state.notes : emptyNotes();
    const auto& selection = state.selection != nullptr ? *state.selection : emptySelection();
    // A press with nothing selected still acts on one note, so the labels never read "0 notes".
    const int count = std::max (1, (int) selection.selectedNoteIds.size());
    const auto* note = findNoteIn (notes, context.noteId);

    // The pressed note may lie outside the selection, so it is added to a copy; the pitch rows
    // then also take its own curve into account.
    auto targets = selection.selectedNoteIds;
    targets.insert (context.noteId);
    const bool bent = anyBent (notes, targets);

    MenuBuilder m;
    if (context.lfoRegionIndex >= 0)
        m.item (editLfo, "Edit LFO...").item (bakeLfo, "Bake LFO to Points").item (deleteLfo, "Delete LFO").separator();
    if (context.fromPoint >= 0)
        m.item (lfo, "LFO...  (Ctrl+L)").separator();

    // The chop rows exclude each other: a chopped note gets edit, bake and delete in place of the
    // row that starts a chop.
    if (note != nullptr && note->chopEnabled)
        m.item (editChop, "Edit Chop...").item (bakeChop, "Bake Chop").item (deleteChop, "Delete Chop");
    else
        m.item (chop, "Chop...  (Ctrl+" + key (state.keyText, 11) + ")");

    m.separator()
        .item (deleteNotes, "Delete " + countedNotes (count))
        .item (copy, "Copy  (Ctrl+C)")
        .item (cut, "Cut  (Ctrl+X)")
        .item (paste, "Paste  (Ctrl+V)", ! state.clipboardEmpty)
        .separator()
        .item (arpeggiate, "Arpeggiate " + countedNotes (count));
    if (count > 1)
        m.item (tune, "Tune " + juce::String (count) + " notes (JI)");

    m.separator()
        .item (ghost, (anySelectedGhosted (notes, selection.selectedNoteIds) ? "Unghost " : "Ghost ") + countedNotes (count))
        .separator();
    const bool followed = state.followMode == 3 && state.followedNoteId == context.noteId;
    if (followed || state.offerFollowNote)
        m.item (follow, followed ? "Stop Following Note" : "Follow Note").separator();
    m.item (changeDesign, count < 2 ? juce::String ("Change Design...") : "Change Design (" + juce::String (count) + " notes)...");
    if (note != nullptr && note->customColour)
        m.item (resetColour, "Reset Color");

    // A copied pitch of 0 is a real pitch; a negative value marks the empty clipboard. "Align
    // Note-On" stays in the menu for unbent notes with its flag off, whereas "Convert to Standard
    // MIDI" is left out for them.
    m.separator()
        .item (simplify, "Simplify Pitch Points  (Ctrl+Q)")
        .item (setPitch, "Set Pitch...")
        .item (copyPitch, "Copy Pitch")
        .item (pastePitch, "Paste Pitch", state.copiedPitch >= 0.0)
        .separator()
        .item (unison, "Detuned Unison...  (" + key (state.keyText, 12) + ")")
        .separator()
        .item (alignNoteOn, "Align Note-On  (N)", bent);
    if (bent)
        m.separator().item (convertToMidi, "Convert to Standard MIDI");
    return m.build();
}

MenuModel buildMultiNoteMenu (const NoteMenuState& state)
{
    using namespace MultiNoteMenuItem;
    // The item names below come from MultiNoteMenuItem and differ in value from the single-note
    // menu's: copy is 14 here and 16 there. A row moved between the two builders must take its id
    // from the right enum.
    const auto& notes = state.notes != nullptr ? *state.notes : emptyNotes();
    const auto& selection = state.selection != nullptr ? *state.selection : emptySelection();
    // Unlike the single-note menu, the count is taken as it is, with no lower bound of 1.
    const int n = (int) selection.selectedNoteIds.size();
    const auto count = juce::String (n);

    MenuBuilder m;
    m.item (deleteNotes, "Delete " + count + " notes")
        .item (copy, "Copy  (Ctrl+C)")
        .item (cut, "Cut  (Ctrl+X)")
        .item (paste, "Paste  (Ctrl+V)", ! state.clipboardEmpty)
        .separator()
        .item (arpeggiate, "Arpeggiate " + count + " notes")
        .item (strum, "Strum " + count + " notes  (Ctrl+" + key (state.keyText, 10) + ")")
        .item (join, "Join " + count + " notes  (" + key (state.keyText, 7) + ")");
    if (n > 1)
        m.item (tune, "Tune " + count + " notes");
    m.separator()
        .item (ghost, (anySelectedGhosted (notes, selection.selectedNoteIds) ? "Unghost " : "Ghost ") + count + " notes")
        .separator()
        .item (simplify, "Simplify Pitch Points  (Ctrl+Q)")
        .item (setPitch, "Set Pitch...")
        .separator()
        .item (changeDesign, "Change Design (" + count + " notes)...")
        .item (resetColour, "Reset Color")
        .separator()
        .item (unison, "Detuned Unison...  (" + key (state.keyText, 12) + ")")
        .separator()
        .item (flipVertical, "Flip Vertical")
        .item (flipHorizontal, "Flip Horizontal (Reverse)")
        .item (chop, "Chop...  (" + key (state.keyText, 11) + ")");
    if (anyBent (notes, selection.selectedNoteIds))
        m.separator().item (convertToMidi, "Convert to Standard MIDI");
    return m.build();
}

MenuModel buildGhostNotePopup()
{
    return MenuBuilder().item (1, "Unghost Note").item (2, "Delete Note").build();
}

MenuModel buildExpressionSegmentPopup()
{
    return MenuBuilder().item (1, "Add LFO...").build();
}

MenuModel buildExpressionPointPopup (const NoteData* note, int laneKind, const std::set<int>& selected,
                                     double laneValueClipboard)
{
    const int n = (int) selected.size();
    const juce::String plural = n > 1 ? "s" : "";

    MenuBuilder m;
    m.item (1, "Delete " + juce::String (n) + " point" + plural).separator();

    // A value can be copied from a single point alone. Lane kinds start at 1 and ExpressionKind at
    // 0, hence the subtraction below, and the range check keeps the cast within the three kinds.
    if (n == 1 && note != nullptr && laneKind >= 1 && laneKind <= 3)
    {
        const auto& curve = note->expressionPoints ((ExpressionKind) (laneKind - 1));
        const int index = *selected.begin();
        // A selected index that the curve no longer reaches drops the row instead of reading past
        // the end.
        if (index >= 0 && index < (int) curve.size())
            m.item (2, "Copy value (" + juce::String ((int) std::round (curve[(size_t) index].value * 127.0)) + ")");
    }
    // Values are kept as 0..1 and shown on the MIDI scale: 0.5 * 127 = 63.5 is shown as 64. A
    // clipboard value of 0 can be pasted; below 0 there is nothing to paste.
    if (laneValueClipboard >= 0.0 && n > 0)
        m.item (3, "Paste value (" + juce::String ((int) std::round (laneValueClipboard * 127.0)) + ") to "
                       + juce::String (n) + " point" + plural);
    // An LFO runs between two points, so one selected point offers none.
    if (n > 1)
        m.separator().item (4, "Add LFO...");
    return m.build();
}

MenuModel buildToolsMenu (const ToolsMenuState& s)
{
    using namespace ToolsMenuItem;
    // If the key for command 9 is "r", the Ramp row reads "Ramp  (R / Ctrl+R)"; with withCtrl
    // false the Ctrl half is dropped.
    auto keyed = [&s] (const juce::String& name, int command, bool withCtrl)
    {
        const auto k = key (s.keyText, command);
        return name + "  (" + k + (withCtrl ? " / Ctrl+" + k : juce::String()) + ")";
    };

    // Both ticks come from the same flag, so exactly one of the two divisions is marked.
    const MenuModel grid = MenuBuilder()
                               .item (quadGrid, "Quad (1/4 beat)", true, ! s.tripletGrid)
                               .item (tripletGrid, "Triplet (1/3 beat)", true, s.tripletGrid)
                               .build();

    return MenuBuilder()
        .item (ramp, keyed ("Ramp", 9, true), s.hasSelection)
        .item (strum, keyed ("Strum", 10, true), s.hasSelection)
        .item (lfo, keyed ("LFO", 8, true), s.hasSelection)
        .item (chop, keyed ("Chop", 11, true), s.hasSelection)
        .item (unison, keyed ("Detuned Unison", 12, false), s.hasSelection)
        .item (rhythmGate, "Rhythm Gate", s.hasSelection)
        .item (joinSettings, keyed ("Join Settings", 7, true))
        .separator()
        .item (unghostAll, "Unghost All Notes", s.anyGhosted)
        .item (scaleHighlight, s.scaleHighlight ? "Scale Highlight  (On)" : "Scale Highlight")
        .submenu ("Grid Division", grid)
        .item (computerKeyboard, s.computerKeyboard ? "Computer Keyboard  (On)" : "Computer Keyboard")
        .build();
}

PointMenuLfoRange pointMenuLfoRange (const std::set<std::pair<int, int>>& selectedPoints)
{
    PointMenuLfoRange r;
    bool oneNote = ! selectedPoints.empty();
    bool first = true;
    // The set is ordered by note id and then index. Points (5,2) and (5,4) give note 5 with range
    // 2..4, which also spans the unselected point 3. Adding (7,0) clears oneNote yet still lowers
    // fromIndex to 0, so the range means something only when `offered` is set.
    for (const auto& [id, index] : selectedPoints)
    {
        if (first)
            r.noteId = id;
        else if (id != r.noteId)
            oneNote = false;
        first = false;
        r.fromIndex = std::min (r.fromIndex, index);
        r.toIndex = std::max (r.toIndex, index);
    }
    r.offered = oneNote && selectedPoints.size() >= 2 && r.noteId >= 0;
    return r;
}

MenuModel buildPointMenu (const std::set<std::pair<int, int>>& selectedPoints, double copiedPitch, int menuNoteId)
{
    using namespace PointMenuItem;
    const auto count = (int) selectedPoints.size();

    MenuBuilder m;
    m.item (deletePoints, count <= 1 ? juce::String ("Delete Point") : "Delete " + juce::String (count) + " Points")
        .separator()
        .item (setPitch, "Set Pitch...")
        .item (copyPitch, "Copy Pitch")
        .item (pastePitch, "Paste Pitch", copiedPitch >= 0.0)
        .item (tunePoints, "Tune Points...");
    if (pointMenuLfoRange (selectedPoints).offered)
        m.item (addLfo, "Add LFO...");
    // Points on other notes don't count towards the three that simplifying needs, and the default
    // menuNoteId of -1 keeps the row out.
    const auto onMenuNote = std::count_if (selectedPoints.begin(), selectedPoints.end(),
                                           [menuNoteId] (const auto& p) { return p.first == menuNoteId; });
    if (menuNoteId >= 0 && onMenuNote >= 3)
        m.item (simplifyPoints, "Simplify Points...");
    return m.build();
}
