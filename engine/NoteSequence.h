#pragma once

#include "engine/NoteData.h"

#include <cstddef>
#include <memory>
#include <vector>

class PlaybackIndex;

// Notes shared between document states: an edit copies only the notes it changes, so undo
// history and the audio thread's copy cost a pointer per unchanged note.
using SharedNote = std::shared_ptr<const NoteData>;
using SharedNoteList = std::vector<SharedNote>;

// A read-only view of notes held either by value (a NoteList) or shared (a SharedNoteList), so
// the renderer plays both the store's published snapshots and plain lists without copying.
// It points into the caller's list and must not outlive it. A list may come with the index of
// its notes, which lets the renderer find notes without walking the list.
class NoteSequence
{
public:
    NoteSequence() noexcept = default;
    NoteSequence (const NoteList& list, const PlaybackIndex* listIndex = nullptr) noexcept
        : values (list.data()), count (list.size()), playbackIndex (listIndex) {}
    NoteSequence (const SharedNoteList& list, const PlaybackIndex* listIndex = nullptr) noexcept
        : shared (list.data()), count (list.size()), playbackIndex (listIndex) {}

    size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }

    // The index built for exactly this list, or null.
    const PlaybackIndex* index() const noexcept { return playbackIndex; }

    const NoteData& operator[] (size_t index) const noexcept
    {
        return values != nullptr ? values[index] : *shared[index];
    }

    class Iterator
    {
    public:
        Iterator (const NoteSequence& s, size_t i) noexcept : sequence (&s), index (i) {}
        const NoteData& operator*() const noexcept { return (*sequence)[index]; }
        Iterator& operator++() noexcept { ++index; return *this; }
        bool operator!= (const Iterator& other) const noexcept { return index != other.index; }

    private:
        const NoteSequence* sequence;
        size_t index;
    };

    Iterator begin() const noexcept { return { *this, 0 }; }
    Iterator end() const noexcept { return { *this, count }; }

private:
    const NoteData* values = nullptr;
    const SharedNote* shared = nullptr;
    size_t count = 0;
    const PlaybackIndex* playbackIndex = nullptr;
};
