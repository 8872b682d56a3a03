/*
 * Works out a strum of selected notes and turns it into changed copies of them. strumMoves picks
 * the notes, puts them in order and gives each a new start and length; strummedNotes applies those
 * moves to copies; applyQuickStrum hands the copies to the store as one step. The store is not
 * touched before that last call, so the same notes and settings, seed included, give the same
 * result however often they are worked out.
 */
#include "transforms/Strum.h"

#include "engine/Curves.h"
#include "engine/NoteStoreEditing.h"
#include "transforms/PreviewInPlace.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
constexpr double shortestStrummedNote = 1.0 / 32.0;
}

double uniformFromTwister (std::mt19937& generator)
{
    // The standard library's distributions are free to combine the outputs differently; this
    // keeps the offsets the same on every platform and in every run with one seed.
    const double a = (double) generator();
    // The second draw supplies the upper 32 bits of the 53 and the first its top 21. The draws
    // stand in separate statements because their order is part of the result: swapped, a seed
    // would give other offsets.
    const double b = (double) generator();
    return (b * 2097152.0 + std::floor (a / 2048.0)) / 9007199254740992.0;
}

std::vector<StrumMove> strumMoves (const NoteList& notes, const std::set<int>& selectedIds, const StrumSettings& settings)
{
    std::vector<StrumMove> moves;
    // Written as a negated comparison so that an amount that is not a number also ends here.
    if (selectedIds.empty() || ! (settings.amount >= 0.001))
        return moves;

    struct Entry
    {
        int id, noteNumber;
        double start, length;
    };
    std::vector<Entry> entries;
    for (const auto& n : notes)
        if (selectedIds.count (n.id) != 0)
            entries.push_back ({ n.id, n.noteNumber, n.startBeat, n.lengthBeats });
    // Besides having nothing to spread, a single note would make the division by n - 1 below a
    // division by zero.
    if (entries.size() < 2)
        return moves;

    // Every value other than 0 and 1 counts as 2, random. The entries then keep the order of the
    // note list, which decides which note gets which draw.
    const int direction = settings.direction == 0 || settings.direction == 1 ? settings.direction : 2;
    // The sort is stable, so notes of equal pitch keep their list order and still get successive
    // offsets.
    if (direction == 0)
        std::stable_sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.noteNumber < b.noteNumber; });
    else if (direction == 1)
        std::stable_sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.noteNumber > b.noteNumber; });

    std::mt19937 generator ((std::mt19937::result_type) (uint32_t) settings.seed);
    const size_t n = entries.size();
    for (size_t i = 0; i < n; ++i)
    {
        double offset = 0.0;
        if (direction == 2)
            offset = uniformFromTwister (generator) * settings.amount;
        else
        {
            // Three notes and an amount of 0.5 give f = 0, 0.5 and 1, so without a curve the
            // offsets are 0, 0.25 and 0.5 beats.
            double f = (double) i / (double) (n - 1);
            // Curve values run from -1 for no delay to 0 for the whole amount; the clamp holds
            // anything outside that range.
            if (! settings.curve.empty())
                f = std::clamp (evaluatePitchCurve (settings.curve, f) + 1.0, 0.0, 1.0);
            offset = f * settings.amount;
        }

        const auto& e = entries[i];
        StrumMove move { e.id, e.start + offset, e.length };
        if (settings.keepEnds)
        {
            // The end stays: a note too short for the whole offset starts as late as it can.
            const double latest = std::max (0.0, e.length - shortestStrummedNote);
            // A note of 0.25 beats with an offset of 0.5 moves by only 0.21875 and keeps 0.03125.
            // One of 1/32 beat or less does not move at all.
            const double shift = std::min (offset, latest);
            move.startBeat = e.start + shift;
            move.lengthBeats = e.length - shift;
        }
        moves.push_back (move);
    }
    return moves;
}

NoteList strummedNotes (const NoteList& notes, const std::set<int>& selectedIds, const StrumSettings& settings)
{
    // The pointers lead into the caller's list, which stays unchanged during the call. The ids of
    // the moves come from that same list, so the lookup below always finds its note.
    std::map<int, const NoteData*> byId;
    for (const auto& n : notes)
        byId.emplace (n.id, &n);

    NoteList out;
    for (const auto& move : strumMoves (notes, selectedIds, settings))
    {
        NoteData moved = *byId.at (move.id);
        if (settings.keepEnds)
            trimKeepingBeats (moved, move.startBeat, move.lengthBeats);
        else
            moved.startBeat = std::max (0.0, move.startBeat);
        out.push_back (std::move (moved));
    }
    return out;
}

CurveChangeKind strumChangeKind (const StrumSettings& settings) noexcept
{
    return settings.keepEnds ? CurveChangeKind::trim : CurveChangeKind::move;
}

bool applyQuickStrum (NoteStore& store, const NoteList& notes, const std::set<int>& selectedIds, const StrumSettings& settings)
{
    return writeNotesAsOneStep (store, strummedNotes (notes, selectedIds, settings), strumChangeKind (settings));
}
