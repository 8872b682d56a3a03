#include "tests/transforms/EntryPointScene.h"
#include "tests/transforms/RollLists.h"

#include "pianoroll/interaction/KeyboardCommands.h"
#include "pianoroll/interaction/NoteActions.h"
#include "tests/support/MenuRows.h"
#include "tests/support/SelectedPoints.h"

// Every menu row and key of the roll, reached over notes that open dialogs preview, against the
// same row or key with no dialog open. No row is written down here: each menu is opened as the
// user opens it (note, multi-note, ghost, point, lane point, lane region and tools menus) and
// every row it shows is taken, and every command of the roll's key table is pressed; a row added
// later is in the table at once. The strokes of the mouse that edit what they cross (the knife,
// ghost painting) are listed by hand: they are no menu's rows.
//
// Each row runs under each dialog that previews (EntryPointScene.h) and is compared with the
// same row over the same note (the same point or region by its place) with no dialog open: a
// host save right after it, the notes once whatever is still open is cancelled, one Ctrl+Z and
// redo. A note the dialog made (an arpeggio's, a unison's voices, the rhythm gate's pieces) is
// the dialog's own: what a row does to it goes with the dialog's Cancel, as if the row had been
// chosen once the note was gone. Only the rows that build the user's own notes out of such notes
// (joins and duplicates, as the program decided) keep what they made.
//
// The rows that edit no note (they open a dialog or a window, copy to a clipboard, select, or
// change the view) are listed beside the table; a test checks that each of them leaves the
// document alone, and another that every other row changes the scene's document, so that no
// comparison in the table is empty.
namespace
{
using namespace entrypoints;

//==============================================================================
// What a row is aimed at, known by identity: a note by its id, a point by its place on the
// note's curve, a region by its span. The same aim finds the same thing in another world.
struct Aim
{
    int noteId = -1;
    std::vector<int> partners;   // selected with it (the multi-note menu, the keys)
    bool generated = false;      // a note a dialog made: gone once the dialog closes
    double time = 0.5;           // where on the note's body a press lands
    PointList points;            // pitch or pressure points, by place
    bool pointsOnlyPreviewed = false; // no point of the document stands at their places
    std::optional<ExprLfoRegion> region;
    std::string what;

    std::set<int> selection() const
    {
        std::set<int> ids (partners.begin(), partners.end());
        ids.insert (noteId);
        return ids;
    }
};

// A menu as shown, or the keys or strokes offered: its rows and what choosing one does.
struct OpenMenu
{
    MenuModel rows;
    std::function<void (int id)> choose;
    // Strokes cross what lies under them: the notes a stroke crosses in this world as it shows
    // them now, and the same stroke made in another world over those of them it holds only.
    std::function<std::set<int> (int id)> crosses = {};
    std::function<void (EntryWorld& other, int id, const std::set<int>& notes)> strokeOver = {};
};

struct Opener
{
    const char* name;
    // What to aim at among the notes the open dialogs preview (empty: nothing can take it).
    std::function<std::vector<Aim> (EntryWorld&, const Previewed&)> aims;
    // Opens over the aim (nothing when this world holds nothing of it).
    std::function<std::optional<OpenMenu> (EntryWorld&, const Aim&)> open;
    // The scene changes tried in turn until one leaves something to aim at.
    std::vector<std::function<void (EntryWorld&)>> variants { [] (EntryWorld&) {} };
};

std::optional<OpenMenu> newestMenu (EntryWorld& w, size_t shownBefore)
{
    drainMessages();
    if (w.menus.size() <= shownBefore)
        return std::nullopt;
    return OpenMenu { w.menus.back().model, w.menus.back().onResult };
}

// The note as the roll shows it now, preview included; null when the store holds none of that id.
SharedNote shownNote (const EntryWorld& w, int id) { return w.store.findNote (id); }

// The same once the roll has read the store again (its hit tests see what the store holds).
SharedNote syncedNote (EntryWorld& w, int id)
{
    w.roll->syncNotesFromModel();
    return shownNote (w, id);
}

std::vector<int> candidates (const Previewed& p)
{
    auto all = p.inPlace;
    all.insert (all.end(), p.generated.begin(), p.generated.end());
    return all;
}

bool isGenerated (const Previewed& p, int id)
{
    return std::find (p.generated.begin(), p.generated.end(), id) != p.generated.end();
}

Aim aimAt (const EntryWorld& w, const Previewed& p, int id, const std::string& what)
{
    Aim aim;
    aim.noteId = id;
    aim.generated = isGenerated (p, id);
    aim.time = preferredBodyTime (*w.store.findNote (id));
    aim.what = what + " of note " + std::to_string (id) + (aim.generated ? " (the dialog's own)" : "");
    return aim;
}

Aim pressedAt (Aim aim, double time)
{
    aim.time = time;
    return aim;
}

// A previewed note whose body a right press reaches (no ghost).
std::optional<Aim> pressableNote (EntryWorld& w, const Previewed& p, const std::string& what)
{
    w.roll->syncNotesFromModel();
    for (const int id : candidates (p))
        if (const auto note = shownNote (w, id); note != nullptr && ! note->ghosted)
            if (const auto place = bodyPlace (w, id, preferredBodyTime (*note)))
            {
                auto aim = aimAt (w, p, id, what);
                aim.time = (place->x - w.roll->beatToX (note->startBeat)) / (w.roll->beatToX (note->startBeat + note->lengthBeats)
                                                                              - w.roll->beatToX (note->startBeat));
                return aim;
            }
    return std::nullopt;
}

std::optional<OpenMenu> rightClickOn (EntryWorld& w, juce::Point<float> place)
{
    const auto before = w.menus.size();
    w.rightClick (place);
    return newestMenu (w, before);
}

// The roll's selections as a row finds them: these notes selected, `focus` focused, no points,
// no lane points, the pencil.
void focusOn (EntryWorld& w, const std::set<int>& ids, int focus)
{
    w.select (ids);
    w.roll->selection.selectedNoteId = focus;
    w.roll->lane.selectedLanePointKeys.clear();
    w.roll->lane.selectedLanePointsNoteId = -1;
    w.roll->currentTool = PianoRollEditor::Tool::pencil;
}

std::optional<OpenMenu> bodyMenu (EntryWorld& w, const Aim& aim)
{
    const auto note = syncedNote (w, aim.noteId);
    if (note == nullptr || note->ghosted)
        return std::nullopt;
    focusOn (w, aim.selection(), aim.noteId);
    const auto place = bodyPlace (w, aim.noteId, aim.time);
    return place.has_value() ? rightClickOn (w, *place) : std::nullopt;
}

//==============================================================================
// Points: one the document also has where the preview shows it, and one only the preview shows.
enum class Curve { pitch, pressure };

const PointList& curveOf (const NoteData& n, Curve c) { return c == Curve::pitch ? n.pitchPoints : n.pressurePoints; }

std::vector<Aim> pointAims (EntryWorld& w, const Previewed& p, Curve curve, int count,
                            const std::function<bool (const NoteData&, int index)>& reachable, const std::string& what)
{
    w.roll->syncNotesFromModel();
    for (const int id : candidates (p))
    {
        const auto note = shownNote (w, id);
        if (note == nullptr)
            continue;
        const auto document = documentNote (w, id);
        PointList shared, ownOnly;
        const auto& shown = curveOf (*note, curve);
        for (int i = 0; i < (int) shown.size(); ++i)
        {
            if (! reachable (*note, i))
                continue;
            const bool inDocument = document.has_value() && indexAt (curveOf (*document, curve), shown[(size_t) i]) >= 0;
            auto& list = inDocument ? shared : ownOnly;
            if ((int) list.size() < count)
                list.push_back (shown[(size_t) i]);
        }
        std::vector<Aim> aims;
        for (const auto* list : { &shared, &ownOnly })
            if ((int) list->size() == count)
            {
                auto aim = aimAt (w, p, id, what + (list == &shared ? " the document has too" : " only the preview shows"));
                aim.points = *list;
                aim.pointsOnlyPreviewed = list == &ownOnly;
                aims.push_back (aim);
            }
        if (! aims.empty())
            return aims;
    }
    return {};
}

// A key works on whatever is selected, points or not: points of the document's notes that only
// the preview shows are left to the menus, whose rows act on the pressed points alone.
std::vector<Aim> sharedOnly (std::vector<Aim> aims)
{
    aims.erase (std::remove_if (aims.begin(), aims.end(), [] (const Aim& a) { return a.pointsOnlyPreviewed && ! a.generated; }),
                aims.end());
    return aims;
}

// The aim's points as indices into the note's curve in this world; empty when one is missing.
std::vector<int> pointIndices (const NoteData& note, Curve curve, const PointList& points)
{
    std::vector<int> indices;
    for (const auto& p : points)
    {
        const int i = indexAt (curveOf (note, curve), p);
        if (i < 0)
            return {};
        indices.push_back (i);
    }
    return indices;
}

bool pitchPointReachable (EntryWorld& w, const NoteData& note, int index)
{
    const auto place = pitchPointPlace (w, note, note.pitchPoints[(size_t) index]);
    return ! note.ghosted && inNoteArea (w, place) && w.roll->hitTestPitchPoint (place.x, place.y) == std::pair<int, int> { note.id, index };
}

// A lane point the right button reaches, as the lane tries a press: no handle end lies within
// 10 px of it (a handle is taken first, for a drag) and it is the nearest point within 10 px.
bool lanePointReachable (const EntryWorld& w, const NoteData& note, int index)
{
    const auto view = w.roll->makeLaneView();
    const auto content = ExpressionLane::contentBounds (w.roll->lane, w.roll->getWidth(), w.roll->getHeight());
    const auto span = ExpressionLane::noteSpan (view, note);
    const auto& points = note.pressurePoints;
    const auto at = ExpressionLane::pointCentre (span, points[(size_t) index], content);
    float nearest = 10.0f;
    int hit = -1;
    for (int k = 0; k < (int) points.size(); ++k)
    {
        const auto& p = points[(size_t) k];
        const auto c = ExpressionLane::pointCentre (span, p, content);
        const juce::Point<float> in (c.x + (float) p.handleInX * span.width(), c.y - (float) p.handleInY * content.getHeight());
        const juce::Point<float> out (c.x + (float) p.handleOutX * span.width(), c.y - (float) p.handleOutY * content.getHeight());
        if ((! (p.handleInX == 0.0 && p.handleInY == 0.0) && in.getDistanceFrom (at) < 10.0f)
            || (! (p.handleOutX == 0.0 && p.handleOutY == 0.0) && out.getDistanceFrom (at) < 10.0f))
            return false;
        if (c.getDistanceFrom (at) < nearest)
        {
            nearest = c.getDistanceFrom (at);
            hit = k;
        }
    }
    return hit == index;
}

// The point's menu: a right press on it, as the roll (a pitch point) or the lane (a pressure
// point) shows it.
std::optional<OpenMenu> pointMenuOver (EntryWorld& w, const Aim& aim, Curve curve)
{
    const auto note = syncedNote (w, aim.noteId);
    if (note == nullptr)
        return std::nullopt;
    const auto indices = pointIndices (*note, curve, aim.points);
    if (indices.empty())
        return std::nullopt;
    focusOn (w, { aim.noteId }, aim.noteId);
    const auto& point = curveOf (*note, curve)[(size_t) indices.front()];
    return rightClickOn (w, curve == Curve::pitch ? pitchPointPlace (w, *note, point) : lanePointPlace (w, *note, point));
}

//==============================================================================
// The keys: every command of the roll's key table, pressed as its trigger asks (RollLists.h).
OpenMenu keysMenu (EntryWorld& w)
{
    return { keyRows (w), [&w] (int row) { pressKeyRow (w, row); } };
}

// The keys over selected points: the aimed note focused and the points this world shows at the
// aim's places selected (pitch points with the point tool, pressure points on the lane); none
// where it shows none.
OpenMenu keysOverPoints (EntryWorld& w, const Aim& aim, Curve curve)
{
    focusOn (w, { aim.noteId }, aim.noteId);
    if (curve == Curve::pitch)
        w.roll->currentTool = PianoRollEditor::Tool::point;
    if (const auto note = shownNote (w, aim.noteId))
    {
        std::set<int> indices;
        std::set<std::pair<int, int>> points;
        for (const int i : pointIndices (*note, curve, aim.points))
        {
            indices.insert (i);
            points.insert ({ aim.noteId, i });
        }
        if (curve == Curve::pitch)
            selectPitchPoints (w.roll->selection, w.store, points);
        else
            selectLanePoints (w.roll->lane, w.store, aim.noteId, indices);
    }
    return keysMenu (w);
}

// The notes a key works on: the aimed note focused, with its partners.
std::vector<Aim> noteAimsWithPartners (EntryWorld& w, const Previewed& p, const std::string& what)
{
    auto aim = pressableNote (w, p, what);
    if (! aim.has_value())
        return {};
    const auto& pool = aim->generated ? p.generated : p.inPlace;
    for (const int id : pool)
        if (id != aim->noteId && ! shownNote (w, id)->ghosted)
            aim->partners.push_back (id);
    if (aim->partners.empty() && ! aim->generated)
        aim->partners.push_back (w.ids.partner);
    return { *aim };
}

//==============================================================================
// The strokes that edit what they cross, with a pointer of their own.
PointerEvent strokeEvent (juce::Point<float> at, int mods, juce::Point<float> press, int clicks = 1)
{
    auto e = pointer (at.x, at.y, juce::ModifierKeys (mods), press);
    e.clicks = clicks;
    return e;
}

// Along a note's drawn curve from note time `from` to `to`, as this world shows it.
std::vector<juce::Point<float>> alongNote (const EntryWorld& w, const NoteData& n, double from, double to, int steps)
{
    std::vector<juce::Point<float>> places;
    for (int i = 0; i <= steps; ++i)
        places.push_back (placeOnNote (w, n, from + (to - from) * i / steps));
    return places;
}

// Ghost painting: a right double click, then the drag along the places.
void ghostPaint (EntryWorld& w, const std::vector<juce::Point<float>>& places)
{
    if (places.empty())
        return;
    const int right = juce::ModifierKeys::rightButtonModifier;
    w.roll->pointerDown (strokeEvent (places.front(), right, places.front(), 2));
    for (size_t i = 1; i < places.size(); ++i)
        w.roll->pointerDrag (strokeEvent (places[i], right, places.front()));
    w.roll->pointerUp (strokeEvent (places.back(), right, places.front()));
}

// The notes ghost painting along the places reaches (each place's note, ghosts included), in the
// order it reaches them.
std::vector<int> ghostPaintOrder (const EntryWorld& w, const std::vector<juce::Point<float>>& places)
{
    std::vector<int> order;
    for (const auto p : places)
        if (const int id = w.roll->hitTestNote (p.x, p.y, false, true); id >= 0 && std::find (order.begin(), order.end(), id) == order.end())
            order.push_back (id);
    return order;
}

// The same stroke over only `notes`, in the order `reached` names them: one place on each, as
// this world shows it.
std::vector<juce::Point<float>> ghostPaintOver (const EntryWorld& w, const std::vector<int>& reached, const std::set<int>& notes)
{
    std::vector<juce::Point<float>> places;
    for (const int id : reached)
        if (notes.count (id) != 0)
            if (const auto place = bodyPlace (w, id, 0.5, true))
                places.push_back (*place);
    return places;
}

// The knife (the cut tool, Alt held so the line stays where it is drawn) straight down through a
// place.
struct KnifeLine
{
    juce::Point<float> from, to;
};

KnifeLine knifeLineThrough (juce::Point<float> at) { return { at.translated (0.0f, -50.0f), at.translated (0.0f, 50.0f) }; }

// The knife's line as the roll keeps it: free of the grid, each end on the beat under it.
CutLine knifeCut (const EntryWorld& w, const KnifeLine& line)
{
    const auto view = w.roll->viewValues();
    return { true, { view.xToBeat (line.from.x), view.yToFractionalPitch (line.from.y) },
             { view.xToBeat (line.to.x), view.yToFractionalPitch (line.to.y) } };
}

void knife (EntryWorld& w, const KnifeLine& line)
{
    const auto& cutKey = w.home.shortcuts.getBinding (ShortcutCommand::toolCut);
    w.key (cutKey.key);
    const int mods = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier;
    w.roll->pointerDown (strokeEvent (line.from, mods, line.from));
    w.roll->pointerDrag (strokeEvent ((line.from + line.to) * 0.5f, mods, line.from));
    w.roll->pointerDrag (strokeEvent (line.to, mods, line.from));
    w.roll->pointerUp (strokeEvent (line.to, mods, line.from));
}

std::set<int> knifeCrosses (const EntryWorld& w, const KnifeLine& line)
{
    std::set<int> crossed;
    for (const auto& cut : findCutsAlongLine (w.store.getNotes(), w.roll->viewValues(), knifeCut (w, line)))
        crossed.insert (cut.noteId);
    return crossed;
}

// The same line cutting only `notes`, as the knife's release cuts.
void knifeOver (EntryWorld& w, const KnifeLine& line, const std::set<int>& notes)
{
    if (notes.empty())
        return;
    NoteList only;
    for (const auto& n : w.store.getNotes())
        if (notes.count (n.id) != 0)
            only.push_back (n);
    commitCutLine (w.store, only, w.roll->viewValues(), knifeCut (w, line), w.roll->selection);
    w.roll->syncNotesFromModel();
}

enum StrokeRow { knifeRow = 1, ghostPaintFromTheNote = 2 };

// Ghost painting reaches notes by what they are: the reference paints the same notes, in the
// same order, where the other world shows them.
OpenMenu ghostPaintMenu (EntryWorld& w, std::vector<juce::Point<float>> places, const char* text)
{
    const auto reached = ghostPaintOrder (w, places);
    return { MenuBuilder().item (ghostPaintFromTheNote, text).build(),
             [&w, places] (int) { ghostPaint (w, places); },
             [reached] (int) { return std::set<int> (reached.begin(), reached.end()); },
             [reached] (EntryWorld& other, int, const std::set<int>& notes) { ghostPaint (other, ghostPaintOver (other, reached, notes)); } };
}

//==============================================================================
const std::vector<Opener>& openers()
{
    static const std::vector<Opener> all {
        { "NoteMenu",
          [] (EntryWorld& w, const Previewed& p)
          {
              const auto aim = pressableNote (w, p, "the body");
              return aim.has_value() ? std::vector<Aim> { *aim } : std::vector<Aim> {};
          },
          [] (EntryWorld& w, const Aim& aim) { return bodyMenu (w, aim); } },

        { "MultiNoteMenu", [] (EntryWorld& w, const Previewed& p) { return noteAimsWithPartners (w, p, "the body"); },
          [] (EntryWorld& w, const Aim& aim) { return bodyMenu (w, aim); } },

        { "GhostPopup",
          [] (EntryWorld& w, const Previewed& p)
          {
              w.roll->syncNotesFromModel();
              for (const int id : candidates (p))
                  if (const auto note = shownNote (w, id); note != nullptr && note->ghosted)
                      for (double t = 0.05; t < 0.95; t += 0.01)
                          if (const auto place = bodyPlace (w, id, t, true);
                              place.has_value() && w.roll->hitTestNote (place->x, place->y, false, false) < 0)
                              return std::vector<Aim> { pressedAt (aimAt (w, p, id, "a ghost's body"), t) };
              return std::vector<Aim> {};
          },
          [] (EntryWorld& w, const Aim& aim) -> std::optional<OpenMenu>
          {
              const auto note = syncedNote (w, aim.noteId);
              if (note == nullptr)
                  return std::nullopt;
              w.select ({});
              if (note->ghosted)
              {
                  const auto place = bodyPlace (w, aim.noteId, aim.time, true);
                  return place.has_value() ? rightClickOn (w, *place) : std::nullopt;
              }
              // The note is no ghost in the document: the popup's own rows on it, as the roll
              // would answer them.
              const int id = aim.noteId;
              return OpenMenu { buildGhostNotePopup(), [&w, id] (int row)
                                {
                                    auto c = w.roll->editContext();
                                    handleGhostPopupResult (c, id, row);
                                    w.roll->syncNotesFromModel();
                                } };
          },
          // The rhythm gate ghosts what it gates; the other dialogs preview notes the user ghosted.
          { [] (EntryWorld&) {},
            [] (EntryWorld& w)
            {
                for (const int id : w.ids.rich())
                    w.store.setGhosted (id, true);
                w.roll->syncNotesFromModel();
            } } },

        { "PointMenu",
          [] (EntryWorld& w, const Previewed& p)
          {
              return pointAims (w, p, Curve::pitch, 1, [&w] (const NoteData& n, int i) { return pitchPointReachable (w, n, i); },
                                "a pitch point");
          },
          [] (EntryWorld& w, const Aim& aim) { return pointMenuOver (w, aim, Curve::pitch); } },

        { "LanePointMenu",
          [] (EntryWorld& w, const Previewed& p)
          {
              return pointAims (w, p, Curve::pressure, 1, [&w] (const NoteData& n, int i) { return lanePointReachable (w, n, i); },
                                "a pressure point");
          },
          [] (EntryWorld& w, const Aim& aim) { return pointMenuOver (w, aim, Curve::pressure); } },

        { "LaneRegionMenu",
          [] (EntryWorld& w, const Previewed& p)
          {
              w.roll->syncNotesFromModel();
              for (const int id : candidates (p))
              {
                  const auto note = shownNote (w, id);
                  if (note == nullptr)
                      continue;
                  const auto& curve = note->pressurePoints;
                  for (const auto& region : note->exprLfos)
                      for (size_t i = 0; i + 1 < curve.size(); ++i)
                      {
                          // Halfway between two points inside the region: no point is pressed.
                          const double t = 0.5 * (curve[i].time + curve[i + 1].time);
                          if (region.type != ExpressionKind::pressure || t <= region.t0 || t >= region.t1)
                              continue;
                          auto aim = pressedAt (aimAt (w, p, id, "a pressure LFO region"), t);
                          aim.region = region;
                          return std::vector<Aim> { aim };
                      }
              }
              return std::vector<Aim> {};
          },
          [] (EntryWorld& w, const Aim& aim) -> std::optional<OpenMenu>
          {
              const auto note = syncedNote (w, aim.noteId);
              if (note == nullptr)
                  return std::nullopt;
              const bool shown = std::any_of (note->exprLfos.begin(), note->exprLfos.end(), [&aim] (const ExprLfoRegion& r)
              {
                  return r.type == aim.region->type && std::abs (r.t0 - aim.region->t0) <= 1.0e-7
                         && std::abs (r.t1 - aim.region->t1) <= 1.0e-7;
              });
              if (! shown)
                  return std::nullopt;
              focusOn (w, { aim.noteId }, aim.noteId);
              return rightClickOn (w, laneRegionPlace (w, *note, aim.time));
          } },

        { "ToolsMenu", [] (EntryWorld& w, const Previewed& p) { return noteAimsWithPartners (w, p, "the selection"); },
          [] (EntryWorld& w, const Aim& aim)
          {
              focusOn (w, aim.selection(), aim.noteId);
              const auto before = w.menus.size();
              w.roll->openToolsMenu ({ 20.0f, 20.0f });
              return newestMenu (w, before);
          } },

        { "KeysOnNotes", [] (EntryWorld& w, const Previewed& p) { return noteAimsWithPartners (w, p, "the selected notes"); },
          [] (EntryWorld& w, const Aim& aim) -> std::optional<OpenMenu>
          {
              focusOn (w, aim.selection(), aim.noteId);
              return keysMenu (w);
          } },

        { "KeysOnPoints",
          [] (EntryWorld& w, const Previewed& p)
          {
              return sharedOnly (pointAims (w, p, Curve::pitch, 2, [] (const NoteData&, int) { return true; }, "two selected pitch points"));
          },
          [] (EntryWorld& w, const Aim& aim) { return keysOverPoints (w, aim, Curve::pitch); } },

        { "KeysOnLanePoints",
          [] (EntryWorld& w, const Previewed& p)
          {
              return sharedOnly (pointAims (w, p, Curve::pressure, 2, [] (const NoteData&, int) { return true; }, "two selected pressure points"));
          },
          [] (EntryWorld& w, const Aim& aim) { return keysOverPoints (w, aim, Curve::pressure); } },

        // A lane paste lands on the focused note's curve. A note a dialog made is gone once the
        // dialog closes, and Ctrl+V then pastes notes instead: aimed at the notes a dialog
        // changes in place only.
        { "KeysWithALaneClipboard",
          [] (EntryWorld& w, const Previewed& p)
          {
              return p.inPlace.empty() ? std::vector<Aim> {} : std::vector<Aim> { aimAt (w, p, p.inPlace.front(), "the focused note's pressure curve") };
          },
          [] (EntryWorld& w, const Aim& aim) -> std::optional<OpenMenu>
          {
              focusOn (w, { aim.noteId }, aim.noteId);
              auto& clip = w.roll->keyCommands.clipboards;
              clip.lane = { pt (0.0, 0.9), pt (0.5, 0.1), pt (1.0, 0.9) };
              clip.laneKind = ExpressionLaneState::pressure;
              clip.laneSpan = 0.3;
              return keysMenu (w);
          } },

        { "Strokes",
          [] (EntryWorld& w, const Previewed& p)
          {
              const auto aim = pressableNote (w, p, "a stroke across");
              return aim.has_value() ? std::vector<Aim> { *aim } : std::vector<Aim> {};
          },
          [] (EntryWorld& w, const Aim& aim) -> std::optional<OpenMenu>
          {
              const auto note = syncedNote (w, aim.noteId);
              if (note == nullptr || note->ghosted)
                  return std::nullopt;
              const auto line = knifeLineThrough (placeOnNote (w, *note, aim.time));
              auto menu = ghostPaintMenu (w, alongNote (w, *note, aim.time, 0.95, 12), "Ghost painting from the note to its end");
              auto paint = menu;
              menu.rows = MenuBuilder().item (knifeRow, "The knife through the note").build();
              menu.rows.push_back (paint.rows.front());
              menu.choose = [&w, line, paint] (int row)
              {
                  if (row == knifeRow)
                      knife (w, line);
                  else
                      paint.choose (row);
              };
              menu.crosses = [&w, line, paint] (int row) { return row == knifeRow ? knifeCrosses (w, line) : paint.crosses (row); };
              menu.strokeOver = [line, paint] (EntryWorld& other, int row, const std::set<int>& notes)
              {
                  if (row == knifeRow)
                      knifeOver (other, line, notes);
                  else
                      paint.strokeOver (other, row, notes);
              };
              return menu;
          } },

        // The note before the main note on its row, ghost painted on into the main note as the
        // roll shows it (the rhythm gate's pieces over it, an arpeggio's notes in its place).
        { "GhostPaintIntoTheMainNote",
          [] (EntryWorld& w, const Previewed&)
          {
              Aim aim;
              aim.noteId = w.ids.main;
              aim.what = "from the note before the main note on into it";
              return std::vector<Aim> { aim };
          },
          [] (EntryWorld& w, const Aim&) -> std::optional<OpenMenu>
          {
              w.roll->syncNotesFromModel();
              auto places = alongNote (w, *w.store.findNote (w.ids.before), 0.3, 0.9, 4);
              // On along the main note's row, over its drawn curve where it shows.
              auto row = makeNote (60, 1.0, 4.0);
              if (const auto main = shownNote (w, w.ids.main))
                  row = *main;
              const auto over = alongNote (w, row, 0.02, 0.9, 40);
              places.insert (places.end(), over.begin(), over.end());
              return ghostPaintMenu (w, places, "Ghost painting");
          } },
    };
    return all;
}

bool opensKeys (const Opener& o) { return juce::String (o.name).startsWith ("Keys"); }


//==============================================================================
// The rows that edit no note, and why. Keys go by their command in the key table.
struct NonEdit
{
    const char* opener;
    int row;
    const char* why;
};

const NonEdit nonEditRows[] = {
    { "NoteMenu", NoteMenuItem::editLfo, "opens the LFO dialog on the region" },
    { "NoteMenu", NoteMenuItem::lfo, "opens the LFO dialog" },
    { "NoteMenu", NoteMenuItem::editChop, "opens the chop dialog" },
    { "NoteMenu", NoteMenuItem::chop, "opens the chop dialog" },
    { "NoteMenu", NoteMenuItem::copy, "copies to the note clipboard" },
    { "NoteMenu", NoteMenuItem::arpeggiate, "opens the arpeggio dialog" },
    { "NoteMenu", NoteMenuItem::tune, "opens the tune dialog" },
    { "NoteMenu", NoteMenuItem::follow, "the view follows the note" },
    { "NoteMenu", NoteMenuItem::changeDesign, "opens the design editor" },
    { "NoteMenu", NoteMenuItem::simplify, "opens the simplify dialog" },
    { "NoteMenu", NoteMenuItem::copyPitch, "copies the pitch" },
    { "NoteMenu", NoteMenuItem::unison, "opens the unison dialog" },
    { "MultiNoteMenu", MultiNoteMenuItem::copy, "copies to the note clipboard" },
    { "MultiNoteMenu", MultiNoteMenuItem::arpeggiate, "opens the arpeggio dialog" },
    { "MultiNoteMenu", MultiNoteMenuItem::strum, "opens the strum dialog" },
    { "MultiNoteMenu", MultiNoteMenuItem::tune, "opens the tune dialog" },
    { "MultiNoteMenu", MultiNoteMenuItem::simplify, "opens the simplify dialog" },
    { "MultiNoteMenu", MultiNoteMenuItem::changeDesign, "opens the design editor" },
    { "MultiNoteMenu", MultiNoteMenuItem::unison, "opens the unison dialog" },
    { "MultiNoteMenu", MultiNoteMenuItem::chop, "opens the chop dialog" },
    { "PointMenu", PointMenuItem::copyPitch, "copies the pitch" },
    { "PointMenu", PointMenuItem::tunePoints, "opens the tune dialog" },
    { "PointMenu", PointMenuItem::addLfo, "opens the LFO dialog" },
    { "PointMenu", PointMenuItem::simplifyPoints, "opens the simplify dialog" },
    { "LanePointMenu", 2, "copies the value" },
    { "LanePointMenu", 4, "opens the LFO dialog" },
    { "LaneRegionMenu", 1, "opens the LFO dialog on the region" },
    { "ToolsMenu", ToolsMenuItem::quadGrid, "the grid" },
    { "ToolsMenu", ToolsMenuItem::tripletGrid, "the grid" },
    { "ToolsMenu", ToolsMenuItem::ramp, "opens the ramp dialog" },
    { "ToolsMenu", ToolsMenuItem::strum, "opens the strum dialog" },
    { "ToolsMenu", ToolsMenuItem::joinSettings, "opens the join settings" },
    { "ToolsMenu", ToolsMenuItem::scaleHighlight, "opens the scale window" },
    { "ToolsMenu", ToolsMenuItem::computerKeyboard, "opens the computer keyboard window" },
    { "ToolsMenu", ToolsMenuItem::lfo, "opens the LFO dialog" },
    { "ToolsMenu", ToolsMenuItem::chop, "opens the chop dialog" },
    { "ToolsMenu", ToolsMenuItem::unison, "opens the unison dialog" },
    { "ToolsMenu", ToolsMenuItem::rhythmGate, "opens the rhythm gate" },
};

const std::set<KeyCommand> nonEditKeys {
    KeyCommand::selectAll, KeyCommand::deselectAll,                                  // select
    KeyCommand::copy,                                                                // the clipboards
    KeyCommand::rampDialog, KeyCommand::simplify, KeyCommand::strumDialog, KeyCommand::chopDialog, KeyCommand::unison,
    KeyCommand::joinSettings, KeyCommand::lfoDialog, KeyCommand::openLfoDialog, KeyCommand::toggleOscilloscope, // dialogs
    KeyCommand::toolPoint, KeyCommand::toolPencil, KeyCommand::toolSelect, KeyCommand::toolCut, KeyCommand::toolBrush,
    KeyCommand::toolStamp, KeyCommand::toolPerform, KeyCommand::performWheel,       // tools
    KeyCommand::toggleHelp, KeyCommand::cycleFollow, KeyCommand::zoomToFit, KeyCommand::space, KeyCommand::toggleReveal,
    KeyCommand::toggleNoteRunner,                                                    // the view and the transport
};

// What the program decided stays the user's when made out of a dialog's own notes: a join and a
// duplicate are new notes of the user's, not edits of the dialog's.
bool buildsTheUsersNotes (const Opener& o, const ShortcutManager& shortcuts, int row)
{
    if (juce::String (o.name) == "MultiNoteMenu")
        return row == MultiNoteMenuItem::join;
    if (! opensKeys (o))
        return false;
    // With the point tool and points selected, J joins the points instead.
    const bool pointsSelected = juce::String (o.name) == "KeysOnPoints";
    for (const auto command : commandsOfTheKey (shortcuts, row))
        if (command == KeyCommand::duplicate || (command == KeyCommand::join && ! pointsSelected))
            return true;
    return false;
}

const char* nonEditReason (const Opener& o, const ShortcutManager& shortcuts, int row)
{
    if (opensKeys (o))
    {
        for (const auto command : commandsOfTheKey (shortcuts, row))
            if (nonEditKeys.count (command) == 0)
                return nullptr;
        return "edits no note";
    }
    for (const auto& n : nonEditRows)
        if (juce::String (n.opener) == o.name && n.row == row)
            return n.why;
    return nullptr;
}

//==============================================================================
void openDialog (EntryWorld& w, const PreviewingDialog& d)
{
    d.open (w);
    drainMessages();
    ASSERT_TRUE (d.dialog->isOpen (w)) << d.name << " opened";
    d.dialog->turn (w);
    drainMessages();
}

void cancelWhateverIsOpen (EntryWorld& w)
{
    for (int guard = 0; guard < 20 && ! w.shownDialogs().empty(); ++guard)
    {
        const auto before = w.shownDialogs().size();
        for (const auto& d : previewingDialogs())
            if (d.dialog->isOpen (w))
            {
                d.dialog->cancel (w);
                drainMessages();
                break;
            }
        if (w.shownDialogs().size() == before)
            break;
    }
    drainMessages();
}

// The roll's selections, which a dialog's Cancel puts back as they were when it opened.
struct Selections
{
    RollSelection selection;
    std::set<uint32_t> lanePoints;
    int laneNote = -1;
    int tool = 0;

    static Selections of (const EntryWorld& w)
    {
        return { w.roll->selection, w.roll->lane.selectedLanePointKeys, w.roll->lane.selectedLanePointsNoteId, w.roll->currentTool };
    }
    void restore (EntryWorld& w) const
    {
        w.roll->selection = selection;
        w.roll->lane.selectedLanePointKeys = lanePoints;
        w.roll->lane.selectedLanePointsNoteId = laneNote;
        w.roll->currentTool = tool;
    }
};

NoteList documentNotes (const EntryWorld& w)
{
    NoteList notes;
    const auto document = w.store.documentSnapshot();
    for (const auto& n : document->notes)
        notes.push_back (*n);
    return byPlace (notes);
}

// What is left of a world after a row: a host save right after it, the notes once whatever is
// open is cancelled, after one Ctrl+Z and after redo.
struct Outcome
{
    NoteList saved, afterCancel, undone, redone;
};

Outcome finish (EntryWorld& w)
{
    Outcome o;
    o.saved = savedByTheHost (w);
    cancelWhateverIsOpen (w);
    o.afterCancel = byPlace (w.store.getNotes());
    stepHistory (w, false);
    o.undone = byPlace (w.store.getNotes());
    stepHistory (w, true);
    o.redone = byPlace (w.store.getNotes());
    return o;
}

bool offers (const std::optional<OpenMenu>& menu, int row)
{
    if (! menu.has_value())
        return false;
    const auto* found = findMenuRow (menu->rows, row);
    return found != nullptr && found->enabled;
}

void choose (EntryWorld& w, const OpenMenu& menu, int row)
{
    menu.choose (row);
    drainMessages();
    w.answerPrompts();
}

// The notes a row made that are neither the document's nor an open dialog's own.
NoteList madeByTheRow (const EntryWorld& w, const NoteList& documentBefore)
{
    std::set<int> known;
    for (const auto& n : documentBefore)
        known.insert (n.id);
    for (const auto* owner : w.store.previewOwners())
    {
        const auto added = w.store.previewEdit (owner).added;
        known.insert (added.begin(), added.end());
    }
    NoteList made;
    for (const auto& n : w.store.getNotes())
        if (known.count (n.id) == 0)
            made.push_back (n);
    return made;
}

// The reference: the same row with no dialog open, over the same note (point, region) when this
// world holds it.
Outcome alone (const Opener& opener, const std::function<void (EntryWorld&)>& variant, const Aim& aim, int row)
{
    EntryWorld a;
    buildScene (a);
    variant (a);
    if (const auto same = opener.open (a, aim); offers (same, row))
        choose (a, *same, row);
    return finish (a);
}

// Over a note the dialog made, the row chosen once that note is gone: the menu opened over it
// (or the keys' selection made), the dialog cancelled, the selections as they were, the row.
Outcome onceGone (const Opener& opener, const std::function<void (EntryWorld&)>& variant, const PreviewingDialog& dialog,
                  const Aim& aim, int row)
{
    EntryWorld a;
    buildScene (a);
    variant (a);
    openDialog (a, dialog);
    const auto same = opener.open (a, aim);
    const auto selections = Selections::of (a);
    cancelWhateverIsOpen (a);
    selections.restore (a);
    if (offers (same, row))
        choose (a, *same, row);
    return finish (a);
}

// A stroke, with no dialog open, over the notes of the document it crossed as the dialog's
// preview showed them (a note only the preview showed is nothing the stroke reaches there).
Outcome strokeAlone (const OpenMenu& stroke, const std::function<void (EntryWorld&)>& variant, int row, const std::set<int>& crossed)
{
    EntryWorld a;
    buildScene (a);
    variant (a);
    std::set<int> held;
    for (const int id : crossed)
        if (a.store.findNote (id) != nullptr)
            held.insert (id);
    stroke.strokeOver (a, row, held);
    drainMessages();
    return finish (a);
}

void expectTheSame (const Outcome& shown, const Outcome& expected)
{
    EXPECT_TRUE (sameNotes (shown.saved, expected.saved)) << "a host save right after the row";
    EXPECT_TRUE (sameNotes (shown.afterCancel, expected.afterCancel)) << "the notes once the dialog is cancelled";
    EXPECT_TRUE (sameNotes (shown.undone, expected.undone)) << "one Ctrl+Z";
    EXPECT_TRUE (sameNotes (shown.redone, expected.redone)) << "redo";
}

// Over a dialog's own note the row's step (when it took one) holds only the document: one Ctrl+Z
// gives the document before the row, or, when the row took no step, what the user's step before
// it leaves.
void expectNothingOfThePreview (const Outcome& shown, const NoteList& documentBefore, const Outcome& expected)
{
    EXPECT_TRUE (sameNotes (shown.saved, expected.saved)) << "a host save right after the row";
    EXPECT_TRUE (sameNotes (shown.afterCancel, expected.afterCancel)) << "the notes once the dialog is cancelled";
    EXPECT_TRUE (sameNotes (shown.undone, documentBefore) || sameNotes (shown.undone, expected.undone)) << "one Ctrl+Z";
    EXPECT_TRUE (sameNotes (shown.redone, shown.afterCancel) || sameNotes (shown.redone, expected.redone)) << "redo";
}

// One row over one aim under one dialog, against the same row with no dialog open.
void runRow (const Opener& opener, const std::function<void (EntryWorld&)>& variant, const PreviewingDialog& dialog,
             const Aim& aim, const MenuRow& row)
{
    SCOPED_TRACE (std::string (opener.name) + " row \"" + row.text.toStdString() + "\" over " + aim.what + " under "
                  + dialog.name);

    EntryWorld w;
    buildScene (w);
    variant (w);
    openDialog (w, dialog);
    if (::testing::Test::HasFatalFailure())
        return;
    const auto menu = opener.open (w, aim);
    ASSERT_TRUE (offers (menu, row.id)) << "offered over what the dialog previews";
    const auto documentBefore = documentNotes (w);
    const auto crossed = menu->crosses ? menu->crosses (row.id) : std::set<int> {};
    choose (w, *menu, row.id);
    const auto made = madeByTheRow (w, documentBefore);
    const auto shown = finish (w);

    if (menu->strokeOver)
    {
        const auto expected = strokeAlone (*menu, variant, row.id, crossed);
        if (aim.generated)
            expectNothingOfThePreview (shown, documentBefore, expected);
        else
            expectTheSame (shown, expected);
    }
    else if (! aim.generated)
    {
        expectTheSame (shown, alone (opener, variant, aim, row.id));
    }
    else if (buildsTheUsersNotes (opener, w.home.shortcuts, row.id) && ! made.empty())
    {
        // What the row made of the dialog's notes stays the user's; the dialog's notes go.
        auto kept = documentBefore;
        kept.insert (kept.end(), made.begin(), made.end());
        kept = byPlace (kept);
        EXPECT_TRUE (sameNotes (shown.saved, kept)) << "a host save right after the row";
        EXPECT_TRUE (sameNotes (shown.afterCancel, kept)) << "the notes once the dialog is cancelled";
        EXPECT_TRUE (sameNotes (shown.undone, documentBefore)) << "one Ctrl+Z";
        EXPECT_TRUE (sameNotes (shown.redone, kept)) << "redo";
    }
    else
    {
        expectNothingOfThePreview (shown, documentBefore, onceGone (opener, variant, dialog, aim, row.id));
    }
}

//==============================================================================
// Where nothing a dialog previews can take a menu, or the selection a key works on, and why.
// The table fails when one of these becomes reachable, or another one is out of reach.
struct OutOfReach
{
    const char* opener;
    const char* dialog;
    const char* why;
};

const OutOfReach outOfReach[] = {
    { "GhostPopup", "PitchLfoEditingARegion", "\"Edit LFO...\" is a row of the note menu, which a ghost does not open" },
    { "GhostPopup", "Arpeggio", "the arpeggio's notes sound, whatever the chord's" },
    { "PointMenu", "Arpeggio", "the arpeggio's notes carry no pitch points" },
    { "KeysOnPoints", "Arpeggio", "the arpeggio's notes carry no pitch points" },
    { "LaneRegionMenu", "Arpeggio", "the arpeggio's notes carry no LFO regions" },
    { "KeysWithALaneClipboard", "Arpeggio", "the chord is taken out, and once the arpeggio's notes are gone Ctrl+V pastes notes" },
    { "KeysWithALaneClipboard", "Unison", "the note is taken out, and once its voices are gone Ctrl+V pastes notes" },
};

const char* outOfReachBecause (const Opener& o, const PreviewingDialog& d)
{
    for (const auto& entry : outOfReach)
        if (juce::String (entry.opener) == o.name && juce::String (entry.dialog) == d.name)
            return entry.why;
    return nullptr;
}

//==============================================================================
class EveryEntryPointOnPreviewedNotes : public ::testing::TestWithParam<std::tuple<const Opener*, const PreviewingDialog*>>
{
};

TEST_P (EveryEntryPointOnPreviewedNotes, WorksOnTheDocumentAsTheSameRowWithNoDialogOpen)
{
    const auto& opener = *std::get<0> (GetParam());
    const auto& dialog = *std::get<1> (GetParam());

    // The first scene variant that leaves something under the dialog to aim at.
    for (const auto& variant : opener.variants)
    {
        EntryWorld w;
        buildScene (w);
        variant (w);
        dialog.open (w);
        drainMessages();
        if (! dialog.dialog->isOpen (w))
            continue; // the dialog does not open on this variant's notes
        dialog.dialog->turn (w);
        drainMessages();
        const auto aims = opener.aims (w, previewed (w));
        if (aims.empty())
            continue;
        EXPECT_EQ (outOfReachBecause (opener, dialog), nullptr) << "listed as out of reach, yet reached";

        int run = 0;
        for (const auto& aim : aims)
        {
            const auto menu = opener.open (w, aim);
            ASSERT_TRUE (menu.has_value()) << opener.name << " opens over " << aim.what;
            for (const auto& row : rowsOf (menu->rows))
            {
                if (nonEditReason (opener, w.home.shortcuts, row.id) != nullptr)
                    continue;
                if (! row.enabled)
                    continue; // nothing a user can choose; EntryPointsWithNoDialog sees it offered
                runRow (opener, variant, dialog, aim, row);
                ++run;
            }
        }
        EXPECT_GT (run, 0) << "no row of " << opener.name << " edits";
        return;
    }
    EXPECT_NE (outOfReachBecause (opener, dialog), nullptr) << opener.name << " finds nothing of what " << dialog.name
                                                          << " previews to open over";
}

std::string caseName (const ::testing::TestParamInfo<EveryEntryPointOnPreviewedNotes::ParamType>& info)
{
    return std::string (std::get<0> (info.param)->name) + "Under" + std::get<1> (info.param)->name;
}

INSTANTIATE_TEST_SUITE_P (Table, EveryEntryPointOnPreviewedNotes,
                          ::testing::Combine (::testing::ValuesIn (pointersTo (openers())), ::testing::ValuesIn (pointersTo (previewingDialogs()))), caseName);

//==============================================================================
// The rows that copy to a clipboard carry nothing of a preview past its Cancel: a copy made over
// what a dialog previews, the dialog cancelled and the copy pasted onto another note with no
// dialog open, leaves what the same copy and paste leave with no dialog ever open.
const Opener& openerNamed (const char* name)
{
    for (const auto& o : openers())
        if (juce::String (o.name) == name)
            return o;
    throw std::logic_error (name);
}

int keyRow (const EntryWorld& w, int code, int mods)
{
    for (const auto& row : keyRows (w))
    {
        const auto k = strokeOf (keyCommandTable()[(size_t) row.id - 1].trigger, w.home.shortcuts);
        if (k.code == code && k.mods == mods)
            return row.id;
    }
    return -1;
}

void pasteKey (EntryWorld& w)
{
    focusOn (w, { w.ids.partner }, w.ids.partner);
    w.key ('v', ctrl);
    drainMessages();
}

void partnerNoteMenuRow (EntryWorld& w, int row)
{
    focusOn (w, { w.ids.partner }, w.ids.partner);
    rightClickBody (w, w.ids.partner);
    w.choose (row);
    drainMessages();
}

struct ClipboardCopy
{
    const char* name;
    const char* opener;
    std::function<int (const EntryWorld&)> row;                  // the row that copies
    std::function<void (EntryWorld&)> paste;                     // with no dialog open
    std::function<void (EntryWorld&, const Aim&)> before = {};   // after the opening, before the row
};

const ClipboardCopy clipboardCopies[] = {
    { "NoteMenuCopyPitch", "NoteMenu", [] (const EntryWorld&) { return (int) NoteMenuItem::copyPitch; },
      [] (EntryWorld& w) { partnerNoteMenuRow (w, NoteMenuItem::pastePitch); } },
    { "PointMenuCopyPitch", "PointMenu", [] (const EntryWorld&) { return (int) PointMenuItem::copyPitch; },
      [] (EntryWorld& w) { partnerNoteMenuRow (w, NoteMenuItem::pastePitch); } },
    { "LanePointMenuCopyValue", "LanePointMenu", [] (const EntryWorld&) { return 2; },
      [] (EntryWorld& w)
      {
          focusOn (w, { w.ids.partner }, w.ids.partner);
          const auto partner = *w.store.findNote (w.ids.partner);
          w.rightClick (lanePointPlace (w, partner, partner.pressurePoints.front()));
          w.choose (3);
          drainMessages();
      } },
    { "NoteMenuCopy", "NoteMenu", [] (const EntryWorld&) { return (int) NoteMenuItem::copy; }, pasteKey },
    { "MultiNoteMenuCopy", "MultiNoteMenu", [] (const EntryWorld&) { return (int) MultiNoteMenuItem::copy; }, pasteKey },
    { "CtrlCOfNotes", "KeysOnNotes", [] (const EntryWorld& w) { return keyRow (w, 'C', juce::ModifierKeys::ctrlModifier); }, pasteKey },
    // A range of the lane's curve: Ctrl+C copies the expression, Ctrl+V lays it onto the partner.
    { "CtrlCOfALaneRange", "KeysOnNotes", [] (const EntryWorld& w) { return keyRow (w, 'C', juce::ModifierKeys::ctrlModifier); },
      pasteKey,
      [] (EntryWorld& w, const Aim& aim)
      {
          auto& range = w.roll->lane.laneSelection;
          range.active = true;
          range.t0 = 0.0;
          range.t1 = 0.6;
          range.noteId = aim.noteId;
      } },
};

class CopiesOfPreviewedNotes : public ::testing::TestWithParam<std::tuple<const ClipboardCopy*, const PreviewingDialog*>>
{
};

TEST_P (CopiesOfPreviewedNotes, CarryNothingOfThePreviewPastItsCancel)
{
    const auto& copy = *std::get<0> (GetParam());
    const auto& dialog = *std::get<1> (GetParam());
    const auto& opener = openerNamed (copy.opener);

    EntryWorld w;
    buildScene (w);
    openDialog (w, dialog);
    if (HasFatalFailure())
        return;
    // A copy of a note a dialog made is the user's, as the program decided: what the dialog
    // changes in place is what a copy must not carry.
    const auto aims = opener.aims (w, { previewed (w).inPlace, {} });
    if (aims.empty())
        return; // the dialog changes nothing in place this copy reads
    const auto& aim = aims.front();
    SCOPED_TRACE (std::string (copy.name) + " over " + aim.what + " under " + dialog.name);

    const auto copyAndPaste = [&copy, &opener, &aim] (EntryWorld& world)
    {
        const auto menu = opener.open (world, aim);
        if (copy.before)
            copy.before (world, aim);
        const int row = copy.row (world);
        if (offers (menu, row))
            choose (world, *menu, row);
        cancelWhateverIsOpen (world);
        copy.paste (world);
        return finish (world);
    };
    const auto shown = copyAndPaste (w);
    EntryWorld a;
    buildScene (a);
    expectTheSame (shown, copyAndPaste (a));
}

std::string copyCaseName (const ::testing::TestParamInfo<CopiesOfPreviewedNotes::ParamType>& info)
{
    return std::string (std::get<0> (info.param)->name) + "Under" + std::get<1> (info.param)->name;
}

INSTANTIATE_TEST_SUITE_P (Copies, CopiesOfPreviewedNotes,
                          ::testing::Combine (::testing::ValuesIn (pointersTo (clipboardCopies)), ::testing::ValuesIn (pointersTo (previewingDialogs()))),
                          copyCaseName);

//==============================================================================
// With no dialog open, over the scene's own notes: each row listed as no edit leaves the
// document and its history alone, and every other row changes the document, so that the
// table's comparisons are never between two worlds where nothing happened.
// The openers checked together: each menu on its own; the keys over every selection they may
// work on, since a key needs only one of them to edit.
struct OpenerGroup
{
    std::string name;
    std::vector<const Opener*> openers;
};

std::vector<OpenerGroup> openerGroups()
{
    std::vector<OpenerGroup> groups;
    OpenerGroup keys { "Keys", {} };
    for (const auto& o : openers())
    {
        if (opensKeys (o))
            keys.openers.push_back (&o);
        else
            groups.push_back ({ o.name, { &o } });
    }
    groups.push_back (keys);
    return groups;
}

void PrintTo (const OpenerGroup& group, std::ostream* out) { *out << group.name; }

class EntryPointsWithNoDialog : public ::testing::TestWithParam<OpenerGroup>
{
};

TEST_P (EntryPointsWithNoDialog, OnlyTheRowsListedAsNoEditLeaveTheDocumentAlone)
{
    std::set<int> edited;
    std::map<int, std::string> editRows;
    for (const auto* opener : GetParam().openers)
        for (const auto& variant : opener->variants)
        {
            EntryWorld w;
            buildScene (w);
            variant (w);
            Previewed scene;
            scene.inPlace = w.ids.rich();
            for (const auto& aim : opener->aims (w, scene))
            {
                const auto menu = opener->open (w, aim);
                ASSERT_TRUE (menu.has_value()) << opener->name << " opens over " << aim.what;
                for (const auto& row : rowsOf (menu->rows))
                {
                    if (! row.enabled)
                        continue;
                    EntryWorld a;
                    buildScene (a);
                    variant (a);
                    const auto same = opener->open (a, aim);
                    ASSERT_TRUE (offers (same, row.id)) << row.text;
                    const auto before = byId (documentNotes (a));
                    const auto depth = a.store.undoDepth();
                    choose (a, *same, row.id);
                    const bool changed = ! sameNotes (byId (documentNotes (a)), before, CompareIds::yes);
                    if (const char* why = nonEditReason (*opener, a.home.shortcuts, row.id))
                    {
                        EXPECT_FALSE (changed) << "\"" << row.text << "\" (" << why << ") changed the document";
                        EXPECT_EQ (a.store.undoDepth(), depth) << "\"" << row.text << "\" (" << why << ") took an undo step";
                    }
                    else
                    {
                        editRows[row.id] = row.text.toStdString();
                        if (changed)
                            edited.insert (row.id);
                    }
                    cancelWhateverIsOpen (a);
                }
            }
        }
    for (const auto& [id, text] : editRows)
        EXPECT_EQ (edited.count (id), 1u) << "\"" << text << "\" of " << GetParam().name
                                          << " changes nothing in the scene: list it as no edit, or give the scene what it works on";
}

std::string groupName (const ::testing::TestParamInfo<OpenerGroup>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P (Table, EntryPointsWithNoDialog, ::testing::ValuesIn (openerGroups()), groupName);
} // namespace

//==============================================================================
namespace entrypoints
{
const std::vector<PreviewingDialog>& previewingDialogs()
{
    const auto main = [] (EntryWorld& w) { w.select ({ w.ids.main }); };
    const auto chord = [] (EntryWorld& w)
    {
        const auto rich = w.ids.rich();
        w.select ({ rich.begin(), rich.end() });
    };
    static const std::vector<PreviewingDialog> all {
        { "Ramp", [main] (EntryWorld& w) { main (w); w.key ('r', ctrl); }, &ramp() },
        { "Strum", [chord] (EntryWorld& w) { chord (w); w.key ('g', ctrl); }, &strum() },
        // Ctrl+Q simplifies the pitch curve while the lane shows velocities.
        { "SimplifyPitch", [main] (EntryWorld& w)
          {
              main (w);
              w.roll->lane.laneKind = ExpressionLaneState::velocity;
              w.key ('q', ctrl);
              w.roll->lane.laneKind = ExpressionLaneState::pressure;
          },
          &simplify() },
        // With the lane open on pressure, Ctrl+Q simplifies the pressure curve.
        { "SimplifyPressure", [main] (EntryWorld& w) { main (w); w.key ('q', ctrl); }, &simplify() },
        { "Chop", [main] (EntryWorld& w) { main (w); w.key ('k', ctrl); }, &chop() },
        // The main note and a plain one, whose pieces carry no points to press on.
        { "RhythmGate", [] (EntryWorld& w)
          {
              w.select ({ w.ids.main, w.ids.plain });
              w.roll->openToolsMenu ({ 20.0f, 20.0f });
              w.choose (ToolsMenuItem::rhythmGate);
          },
          &rhythmGate() },
        { "PitchLfo", [main] (EntryWorld& w) { main (w); w.key ('l', ctrl); }, &pitchLfo() },
        { "PitchLfoEditingARegion", [main] (EntryWorld& w)
          {
              main (w);
              rightClickBody (w, w.ids.main);
              w.choose (NoteMenuItem::editLfo);
          },
          &pitchLfo() },
        { "ExpressionLfo", [main] (EntryWorld& w)
          {
              main (w);
              selectLanePoints (w.roll->lane, w.roll->noteStore, w.ids.main, { 0, 1 });
              const auto note = *w.store.findNote (w.ids.main);
              w.rightClick (lanePointPlace (w, note, note.pressurePoints[0]));
              w.choose (4);
          },
          &expressionLfo() },
        { "ExpressionLfoEditingARegion", [main] (EntryWorld& w)
          {
              main (w);
              const auto note = *w.store.findNote (w.ids.main);
              const auto& region = note.exprLfos.back();
              w.rightClick (laneRegionPlace (w, note, 0.5 * (region.t0 + region.t1)));
              w.choose (1);
          },
          &expressionLfo() },
        // From the chord's menu, pressed inside the chord's box between its notes.
        { "Arpeggio", [chord] (EntryWorld& w)
          {
              chord (w);
              const auto gap = makeNote (62, 1.0, 4.0);
              for (double offset = 0.0; offset < 3.0; offset += 0.25)
              {
                  const auto between = placeOnNote (w, gap, 0.5, offset);
                  if (w.roll->hitTestNote (between.x, between.y, false, true) < 0)
                  {
                      w.rightClick (between);
                      w.choose (MultiNoteMenuItem::arpeggiate);
                      return;
                  }
              }
          },
          &arpeggio() },
        { "Unison", [main] (EntryWorld& w) { main (w); w.key ('u'); }, &unison() },
    };
    return all;
}
} // namespace entrypoints
