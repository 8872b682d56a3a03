/*
 * Turns the stamp tool's chord settings into notes and writes them to the note store.
 * stampChordNotes works out the notes without changing anything; placeStampChord takes the drag's
 * length, calls it, then stores and selects the result. The settings are also written to, since
 * the placed length is remembered for the next click.
 */
#include "pianoroll/interaction/StampPlacement.h"

#include "generators/Arpeggiator.h"
#include "generators/StampChords.h"
#include "pianoroll/interaction/StampPreview.h"

std::vector<StampNote> stampChordNotes (const StampPlacementSettings& s, int root, double start, double length,
                                        const std::function<int (int)>& snapNoteToScale)
{
    const auto intervals = invertChordIntervals (s.intervals, s.inversion);
    const auto voicing = voiceStampChord (root, intervals, s.bass, snapNoteToScale);
    // A single-note chord has nothing to arpeggiate, so it is placed held even with the arp on.
    const bool chord = intervals.size() > 1;

    std::vector<StampNote> out;
    if (s.arpEnabled && chord)
    {
        NoteList source;
        auto sourceNote = [&] (int number)
        {
            NoteData n;
            n.noteNumber = number;
            n.startBeat = start;
            n.lengthBeats = length;
            n.velocity = 100;
            source.push_back (n);
        };
        // The bass goes in first, so a pattern that keeps the source order starts on it.
        if (voicing.bass >= 0 && s.includeBassInArp)
            sourceNote (voicing.bass);
        for (int n : voicing.notes)
            sourceNote (n);
        for (const auto& n : arpeggiate (source, stampArpDivisionBeats (s.arpRateIndex), s.arpTiming, s.arpGate, s.arpPattern, 42))
            out.push_back ({ n.noteNumber, n.startBeat, n.lengthBeats, StampNote::Role::arpeggio });
        if (voicing.bass >= 0 && ! s.includeBassInArp)
            out.push_back ({ voicing.bass, start, length, StampNote::Role::bass });
    }
    else
    {
        for (int n : voicing.notes)
            out.push_back ({ n, start, length, StampNote::Role::chord });
        if (voicing.bass >= 0)
            out.push_back ({ voicing.bass, start, length, StampNote::Role::bass });
    }
    return out;
}

std::vector<int> placeStampChord (NoteStore& store, const RollViewValues& view, StampPlacementSettings& s,
                                  double beat, int note, float releaseX, double& defaultNoteLength,
                                  EditSelection& selection)
{
    const double end = std::max (0.0, view.snapBeat (view.xToBeat (releaseX), false));
    double length = end - beat;
    // Pressed at 4 and released at 4.1, the drag is 0.1 beat and the remembered length is used. A
    // drag to the left gives a negative length and ends here too.
    if (length < 0.2)
        length = s.lengthBeats;

    const auto snap = [&view] (int n) { return view.snapNote (n); };
    const auto notes = stampChordNotes (s, note, beat, length, snap);

    // Taken before the first note is added, so one undo removes the whole chord.
    store.pushUndoSnapshot();
    selection.selectedNoteIds.clear();
    selection.selectedNoteId = -1;

    std::vector<int> ids;
    for (const auto& n : notes)
    {
        NoteData d;
        d.noteNumber = n.noteNumber;
        d.startBeat = n.startBeat;
        d.lengthBeats = n.lengthBeats;
        d.velocity = 100;
        const int id = store.addNote (d);
        ids.push_back (id);
        selection.selectedNoteIds.insert (id);
        // The first note added becomes the main selected one; in a held chord that is a chord
        // note, as the bass comes last.
        if (selection.selectedNoteId == -1)
            selection.selectedNoteId = id;
    }

    s.lengthBeats = length;
    defaultNoteLength = length;
    return ids;
}
