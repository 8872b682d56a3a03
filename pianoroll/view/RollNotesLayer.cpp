#include "pianoroll/view/RollPainting.h"

#include <cmath>
#include <unordered_map>

namespace
{
// More changed notes than this in one paint draw the whole layer again: one pass over every note
// costs less than clipping to that many places.
constexpr size_t maxChangedNotes = 96;

// Past this many pixels of scrolling the picture takes the scrolled view as its own, so the
// notes' coordinates stay small.
constexpr int maxShift = 4096;

// The context the layer draws its picture in: the anchor's view, the note area where the
// picture's content now lies in it, and the notes' bounds to skip what the clip leaves out.
RollPaintContext pictureContext (const RollPaintContext& c, const RollNotesLayer& layer)
{
    RollPaintContext d = c;
    d.geometry = layer.anchor;
    d.noteView = c.geometry.noteArea().translated ((float) layer.shift.x, (float) layer.shift.y);
    d.noteBounds = &layer.bounds;
    return d;
}

// Starts the picture afresh in the current view: every note is taken and the whole note area
// is to be drawn.
void restart (RollNotesLayer& layer, const RollPaintContext& c, const SharedNoteList& notes, juce::RectangleList<int>& dirty)
{
    const auto& geo = c.geometry;
    if (layer.picture.getWidth() != geo.width || layer.picture.getHeight() != geo.height)
        layer.picture = juce::Image (juce::Image::ARGB, geo.width, geo.height, true, juce::SoftwareImageType());
    else
        layer.picture.clear (layer.picture.getBounds()); // the note area may have been larger

    layer.anchor = geo;
    layer.shift = {};
    layer.notes = notes;
    layer.looks.resize (notes.size());
    layer.bounds.resize (notes.size());
    const auto drawing = pictureContext (c, layer);
    for (size_t i = 0; i < notes.size(); ++i)
    {
        layer.looks[i] = rollNoteLook (c, *notes[i]);
        layer.bounds[i] = rollNoteBounds (drawing, *notes[i]);
    }
    dirty.clear();
    dirty.add (geo.noteArea().toNearestInt());
}

// Moves the picture with the view in whole pixels and marks the strips that came into view.
// False when the view moved too far for any of the picture to stay.
bool scroll (RollNotesLayer& layer, const RollPaintContext& c, juce::RectangleList<int>& dirty)
{
    const auto& geo = c.geometry;
    const auto area = geo.noteArea().toNearestInt();
    const juce::Point<int> shift ((int) std::lround (((double) geo.scrollBeat - layer.anchor.scrollBeat) * geo.pixelsPerBeat()),
                                  (int) std::lround (((double) geo.scrollRow - layer.anchor.scrollRow) * geo.rowHeight()));
    const auto move = shift - layer.shift;
    if (move.isOrigin())
        return true;
    if (std::abs (move.x) >= area.getWidth() || std::abs (move.y) >= area.getHeight())
        return false;

    layer.picture.moveImageSection (area.getX() + std::max (0, -move.x), area.getY() + std::max (0, -move.y),
                                    area.getX() + std::max (0, move.x), area.getY() + std::max (0, move.y),
                                    area.getWidth() - std::abs (move.x), area.getHeight() - std::abs (move.y));
    if (move.x > 0)
        dirty.add (area.withLeft (area.getRight() - move.x));
    else if (move.x < 0)
        dirty.add (area.withWidth (-move.x));
    if (move.y > 0)
        dirty.add (area.withTop (area.getBottom() - move.y));
    else if (move.y < 0)
        dirty.add (area.withHeight (-move.y));

    // Where a note's drawing depends on the view's edges, what the picture holds there is out of
    // date: a note that came into view or left it over an edge, a name kept at the left edge.
    if (move.x != 0)
    {
        const auto edges = [&] (int edge)
        {
            return juce::Range<float>::between ((float) (edge + layer.shift.x), (float) (edge + shift.x));
        };
        const auto drawing = pictureContext (c, layer);
        for (size_t i = 0; i < layer.notes.size(); ++i)
        {
            const auto changed = rollNoteEdgeChange (drawing, *layer.notes[i], layer.bounds[i], edges (area.getX()),
                                                     edges (area.getRight()));
            if (! changed.isEmpty())
                dirty.add (changed - shift);
        }
    }
    layer.shift = shift;

    // Far from the anchor, the scrolled view becomes the anchor; the notes keep their pixels.
    if (std::abs (shift.x) > maxShift || std::abs (shift.y) > maxShift)
    {
        layer.anchor.scrollBeat = (float) (layer.anchor.scrollBeat + shift.x / (double) geo.pixelsPerBeat());
        layer.anchor.scrollRow = (float) (layer.anchor.scrollRow + shift.y / (double) geo.rowHeight());
        for (auto& b : layer.bounds)
            b = b - shift;
        layer.shift = {};
    }
    return true;
}

// Takes the new notes and looks, marking where notes appeared, went or changed their look, old
// place and new. False when so much changed (or the notes changed their order) that drawing
// everything costs less.
bool takeChanges (RollNotesLayer& layer, const RollPaintContext& c, const SharedNoteList& notes, juce::RectangleList<int>& dirty)
{
    const auto selectionKey = rollNotesSelectionKey (c);
    const bool sameNotes = notes.size() == layer.notes.size()
                           && std::equal (notes.begin(), notes.end(), layer.notes.begin(),
                                          [] (const SharedNote& a, const SharedNote& b) { return a.get() == b.get(); });
    if (sameNotes && selectionKey == layer.selectionKey)
        return true;
    layer.selectionKey = selectionKey;

    const auto drawing = pictureContext (c, layer);
    std::vector<juce::Rectangle<int>> changed;
    const auto mark = [&] (juce::Rectangle<int> bounds) { changed.push_back (bounds - layer.shift); };

    std::vector<uint64_t> looks (notes.size());
    std::vector<juce::Rectangle<int>> bounds (notes.size());
    if (sameNotes)
    {
        for (size_t i = 0; i < notes.size(); ++i)
        {
            looks[i] = rollNoteLook (c, *notes[i]);
            bounds[i] = layer.bounds[i];
            if (looks[i] != layer.looks[i])
            {
                mark (layer.bounds[i]);
                bounds[i] = rollNoteBounds (drawing, *notes[i]);
                mark (bounds[i]);
            }
        }
    }
    else
    {
        std::unordered_map<const NoteData*, size_t> before;
        before.reserve (layer.notes.size());
        for (size_t i = 0; i < layer.notes.size(); ++i)
            before.emplace (layer.notes[i].get(), i);

        // Notes both pictures hold must keep their order: the later one is drawn over the other.
        size_t lastKept = 0;
        bool firstKept = true;
        for (size_t i = 0; i < notes.size(); ++i)
        {
            looks[i] = rollNoteLook (c, *notes[i]);
            const auto found = before.find (notes[i].get());
            if (found == before.end())
            {
                bounds[i] = rollNoteBounds (drawing, *notes[i]);
                mark (bounds[i]);
                continue;
            }
            const size_t j = found->second;
            if (! firstKept && j < lastKept)
                return false;
            firstKept = false;
            lastKept = j;
            before.erase (found);

            bounds[i] = layer.bounds[j];
            if (looks[i] != layer.looks[j])
            {
                mark (layer.bounds[j]);
                bounds[i] = rollNoteBounds (drawing, *notes[i]);
                mark (bounds[i]);
            }
        }
        for (const auto& gone : before)
            mark (layer.bounds[gone.second]);
    }

    if (changed.size() > 2 * maxChangedNotes)
        return false;
    for (const auto& r : changed)
        dirty.add (r);
    layer.notes = notes;
    layer.looks = std::move (looks);
    layer.bounds = std::move (bounds);
    return true;
}
} // namespace

void paintRollNotes (juce::Graphics& g, const RollPaintContext& c)
{
    // While the playhead reveals the notes the layer changes with every paint.
    const auto& geo = c.geometry;
    const bool revealing = c.appearance.revealMode && c.transport.isPlaying;
    if (c.cache == nullptr || c.sharedNotes == nullptr || revealing || geo.width <= 0 || geo.height <= 0)
    {
        paintRollNotesLayer (g, c);
        return;
    }

    auto& layer = c.cache->notesLayer;
    const auto& notes = *c.sharedNotes;
    const auto frameKey = rollNotesFrameKey (c);

    juce::RectangleList<int> dirty;
    const bool kept = layer.drawn && layer.frameKey == frameKey && layer.picture.getWidth() == geo.width
                      && layer.picture.getHeight() == geo.height && scroll (layer, c, dirty)
                      && takeChanges (layer, c, notes, dirty);
    if (! kept)
    {
        restart (layer, c, notes, dirty);
        layer.frameKey = frameKey;
        layer.selectionKey = rollNotesSelectionKey (c);
        layer.drawn = true;
    }

    dirty.clipTo (geo.noteArea().toNearestInt());
    if (! dirty.isEmpty())
    {
        if (kept)
            for (const auto& r : dirty)
                layer.picture.clear (r);
        juce::Graphics pg (layer.picture);
        pg.reduceClipRegion (dirty);
        pg.addTransform (juce::AffineTransform::translation ((float) -layer.shift.x, (float) -layer.shift.y));
        paintRollNotesLayer (pg, pictureContext (c, layer));
    }

    g.setOpacity (1.0f); // an image is drawn at the current colour's opacity
    g.drawImageAt (layer.picture, 0, 0);
}
