#pragma once

// The document every row of the entry-point table works on, the dialogs that preview over it,
// and where on the roll a note, a point or a region shows, found as the roll draws it now.

#include "tests/transforms/DialogCases.h"

#include "engine/Curves.h"
#include "engine/LfoGenerator.h"
#include "generators/WaveformShapes.h"

#include <optional>
#include <vector>

namespace entrypoints
{
using namespace dialogcases;

//==============================================================================
// The notes, in the order every world adds them (so their ids are the same in every world).
struct SceneIds
{
    int main = -1;      // C 60, beats 1..5: the note the dialogs preview (see richNote)
    int second = -1;    // 65, beats 1..5, as rich
    int third = -1;     // 70, beats 1..5, as rich
    int before = -1;    // 60, beats 0..1: plain, just before the main note on its row
    int plain = -1;     // 62, beats 5..7: plain, gated with the main note (its pieces have no points)
    int partner = -1;   // 63, beats 5.5..7.5: plain, a second note for the multi-note menu and keys, and what pastes land on
    int userGhost = -1; // 66, beats 8..10: ghosted by the user
    int moved = -1;     // 68 from beat 12: the user's own edits before any dialog

    std::vector<int> rich() const { return { main, second, third }; }
};

// A twelve-point pitch curve bending within a semitone and starting off the note's own pitch; a pitch LFO region over points 6..8; a
// pressure curve of twelve points with LFO regions over points 2..4 and 8..11; chopped in two;
// custom colours. Every menu row finds something of it to work on.
inline NoteData richNote (int number, double start, double length)
{
    auto n = makeNote (number, start, length);
    for (int i = 0; i < 12; ++i)
        n.pitchPoints.push_back (pt (i / 11.0, 1.2 + 0.6 * std::sin (i * 0.9)));

    n.pitchLfos = { pitchRegionOver (n.pitchPoints, 6, 8) };

    n.pressurePoints.clear();
    for (int i = 0; i < 12; ++i)
        n.pressurePoints.push_back (pt (i / 11.0, 0.5 + 0.25 * std::sin (i * 1.3)));
    n.pressureEdited = true;
    n.exprLfos = { pressureRegionOver (n.pressurePoints, 2, 4), pressureRegionOver (n.pressurePoints, 8, 11) };

    n.chopEnabled = true;
    n.chop.slicePositions = { 0.0, 0.5, 1.0 };
    n.customColour = true;
    n.colourA = 0xff3b82f6;
    n.colourB = 0xff1d4ed8;
    return n;
}

//==============================================================================
// A world for one row: the processor's store and the roll as the program builds them, its
// prompts answered as a user answers them.
struct EntryWorld : DocumentWorld
{
    EntryWorld()
    {
        roll->showPrompt = [this] (const TextPrompt&, std::function<juce::String (const juce::String&)> accept)
        {
            prompts.push_back (std::move (accept));
        };
    }

    // Every prompt a row opened, answered with a pitch (the Set Pitch windows) and OK.
    void answerPrompts()
    {
        auto waiting = std::move (prompts);
        prompts.clear();
        for (auto& accept : waiting)
            accept ("D5");
        drainMessages();
    }

    std::vector<std::function<juce::String (const juce::String&)>> prompts;
    SceneIds ids;
};

// The lane open on pressure, the settings the quick keys use kept, and the note, pitch and value
// clipboards filled, so that every row the menus and keys offer has something to do. `shapeMain`
// gives the main note what a table needs beyond that.
inline void buildScene (EntryWorld& w, const std::function<void (NoteData&)>& shapeMain = {})
{
    auto& ids = w.ids;
    auto main = richNote (60, 1.0, 4.0);
    if (shapeMain)
        shapeMain (main);
    ids.main = w.add (main);
    ids.second = w.add (richNote (65, 1.0, 4.0));
    ids.third = w.add (richNote (70, 1.0, 4.0));
    ids.before = w.add (makeNote (60, 0.0, 1.0));
    ids.plain = w.add (makeNote (62, 5.0, 2.0));
    ids.partner = w.add (makeNote (63, 5.5, 2.0));
    auto ghost = makeNote (66, 8.0, 2.0);
    ghost.ghosted = true;
    ids.userGhost = w.add (ghost);
    ids.moved = w.add (makeNote (68, 12.0, 1.0));

    auto& roll = *w.roll;
    roll.lane.laneExpanded = true;
    roll.lane.laneKind = ExpressionLaneState::pressure;
    roll.lane.laneCopiedValue = 0.294;
    roll.copiedPitch = 61.4;
    roll.noteClipboard = { makeNote (62, 0.0, 0.5), makeNote (64, 0.5, 0.5) };
    roll.transport.playStartMarker = 16.0;
    roll.strumSettingsStored = true;
    roll.chopSettingsSaved = true;
    roll.lfoSettingsSaved = true;
    roll.lastLfoSettings.shapePoints = makeSineShape();
    roll.lastLfoSettings.depth = 0.5;

    // The user's own history: two moves of another note and the second undone, so an undo step
    // too many or too few shows and redo has something to bring back.
    dragOneBeatLater (w, ids.moved);
    dragOneBeatLater (w, ids.moved);
    w.key ('z', ctrl);
    w.select ({});
    drainMessages();

    // Zoomed in on the chord, so that short notes a dialog makes (the rhythm gate's pieces) show
    // their bodies between their points: 240 pixels a beat, beats 0 to 8.
    roll.view.horizontalZoom = 8.0f;
    roll.syncNotesFromModel();
}

//==============================================================================
// Where a note shows on the roll at its own zoom: at note time `t` on its drawn curve, and where
// one of its points lies.
inline juce::Point<float> placeOnNote (const EntryWorld& w, const NoteData& note, double t, double offset)
{
    const float rowHeight = w.roll->getRowHeight();
    return { w.roll->beatToX (note.startBeat + t * note.lengthBeats),
             w.roll->noteToY (note.noteNumber) + rowHeight * 0.5f - rowHeight * (float) offset };
}

inline juce::Point<float> placeOnNote (const EntryWorld& w, const NoteData& note, double t)
{
    return placeOnNote (w, note, t, note.pitchOffsetAt (t));
}

//==============================================================================
// Where things show on the roll now, preview included, found with the roll's own hit tests.
// A place the note area takes presses at: below the header, above the expression lane.
inline bool inNoteArea (const EntryWorld& w, juce::Point<float> p)
{
    return p.y > 72.0f && p.y < ExpressionLane::stripTop (w.roll->lane, w.roll->getHeight()) - 2.0f && p.x > 42.0f
           && p.x < (float) w.roll->getWidth() - 2.0f;
}

// A note's body, away from its pitch points, at note time `t` when the body is pressable there
// and else at the nearest time that is; `ghosts` lets a ghost note count.
inline std::optional<juce::Point<float>> bodyPlace (const EntryWorld& w, int id, double t, bool ghosts = false)
{
    const auto note = w.store.findNote (id);
    if (note == nullptr)
        return std::nullopt;
    for (int step = 0; step <= 200; ++step)
    {
        const double offset = (step % 2 == 0 ? 1.0 : -1.0) * (step / 2) * 0.005;
        const double at = t + offset;
        if (at < 0.03 || at > 0.97)
            continue;
        const auto place = placeOnNote (w, *note, at);
        if (inNoteArea (w, place) && w.roll->hitTestNote (place.x, place.y, false, ghosts) == id && w.roll->hitTestPitchPoint (place.x, place.y).first < 0)
            return place;
    }
    return std::nullopt;
}

// The note time a press on a note's body prefers: inside its first pitch LFO region, so that
// the note menu offers the region's rows, else its middle.
inline double preferredBodyTime (const NoteData& note)
{
    if (! note.pitchLfos.empty())
        return 0.5 * (note.pitchLfos.front().t0 + note.pitchLfos.front().t1);
    return 0.5;
}

// The same place within rounding: where a point the roll showed stands in another curve.
inline bool samePlace (const PitchPoint& a, const PitchPoint& b)
{
    return std::abs (a.time - b.time) <= 1.0e-7 && std::abs (a.value - b.value) <= 1.0e-7;
}

inline int indexAt (const PointList& curve, const PitchPoint& p)
{
    for (int i = 0; i < (int) curve.size(); ++i)
        if (samePlace (curve[(size_t) i], p))
            return i;
    return -1;
}

inline juce::Point<float> pitchPointPlace (const EntryWorld& w, const NoteData& note, const PitchPoint& p)
{
    return placeOnNote (w, note, p.time, p.value);
}

// Where a point of a note's pressure curve shows on the lane (the lane shows the focused note).
inline juce::Point<float> lanePointPlace (const EntryWorld& w, const NoteData& note, const PitchPoint& p)
{
    const auto view = w.roll->makeLaneView();
    const auto content = ExpressionLane::contentBounds (w.roll->lane, w.roll->getWidth(), w.roll->getHeight());
    return ExpressionLane::pointCentre (ExpressionLane::noteSpan (view, note), p, content);
}

// A press on the lane inside a note's pressure region at note time `t`, low in the lane, away
// from the curve's points.
inline juce::Point<float> laneRegionPlace (const EntryWorld& w, const NoteData& note, double t)
{
    return lanePointPlace (w, note, pt (t, 0.05));
}

//==============================================================================
// What the open dialogs' previews hold: the notes they changed in place (in the scene's order)
// and the notes they put in (in the store's order).
struct Previewed
{
    std::vector<int> inPlace;
    std::vector<int> generated;
};

inline Previewed previewed (const EntryWorld& w)
{
    std::set<int> changed, added;
    for (const auto* owner : w.store.previewOwners())
    {
        const auto edit = w.store.previewEdit (owner);
        for (const auto& entry : edit.changed)
            changed.insert (entry.first);
        added.insert (edit.added.begin(), edit.added.end());
    }
    Previewed p;
    for (const auto& n : w.store.getNotes())
    {
        if (changed.count (n.id) != 0)
            p.inPlace.push_back (n.id);
        else if (added.count (n.id) != 0)
            p.generated.push_back (n.id);
    }
    return p;
}

// The document's own version of a note (previews reverted); null when the document has none.
inline std::optional<NoteData> documentNote (const EntryWorld& w, int id)
{
    const auto document = w.store.documentSnapshot();
    for (const auto& n : document->notes)
        if (n->id == id)
            return *n;
    return std::nullopt;
}

//==============================================================================
// The dialogs that preview, each opened over the scene as a user opens it and turned once.
struct PreviewingDialog
{
    const char* name;
    std::function<void (EntryWorld&)> open;
    const DialogCase* dialog; // its controls: turn, Cancel, Apply, open or not
};

// A right click on a note's body as the roll shows it; nothing when no part of it shows there
// (a ghost: the dialog then does not open).
inline void rightClickBody (EntryWorld& w, int id)
{
    w.roll->syncNotesFromModel();
    const auto note = w.store.findNote (id);
    if (note == nullptr)
        return;
    if (const auto place = bodyPlace (w, id, preferredBodyTime (*note)))
        w.rightClick (*place);
}

const std::vector<PreviewingDialog>& previewingDialogs();
} // namespace entrypoints
