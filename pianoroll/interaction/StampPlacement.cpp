#include "pianoroll/interaction/StampPlacement.h"

#include "generators/Arpeggiator.h"
#include "generators/StampChords.h"

std::vector<int> placeStampChord (NoteStore& store, const RollViewValues& view, StampPlacementSettings& s,
                                  double beat, int note, float releaseX, double& defaultNoteLength,
                                  EditSelection& selection)
{
    const double end = std::max (0.0, view.snapBeat (view.xToBeat (releaseX), false));
    double length = end - beat;
    if (length < 0.2)
        length = s.lengthBeats;

    store.pushUndoSnapshot();
    const auto intervals = invertChordIntervals (s.intervals, s.inversion);
    selection.selectedNoteIds.clear();
    selection.selectedNoteId = -1;

    int root = note, bass = -1;
    const bool chord = intervals.size() > 1;
    if (s.bass && chord)
    {
        bass = view.snapNote (juce::jlimit (0, 127, root));
        root += 12;
    }

    std::vector<int> ids;
    auto add = [&] (int number, double start, double len, int velocity)
    {
        const int id = store.createNote (number, start, len);
        if (id < 0)
            return;
        store.setVelocity (id, velocity);
        ids.push_back (id);
        selection.selectedNoteIds.insert (id);
        if (selection.selectedNoteId == -1)
            selection.selectedNoteId = id;
    };

    if (s.arpEnabled && chord)
    {
        static const double rates[] = { 4.0, 2.0, 1.0, 0.5, 0.25, 0.125, 0.0625 };
        NoteList source;
        auto sourceNote = [&] (int number)
        {
            NoteData n;
            n.noteNumber = number;
            n.startBeat = beat;
            n.lengthBeats = length;
            n.velocity = 100;
            source.push_back (n);
        };
        if (bass >= 0 && s.includeBassInArp)
            sourceNote (bass);
        for (int i : intervals)
            sourceNote (view.snapNote (juce::jlimit (0, 127, root + i)));
        for (const auto& n : arpeggiate (source, rates[juce::jlimit (0, 6, s.arpRateIndex)], s.arpTiming, s.arpGate, s.arpPattern, 42))
            add (n.noteNumber, n.startBeat, n.lengthBeats, n.velocity);
        if (bass >= 0 && ! s.includeBassInArp)
            add (bass, beat, length, 100);
    }
    else
    {
        for (int i : intervals)
            add (view.snapNote (juce::jlimit (0, 127, root + i)), beat, length, 100);
        if (bass >= 0)
            add (bass, beat, length, 100);
    }

    s.lengthBeats = length;
    defaultNoteLength = length;
    return ids;
}
