#include "engine/DocumentPreview.h"

#include <algorithm>

namespace PreviewReverts
{
void removeNotes (SharedNoteList& notes, const std::set<int>& ids)
{
    if (ids.empty())
        return;
    notes.erase (std::remove_if (notes.begin(), notes.end(), [&ids] (const SharedNote& n) { return ids.count (n->id) != 0; }),
                 notes.end());
}

void putBackNotes (SharedNoteList& notes, const NoteList& originals)
{
    for (const auto& original : originals)
    {
        auto shared = std::make_shared<const NoteData> (original);
        const auto found = std::find_if (notes.begin(), notes.end(), [&original] (const SharedNote& n) { return n->id == original.id; });
        if (found != notes.end())
            *found = std::move (shared);
        else
            notes.push_back (std::move (shared));
    }
}

bool editNote (SharedNoteList& notes, int id, const std::function<bool (NoteData&)>& edit)
{
    const auto found = std::find_if (notes.begin(), notes.end(), [id] (const SharedNote& n) { return n->id == id; });
    if (found == notes.end())
        return false;
    auto copy = **found;
    if (! edit (copy))
        return false;
    *found = std::make_shared<const NoteData> (std::move (copy));
    return true;
}
} // namespace PreviewReverts
