/*
 * Walks through time in equal steps, collects the notes sounding at each step and lets the pattern
 * pick one. The picking is driven by emitted, a running count that is not reset when the chord
 * changes, so a pattern carries on across chord changes and rests.
 */
#include "generators/Arpeggiator.h"

#include <algorithm>
#include <random>

NoteList arpeggiate (const NoteList& notes, double stepBeats, int noteType, double gate, int pattern, int seed)
{
    NoteList result;
    // Written as a negation so that a NaN step is refused along with zero and negative ones.
    if (notes.empty() || ! (stepBeats > 0.0))
        return result;

    double step = stepBeats;
    if (noteType == ArpNoteType::dotted)
        step *= 1.5;
    else if (noteType == ArpNoteType::triplet)
        step *= 0.6666666666666666;
    const double gated = step * gate;

    double lo = notes.front().startBeat;
    double hi = notes.front().startBeat + notes.front().lengthBeats;
    for (const auto& n : notes)
    {
        lo = std::min (lo, n.startBeat);
        hi = std::max (hi, n.startBeat + n.lengthBeats);
    }

    // candidates points into this sorted copy, so it must not change during the walk.
    NoteList sorted (notes);
    std::stable_sort (sorted.begin(), sorted.end(),
                      [] (const NoteData& a, const NoteData& b) { return a.noteNumber < b.noteNumber; });

    std::mt19937 random ((std::mt19937::result_type) (uint32_t) seed);
    int emitted = 0;
    const double len = std::max (0.01, gated);
    std::vector<const NoteData*> candidates;
    candidates.reserve (sorted.size());

    for (double t = lo; t < hi - 0.001; t += step)
    {
        if (t + step == t)
            break; // a step too small to advance the time at this distance would never end
        candidates.clear();
        // The 0.001 absorbs rounding in the summed steps: a note starting at most that much after
        // t already counts, one ending within it no longer does.
        for (const auto& n : sorted)
            if (n.startBeat <= t + 0.001 && t + 0.001 < n.startBeat + n.lengthBeats)
                candidates.push_back (&n);

        if (candidates.empty())
            continue;

        const int m = (int) candidates.size();
        int index = 0;
        if (m > 1)
        {
            switch (pattern)
            {
                case ArpPattern::up:
                    index = emitted % m;
                    break;
                case ArpPattern::down:
                    index = m - 1 - emitted % m;
                    break;
                case ArpPattern::upDown:
                {
                    // The turning notes are counted once: four notes give a period of 6 and the
                    // indices 0, 1, 2, 3, 2, 1.
                    const int period = std::max (1, 2 * m - 2);
                    const int k = emitted % period;
                    index = k < m ? k : period - k;
                    break;
                }
                case ArpPattern::random:
                    // A plain remainder gives the same picks for a seed on every standard library,
                    // which a standard distribution would not promise.
                    index = (int) (random() % (uint32_t) m);
                    break;
                default:
                    index = 0;
                    break;
            }
            index = std::clamp (index, 0, m - 1);
        }

        const double length = std::min (hi - t, len);
        if (length < 0.01)
            continue;

        NoteData note;
        note.noteNumber = candidates[(size_t) index]->noteNumber;
        note.velocity = candidates[(size_t) index]->velocity;
        note.startBeat = t;
        note.lengthBeats = length;
        result.push_back (std::move (note));
        ++emitted;
    }
    return result;
}
