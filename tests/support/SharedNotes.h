#pragma once

#include "engine/NoteSequence.h"

#include <memory>
#include <vector>

// Plain notes as the shared, unchangeable notes a note store hands out (a copy of each).
inline SharedNoteList sharedNotesOf (const std::vector<NoteData>& notes)
{
    SharedNoteList shared;
    shared.reserve (notes.size());
    for (const auto& note : notes)
        shared.push_back (std::make_shared<const NoteData> (note));
    return shared;
}
