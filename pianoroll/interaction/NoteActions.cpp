/*
 * Carries out the rows chosen in the piano roll's note, point, ghost, lane and tools menus,
 * working on the note store, selection and clipboards the caller passes in. The handlers at the
 * end switch on the menu's result id and either run an editing function from here or call a
 * RollDialogSeams callback that opens a dialog. Edits of chosen notes or points follow one order:
 * settle the open dialogs' previews, find the notes or points again, push one undo snapshot, then
 * write. Settling can change curves, so point and region indices read before it must be matched to
 * the settled curve.
 */
#include "pianoroll/interaction/NoteActions.h"

#include "pianoroll/interaction/PitchText.h"

#include "engine/CurveSplice.h"
#include "engine/NoteStoreEditing.h"
#include "generators/CurveSimplify.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace
{
// A seam left unset makes its menu row do nothing: calling an empty std::function would throw.
void call (const std::function<void()>& f)
{
    if (f)
        f();
}

// A command about to change these notes or build new ones out of them: the dialogs whose
// previews changed them are cancelled first (RollDialogSeams::settlePreviewsOf), so no edit lands
// on a preview and no copy carries one past Cancel.
void settlePreviewsOf (const RollEditContext& c, const std::set<int>& ids)
{
    // With no ids there is nothing to settle, so the seam isn't called at all.
    if (c.seams.settlePreviewsOf && ! ids.empty())
        c.seams.settlePreviewsOf (ids, nullptr);
}

// The same for an edit beside what the LFO dialogs keep apart (RollDialogSeams::settleBesideLfo).
void settlePreviewsBesideLfo (const RollEditContext& c, const std::set<int>& ids)
{
    if (c.seams.settleBesideLfo && ! ids.empty())
        c.seams.settleBesideLfo (ids);
}

// Before "Bake LFO" or "Delete LFO" on a pitch region as the menu showed it: the dialogs
// previewing the note close as Cancel, the LFO dialogs beside it staying open, unless the pitch
// LFO dialog edits this very region, or its range lies in the region's stretch of the curve and
// the row writes there (`writesCurve`: the bake): then it closes too, and the row works on the
// region as the document keeps it. The region's index then, found by its key or its span; -1
// when it is gone.
int settleBeforePitchRegionRow (const RollEditContext& c, int noteId, int shownIndex, bool writesCurve)
{
    // The index comes from the menu as it was shown, so it is checked against the note as it
    // stands now before it is used.
    const auto shown = c.store.findNote (noteId);
    if (shown == nullptr || shownIndex < 0 || shownIndex >= (int) shown->pitchLfos.size())
        return -1;
    // A copy, taken before settling: closing a dialog can change the note's regions, and the
    // search at the end still needs the key and span the user saw.
    const auto region = shown->pitchLfos[(size_t) shownIndex];
    bool lfoTouched = false;
    if (const auto* lfo = c.pitchLfo; lfo != nullptr && lfo->isOpenOn (noteId))
    {
        const auto& points = lfo->savedPoints;
        // The saved points are indexed in the next step, so the range must first lie inside them
        // and run forwards; otherwise the overlap test counts as false.
        const bool rangeKnown = lfo->fromPoint >= 0 && lfo->toPoint < (int) points.size() && lfo->fromPoint <= lfo->toPoint;
        const bool rangeInRegion = rangeKnown
                                   && stretchReachesRegion (points[(size_t) lfo->fromPoint].time, points[(size_t) lfo->toPoint].time, region);
        // Key 0 counts as no key, so two regions without keys never match here by key alone. The
        // overlap matters for the bake only; deleting a region whose key differs leaves the pitch
        // LFO dialog open.
        lfoTouched = (region.key != 0 && lfo->regionKey == region.key) || (writesCurve && rangeInRegion);
    }
    if (lfoTouched)
        settlePreviewsOf (c, { noteId });
    else
        settlePreviewsBesideLfo (c, { noteId });

    // Looked up afresh, since settling may have changed the note or its regions.
    const auto now = c.store.findNote (noteId);
    if (now == nullptr)
        return -1;
    // The key is tried over all the regions before any span is compared, so a region that merely
    // covers the same span can't win over the one with the right key.
    const auto& regions = now->pitchLfos;
    for (int i = 0; i < (int) regions.size(); ++i)
        if (region.key != 0 && regions[(size_t) i].key == region.key)
            return i;
    for (int i = 0; i < (int) regions.size(); ++i)
        if (sameSpanWithinRounding (regions[(size_t) i], region))
            return i;
    return -1;
}

// The selection plus the note the menu was opened on, which needn't be selected. It returns a set
// of its own, so a command may change the selection while it works through the targets.
std::set<int> targetsOf (const RollEditContext& c, int noteId)
{
    auto ids = c.selection.selectedNoteIds;
    ids.insert (noteId);
    return ids;
}

// Makes the note the whole selection unless it is already part of it; then a selection of several
// notes stays as it is. The chop and simplify dialogs are opened without a note id, so the
// selection has to be right before they are called.
void selectOnly (RollEditContext& c, int noteId)
{
    if (c.selection.selectedNoteIds.count (noteId) == 0)
    {
        c.selection.selectedNoteIds = { noteId };
        c.selection.selectedNoteId = noteId;
    }
}

// Lane kinds count from 1 and ExpressionKind from 0, so lane 1 gives kind 0 and lane 3 gives kind
// 2. A lane outside 1 to 3 is clamped to the nearest kind. The reference points into the note
// passed in, so writing through it changes that note and not the store.
PointList& curveOf (NoteData& n, int laneKind)
{
    return n.expressionPoints ((ExpressionKind) juce::jlimit (0, 2, laneKind - 1));
}

// The pitch LFO dialog on a note, with the curve's missing end points (the dialog adds them with
// its preview; a curve of one point gets only the end it lacks, so the note keeps its bend, as
// with the LFO keys). The range counts the points with the ends.
void openLfoWithEndPoints (RollEditContext& c, int noteId, const PitchPointKeys& selectedPoints,
                           int fromPoint = -1, int toPoint = -1)
{
    const auto note = c.store.findNote (noteId);
    if (note == nullptr)
        return;

    LfoOpenRequest request;
    request.noteId = noteId;
    request.addMissingEnds = true;
    // Only the number of points is used, to set the range; the note isn't changed here.
    const auto now = withLfoEndPoints (note->pitchPoints);

    std::vector<int> indices;
    for (const auto& [id, index] : selectedPitchPoints (c.store, selectedPoints))
        if (id == noteId)
            indices.push_back (index);

    // The range is settled in three steps, the later ones winning: the whole curve, then the span
    // between the selected points if exactly two of this note's are selected, then the range the
    // caller gave. With five points the default is 0 to 4; selecting points 3 and 1 makes it 1 to
    // 3. One selected point, or three, leave the whole curve.
    request.fromPoint = 0;
    request.toPoint = (int) now.size() - 1;
    if (indices.size() == 2)
    {
        request.fromPoint = std::min (indices[0], indices[1]);
        request.toPoint = std::max (indices[0], indices[1]);
    }
    // Both ends must be given; the default of -1 means the caller has no range of its own.
    if (fromPoint >= 0 && toPoint >= 0)
    {
        request.fromPoint = fromPoint;
        request.toPoint = toPoint;
    }
    if (c.seams.showPitchLfoDialog)
        c.seams.showPitchLfoDialog (request);
}
} // namespace

// Builds the request that opens the pitch LFO dialog on an existing region, turning the region's
// times into a range of point indices. With an index that names no region, the request goes back
// with the range left at its defaults.
static LfoOpenRequest editLfoRequest (const NoteData& note, int regionIndex)
{
    LfoOpenRequest r;
    r.noteId = note.id;
    r.regionIndex = regionIndex;
    if (regionIndex < 0 || regionIndex >= (int) note.pitchLfos.size())
        return r;

    // The points the region's ends lie on; where an end lies on none, the first point at or
    // after the region's start and the last one at or before its end.
    const auto& region = note.pitchLfos[(size_t) regionIndex];
    const int count = (int) note.pitchPoints.size();
    if (count == 0)
    {
        // A region riding the note's own pitch (its points all deleted): the dialog opens on
        // points of its own at the region's ends, on that pitch.
        r.addMissingEnds = true;
        r.endsFrom = region.t0;
        r.endsTo = region.t1;
        return r;
    }
    // A region normally ends on points, found by time and point key. Both must be found, the
    // second after the first, or the search by time below takes over.
    const int from = pointUnderRegionEnd (note.pitchPoints, region.t0, region.pointKey0);
    const int to = pointUnderRegionEnd (note.pitchPoints, region.t1, region.pointKey1);
    if (from >= 0 && to > from)
    {
        r.fromPoint = from;
        r.toPoint = to;
        return r;
    }
    // Each end starts at the curve's own end and stays there if its loop finds no point. With
    // points at 0, 0.3, 0.7 and 1 and a region from 0.2 to 0.8, the first loop stops at index 1
    // and the second at index 2. The 0.001 lets a point that differs from the region's end by
    // rounding still count as on it.
    r.fromPoint = 0;
    r.toPoint = count - 1;
    for (int i = 0; i < count; ++i)
        if (note.pitchPoints[(size_t) i].time >= region.t0 - 0.001)
        {
            r.fromPoint = i;
            break;
        }
    for (int i = count - 1; i >= 0; --i)
        if (note.pitchPoints[(size_t) i].time <= region.t1 + 0.001)
        {
            r.toPoint = i;
            break;
        }
    return r;
}

// Settles the previews on the notes that own these points and returns the points as (note id,
// index) pairs valid in the settled curves. Callers must use the returned pairs and not indices
// read earlier, since closing a dialog can add, remove or renumber points.
std::set<std::pair<int, int>> settlePreviewsOfPoints (NoteStore& store, const RollDialogSeams& seams, const PitchPointKeys& points)
{
    // Filled before anything is settled: once a preview is gone, the pressed points can be traced
    // only by their places in the curve as it was shown.
    std::map<int, std::pair<PointList, std::set<int>>> shown; // each note's curve and pressed indices
    for (const auto& [id, index] : selectedPitchPoints (store, points))
        if (const auto note = store.findNote (id))
        {
            auto& curve = shown[id];
            curve.first = note->pitchPoints;
            curve.second.insert (index);
        }
    std::set<int> ids;
    for (const auto& entry : shown)
        ids.insert (entry.first);
    if (seams.settlePreviewsOf && ! ids.empty())
        seams.settlePreviewsOf (ids, nullptr);

    // A point with no counterpart in the settled curve drops out, and so does every point of a
    // note that no longer exists. The result can therefore be empty, and callers then make no undo
    // step.
    std::set<std::pair<int, int>> kept;
    for (const auto& [id, curve] : shown)
        if (const auto note = store.findNote (id))
            for (const int index : pointsAtTheSamePlaces (curve.first, curve.second, note->pitchPoints))
                kept.insert ({ id, index });
    return kept;
}

// Deletes the selected notes as one undo step and leaves nothing selected. The ids are copied, so
// the loop doesn't walk the selection while notes are being removed.
void deleteSelectedNotes (RollEditContext& c)
{
    settlePreviewsBesideLfo (c, c.selection.selectedNoteIds);
    c.store.pushUndoSnapshot();
    const auto ids = c.selection.selectedNoteIds;
    for (int id : ids)
        c.store.removeNote (id);
    c.selection.selectedNoteIds.clear();
    c.selection.selectedNoteId = -1;
}

// Toggles the selection as a whole, so mixed notes end up alike: if any selected note is ghosted,
// all of them are unghosted, otherwise all become ghosts. With three notes selected and one
// ghosted, the first use clears the ghost and a second one ghosts all three.
void setGhostOfSelection (RollEditContext& c)
{
    settlePreviewsBesideLfo (c, c.selection.selectedNoteIds);
    c.store.pushUndoSnapshot();
    bool anyGhost = false;
    for (const auto& n : c.store.getNotes())
        if (c.selection.selectedNoteIds.count (n.id) > 0 && n.ghosted)
            anyGhost = true;
    for (int id : c.selection.selectedNoteIds)
        c.store.setGhosted (id, ! anyGhost);
}

// Start times are stored relative to the earliest copied note, so a paste only has to add the
// marker. Notes at beats 4 and 5.5 are kept as 0 and 1.5, and pasted at marker 8 they start at 8
// and 9.5. If no id matches, the list is empty and the infinite start value is never used.
NoteList clipboardCopiesOf (const NoteList& notes, const std::set<int>& ids)
{
    NoteList copies;
    double earliest = std::numeric_limits<double>::infinity();
    for (const auto& n : notes)
        if (ids.count (n.id) > 0)
            earliest = std::min (earliest, n.startBeat);
    for (const auto& n : notes)
    {
        if (ids.count (n.id) == 0)
            continue;
        copies.push_back (n);
        copies.back().startBeat -= earliest;
    }
    return copies;
}

// Replaces the clipboard's contents, also when `ids` matches no note, which leaves the clipboard
// empty. No undo snapshot is taken, as no edit is made to the notes.
void copyNotesToClipboard (RollEditContext& c, const std::set<int>& ids)
{
    settlePreviewsOf (c, ids);
    c.noteClipboard = clipboardCopiesOf (c.store.getNotes(), ids);
}

// The copy settles the previews, so it has to come before the snapshot and the removal.
void cutNotesToClipboard (RollEditContext& c, const std::set<int>& ids)
{
    copyNotesToClipboard (c, ids);
    c.store.pushUndoSnapshot();
    for (int id : ids)
        c.store.removeNote (id);
    // Cleared last: the multi-note menu passes the selection itself as `ids`, and clearing it
    // sooner would leave the loop nothing to remove.
    c.selection.clear();
}

// Adds the clipboard's notes at the play start marker and selects them, the first one added
// becoming the primary note. The clipboard is kept, so it can be pasted again. An empty clipboard
// leaves the selection and the undo history alone.
void pasteClipboardAtMarker (RollEditContext& c)
{
    if (c.noteClipboard.empty())
        return;
    c.store.pushUndoSnapshot();
    c.selection.selectedNoteIds.clear();
    c.selection.selectedNoteId = -1;
    for (const auto& n : c.noteClipboard)
    {
        auto copy = n;
        copy.startBeat += c.playStartMarker;
        const int id = c.store.addNote (std::move (copy));
        c.selection.selectedNoteIds.insert (id);
        if (c.selection.selectedNoteId == -1)
            c.selection.selectedNoteId = id;
    }
}

// Replaces each bent note by a row of plain notes that follow its curve in whole semitones. Notes
// without pitch points are plain already and are left as they are, but they lose their selection:
// afterwards only the new notes are selected.
void convertToStandardMidi (RollEditContext& c, const std::set<int>& ids)
{
    settlePreviewsOf (c, ids);
    c.store.pushUndoSnapshot();
    // Copies of the notes, because the loop below replaces notes in the store while it still reads
    // the old ones.
    NoteList kept;
    for (const auto& n : c.store.getNotes())
        if (ids.count (n.id) > 0 && ! n.pitchPoints.empty())
            kept.push_back (n);

    // Must come after `kept` is filled: `ids` may be the selection itself, and clearing it would
    // then leave no note to convert.
    c.selection.selectedNoteIds.clear();
    c.selection.selectedNoteId = -1;

    for (const auto& note : kept)
    {
        const int velocity = juce::jlimit (1, 127, note.velocity);
        const double end = note.startBeat + note.lengthBeats;
        // The bend is rounded to the nearest semitone before the note number is added: a bend of
        // 1.6 on note 60 gives 62. The result is held to the MIDI range 0 to 127.
        auto pitchAt = [&note] (double beat)
        {
            return juce::jlimit (0, 127, (int) std::round (note.pitchOffsetAtBeat (beat)) + note.noteNumber);
        };

        // The pitch is read every 0.05 beats, and a sample at the note's end closes the last run.
        // That sample is added even for a note of no length, so there is a first sample to read
        // below.
        std::vector<std::pair<double, int>> samples;
        for (double b = note.startBeat; b < end; b += 0.05)
            samples.emplace_back (b, pitchAt (b));
        samples.emplace_back (end, pitchAt (end - 0.001));

        NoteList plainNotes;
        double runStart = samples[0].first;
        int runPitch = samples[0].second;
        for (size_t i = 1; i < samples.size(); ++i)
        {
            // A run closes when the pitch changes, and at the last sample whatever its pitch. A
            // note from 0 to 0.22 with pitches 60, 60, 62, 62, 62, 62 gives a 60 from 0 to 0.1 and
            // a 62 from 0.1 to 0.22.
            const bool last = i + 1 == samples.size();
            if (samples[i].second == runPitch && ! last)
                continue;

            const double length = samples[i].first - runStart;
            // Drops slivers. Samples are 0.05 apart except before the end, so only a pitch change
            // just before the note's end can make a run this short: with length 0.205, a change at
            // 0.2 leaves 0.005 beats.
            if (length > 0.01)
            {
                NoteData plain;
                plain.noteNumber = runPitch;
                plain.startBeat = runStart;
                plain.lengthBeats = length;
                plain.velocity = velocity;
                plain.customColour = note.customColour;
                plain.colourA = note.colourA;
                plain.colourB = note.colourB;
                applyDefaultExpressionCurves (plain);
                plainNotes.push_back (plain);
            }
            if (! last)
            {
                runStart = samples[i].first;
                runPitch = samples[i].second;
            }
        }

        // The plain notes stand in the bent one's place: a dialog's own note gives way to notes
        // that are its too.
        for (const int id : c.store.replaceNoteWithPieces (note.id, plainNotes))
        {
            c.selection.selectedNoteIds.insert (id);
            if (c.selection.selectedNoteId == -1)
                c.selection.selectedNoteId = id;
        }
    }
}

// Turns the note's chop into real notes, thins their dense pitch curves and selects them, all
// within one undo step.
void bakeChopOf (RollEditContext& c, int noteId)
{
    settlePreviewsOf (c, { noteId });
    c.store.pushUndoSnapshot();
    const auto newIds = c.store.bakeChop (noteId);
    for (int id : newIds)
    {
        const auto note = c.store.findNote (id);
        if (note == nullptr || note->pitchPoints.size() <= 6)
            continue;
        // A third of the points, held between 4 and 10: 7 points aim for 4, 24 for 8 and 60 for
        // 10. Curves of six points or fewer are left alone.
        const int target = juce::jlimit (4, 10, (int) note->pitchPoints.size() / 3);
        const auto copy = *note;
        c.store.setPitchPoints (id, simplifyPitchCurve (copy, target));
    }
    c.selection.selectedNoteIds = newIds;
    if (! newIds.empty())
        c.selection.selectedNoteId = *newIds.begin();
}

void resetColourOf (RollEditContext& c, const std::set<int>& ids)
{
    // Colour changes are edits like any other: one step of undo takes them back.
    settlePreviewsBesideLfo (c, ids);
    c.store.pushUndoSnapshot();
    for (int id : ids)
        c.store.clearNoteColours (id);
}

// Puts the notes on one absolute pitch in semitones, which may have a fraction. A note without
// points can only move to the nearest key: 61.5 puts it on 62. A note with points keeps its number
// and has every point set to the difference: note 60 gets a flat curve at 1.5. It pushes the undo
// snapshot itself but settles no previews, so callers do that first.
void setPitchOfNotes (NoteStore& store, const std::set<int>& ids, double target)
{
    store.pushUndoSnapshot();
    for (int id : ids)
    {
        const auto found = store.findNote (id);
        if (found == nullptr)
            continue;
        // A copy, since each move writes to the note in the store while the loop still reads the
        // point times.
        const auto note = *found;
        if (note.pitchPoints.empty())
        {
            store.moveNote (id, juce::jlimit (0, 127, (int) std::round (target)), note.startBeat);
            continue;
        }
        for (size_t i = 0; i < note.pitchPoints.size(); ++i)
            store.movePitchPoint (id, (int) i, note.pitchPoints[i].time, target - note.noteNumber);
    }
}

// Moves the points to an absolute pitch, keeping their times; values are stored relative to the
// note number, hence the subtraction. Pairs that name no note or point are skipped. The indices
// must come from the settled curves, as settlePreviewsOfPoints returns them.
void setPitchOfPoints (NoteStore& store, const std::set<std::pair<int, int>>& points, double target)
{
    store.pushUndoSnapshot();
    for (const auto& [id, index] : points)
    {
        const auto note = store.findNote (id);
        if (note == nullptr || index < 0 || index >= (int) note->pitchPoints.size())
            continue;
        const double time = note->pitchPoints[(size_t) index].time;
        const int number = note->noteNumber;
        store.movePitchPoint (id, index, time, target - number);
    }
}

// Returns the error text, or an empty string once the pitch is set. The text is read first, so one
// that can't be read closes no dialog and changes no note.
juce::String acceptSetPitchForNotes (NoteStore& store, const std::set<int>& ids, const juce::String& text,
                                     const RollDialogSeams& seams)
{
    const auto pitch = readPitchText (text);
    if (! pitch.ok)
        return pitch.error;
    if (seams.settlePreviewsOf && ! ids.empty())
        seams.settlePreviewsOf (ids, nullptr);
    setPitchOfNotes (store, ids, pitch.pitch);
    return {};
}

juce::String acceptSetPitchForPoints (NoteStore& store, const PitchPointKeys& points, const juce::String& text,
                                      const RollDialogSeams& seams)
{
    const auto pitch = readPitchText (text);
    if (! pitch.ok)
        return pitch.error;
    // If none of the points outlive the previews, nothing is written, no undo step is made, and
    // the result still counts as success.
    const auto kept = settlePreviewsOfPoints (store, seams, points);
    if (! kept.empty())
        setPitchOfPoints (store, kept, pitch.pitch);
    return {};
}

// Deletes the points as one undo step. When a note loses its last point, the note is shortened to
// end at the point that is now last. An empty set makes no undo step but still clears the point
// selection.
void deletePitchPoints (RollEditContext& c, const std::set<std::pair<int, int>>& points)
{
    if (points.empty())
    {
        c.selection.selectedPointKeys.clear();
        return;
    }
    c.store.pushUndoSnapshot();
    // Within a note the highest index goes first, because deleting a point moves the later ones
    // down. Deleting 1 before 3 would turn the old point 3 into point 2, and the wrong point would
    // go.
    std::vector<std::pair<int, int>> order (points.begin(), points.end());
    std::sort (order.begin(), order.end(), [] (auto a, auto b)
               { return a.first != b.first ? a.first < b.first : a.second > b.second; });

    for (const auto& [id, index] : order)
    {
        const auto note = c.store.findNote (id);
        const bool wasLast = note != nullptr && ! note->pitchPoints.empty() && index == (int) note->pitchPoints.size() - 1;
        c.store.deletePitchPoint (id, index);
        if (! wasLast)
            continue;
        // Point times are fractions of the note's length: with 4 beats and a new last point at
        // 0.75, the note becomes 3 beats long. It never gets shorter than 0.125 beats here, and a
        // note left without points keeps its length.
        if (const auto after = c.store.findNote (id); after != nullptr && ! after->pitchPoints.empty())
            c.store.resizeNote (id, std::max (0.125, after->lengthBeats * after->pitchPoints.back().time));
    }
    c.selection.selectedPointKeys.clear();
}

// Runs the chosen row of one note's menu. Some rows work on the clicked note, others on the
// selection, and those using `targets` on both together, so check which one a row takes before
// changing it.
void handleNoteMenuResult (RollEditContext& c, const NoteMenuContext& context, int result)
{
    using namespace NoteMenuItem;
    const int noteId = context.noteId;
    const auto targets = targetsOf (c, noteId);

    switch (result)
    {
        case deleteNotes: deleteSelectedNotes (c); break;
        case arpeggiate: call (c.seams.showArpDialog); break;
        case tune: call (c.seams.showTuneNotesDialog); break;
        case ghost: setGhostOfSelection (c); break;
        case follow:
            // Choosing this on the note already followed turns following off; on another note it
            // moves the follow there.
            if (c.followMode == 3 && c.followedNoteId == noteId)
            {
                c.followMode = 0;
                c.followedNoteId = -1;
            }
            else
            {
                c.followMode = 3;
                c.followedNoteId = noteId;
            }
            break;
        case resetColour:
        {
            auto ids = c.selection.selectedNoteIds;
            ids.insert (noteId);
            resetColourOf (c, ids);
            break;
        }
        case lfo:
            // A negative start means the menu had no range to offer. Where end points must be
            // added, the range from the menu is handed over as it is, with no selected points that
            // could narrow it.
            if (context.fromPoint < 0)
                break;
            if (context.addEndpoints)
            {
                openLfoWithEndPoints (c, noteId, {}, context.fromPoint, context.toPoint);
            }
            else if (c.seams.showPitchLfoDialog)
            {
                LfoOpenRequest r;
                r.noteId = noteId;
                r.fromPoint = context.fromPoint;
                r.toPoint = context.toPoint;
                c.seams.showPitchLfoDialog (r);
            }
            break;
        case simplify: selectOnly (c, noteId); call (c.seams.showSimplifyPitchDialog); break;
        case editLfo:
        {
            if (context.lfoRegionIndex < 0)
                break;
            const auto note = c.store.findNote (noteId);
            if (note == nullptr || (int) note->pitchLfos.size() <= context.lfoRegionIndex)
                break;
            if (c.seams.showPitchLfoDialog)
                c.seams.showPitchLfoDialog (editLfoRequest (*note, context.lfoRegionIndex));
            break;
        }
        case bakeLfo:
        case deleteLfo:
            // The snapshot waits until the region is found again after settling, so a region that
            // is gone leaves no empty undo step. The index used is the one returned, which can
            // differ from the menu's.
            if (const int region = settleBeforePitchRegionRow (c, noteId, context.lfoRegionIndex, result == bakeLfo); region >= 0)
            {
                c.store.pushUndoSnapshot();
                if (result == bakeLfo)
                    c.store.bakePitchLfo (noteId, region);
                else
                    c.store.removePitchLfo (noteId, region);
            }
            break;
        case unison: call (c.seams.showUnisonDialog); break;
        case copyPitch:
            // A copy carries nothing of a preview past its Cancel: the pitch as the document keeps it.
            settlePreviewsOf (c, { noteId });
            // Kept as an absolute pitch: note 60 whose first point is at 1.5 gives 61.5. Only the
            // first point counts, whatever the curve does later.
            if (const auto note = c.store.findNote (noteId))
                c.copiedPitch = note->noteNumber + (note->pitchPoints.empty() ? 0.0 : note->pitchPoints.front().value);
            break;
        case pastePitch:
            // A negative value means no pitch has been copied yet.
            if (c.copiedPitch >= 0.0)
            {
                settlePreviewsOf (c, targets);
                setPitchOfNotes (c.store, targets, c.copiedPitch);
            }
            break;
        // Copy and cut take the whole selection, and fall back to the clicked note only when
        // nothing is selected.
        case copy: copyNotesToClipboard (c, c.selection.selectedNoteIds.empty() ? std::set<int> { noteId } : c.selection.selectedNoteIds); break;
        case cut: cutNotesToClipboard (c, c.selection.selectedNoteIds.empty() ? std::set<int> { noteId } : c.selection.selectedNoteIds); break;
        case paste: pasteClipboardAtMarker (c); break;
        case editChop:
        case chop: selectOnly (c, noteId); call (c.seams.showChopDialog); break;
        case bakeChop: bakeChopOf (c, noteId); break;
        case deleteChop:
            settlePreviewsBesideLfo (c, { noteId });
            c.store.pushUndoSnapshot();
            c.store.clearChop (noteId);
            break;
        case alignNoteOn:
            settlePreviewsOf (c, targets);
            c.store.pushUndoSnapshot();
            for (int id : targets)
                c.store.normalizePitchOffset (id);
            break;
        case convertToMidi: convertToStandardMidi (c, targets); break;
        default: break; // setPitch and changeDesign open windows the piano roll owns
    }
}

// Runs the chosen row of the menu for several notes. All rows work on the selection, so the
// clicked note's id is ignored. Rows that only call a seam push no undo snapshot here.
void handleMultiNoteMenuResult (RollEditContext& c, int, int result)
{
    using namespace MultiNoteMenuItem;
    switch (result)
    {
        case deleteNotes: deleteSelectedNotes (c); break;
        case arpeggiate: call (c.seams.showArpDialog); break;
        case join: call (c.seams.joinNotes); break;
        case tune: call (c.seams.showTuneNotesDialog); break;
        case ghost: setGhostOfSelection (c); break;
        case simplify: call (c.seams.showSimplifyPitchDialog); break;
        case resetColour: resetColourOf (c, c.selection.selectedNoteIds); break;
        case unison: call (c.seams.showUnisonDialog); break;
        case flipVertical: call (c.seams.flipSelectedNotesVertically); break;
        case flipHorizontal: call (c.seams.reverseSelectedNotes); break;
        case strum: call (c.seams.showStrumDialog); break;
        case copy: copyNotesToClipboard (c, c.selection.selectedNoteIds); break;
        case cut: cutNotesToClipboard (c, c.selection.selectedNoteIds); break;
        case paste: pasteClipboardAtMarker (c); break;
        case chop: call (c.seams.showChopDialog); break;
        case convertToMidi: convertToStandardMidi (c, c.selection.selectedNoteIds); break;
        default: break; // setPitch and changeDesign open windows the piano roll owns
    }
}

// Result 1 turns the ghost back into a normal note and selects it alone; result 2 deletes it and
// takes it out of the selection. Other results, such as 0 for a dismissed menu, settle nothing and
// change nothing.
void handleGhostPopupResult (RollEditContext& c, int noteId, int result)
{
    if (result == 1 || result == 2)
        settlePreviewsBesideLfo (c, { noteId });
    if (result == 1)
    {
        c.store.pushUndoSnapshot();
        c.store.setGhosted (noteId, false);
        c.selection.selectedNoteId = noteId;
        c.selection.selectedNoteIds = { noteId };
    }
    else if (result == 2)
    {
        c.store.pushUndoSnapshot();
        c.store.removeNote (noteId);
        if (c.selection.selectedNoteId == noteId)
            c.selection.selectedNoteId = -1;
        c.selection.selectedNoteIds.erase (noteId);
    }
}

// Runs the chosen row of the pitch point menu. The rows that delete, copy or paste go through
// settlePreviewsOfPoints and use only the points it returns.
void handlePointMenuResult (RollEditContext& c, const PitchPointKeys& points, int result, int menuNoteId)
{
    using namespace PointMenuItem;
    switch (result)
    {
        case deletePoints: deletePitchPoints (c, settlePreviewsOfPoints (c.store, c.seams, points)); break;
        case copyPitch:
            // A copy carries nothing of a preview past its Cancel: the point as the document keeps it.
            if (const auto kept = settlePreviewsOfPoints (c.store, c.seams, points); ! kept.empty())
            {
                // The pairs are ordered by note id and then by index, so with several points
                // chosen the pitch comes from the earliest point of the note with the lowest id.
                const auto [id, index] = *kept.begin();
                if (const auto note = c.store.findNote (id); note != nullptr && index >= 0 && index < (int) note->pitchPoints.size())
                    c.copiedPitch = note->noteNumber + note->pitchPoints[(size_t) index].value;
            }
            break;
        case pastePitch:
            if (c.copiedPitch >= 0.0)
            {
                const auto kept = settlePreviewsOfPoints (c.store, c.seams, points);
                if (kept.empty())
                    break;
                // One snapshot for all the points, pushed only once some are known to remain. Each
                // point keeps its time and takes the copied pitch relative to its own note's
                // number.
                c.store.pushUndoSnapshot();
                for (const auto& [id, index] : kept)
                {
                    const auto note = c.store.findNote (id);
                    if (note == nullptr || index < 0 || index >= (int) note->pitchPoints.size())
                        continue;
                    const double time = note->pitchPoints[(size_t) index].time;
                    const int number = note->noteNumber;
                    c.store.movePitchPoint (id, index, time, c.copiedPitch - number);
                }
            }
            break;
        case tunePoints: call (c.seams.showTunePointsDialog); break;
        case simplifyPoints:
            if (c.seams.showSimplifyPointsDialog)
                c.seams.showSimplifyPointsDialog (menuNoteId, selectedPitchPoints (c.store, points));
            break;
        case addLfo:
            // The range is worked out again from the point keys, and the dialog opens only if
            // these points still offer one.
            if (const auto lfoRange = pointMenuLfoRange (selectedPitchPoints (c.store, points));
                lfoRange.offered && c.seams.showPitchLfoDialog)
            {
                LfoOpenRequest r;
                r.noteId = lfoRange.noteId;
                r.fromPoint = lfoRange.fromIndex;
                r.toPoint = lfoRange.toIndex;
                c.seams.showPitchLfoDialog (r);
            }
            break;
        default: break; // setPitch opens a window the piano roll owns
    }
}

void handleToolsMenuResult (RollEditContext& c, bool& tripletGrid, int result)
{
    using namespace ToolsMenuItem;
    switch (result)
    {
        case quadGrid: tripletGrid = false; break;
        // The enumerator needs its full name, because the parameter `tripletGrid` hides it inside
        // this function.
        case ToolsMenuItem::tripletGrid: tripletGrid = true; break;
        case ramp: call (c.seams.showRampDialog); break;
        case strum: call (c.seams.showStrumDialog); break;
        case joinSettings: call (c.seams.showJoinSettingsDialog); break;
        case lfo:
            // If only the primary note is set, it is first made the selection. The dialog takes a
            // single note, so of several selected ones it opens on the one with the lowest id.
            if (c.selection.selectedNoteIds.empty() && c.selection.selectedNoteId >= 0)
                c.selection.selectedNoteIds.insert (c.selection.selectedNoteId);
            if (! c.selection.selectedNoteIds.empty())
                openLfoWithEndPoints (c, *c.selection.selectedNoteIds.begin(), c.selection.selectedPointKeys);
            break;
        case chop: call (c.seams.showChopDialog); break;
        case unison: call (c.seams.showUnisonDialog); break;
        case unghostAll:
            c.store.pushUndoSnapshot();
            for (const auto& n : c.store.getNotes())
                if (n.ghosted)
                    c.store.setGhosted (n.id, false);
            break;
        case rhythmGate: call (c.seams.showRhythmDialog); break;
        default: break;
    }
}

// The indices, in the lane's curve as now shown, of the points that open previews have put there.
// It must be asked before the previews are settled, as it reads them from the store.
std::set<int> lfoPreviewPointsIn (const NoteStore& store, int noteId, ExpressionKind kind)
{
    const auto note = store.findNote (noteId);
    if (note == nullptr)
        return {};
    std::set<int> preview;
    for (const auto* owner : store.previewOwners())
    {
        const auto edit = store.previewEdit (owner);
        // Only previews that changed this note by a splice into this very lane count; others are
        // passed over.
        const auto changed = edit.changed.find (noteId);
        if (changed == edit.changed.end() || ! changed->second.splice.has_value() || changed->second.splice->expression != kind)
            continue;
        const auto& splice = *changed->second.splice;
        // The splice covers `count` points starting at `at`: 2 and 3 give 2, 3 and 4. These number
        // the curve that preview wrote, so they are then matched by place to the curve shown.
        std::set<int> own;
        for (int i = splice.at; i < splice.at + splice.count; ++i)
            own.insert (i);
        for (const int i : pointsAtTheSamePlaces (changed->second.written.expressionPoints (kind), own, note->expressionPoints (kind)))
            preview.insert (i);
    }
    return preview;
}

// The lane counterpart of settlePreviewsOfPoints, for one note and one expression curve. It
// returns the pressed points' indices in the settled curve, without those that exist no longer.
std::set<int> settlePreviewsOfLanePoints (NoteStore& store, const RollDialogSeams& seams, int noteId, ExpressionKind kind,
                                          const std::set<uint32_t>& keys)
{
    const auto note = store.findNote (noteId);
    if (note == nullptr)
        return {};

    // The shown curve and the pressed indices are taken before settling, so that the points can be
    // matched by place afterwards.
    const auto shown = note->expressionPoints (kind);
    const auto indices = selectedCurvePoints (shown, keys);

    const auto preview = lfoPreviewPointsIn (store, noteId, kind);
    // Pressing a point that a preview put there closes the note's dialogs, since the edit would
    // land on the preview itself. Otherwise the milder settling is enough, and the LFO dialogs may
    // stay open.
    const bool ownPointPressed = std::any_of (indices.begin(), indices.end(), [&preview] (int i) { return preview.count (i) != 0; });
    if (ownPointPressed && seams.settlePreviewsOf)
        seams.settlePreviewsOf ({ noteId }, nullptr);
    else if (seams.settleBesideLfo)
        seams.settleBesideLfo ({ noteId });

    const auto now = store.findNote (noteId);
    return now != nullptr ? pointsAtTheSamePlaces (shown, indices, now->expressionPoints (kind)) : std::set<int> {};
}

// Runs the chosen row of a lane point's menu: 1 deletes the pressed points, 2 copies a value, 3
// pastes it and 4 opens the LFO dialog. Lane kinds outside 1 to 3 are refused. A negative
// clipboard value means nothing has been copied, so a paste then does nothing.
void handleExpressionPointPopupResult (NoteStore& store,
                                       const std::function<void (int noteId, int laneKind, int fromPoint, int toPoint)>& showExpressionLfoDialog,
                                       const SettleCurvePoints& settlePoints,
                                       int noteId, int laneKind, const std::set<uint32_t>& pressed, double& laneValueClipboard,
                                       std::set<uint32_t>& lanePointSelection, int& lanePointSelectionNote, int result)
{
    const auto shown = store.findNote (noteId);
    if (laneKind < 1 || laneKind > 3 || shown == nullptr)
        return;

    if (result == 4)
    {
        // This row settles nothing, so its indices are those of the curve as shown. The LFO needs
        // at least two points and runs from the first pressed one to the last, whatever lies
        // unpressed between them.
        const auto range = selectedCurvePoints (shown->expressionPoints ((ExpressionKind) (laneKind - 1)), pressed);
        if (range.size() >= 2 && showExpressionLfoDialog)
            showExpressionLfoDialog (noteId, laneKind, *range.begin(), *range.rbegin());
        return;
    }
    if (result < 1 || result > 3 || (result == 3 && laneValueClipboard < 0.0))
        return;

    // The points as the document keeps them: a point only a preview showed is read and written
    // no more.
    const auto indices = settlePoints ? settlePoints (pressed)
                                      : selectedCurvePoints (shown->expressionPoints ((ExpressionKind) (laneKind - 1)), pressed);
    // Looked up again because settling may have changed the note. The edits below are made on a
    // copy and written back as a whole curve.
    const auto found = store.findNote (noteId);
    if (found == nullptr || indices.empty())
        return;
    auto note = *found;
    auto& curve = curveOf (note, laneKind);
    const auto kind = (ExpressionKind) (laneKind - 1);

    if (result == 1)
    {
        // A lane curve keeps at least two points, so with two or fewer nothing is deleted and no
        // undo step is made.
        if (curve.size() <= 2)
            return;
        store.pushUndoSnapshot();
        // Erasing from the highest index down keeps the lower ones valid. The size is checked each
        // time: with all four points of a curve pressed, 3 and 2 go and then it stops, leaving 0
        // and 1.
        for (auto it = indices.rbegin(); it != indices.rend(); ++it)
            if (*it >= 0 && *it < (int) curve.size() && curve.size() > 2)
                curve.erase (curve.begin() + *it);
        store.setExpressionPoints (noteId, kind, curve);
        lanePointSelection.clear();
        lanePointSelectionNote = -1;
    }
    else if (result == 2)
    {
        // Copies the value of the earliest pressed point; the document isn't changed, so there is
        // no snapshot.
        if (*indices.begin() >= 0 && *indices.begin() < (int) curve.size())
            laneValueClipboard = curve[(size_t) *indices.begin()].value;
    }
    else
    {
        store.pushUndoSnapshot();
        for (int i : indices)
            if (i >= 0 && i < (int) curve.size())
                curve[(size_t) i].value = laneValueClipboard;
        store.setExpressionPoints (noteId, kind, curve);
    }
}
