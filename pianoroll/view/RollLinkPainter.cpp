/*
 * Draws what the piano roll shows of linked instances: their notes as translucent shapes in the
 * note area, a panel listing them, and the card that follows a merge drag. layoutLinkPanel turns
 * the instance summaries into rectangles, and paintRollLinkPanel paints from that layout.
 * linkRowEyeBounds and linkRowPreviewBounds cut a row into parts by the same fixed distances the
 * painter uses. The panel's previews and the merge card both go through paintMiniature, which
 * scales notes to fit a box. Nothing is kept between calls.
 */
#include "pianoroll/view/RollPainting.h"

#include "engine/Curves.h"
#include "ui/Fonts.h"

#include <cmath>

namespace
{
// A miniature of some notes: time across the box, pitch (curves included) up it.
void paintMiniature (juce::Graphics& g, const std::vector<const NoteData*>& notes, juce::Rectangle<float> box,
                     juce::Colour colour, float minThickness, float corner)
{
    if (notes.empty())
        return;

    double tMin = notes.front()->startBeat, tMax = tMin + notes.front()->lengthBeats;
    // The pitch range starts inverted, so the first note sets both ends. Curve points widen it by
    // their offset from the note in semitones: note 60 with points at 0 and +3 spans 60 to 63.
    double pMin = 127.0, pMax = 0.0;
    for (const auto* n : notes)
    {
        tMin = std::min (tMin, n->startBeat);
        tMax = std::max (tMax, n->startBeat + n->lengthBeats);
        pMin = std::min (pMin, (double) n->noteNumber);
        pMax = std::max (pMax, (double) n->noteNumber);
        for (const auto& p : n->pitchPoints)
        {
            pMin = std::min (pMin, n->noteNumber + p.value);
            pMax = std::max (pMax, n->noteNumber + p.value);
        }
    }
    // Written as a negation so that a NaN span is turned away along with a zero one; sx divides by
    // it.
    if (! (tMax > tMin))
        return;

    const float sx = box.getWidth() / (float) (tMax - tMin);
    // One row is added to the pitch span so the highest note has a full row to sit in. Notes 60
    // and 64 in a box 40 px high give 40 / 5 = 8 px a row: the top of note 60 lies 8 px above the
    // bottom, and that of note 64 at 40 px, the box's top.
    const float sy = box.getHeight() / (float) std::max (1.0, pMax - pMin + 1.0);
    const float bottom = box.getBottom();
    g.setColour (colour);

    for (const auto* n : notes)
    {
        const float nx = box.getX() + (float) (n->startBeat - tMin) * sx;
        const float nw = std::max (1.0f, (float) n->lengthBeats * sx);
        if (n->pitchPoints.empty())
        {
            // A flat note fills 0.8 of its row, which leaves a gap to the row below, but it stays
            // at least 1 px high when many rows share the box.
            const juce::Rectangle<float> r (nx, bottom - (float) (n->noteNumber - pMin + 1.0) * sy, nw, std::max (1.0f, 0.8f * sy));
            if (corner > 0.0f)
                g.fillRoundedRectangle (r, corner);
            else
                g.fillRect (r);
            continue;
        }
        const int m = std::max (8, (int) (nw / 2.0f));
        juce::Path path;
        for (int k = 0; k <= m; ++k)
        {
            const float x = nx + nw * (float) k / (float) m;
            // The extra 0.5 puts the line on the middle of its row, where a flat note adds 1.0 to
            // reach the row's top edge.
            const float y = bottom - (float) (n->noteNumber + evaluatePitchCurve (n->pitchPoints, (double) k / m) - pMin + 0.5) * sy;
            if (k == 0)
                path.startNewSubPath (x, y);
            else
                path.lineTo (x, y);
        }
        g.strokePath (path, juce::PathStrokeType (std::max (minThickness, 0.5f * sy), juce::PathStrokeType::curved,
                                                  juce::PathStrokeType::rounded));
    }
}
} // namespace

LinkPanelLayout layoutLinkPanel (int width, const std::vector<InstanceSummary>& summaries)
{
    LinkPanelLayout layout;
    int others = 0;
    for (const auto& s : summaries)
        others += s.isSelf ? 0 : 1;

    // One summary or none is treated as having no other instance to list. close and rows stay
    // empty, and paintRollLinkPanel takes the empty close box as its cue for the short message.
    if (summaries.size() <= 1)
    {
        layout.panel = { (float) width - 296.0f, 60.0f, 280.0f, 100.0f };
        layout.title = { layout.panel.getX() + 16.0f, 72.0f, 248.0f, 20.0f };
        return layout;
    }

    // Rows are 44 px high at a 48 px pitch. With two other instances the height is 2 * 48 + 60 =
    // 156, so the panel ends at y 216; the rows start at y 104 and 152 and end at 196, leaving 20
    // px below.
    layout.panel = { (float) width - 316.0f, 60.0f, 300.0f, (float) (others * 48 + 60) };
    layout.title = { layout.panel.getX() + 16.0f, 72.0f, 230.0f, 20.0f };
    layout.close = { layout.panel.getX() + 262.0f, 72.0f, 24.0f, 20.0f };
    float y = 104.0f;
    for (const auto& s : summaries)
    {
        if (s.isSelf)
            continue;
        layout.rows.push_back ({ s, { layout.panel.getX() + 12.0f, y, 276.0f, 44.0f } });
        y += 48.0f;
    }
    return layout;
}

// The 24 px square around the eye symbol. Its centre, 18 px across and 22 px down the row, is the
// point paintRollLinkPanel draws the eye about, so the two have to change together.
juce::Rectangle<float> linkRowEyeBounds (juce::Rectangle<float> row)
{
    return { row.getX() + 6.0f, row.getY() + 10.0f, 24.0f, 24.0f };
}

juce::Rectangle<float> linkRowPreviewBounds (juce::Rectangle<float> row)
{
    return { row.getX() + 196.0f, row.getY() + 6.0f, 68.0f, 32.0f };
}

void paintRollLinkedNotes (juce::Graphics& g, const RollPaintContext& c, const std::vector<LinkedNote>& linked)
{
    if (linked.empty())
        return;

    const auto& geo = c.geometry;
    const float W = (float) geo.width, ppb = geo.pixelsPerBeat(), rowH = geo.rowHeight();
    const float areaBottom = (float) (geo.height - geo.laneStripHeight);
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (geo.noteArea().toNearestInt());

    for (const auto& entry : linked)
    {
        const auto& note = entry.note;
        const juce::Colour colour (entry.colour);
        const float x = geo.beatToX (note.startBeat), w = ppb * (float) note.lengthBeats;
        if (x + w < 40.0f || x > W)
            continue;
        const float y = geo.noteToY (note.noteNumber);

        if (note.pitchPoints.empty())
        {
            // Flat notes alone are tested against the top and bottom: a bent note may have its row
            // out of view and still curve into it.
            if (y + rowH < 70.0f || y > areaBottom)
                continue;
            const juce::Rectangle<float> r (x, y + 1.0f, w, rowH - 2.0f);
            g.setColour (colour.withAlpha ((juce::uint8) 46));
            g.fillRoundedRectangle (r, 2.0f);
            g.setColour (colour.withAlpha ((juce::uint8) 89));
            g.drawRoundedRectangle (r, 2.0f, 0.8f);
            continue;
        }

        // The curve is drawn from its first point to the note's end, so nothing appears before
        // that point. start and span leave 1 px free at both ends.
        const double t0 = note.pitchPoints.front().time;
        const float start = x + w * (float) t0 + 1.0f;
        const float span = (x + w - 1.0f) - start;
        if (span < 1.0f)
            continue;
        const int n = std::max (12, (int) (span / 6.0f));
        const float centre = y + rowH * 0.5f;
        juce::Path curve;
        curve.startNewSubPath (start, centre - rowH * (float) evaluatePitchCurve (note.pitchPoints, t0));
        // i = n gives time t0 + (1 - t0) = 1, the note's end. Positive curve values are semitones
        // upward, hence the subtraction from the row's centre.
        for (int i = 1; i <= n; ++i)
            curve.lineTo (start + (float) i * span / (float) n,
                          centre - rowH * (float) evaluatePitchCurve (note.pitchPoints, t0 + (1.0 - t0) * i / n));

        juce::Path band;
        juce::PathStrokeType (rowH * c.appearance.noteWidthFactor, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
            .createStrokedPath (band, curve);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 20));
        g.fillPath (band, juce::AffineTransform::translation (1.5f, 1.5f));
        g.setColour (colour.withAlpha ((juce::uint8) 56));
        g.fillPath (band);
        g.setColour (colour.withAlpha ((juce::uint8) 31));
        g.strokePath (curve, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

void paintRollLinkPanel (juce::Graphics& g, const RollPaintContext& c, const LinkPanelLayout& layout,
                         const std::vector<LinkedNote>& allLinked)
{
    g.setColour (juce::Colour (0xf0141c2e));
    g.fillRoundedRectangle (layout.panel, 10.0f);
    g.setColour (juce::Colour (0x30ffffff));
    g.drawRoundedRectangle (layout.panel, 10.0f, 1.0f);

    g.setColour (juce::Colours::white);
    g.setFont (getBoldFont (14.0f));
    g.drawText (juce::String::fromUTF8 ("\xf0\x9f\x94\x97  Kestrelune Link"), layout.title, juce::Justification::centredLeft, true);

    if (layout.close.isEmpty())
    {
        g.setColour (juce::Colour (0xff94a3b8));
        g.setFont (getRegularFont (11.0f));
        g.drawText ("No other instances open.", juce::Rectangle<float> (layout.panel.getX() + 16.0f, 102.0f, 248.0f, 40.0f),
                    juce::Justification::centredLeft, true);
        return;
    }

    g.setColour (juce::Colour (0xff64748b));
    g.setFont (getBoldFont (16.0f));
    g.drawText (juce::String::fromUTF8 ("\xe2\x9c\x95"), layout.close, juce::Justification::centred, false);

    for (const auto& [summary, row] : layout.rows)
    {
        const bool hidden = c.panels.hiddenLinkedInstances.count (summary.processor) != 0;
        const juce::Colour colour (summary.colour);
        const float rx = row.getX(), ry = row.getY();

        g.setColour (juce::Colour (0x0cffffff));
        g.fillRoundedRectangle (row, 6.0f);

        const float cx = rx + 18.0f, cy = ry + 22.0f;
        if (hidden)
        {
            g.setColour (juce::Colour (0xff475569));
            g.drawLine (cx - 7.0f, cy, cx + 7.0f, cy, 1.5f);
            g.drawLine (cx - 4.0f, cy, cx - 6.0f, cy + 3.0f, 1.0f);
            g.drawLine (cx, cy, cx, cy + 4.0f, 1.0f);
            g.drawLine (cx + 4.0f, cy, cx + 6.0f, cy + 3.0f, 1.0f);
        }
        else
        {
            juce::Path eye;
            eye.startNewSubPath (cx - 8.0f, cy);
            eye.quadraticTo (cx, cy - 6.0f, cx + 8.0f, cy);
            eye.quadraticTo (cx, cy + 6.0f, cx - 8.0f, cy);
            g.setColour (colour);
            g.strokePath (eye, juce::PathStrokeType (1.2f));
            g.fillEllipse (cx - 2.5f, cy - 2.5f, 5.0f, 5.0f);
        }

        g.setColour (hidden ? colour.withAlpha ((juce::uint8) 76) : colour);
        g.fillEllipse (rx + 34.0f, ry + 18.0f, 8.0f, 8.0f);

        g.setFont (getBoldFont (12.0f));
        g.setColour (hidden ? juce::Colour (0xff64748b) : juce::Colours::white);
        g.drawText (summary.name, juce::Rectangle<float> (rx + 48.0f, ry + 6.0f, 146.0f, 16.0f), juce::Justification::centredLeft, true);
        g.setFont (getRegularFont (10.0f));
        g.setColour (juce::Colour (0xff94a3b8));
        g.drawText (juce::String (summary.noteCount) + " notes", juce::Rectangle<float> (rx + 48.0f, ry + 24.0f, 80.0f, 12.0f),
                    juce::Justification::centredLeft, true);

        const auto preview = linkRowPreviewBounds (row);
        g.setColour (juce::Colour (0xff0f172a));
        g.fillRoundedRectangle (preview, 3.0f);
        std::vector<const NoteData*> theirs;
        // A row's notes are picked from the full list by instance name. theirs holds pointers into
        // allLinked, which is not changed while they are in use. Without a match the dark box
        // stays empty.
        for (const auto& linked : allLinked)
            if (linked.name == summary.name)
                theirs.push_back (&linked.note);
        paintMiniature (g, theirs, preview, colour.withAlpha (hidden ? 0.25f : 0.7f), 1.2f, 0.0f);
    }
}

void paintRollMergeCard (juce::Graphics& g, const RollPanels& panels)
{
    if (panels.mergeNotes.empty())
        return;
    const auto colour = juce::Colour (panels.mergeColour);
    // The card sits 12 px right of the drag position and is centred on it vertically, as 30 is
    // half its height.
    const juce::Rectangle<float> card (panels.mergeDragPosition.x + 12.0f, panels.mergeDragPosition.y - 30.0f, 100.0f, 60.0f);
    g.setColour (juce::Colour (0xdd0f172a));
    g.fillRoundedRectangle (card, 6.0f);
    g.setColour (colour.withAlpha ((juce::uint8) 153));
    g.drawRoundedRectangle (card, 6.0f, 1.5f);

    std::vector<const NoteData*> carried;
    for (const auto& n : panels.mergeNotes)
        carried.push_back (&n);
    // The miniature takes the card from 4 to 42 px down, which leaves the caption its strip from
    // 46 to 58 px.
    paintMiniature (g, carried, { card.getX() + 4.0f, card.getY() + 4.0f, 92.0f, 38.0f },
                    colour.withAlpha ((juce::uint8) 191), 1.5f, 1.0f);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 230));
    g.setFont (getBoldFont (9.0f));
    g.drawText ("+ MERGE " + juce::String ((int) panels.mergeNotes.size()) + " notes",
                juce::Rectangle<float> (card.getX(), card.getY() + 46.0f, 100.0f, 12.0f), juce::Justification::centred, true);
}
