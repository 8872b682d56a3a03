/*
 * Translates point selections between stable keys and the curve indices that hold at this moment.
 * Both directions over pitch points first group the selection by note id, then look each note up
 * once through a finder, then convert that note's share with the same two curve functions that
 * lane curves use. The finder is a parameter, so a note sequence and the note store share one
 * conversion.
 */
#include "pianoroll/view/PointSelection.h"

#include "engine/NoteStore.h"

#include <map>

std::set<int> selectedCurvePoints (const PointList& curve, const std::set<uint32_t>& keys)
{
    std::set<int> indices;
    if (keys.empty())
        return indices;
    // Key 0 names no point, so such points stay unselected even if 0 is in `keys`.
    for (size_t i = 0; i < curve.size(); ++i)
        if (curve[i].key != 0 && keys.count (curve[i].key) != 0)
            indices.insert ((int) i);
    return indices;
}

std::set<uint32_t> curvePointKeys (const PointList& curve, const std::set<int>& indices)
{
    std::set<uint32_t> keys;
    for (const int i : indices)
        if (i >= 0 && i < (int) curve.size() && curve[(size_t) i].key != 0)
            keys.insert (curve[(size_t) i].key);
    return keys;
}

namespace
{
// Each note's share of a selection, by note id.
template <typename Item>
std::map<int, std::set<Item>> byNote (const std::set<std::pair<int, Item>>& items)
{
    std::map<int, std::set<Item>> shares;
    for (const auto& [id, item] : items)
        shares[id].insert (item);
    return shares;
}

// A note the finder cannot supply contributes nothing, so a selection that outlives its note
// simply shrinks.
template <typename FindNote>
std::set<std::pair<int, int>> pitchPointsOf (const PitchPointKeys& keys, FindNote&& find)
{
    std::set<std::pair<int, int>> points;
    for (const auto& [id, share] : byNote (keys))
        if (const NoteData* note = find (id))
            for (const int index : selectedCurvePoints (note->pitchPoints, share))
                points.insert ({ id, index });
    return points;
}

template <typename FindNote>
PitchPointKeys keysOf (const std::set<std::pair<int, int>>& points, FindNote&& find)
{
    PitchPointKeys keys;
    for (const auto& [id, share] : byNote (points))
        if (const NoteData* note = find (id))
            for (const uint32_t key : curvePointKeys (note->pitchPoints, share))
                keys.insert ({ id, key });
    return keys;
}

// Searches linearly at each call; the first note with the id wins.
auto inSequence (NoteSequence notes)
{
    return [notes] (int id) -> const NoteData*
    {
        for (const auto& n : notes)
            if (n.id == id)
                return &n;
        return nullptr;
    };
}

auto inStore (const NoteStore& store, SharedNote& held)
{
    return [&store, &held] (int id) -> const NoteData*
    {
        // `held` keeps the found note alive while the caller reads its curve. The next lookup
        // replaces it, so a returned pointer must not be kept across two calls.
        held = store.findNote (id);
        return held.get();
    };
}
} // namespace

std::set<std::pair<int, int>> selectedPitchPoints (NoteSequence notes, const PitchPointKeys& keys)
{
    return pitchPointsOf (keys, inSequence (notes));
}

std::set<std::pair<int, int>> selectedPitchPoints (const NoteStore& store, const PitchPointKeys& keys)
{
    SharedNote held;
    return pitchPointsOf (keys, inStore (store, held));
}

PitchPointKeys pitchPointKeys (const NoteStore& store, const std::set<std::pair<int, int>>& points)
{
    SharedNote held;
    return keysOf (points, inStore (store, held));
}
