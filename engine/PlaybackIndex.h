#pragma once

#include "engine/NoteData.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class NoteSequence;

// Where the notes of one list lie in time and which id each has, in compact sorted arrays that
// the renderer searches instead of walking every note of the document: a block then costs what
// the notes near the play position cost, not what the whole document does.
//
// Built once per published document, on the thread that publishes it; read-only afterwards, so
// the audio thread reads it without a lock, an allocation or a first touch of its own. Answers
// match a walk of the list exactly: notes in list order, the first of several with one id.
class PlaybackIndex
{
public:
    PlaybackIndex() = default;
    explicit PlaybackIndex (const NoteSequence& notes);

    // The index of `notes` made from the index of an earlier list: where the two lists differ in
    // a few positions only (an edit), the earlier index is patched instead of rebuilt. Notes
    // count as unchanged where both lists hold the very same note object, so `before` must still
    // hold its notes.
    PlaybackIndex (const NoteSequence& notes, const NoteSequence& before, const PlaybackIndex& previous);

    // List position of the first note with this id; -1 when none has it.
    int firstWithId (int32_t id) const noexcept;

    // List positions, ascending, of the notes whose start lies in [from, to) (from <= start < to).
    // False, with nothing written, when there are more than `capacity` of them.
    bool startingIn (double from, double to, int* out, int capacity, int& count) const noexcept;

    // List positions, ascending, of the notes sounding at `beat` (start <= beat < start + length).
    // False, with nothing written, when there are more than `capacity` of them.
    bool soundingAt (double beat, int* out, int capacity, int& count) const noexcept;

private:
    void build (const NoteSequence& notes);
    void findLatestEnds();

    struct Span
    {
        double start;
        double end; // start + length, as the renderer computes it
        int32_t position;
    };

    struct IdEntry
    {
        int32_t id;
        int32_t position;
    };

    static bool startOrder (const Span& a, const Span& b) noexcept
    {
        return a.start < b.start || (a.start == b.start && a.position < b.position);
    }

    static bool idOrder (const IdEntry& a, const IdEntry& b) noexcept
    {
        return a.id < b.id || (a.id == b.id && a.position < b.position);
    }

    std::vector<Span> byStart;     // by start, then list position; notes without a start left out
    std::vector<double> latestEnd; // latestEnd[i]: the latest end among byStart[0..i]
    std::vector<IdEntry> byId;     // by id, then list position
    size_t noteCount = 0;
};
