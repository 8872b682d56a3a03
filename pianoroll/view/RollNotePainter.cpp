/*
 * Paints the piano roll's notes with their curves, pitch points, handles and markers, and works
 * out where and when that picture changes. paintRollNotesLayer is the way in for the whole layer:
 * it sets the clip, draws guides, notes, points and markers in that order, and leaves single notes
 * to paintRollNote, which calls itself for the slices of a chopped note. The functions at the end
 * describe the same drawing without painting: rollNoteBounds and rollNoteEdgeChange as areas, the
 * others as hashes to compare. A change to what is drawn has to be carried over to them.
 */
#include "pianoroll/view/RollPainting.h"

#include "settings/AppSettings.h"
#include "engine/Curves.h"
#include "pianoroll/interaction/RollHitTesting.h"
#include "ui/Fonts.h"
#include "ui/ThemeManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Only a colour's red, green and blue count; every fill sets its own alpha.
juce::Colour rgbAt (juce::Colour c, float alpha)
{
    return c.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
}

bool isHidden (const RollPaintContext& c, const NoteData& note)
{
    return note.ghosted && c.hideGhosts;
}

// A note counts as on screen against the note area's left edge and the component's right edge; the
// notes layer moves both with its scrolled picture.
bool isOnScreen (const NotePixels& p, const RollPaintContext& c)
{
    const auto shown = c.shownNoteArea();
    return p.endX() >= shown.getX() && p.x <= shown.getRight();
}

// The curve value at note time t: a region's generated points where one covers t, else the
// pitch points.
double curveValue (const NoteData& note, double t)
{
    // Regions are tried in list order and both ends are inclusive, so where two regions meet at t
    // the earlier one gives the value. A region without generated points is passed over. t stays
    // in note time, 0 to 1, and is not rescaled to the region.
    for (const auto& region : note.pitchLfos)
        if (region.t0 <= t && t <= region.t1 && ! region.generatedPoints.empty())
            return evaluatePitchCurve (region.generatedPoints, t);
    return evaluatePitchCurve (note.pitchPoints, t);
}

// The region an open LFO dialog edits is drawn by its preview instead.
bool isEditedLfoRegion (const RollPaintContext& c, int noteId, const PitchLfoRegion& region)
{
    return c.lfoEdit != nullptr && c.lfoEdit->isOpenOn (noteId) && c.lfoEdit->regionKey != 0
        && c.lfoEdit->regionKey == region.key;
}

juce::Colour selectionGlow (const NoteData& note)
{
    if (note.customColour)
        return juce::Colour (note.colourA).brighter (0.55f).withSaturation (0.6f);
    return themeNoteTintStrong();
}

// The gradient runs straight down from top to bottom, as both its ends have the same x. Equal
// custom colours skip it for a plain fill, and l is the opacity in either case.
void setNoteFill (juce::Graphics& g, const NoteData& note, float top, float bottom, float x, float l)
{
    if (note.customColour)
    {
        if (note.colourA == note.colourB)
            g.setColour (rgbAt (juce::Colour (note.colourA), l));
        else
            g.setGradientFill (juce::ColourGradient (rgbAt (juce::Colour (note.colourA), l), x, top,
                                                     rgbAt (juce::Colour (note.colourB), l), x, bottom, false));
        return;
    }
    g.setGradientFill (juce::ColourGradient (rgbAt (themeNoteTint(), l), x, top,
                                             rgbAt (themeNoteColour(), l), x, bottom, false));
}

// The gap fraction of a slice: the gap curve's piecewise-linear value at the slice middle
// times the gap, or the gap alone without a curve.
double sliceGap (const ChopSettings& chop, double middle)
{
    // middle and the points' times are fractions of the note's length, and the points have to be
    // in order of time. With points (0, 1) and (1, 0.5), a gap of 0.2 and a middle of 0.25, the
    // value is 1 - 0.5 * 0.25 = 0.875 and the slice's gap 0.175.
    const auto& points = chop.gapPoints;
    if (points.size() < 2)
        return chop.gap;

    double value = 1.0;
    if (middle <= points.front().time)
        value = points.front().value;
    else if (middle >= points.back().time)
        value = points.back().value;
    else
        for (size_t i = 0; i + 1 < points.size(); ++i)
        {
            const auto& a = points[i];
            const auto& b = points[i + 1];
            if (middle < a.time || middle > b.time)
                continue;
            const double span = b.time - a.time;
            // Two points at nearly the same time form a step; taking the first one's value avoids
            // a division by almost zero.
            value = span < 1.0e-4 ? a.value : a.value + (b.value - a.value) * (middle - a.time) / span;
            break;
        }
    return juce::jlimit (0.0, 1.0, value) * chop.gap;
}

void paintPitchHandles (juce::Graphics& g, const RollPaintContext& c, const NoteData& note, bool selected)
{
    // Handles belong to a selected note under tools 0 and 1. rollNoteBounds makes room for them by
    // the same selection test, though without looking at the tool.
    if (! selected || (c.currentTool != 0 && c.currentTool != 1) || note.pitchPoints.empty())
        return;

    const auto p = notePixels (c.geometry, note);
    const auto drawHandle = [&] (float px, float py, double hx, double hy)
    {
        // A handle is an offset from its point: x as a fraction of the note's width, y in
        // semitones upward. On a note 200 px wide with 16 px rows, (0.1, 2) lies 20 px right of
        // the point and 32 px above it.
        const float tx = px + (float) hx * p.width, ty = py - (float) hy * p.rowHeight;
        g.setColour (juce::Colour (0x99f97316));
        g.drawLine (px, py, tx, ty, 1.0f);
        g.setColour (juce::Colour (0xfff97316));
        g.fillEllipse (tx - 4.0f, ty - 4.0f, 8.0f, 8.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
        g.drawEllipse (tx - 4.0f, ty - 4.0f, 8.0f, 8.0f, 1.0f);
    };

    for (const auto& point : note.pitchPoints)
    {
        if (! point.hasHandles())
            continue;
        const float px = p.xOf (point.time), py = p.yOf (point.value);
        if (point.handleInX != 0.0 || point.handleInY != 0.0)
            drawHandle (px, py, point.handleInX, point.handleInY);
        if (point.handleOutX != 0.0 || point.handleOutY != 0.0)
            drawHandle (px, py, point.handleOutX, point.handleOutY);
    }
}

// One pitch-point glyph: shadow, body, rim and (from 8 px) a crescent of light at its upper
// left, centred at (px, py).
void paintPointGlyph (juce::Graphics& g, juce::Colour pc, float size, float m, float px, float py)
{
    const float r = size * 0.5f;
    const auto dark = pc.darker (0.5f);
    g.setColour (juce::Colours::black.withAlpha (0.35f * m));
    g.fillEllipse (px - r + 1.0f, py - r + 1.5f, size, size);
    g.setColour (rgbAt (pc, m));
    g.fillEllipse (px - r, py - r, size, size);
    g.setColour (rgbAt (dark, m));
    g.drawEllipse (px - r, py - r, size, size, 1.2f);
    if (size >= 8.0f)
    {
        // The crescent is made of two discs of the same size: a white one shifted to the upper
        // left, then one in the body colour shifted slightly the other way, which covers all but
        // the white's edge. For size 8, r is 4, the discs are 4.4 px wide and their centres are
        // 1.1 px apart on both axes.
        const float d = 1.1f * r;
        g.setColour (juce::Colours::white.withAlpha (0.45f * m));
        g.fillEllipse (px - 0.22f * r - d * 0.5f, py - 0.22f * r - d * 0.5f, d, d);
        g.setColour (rgbAt (pc, m));
        g.fillEllipse (px + 0.055f * r - d * 0.5f, py + 0.055f * r - d * 0.5f, d, d);
    }
    g.setColour (rgbAt (dark, 0.7f * m));
    g.drawEllipse (px - r, py - r, size, size, 1.0f);
}

// The glyph from the cache (drawn once per colour, size and emphasis), placed on whole pixels.
void drawPointGlyph (juce::Graphics& g, RollPaintCache* cache, juce::Colour pc, float size, float m, float px, float py)
{
    if (cache == nullptr || size > 64.0f)
    {
        paintPointGlyph (g, pc, size, m, px, py);
        return;
    }

    // The margin leaves room for what reaches past the body: the shadow, up to 1.5 px, and half
    // the rim's width. A glyph of size 8 gets an image 14 px square with its centre at 7.
    const float margin = 3.0f;
    const int side = (int) std::ceil (size + 2.0f * margin);
    // This comes before the lookup because clearing afterwards would leave glyph referring to a
    // removed entry.
    if (cache->pointGlyphs.size() > 256) // a skin or size change leaves old glyphs behind
        cache->pointGlyphs.clear();
    auto& glyph = cache->pointGlyphs[{ pc.getARGB(), size, m }];
    if (! glyph.isValid())
    {
        glyph = juce::Image (juce::Image::ARGB, side, side, true, juce::SoftwareImageType());
        juce::Graphics gg (glyph);
        paintPointGlyph (gg, pc, size, m, margin + size * 0.5f, margin + size * 0.5f);
    }
    const float offset = margin + size * 0.5f;
    // An image is drawn with the opacity of the current fill, so a translucent colour set earlier
    // would otherwise fade the glyph.
    g.setOpacity (1.0f);
    g.drawImageAt (glyph, (int) std::round (px - offset), (int) std::round (py - offset));
}

// Folds v into the running hash h. The result depends on the order of the calls, so callers have
// to mix their values in a fixed order; the unsigned arithmetic wraps on overflow by definition.
uint64_t mixHash (uint64_t h, uint64_t v) noexcept
{
    return (h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2))) * 0x100000001b3ull;
}

// Gives the exact bit pattern, so the smallest change of a value counts, and 0.0 and -0.0 differ.
// memcpy reads the bits without breaking the aliasing rules.
uint64_t floatBits (float f) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &f, sizeof bits);
    return bits;
}

// The vertical extent of a note's drawing in semitones around its row (curves and LFOs).
std::pair<double, double> curveExtent (const NoteData& note)
{
    // Both start at 0, so the note's own row is part of the extent. Handles count as well because
    // the curve can bulge towards them: a value of 2 with an outgoing handle of 1.5 gives a high
    // of 3.5.
    double low = 0.0, high = 0.0;
    const auto widen = [&] (const PointList& points)
    {
        for (const auto& p : points)
        {
            low = std::min ({ low, p.value, p.value + p.handleInY, p.value + p.handleOutY });
            high = std::max ({ high, p.value, p.value + p.handleInY, p.value + p.handleOutY });
        }
    };
    widen (note.pitchPoints);
    for (const auto& region : note.pitchLfos)
        widen (region.generatedPoints);
    return { low, high };
}

void paintNameLabel (juce::Graphics& g, const RollPaintContext& c, const NoteData& note, const NotePixels& p)
{
    // The text shrinks with the row and is dropped below 6 px, so a row needs at least 9 px to
    // show a name. rollNoteEdgeChange repeats this test.
    const float fh = std::min (p.rowHeight - 3.0f, 10.0f);
    if (c.appearance.cleanUi || fh < 6.0f)
        return;

    // A note that starts left of the view keeps its name just inside the view's left edge.
    const float left = std::max (c.shownNoteArea().getX() + 2.0f, p.x + 8.0f);
    // On a bent note the name has the space before the first point. A curve that starts at time 0
    // leaves none: the limit is then 4 px left of the note, while the text would start at least 8
    // px inside it, so no name is drawn.
    const float limit = note.pitchPoints.empty() ? p.endX() - 4.0f
                                                 : std::min (p.endX() - 2.0f, p.xOf (note.pitchPoints.front().time) - 4.0f);
    if (limit - left <= 18.0f)
        return;

    g.setFont (getBoldFont (fh));
    g.setColour (ThemeManager::getInstance().getAccentColour().darker (0.75f).darker (0.3f).withAlpha (note.ghosted ? 0.5f : 0.85f));
    g.drawText (getNoteName (note.noteNumber),
                juce::Rectangle<int> ((int) left, (int) (p.rowTop + 1.0f), (int) (limit - left), (int) (p.rowHeight - 2.0f)),
                juce::Justification::centredLeft, false);
}
} // namespace

juce::String pitchPointLabel (int noteNumber, double value)
{
    // The name is that of the nearest semitone, held within 0 to 127, while the number keeps one
    // decimal. Note 60 with value -1.6 is named as 58 and reads -1.6st; a plus sign has to be
    // added by hand.
    const int named = juce::jlimit (0, 127, noteNumber + (int) std::round (value));
    return getNoteName (named) + "  " + (value >= 0.0 ? "+" : "") + juce::String (value, 1) + "st";
}

void paintRollNote (juce::Graphics& g, const RollPaintContext& c, const NoteData& note, bool selected)
{
    const auto& geo = c.geometry;

    // A chopped note is drawn as a row of temporary notes, one for each pair of neighbouring
    // positions; fewer than two positions leave it whole. The screen and ghost tests are made for
    // each slice in the inner call.
    if (note.chopEnabled && note.chop.slicePositions.size() >= 2)
    {
        const auto& positions = note.chop.slicePositions;
        const bool curved = ! note.pitchPoints.empty() || ! note.pitchLfos.empty();
        for (size_t i = 0; i + 1 < positions.size(); ++i)
        {
            const double a = positions[i], b = positions[i + 1];
            const double q = sliceGap (note.chop, (a + b) * 0.5);
            // The gap comes off the end of a slice. Positions 0 and 0.25 with q = 0.2 give d =
            // 0.25 * 0.8 = 0.2, or 0.8 beats of a 4-beat note. The floor of 0.01 keeps some length
            // when the gap would take the whole slice.
            const double d = std::max (0.01, (b - a) * (1.0 - q));

            NoteData slice;
            slice.noteNumber = note.noteNumber;
            slice.startBeat = note.startBeat + a * note.lengthBeats;
            slice.lengthBeats = d * note.lengthBeats;
            slice.id = note.id;
            slice.ghosted = note.ghosted;
            // The look must not bring the chop settings with it: a slice that counted as chopped
            // would be sliced again without end.
            slice.copyLookFrom (note);

            if (curved)
            {
                if (note.chop.followCurve)
                {
                    // The curve is sampled into points whose times run from 0 to 1 across the
                    // slice. d = 0.2 gives 25 steps and 26 points. The clamp is needed because the
                    // 0.01 floor on d can push a + d past the note's end.
                    const int k = std::max (16, (int) (d * 128.0));
                    slice.pitchPoints.reserve ((size_t) k + 1);
                    for (int j = 0; j <= k; ++j)
                    {
                        PitchPoint point;
                        point.time = (double) j / k;
                        point.value = curveValue (note, juce::jlimit (0.0, 1.0, a + d * j / k));
                        slice.pitchPoints.push_back (point);
                    }
                }
                else
                {
                    slice.pitchPoints = { PitchPoint { 0.0, note.pitchOffsetAt (a) }, PitchPoint { 1.0, note.pitchOffsetAt (a + d) } };
                }
            }
            paintRollNote (g, c, slice, selected);
        }
        // Drawn once from the whole note, after the slices so that they do not cover the handles.
        paintPitchHandles (g, c, note, selected);
        return;
    }

    const auto p = notePixels (geo, note);
    if (! isOnScreen (p, c) || isHidden (c, note))
        return;
    const float l = note.ghosted ? 0.3f : 1.0f;

    if (note.pitchPoints.empty())
    {
        // The body is inset by 2 px on each side, so bw turns negative for a note under 4 px wide;
        // the fills below therefore hold their sizes at 0 or more.
        const float bx = p.x + 2.0f, by = p.rowTop + 2.0f, bw = p.width - 4.0f, bh = p.rowHeight - 4.0f;
        g.setColour (juce::Colours::black.withAlpha (0.22f * l));
        g.fillRoundedRectangle (bx + 1.0f, by + 1.0f, std::max (0.0f, bw + 3.0f), std::max (0.0f, bh + 3.0f), 4.0f);
        g.setColour (juce::Colours::black.withAlpha (0.12f * l));
        g.fillRoundedRectangle (bx + 1.0f, by + 1.0f, std::max (0.0f, bw + 6.0f), std::max (0.0f, bh + 6.0f), 6.0f);

        if (selected)
        {
            const auto glow = selectionGlow (note);
            g.setColour (rgbAt (glow, 0.3f * l));
            g.fillRoundedRectangle (bx - 2.0f, by - 2.0f, std::max (0.0f, bw + 4.0f), std::max (0.0f, bh + 4.0f), 4.0f);
            g.setColour (rgbAt (glow, l));
        }
        else
        {
            setNoteFill (g, note, by, by + bh, bx, l);
        }
        g.fillRoundedRectangle (bx, by, std::max (0.0f, bw), std::max (0.0f, bh), 3.0f);

        g.setColour (juce::Colours::white.withAlpha (0.3f * l));
        g.drawHorizontalLine ((int) by, bx + 2.0f, bx + bw - 2.0f);
        g.setColour (juce::Colours::black.withAlpha (0.25f * l));
        g.drawHorizontalLine ((int) (by + bh - 1.0f), bx + 2.0f, bx + bw - 2.0f);
    }
    else
    {
        const double t0 = note.pitchPoints.front().time;
        const float x0 = p.x + (float) t0 * p.width + 1.0f;
        // A span of 200 px gives 50 segments, 64 px gives 16 and 6 px gives 3. The floor of 2 also
        // covers a negative span, which a very narrow note can have, so that k is never 0 in the
        // divisions below.
        const float span = (p.endX() - 1.0f) - x0;
        // Samples follow the width on screen; a note a few pixels wide needs no more than one
        // per two pixels to look the same.
        const int k = span >= 64.0f ? (int) (span / 4.0f) : std::max (2, std::min (16, (int) (span / 2.0f)));

        juce::Path centre;
        centre.preallocateSpace (3 * (k + 1) + 3);
        for (int j = 0; j <= k; ++j)
        {
            const double f = (double) j / k;
            const float x = x0 + (float) f * span;
            const float y = p.yOf (note.pitchOffsetAtBeat (note.startBeat + note.lengthBeats * (t0 + (1.0 - t0) * f)));
            if (j == 0)
                centre.startNewSubPath (x, y);
            else
                centre.lineTo (x, y);
        }

        // A negative line width means the note has none of its own and follows the setting; both
        // are fractions of the row height. rollNoteBounds makes the same choice.
        const float thickness = (note.lineWidth >= 0.0f ? note.lineWidth : c.appearance.noteWidthFactor) * p.rowHeight;
        juce::Path band;
        // The band is the outline of the thick stroke, worked out once and then filled for the
        // shadows, the glow and the body.
        juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
            .createStrokedPath (band, centre, {}, 1.0f);

        g.setColour (juce::Colours::black.withAlpha (0.22f * l));
        g.fillPath (band, juce::AffineTransform::translation (2.5f, 2.5f));
        g.setColour (juce::Colours::black.withAlpha (0.1f * l));
        g.fillPath (band, juce::AffineTransform::translation (4.0f, 4.0f));

        if (selected)
        {
            const auto glow = selectionGlow (note);
            g.setColour (rgbAt (glow, 0.2f * l));
            g.fillPath (band);
            g.setColour (rgbAt (glow, l));
        }
        else
        {
            setNoteFill (g, note, p.rowTop, p.rowTop + p.rowHeight, p.x, l);
        }
        g.fillPath (band);

        // The 1 px edge lines are one outline of the centre line, filled at three heights.
        juce::Path edge;
        juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (edge, centre);
        g.setColour (juce::Colours::white.withAlpha (0.3f * l));
        // On a level stretch the band reaches 0.5 * thickness from the centre line, so a shift of
        // 0.4 keeps the light and dark lines just inside it: 4 px out of 5 for a thickness of 10.
        g.fillPath (edge, juce::AffineTransform::translation (0.0f, -0.4f * thickness));
        g.setColour (juce::Colours::black.withAlpha (0.25f * l));
        g.fillPath (edge, juce::AffineTransform::translation (0.0f, 0.4f * thickness));
        g.setColour (juce::Colours::black.withAlpha (0.12f * l));
        g.strokePath (centre, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                      juce::AffineTransform::translation (0.0f, 1.0f));
        g.setColour (juce::Colours::white.withAlpha (0.22f * l));
        g.fillPath (edge);
        g.setColour (juce::Colours::white.withAlpha (0.1f * l));
        g.strokePath (band, juce::PathStrokeType (1.0f));
    }

    paintNameLabel (g, c, note, p);

    // The region overlays are for a stopped transport. rollNoteLook mixes in the playing state for
    // notes with regions, so starting or stopping changes their hash.
    if (! note.pitchLfos.empty() && ! c.transport.isPlaying)
        for (size_t regionIndex = 0; regionIndex < note.pitchLfos.size(); ++regionIndex)
        {
            const auto& region = note.pitchLfos[regionIndex];
            if (isEditedLfoRegion (c, note.id, region))
                continue;
            const float xs = p.xOf (region.t0), xe = p.xOf (region.t1);
            if (xe < c.shownNoteArea().getX() - 90.0f || xs > c.shownNoteArea().getRight() + 50.0f)
                continue;
            const int k = std::max (2, (int) ((xe - xs) / 2.0f));
            // Samples both curves at the same times, about every 2 px, so they line up: the note's
            // own pitch curve faintly, then the region's generated one over it.
            const auto line = [&] (const PointList& points)
            {
                juce::Path path;
                for (int j = 0; j <= k; ++j)
                {
                    const double t = region.t0 + (region.t1 - region.t0) * j / k;
                    const float x = xs + (xe - xs) * (float) j / (float) k;
                    const float y = p.yOf (evaluatePitchCurve (points, t));
                    if (j == 0)
                        path.startNewSubPath (x, y);
                    else
                        path.lineTo (x, y);
                }
                return path;
            };
            const auto base = note.customColour ? juce::Colour (note.colourA) : themeNoteColour();
            g.setColour (base.withAlpha ((juce::uint8) 0x4c));
            g.strokePath (line (note.pitchPoints), juce::PathStrokeType (1.5f));
            if (! region.generatedPoints.empty())
            {
                g.setColour (juce::Colour (0xb2fbbf24));
                g.strokePath (line (region.generatedPoints), juce::PathStrokeType (1.5f));
            }
        }

    paintPitchHandles (g, c, note, selected);
}

namespace
{
// Whether anything the note at `index` draws can show through the clip.
bool reachesClip (const juce::Graphics& g, const RollPaintContext& c, size_t index)
{
    // c.noteBounds runs parallel to c.notes. Where bounds are missing the answer is yes, which
    // costs drawing time but loses nothing.
    return c.noteBounds == nullptr || index >= c.noteBounds->size() || g.clipRegionIntersects ((*c.noteBounds)[index]);
}

// Draws the note at `index` with the clip narrowed to its bounds where they are known: where the
// clip is a picture's scattered places, each shape's coverage is then worked out over the note's
// few rows rather than over every row the places span.
void paintRollNoteWithin (juce::Graphics& g, const RollPaintContext& c, size_t index, bool selected)
{
    if (c.noteBounds == nullptr || index >= c.noteBounds->size())
    {
        paintRollNote (g, c, c.notes[index], selected);
        return;
    }
    juce::Graphics::ScopedSaveState state (g);
    // What a note paints outside its bounds is cut off here, so bounds that are too small would
    // clip shadows, names or handles.
    g.reduceClipRegion ((*c.noteBounds)[index]);
    paintRollNote (g, c, c.notes[index], selected);
}

// Visits the bent notes that are shown, on screen and within the clip, with their pixels.
template <typename Visit>
void forEachShownBentNote (const juce::Graphics& g, const RollPaintContext& c, Visit&& visit)
{
    for (size_t i = 0; i < c.notes.size(); ++i)
    {
        const auto& note = c.notes[i];
        if (isHidden (c, note) || note.pitchPoints.empty() || ! reachesClip (g, c, i))
            continue;
        const auto p = notePixels (c.geometry, note);
        if (isOnScreen (p, c))
            visit (note, p);
    }
}
} // namespace

void paintRollNotesLayer (juce::Graphics& g, const RollPaintContext& c)
{
    const auto& geo = c.geometry;
    const auto area = c.shownNoteArea();
    const auto accent = ThemeManager::getInstance().getAccentColour();
    const float rowH = geo.rowHeight();

    {
        // The inner scope matters: it lifts the playback clip set below before the dialog's
        // preview and the dashed curves are drawn.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (area.toNearestInt());

        if (c.appearance.revealMode && c.transport.isPlaying && c.transport.playPosition >= 0.0)
        {
            // In reveal mode the clip shrinks to what the playhead has passed, counted from the
            // area's left edge. A playhead 300.7 px into the area leaves 300 px.
            const int d = (int) (geo.beatToX (c.transport.playPosition) - area.getX());
            if (d > 0)
                g.reduceClipRegion (juce::Rectangle<float> (area.getX(), area.getY(), (float) d, area.getHeight()).toNearestInt());
        }

        // Base-pitch guides: dashes along the row of each bent note.
        if (! c.appearance.cleanUi)
        {
            g.setColour (juce::Colour (0xff334155).withAlpha (0.65f));
            forEachShownBentNote (g, c, [&] (const NoteData& note, const NotePixels& p)
            {
                const float y = (float) (int) p.rowCentre;
                for (float x = p.xOf (note.pitchPoints.front().time); x < p.endX(); x += 8.0f)
                    g.drawHorizontalLine ((int) y, x, std::min (x + 4.0f, p.endX()));
            });
        }

        // Two passes, so that selected notes lie on top of the unselected ones they overlap.
        for (const bool selected : { false, true })
            for (size_t i = 0; i < c.notes.size(); ++i)
                if (c.selection.isNoteSelected (c.notes[i].id) == selected && reachesClip (g, c, i))
                    paintRollNoteWithin (g, c, i, selected);

        // Pitch points with the labels of the active ones.
        const float size = c.appearance.pitchPointSize;
        const float r = size * 0.5f;
        // Points come after both passes, so no note body covers them. They are dimmed to 0.6
        // unless the note is selected or the Point tool is active.
        forEachShownBentNote (g, c, [&] (const NoteData& note, const NotePixels& p)
        {
            const bool noteSelected = c.selection.isNoteSelected (note.id);
            const float m = noteSelected || c.currentTool == 1 ? 1.0f : 0.6f;
            const auto base = note.customPointColour ? juce::Colour (note.pointColour)
                                                     : (note.customColour ? juce::Colour (note.colourA) : accent);

            for (size_t i = 0; i < note.pitchPoints.size(); ++i)
            {
                const auto& point = note.pitchPoints[i];
                const float px = p.xOf (point.time), py = p.yOf (point.value);
                const bool active = (c.lights.movedPointIndex == (int) i
                                     && note.id == c.selection.selectedNoteId)
                                    || c.selection.isPointSelected (note.id, point.key);
                const auto pc = active ? base.brighter (0.4f) : base;

                if (size > 0.5f)
                    drawPointGlyph (g, c.cache, pc, size, m, px, py);

                if (active)
                {
                    const auto text = pitchPointLabel (note.noteNumber, point.value);
                    const auto font = getBoldFont (10.0f);
                    const float bw = font.getStringWidthFloat (text) + 12.0f;
                    // The box starts 20 px above the glyph and ends 4 px above it; rollNoteBounds
                    // allows for this height and for the text spreading to both sides of the
                    // point.
                    const juce::Rectangle<float> box (px - bw * 0.5f, py - r - 20.0f, bw, 16.0f);
                    g.setColour (juce::Colour (0xdd0a0f1a));
                    g.fillRoundedRectangle (box, 3.0f);
                    g.setColour (juce::Colour (0x44ffffff));
                    g.drawRoundedRectangle (box, 3.0f, 0.5f);
                    g.setColour (juce::Colours::white.withAlpha (0.95f));
                    g.setFont (font);
                    g.drawText (text, juce::Rectangle<int> ((int) box.getX(), (int) box.getY(), (int) bw, 16),
                                juce::Justification::centred, false);
                }
            }
        });

        // Append markers of the Point tool.
        if (c.currentTool == 1)
        {
            g.setFont (getBoldFont (11.0f));
            for (size_t i = 0; i < c.notes.size(); ++i)
            {
                const auto& note = c.notes[i];
                if (note.pitchPoints.empty() || ! reachesClip (g, c, i))
                    continue;
                const auto p = notePixels (geo, note);
                if (! isOnScreen (p, c))
                    continue;
                const auto& last = note.pitchPoints.back();
                // The marker sits 16 px right of the last point. With the hover ring's radius of 9
                // and half its line it reaches just under 26 px, within the 28 px rollNoteBounds
                // adds.
                const float cx = p.xOf (last.time) + 16.0f, cy = p.yOf (last.value);
                const bool hover = c.gestures.appendMarkerHoverNoteId == note.id;
                g.setColour (juce::Colour (0xff00e5ff).withAlpha (hover ? 0.95f : 0.45f));
                g.drawText (juce::String::fromUTF8 ("\xe2\x96\xb8"), juce::Rectangle<int> ((int) (cx - 8.0f), (int) (cy - 7.0f), 16, 14),
                            juce::Justification::centred, false);
                if (hover)
                {
                    g.setColour (juce::Colour (0xff00e5ff).withAlpha (0.6f));
                    g.drawEllipse (cx - 9.0f, cy - 9.0f, 18.0f, 18.0f, 1.5f);
                }
            }
        }

        // Curve-extend chevrons of the selected notes.
        if (c.selection.selectedNoteId >= 0)
            for (size_t i = 0; i < c.notes.size(); ++i)
            {
                const auto& note = c.notes[i];
                if (! c.selection.isNoteSelected (note.id) || ! reachesClip (g, c, i))
                    continue;
                const bool generated = std::any_of (note.pitchLfos.begin(), note.pitchLfos.end(),
                                                    [] (const PitchLfoRegion& region) { return ! region.generatedPoints.empty(); });
                if (note.pitchPoints.empty() && ! generated)
                    continue;

                const auto p = notePixels (geo, note);
                double v = 0.0;
                // The chevron stands at the height where the curve ends; without points, or on a
                // note of next to no length, v stays 0, the note's own row.
                if (! note.pitchPoints.empty() && note.lengthBeats >= 1.0e-4)
                    v = curveValue (note, 1.0);
                // The shape is laid out on a grid of 32 units and scaled by u. A row of 18 px
                // gives gs = 16 and u = 0.5, which puts the tip 10.5 px right of ox.
                const float gs = std::min (rowH - 2.0f, 20.0f), u = gs / 32.0f;
                const float ox = p.endX() + 6.0f, oy = p.yOf (v) - gs * 0.5f;
                juce::Path chevron;
                chevron.startNewSubPath (ox + 11.0f * u, oy + 5.0f * u);
                chevron.lineTo (ox + 21.0f * u, oy + 15.0f * u);
                chevron.lineTo (ox + 11.0f * u, oy + 26.0f * u);
                chevron.lineTo (ox + 16.0f * u, oy + 15.0f * u);
                chevron.closeSubPath();

                const bool lit = (c.gestures.curveExtendHandleHover && note.id == c.selection.selectedNoteId)
                                 || (c.lights.trimNoteId == note.id && ! c.lights.trimFromStart);
                const float h = lit ? 1.0f : 0.45f;
                auto colour = note.customColour ? juce::Colour (note.colourA) : accent;
                if (lit)
                    colour = colour.brighter (0.4f);
                const auto dark = colour.darker (0.5f);

                g.setColour (juce::Colours::black.withAlpha (0.35f * h));
                g.fillPath (chevron, juce::AffineTransform::translation (1.0f, 1.5f));
                g.setColour (rgbAt (colour, h));
                g.fillPath (chevron);
                g.setColour (rgbAt (dark, h));
                g.strokePath (chevron, juce::PathStrokeType (1.0f));
                g.setColour (juce::Colours::white.withAlpha (0.25f * h));
                g.fillPath (chevron, juce::AffineTransform::translation (-0.5f, -0.8f));
                g.setColour (rgbAt (colour, h));
                g.fillPath (chevron);
                g.setColour (rgbAt (dark, 0.7f * h));
                g.strokePath (chevron, juce::PathStrokeType (0.8f));
            }
    }

    // The open LFO dialog's preview over its note (straight segments, handles ignored).
    if (c.lfoEdit != nullptr && c.lfoEdit->noteId >= 0 && c.lfoEdit->previewPoints.size() >= 2)
        for (size_t i = 0; i < c.notes.size(); ++i)
        {
            const auto& note = c.notes[i];
            if (note.id != c.lfoEdit->noteId)
                continue;
            if (! reachesClip (g, c, i))
                break;
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (area.toNearestInt());
            const auto p = notePixels (geo, note);
            juce::Path line;
            const auto& points = c.lfoEdit->previewPoints;
            line.startNewSubPath (p.xOf (points.front().time), p.yOf (points.front().value));
            for (size_t k = 1; k < points.size(); ++k)
                line.lineTo (p.xOf (points[k].time), p.yOf (points[k].value));
            g.setColour (accent.withAlpha ((juce::uint8) 0x99));
            g.strokePath (line, juce::PathStrokeType (1.5f));
            break;
        }

    // The unsliced curve of chopped notes, dashed over their slices (not hidden by reveal).
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (area.toNearestInt());
    for (size_t i = 0; i < c.notes.size(); ++i)
    {
        const auto& note = c.notes[i];
        if (! note.chopEnabled || note.pitchPoints.empty() || ! reachesClip (g, c, i))
            continue;
        const auto p = notePixels (geo, note);
        const int k = std::max (16, (int) (p.width / 4.0f));
        juce::Path curve;
        for (int j = 0; j <= k; ++j)
        {
            const float x = p.x + p.width * (float) j / (float) k;
            const float y = p.yOf (evaluatePitchCurve (note.pitchPoints, (double) j / k));
            if (j == 0)
                curve.startNewSubPath (x, y);
            else
                curve.lineTo (x, y);
        }
        const float dashes[] = { 4.0f, 3.0f };
        juce::Path dashed;
        juce::PathStrokeType (1.0f).createDashedStroke (dashed, curve, dashes, 2);
        g.setColour (juce::Colour (0x40fbbf24));
        g.fillPath (dashed);
    }
}

// Gives the rectangle meant to contain what is drawn for the note, built from its row, curves,
// preview and handles and then padded for the extras of fixed size. Too large costs some drawing;
// too small cuts the picture.
juce::Rectangle<int> rollNoteBounds (const RollPaintContext& c, const NoteData& note)
{
    const auto p = notePixels (c.geometry, note);
    const auto [low, high] = curveExtent (note);
    const float band = 0.5f * p.rowHeight * std::max (note.lineWidth >= 0.0f ? note.lineWidth : c.appearance.noteWidthFactor, 0.0f);
    const float glyph = 0.5f * std::max (c.appearance.pitchPointSize, 0.0f);

    float left = p.x, right = p.endX();
    float top = std::min (p.rowTop, p.yOf (high)), bottom = std::max (p.rowTop + p.rowHeight, p.yOf (low));

    // An open LFO dialog's preview is drawn over the note, wherever its points lie.
    if (c.lfoEdit != nullptr && c.lfoEdit->isOpenOn (note.id))
        for (const auto& point : c.lfoEdit->previewPoints)
        {
            left = std::min (left, p.xOf (point.time));
            right = std::max (right, p.xOf (point.time));
            top = std::min (top, p.yOf (point.value));
            bottom = std::max (bottom, p.yOf (point.value));
        }

    // The selected note's bezier handles reach out sideways from their points.
    const auto& s = c.selection;
    if (s.isNoteSelected (note.id))
        for (const auto& point : note.pitchPoints)
            for (const double handle : { point.handleInX, point.handleOutX })
            {
                left = std::min (left, p.xOf (point.time + handle));
                right = std::max (right, p.xOf (point.time + handle));
            }

    // A point's value label sits above it and is wider than the note may be.
    const auto firstActive = s.selectedPointKeys.lower_bound ({ note.id, 0u });
    const bool labelled = (note.id == s.selectedNoteId && c.lights.movedPointIndex >= 0)
                          || (firstActive != s.selectedPointKeys.end() && firstActive->first == note.id
                              && std::any_of (note.pitchPoints.begin(), note.pitchPoints.end(),
                                              [&s, &note] (const PitchPoint& p) { return s.isPointSelected (note.id, p.key); }));
    const float labelSide = labelled ? 80.0f : 0.0f;
    const float labelTop = labelled ? glyph + 24.0f : 0.0f;

    // Shadows (4 px right and down), glyph rims and the antialiased edges around the band and
    // the points; the Point tool's append marker and a selected note's chevron sit right of it.
    const float pad = std::max (band, glyph) + 8.0f;
    const float marker = std::max (c.currentTool == 1 ? 28.0f : 0.0f, s.isNoteSelected (note.id) ? 26.0f : 0.0f);
    return juce::Rectangle<float>::leftTopRightBottom (left - pad - labelSide, top - pad - labelTop,
                                                       right + pad + marker + labelSide, bottom + pad)
        .getSmallestIntegerContainer();
}

// left and right are the stretches the view's edges have moved over. The result is the part of the
// note whose drawing changes: the full bounds if it appears or disappears, a strip if just its
// name moves, or an empty rectangle.
juce::Rectangle<int> rollNoteEdgeChange (const RollPaintContext& c, const NoteData& note, juce::Rectangle<int> bounds,
                                         juce::Range<float> left, juce::Range<float> right)
{
    const auto p = notePixels (c.geometry, note);
    const auto across = [] (juce::Range<float> edges, float a, float b) { return a < edges.getEnd() && b >= edges.getStart(); };

    // Drawn only while its end is right of the left edge and its start left of the right edge (a
    // chopped note's slices each by their own ends).
    const bool chopped = note.chopEnabled && note.chop.slicePositions.size() >= 2;
    // With the left edge moving between 100 and 130, a note ending at 100 shows at the first
    // position and not at the second, while one ending at 130 shows at both, so the stretch
    // includes its start and not its end. For the right edge it is the other way round, matching
    // the inclusive tests in isOnScreen.
    if (chopped ? across (left, p.x, p.endX()) || across (right, p.x, p.endX())
                : left.contains (p.endX()) || (p.x > right.getStart() && p.x <= right.getEnd()))
        return bounds;

    // A note that starts left of the view keeps its name just inside the view's left edge.
    const float fh = std::min (p.rowHeight - 3.0f, 10.0f);
    // The name is pinned while the note's start plus 8 px lies left of the view's edge plus 2 px.
    // If the edge moves from 40 to 100 across a long note, the strip runs from 40 to 164 before
    // the 2 px margin.
    if (! c.appearance.cleanUi && fh >= 6.0f && p.x + 8.0f < left.getEnd() + 2.0f && p.endX() > left.getStart())
        return juce::Rectangle<float>::leftTopRightBottom (left.getStart(), p.rowTop,
                                                           std::min (p.endX(), left.getEnd() + 64.0f), p.rowTop + p.rowHeight)
            .expanded (2.0f).getSmallestIntegerContainer();
    return {};
}

// Hashes the state outside the note that decides how it looks: selection, hover, trim, playback
// and the open dialog. The note's own pitch, time and colours are not mixed in, so a change of
// those does not show in this value.
uint64_t rollNoteLook (const RollPaintContext& c, const NoteData& note)
{
    const auto& s = c.selection;
    const bool focused = note.id == s.selectedNoteId;
    const bool selected = s.isNoteSelected (note.id);
    // One bit for each condition, so that they stay apart in the hash. The third bit matches the
    // condition for the chevron, and the curve-end hover counts for the focused note alone, as in
    // paintRollNotesLayer.
    const uint64_t flags = (uint64_t) selected | ((uint64_t) focused << 1) | ((uint64_t) (selected && s.selectedNoteId >= 0) << 2)
                           | ((uint64_t) isHidden (c, note) << 3)
                           | ((uint64_t) (c.transport.isPlaying && ! note.pitchLfos.empty()) << 4)
                           | ((uint64_t) (c.gestures.appendMarkerHoverNoteId == note.id) << 5)
                           | ((uint64_t) (focused && c.gestures.curveExtendHandleHover) << 6)
                           | ((uint64_t) (c.lights.trimNoteId == note.id) << 7)
                           | ((uint64_t) (c.lights.trimNoteId == note.id && c.lights.trimFromStart) << 8);
    uint64_t h = mixHash (1469598103934665603ull, flags);
    // The moved index lights a point on the focused note alone, so leaving it out elsewhere keeps
    // the other notes' hashes unchanged during a drag.
    if (focused)
        h = mixHash (h, (uint64_t) (uint32_t) c.lights.movedPointIndex);
    // The LFO dialog open on the note: the region it edits is left out and its preview drawn.
    if (c.lfoEdit != nullptr && c.lfoEdit->isOpenOn (note.id))
    {
        h = mixHash (h, 0x1f0u | ((uint64_t) (uint32_t) c.lfoEdit->regionKey << 32));
        for (const auto& point : c.lfoEdit->previewPoints)
            h = mixHash (mixHash (h, floatBits ((float) point.time)), floatBits ((float) point.value));
    }
    // Walks just this note's stretch of the ordered key set; the fixed order gives the same
    // selection the same hash.
    for (auto it = s.selectedPointKeys.lower_bound ({ note.id, 0u });
         it != s.selectedPointKeys.end() && it->first == note.id; ++it)
        h = mixHash (h, (uint64_t) (uint32_t) it->second);
    return h;
}

// Covers what applies to the notes as a whole: scale, view size, tool, appearance and theme
// colours. No scroll position is mixed in, nor anything about single notes.
uint64_t rollNotesFrameKey (const RollPaintContext& c)
{
    const auto& geo = c.geometry;
    uint64_t h = 1469598103934665603ull;
    for (const float f : { geo.pixelsPerBeat(), geo.rowHeight(), c.appearance.noteWidthFactor, c.appearance.pitchPointSize })
        h = mixHash (h, floatBits (f));
    for (const int i : { geo.width, geo.height, geo.laneStripHeight, c.currentTool, c.appearance.cleanUi ? 1 : 0 })
        h = mixHash (h, (uint64_t) (uint32_t) i);
    h = mixHash (h, themeNoteColour().getARGB());
    h = mixHash (h, ThemeManager::getInstance().getAccentColour().getARGB());
    h = mixHash (h, themeNoteTint().getARGB());
    h = mixHash (h, themeNoteTintStrong().getARGB());
    return h;
}

// Gathers for the whole roll the state rollNoteLook reads note by note. While this key stays the
// same, selection, hover, trim, playback and the dialog give no reason to work those hashes out
// again.
uint64_t rollNotesSelectionKey (const RollPaintContext& c)
{
    const auto& s = c.selection;
    uint64_t h = 1469598103934665603ull;
    // The two sizes go in before the lists, so the hash also tells where one list ends and the
    // next begins.
    for (const int i : { s.selectedNoteId, c.lights.movedPointIndex, c.lights.trimNoteId, c.lights.trimFromStart ? 1 : 0,
                         c.gestures.appendMarkerHoverNoteId, c.gestures.curveExtendHandleHover ? 1 : 0,
                         c.transport.isPlaying ? 1 : 0, c.hideGhosts ? 1 : 0, (int) s.selectedNoteIds.size(),
                         (int) s.selectedPointKeys.size() })
        h = mixHash (h, (uint64_t) (uint32_t) i);
    for (const int id : s.selectedNoteIds)
        h = mixHash (h, (uint64_t) (uint32_t) id);
    // Note id in the upper half and point key in the lower make one value for the pair, so the
    // same key on another note counts as different.
    for (const auto& point : s.selectedPointKeys)
        h = mixHash (h, ((uint64_t) (uint32_t) point.first << 32) | (uint32_t) point.second);
    if (c.lfoEdit != nullptr && c.lfoEdit->noteId >= 0)
    {
        h = mixHash (h, ((uint64_t) (uint32_t) c.lfoEdit->noteId << 32) | (uint32_t) c.lfoEdit->regionKey);
        for (const auto& point : c.lfoEdit->previewPoints)
            h = mixHash (mixHash (h, floatBits ((float) point.time)), floatBits ((float) point.value));
    }
    return h;
}
