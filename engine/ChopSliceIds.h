#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

// The ids that the slices of chopped notes play under. The renderer matches its voices by id,
// so in every playback list no two slices share an id, no slice has a note's id (slices take
// negative ids, the store's notes positive ones), and a note's slices keep their ids from one
// list to the next while the note keeps its id and does not gain slices: edits of other notes,
// or of this note's curves, leave a sounding slice sounding. This holds for any number of slices
// and any note id: each chopped note gets a block of ids of its own, handed out downwards from -1.
class ChopSliceIds
{
public:
    // Starts a new playback list that holds `slices` slices in all. Returns true when the ids
    // handed out so far were given up to make room (after about two thousand million of them),
    // so that slices built before carry stale ids and must be built again.
    bool beginList (size_t slices);

    // The id of the first slice of the note with id `noteId` cut into `count` slices; its slice
    // i has the id (first - i). Call once per chopped note of the list, between beginList and
    // endList.
    int32_t firstSliceId (int32_t noteId, size_t count);

    // Forgets the notes that the list just built does not hold.
    void endList();

private:
    struct Block
    {
        int64_t first = -1;
        size_t count = 0;
        bool inList = false;
    };

    std::unordered_map<int32_t, Block> blocks; // by note id
    int64_t nextFree = -1;                     // the highest id not yet handed out
};
