/*
 * Draws the expression strip of the piano roll, and the shading past the pattern's end, from the
 * lane state and one frame's view, both of which it only reads. paintExpressionLane lays out and
 * paints the tab bar, stops there when the strip is collapsed, and otherwise paints either the
 * velocity stems or the header row followed by the curve content. Positions come from the shared
 * geometry helpers: beats go through the view's beatToX, and note time 0 to 1 is spread over a
 * note's pixel span. Painting is back to front, so the order of calls decides what stays visible.
 * Nothing is kept between calls.
 */
#include "pianoroll/view/ExpressionLanePainter.h"

#include "engine/Curves.h"
#include "engine/NoteStore.h"
#include "ui/Fonts.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

using namespace ExpressionLane;

namespace
{
// Packed as alpha, red, green, blue. These five are opaque; the painting code thins them with
// withAlpha where it needs to.
constexpr uint32_t pressureColour = 0xfff97316u;
constexpr uint32_t slideColour = 0xff8b5cf6u;
constexpr uint32_t panColour = 0xff22d3eeu;
constexpr uint32_t amber = 0xfffbbf24u;
constexpr uint32_t stemBlue = 0xff38bdf8u;

// The default branch answers for pan and for any other number, the same fallback expressionKindOf
// uses, so colour and curve stay in step.
juce::Colour kindColour (int kind)
{
    switch (kind)
    {
        case ExpressionLaneState::pressure: return juce::Colour (pressureColour);
        case ExpressionLaneState::slide:    return juce::Colour (slideColour);
        default:                            return juce::Colour (panColour);
    }
}

// Takes the two ends in either order and clips them to leftEdge and right. With leftEdge 40 and
// right 500, ends 100 and 20 give x 40 and width 60. An interval wholly off one side would come
// out negative, so the width is held at 0.
juce::Rectangle<float> clippedSpan (float a, float b, float y, float h, float right)
{
    const float l = std::max (leftEdge, std::min (a, b));
    const float r = std::min (right, std::max (a, b));
    return { l, y, std::max (0.0f, r - l), h };
}

// The header's range selection across a note's span, clipped to [40, right].
juce::Rectangle<float> rangeBox (const NoteSpan& span, const ExpressionLaneState::RangeSelection& range,
                                 float y, float h, float right)
{
    // Range times are fractions of the note's span and may have been dragged backwards, hence min
    // and max. For a span from 100 to 300 pixels, t0 0.75 and t1 0.25 give 150 to 250.
    const float a = span.startX + span.width() * (float) std::min (range.t0, range.t1);
    const float b = span.startX + span.width() * (float) std::max (range.t0, range.t1);
    return clippedSpan (a, b, y, h, right);
}

// A filled band with a 1-px edge at each end.
void paintBand (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour fill, juce::Colour edge)
{
    // The edges go on after the fill so that they stay visible over it. drawVerticalLine takes a
    // whole pixel column, so fractional ends are truncated.
    g.setColour (fill);
    g.fillRect (box);
    g.setColour (edge);
    g.drawVerticalLine ((int) box.getX(), box.getY(), box.getBottom());
    g.drawVerticalLine ((int) box.getRight(), box.getY(), box.getBottom());
}

// The shared look of the tabs and the small toggles: the caller passes separate fill and outline
// colours for on and off, while the text colour follows the palette. Text too long for the box is
// shortened with an ellipsis.
void drawToggle (juce::Graphics& g, juce::Rectangle<float> box, const juce::String& text, bool on,
                 juce::Colour onFill, juce::Colour onOutline, juce::Colour offFill, juce::Colour offOutline,
                 const PanelPalette& p, float fontHeight)
{
    g.setColour (on ? onFill : offFill);
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (on ? onOutline : offOutline);
    g.drawRoundedRectangle (box, 4.0f, 1.0f);
    g.setColour (on ? p.text : p.secondaryText);
    g.setFont (getBoldFont (fontHeight));
    g.drawText (text, box, juce::Justification::centred, true);
}

void paintTabBar (juce::Graphics& g, const ExpressionLaneState& s, const ExpressionLaneView& v,
                  const TabBarLayout& l)
{
    const auto& p = v.palette;
    const float w = (float) v.width;

    g.setColour (p.recessed);
    g.fillRect (l.bar);
    g.setColour (p.panel);
    g.drawHorizontalLine ((int) l.top, 0.0f, w);

    g.setColour (p.secondaryText);
    g.setFont (getRegularFont (11.0f));
    g.drawText ("Expression ", l.label, juce::Justification::centredLeft, true);
    g.setColour (p.accent);
    // The escapes are UTF-8 bytes and have to pass through fromUTF8, because String's plain char
    // constructor expects ASCII.
    g.drawText (juce::String::fromUTF8 (s.laneExpanded ? "\xe2\x96\xbc" : "\xe2\x96\xb2"), l.arrow,
                juce::Justification::centred, false);

    // A collapsed strip shows just the label and the arrow.
    if (! s.laneExpanded)
        return;

    // The kind is read from the layout's tabKinds rather than taken from the index, so the tabs'
    // order on screen need not follow the enum.
    for (size_t i = 0; i < 4; ++i)
        drawToggle (g, l.tabs[i], l.tabLabels[i], s.laneKind == l.tabKinds[i],
                    p.accent.withAlpha (0.25f), p.accent, p.panel, p.control, p, 10.0f);

    // Velocity offers Strike and Release where the curve kinds offer Snap. Both buttons compare
    // the same mode value, so they can't be lit together.
    if (s.laneKind == ExpressionLaneState::velocity)
    {
        const auto blue = juce::Colour (stemBlue);
        const auto offFill = p.shadedBackground (0.08f, 0.08f);
        const auto offOutline = p.shadedBackground (0.18f, 0.18f);
        drawToggle (g, l.strike, "Strike", s.velocityLaneMode == ExpressionLaneState::strike,
                    blue.withAlpha (0.25f), blue, offFill, offOutline, p, 9.0f);
        drawToggle (g, l.release, "Release", s.velocityLaneMode == ExpressionLaneState::release,
                    blue.withAlpha (0.25f), blue, offFill, offOutline, p, 9.0f);
    }
    else
    {
        drawToggle (g, l.snap, "Snap", s.laneSnap, p.accent.withAlpha (0.25f), p.accent, p.panel,
                    p.control, p, 9.0f);
    }
}

// Paints the ruler first, then the focused note's band, its range selection and its paste cursor,
// each over the one before.
void paintHeaderRow (juce::Graphics& g, const ExpressionLaneState& s, const ExpressionLaneView& v)
{
    const auto& p = v.palette;
    const float w = (float) v.width;
    const auto header = headerBounds (s, v.width, v.height);
    const float hy = header.getY();

    g.setColour (p.recessed.darker (0.15f));
    g.fillRect (0.0f, hy, w, headerRowHeight);
    g.setColour (p.border.withAlpha (0.6f));
    g.drawHorizontalLine ((int) hy, 0.0f, w);
    g.setColour (p.border.withAlpha (0.8f));
    g.drawHorizontalLine ((int) (hy + headerRowHeight), 0.0f, w);

    const auto tick = p.shadedBackground (0.12f, 0.1f);
    g.setFont (getRegularFont (9.0f));
    // The end is inclusive so that the line closing the last beat is drawn too. Beats scrolled out
    // of view are skipped by their x.
    for (int i = 0; i <= v.totalBeats; ++i)
    {
        const float x = v.beatToX ((double) i);
        if (x < leftEdge || x > w)
            continue;

        // Every fourth beat gets a taller, stronger tick and a number counted from 1: beat 8 gives
        // 8 / 4 + 1 = 3.
        if (i % 4 != 0)
        {
            g.setColour (tick.withAlpha (0.3f));
            g.drawVerticalLine ((int) x, hy + 6.0f, hy + 15.0f);
        }
        else
        {
            g.setColour (tick.withAlpha (0.7f));
            g.drawVerticalLine ((int) x, hy + 1.0f, hy + 18.0f);
            g.setColour (p.secondaryText.withAlpha (0.6f));
            g.drawText (juce::String (i / 4 + 1), juce::Rectangle<int> ((int) x + 3, (int) hy + 1, 30, 16),
                        juce::Justification::centredLeft, true);
        }
    }

    // Without a focused note the row is a plain ruler; the marks below are measured against that
    // note's span.
    const SharedNote note = v.focusedNote();
    if (note == nullptr)
        return;

    const auto span = noteSpan (v, *note);
    paintBand (g, clippedSpan (span.startX, span.endX, hy, headerRowHeight, w),
               juce::Colour (0x1852a0ffu), juce::Colour (0x6652a0ffu));

    // The range stays in the state with the id of its note, so it must be matched here; otherwise
    // it would be stretched over whichever note is focused now.
    if (s.laneSelection.active && s.laneSelection.noteId == note->id)
        paintBand (g, rangeBox (span, s.laneSelection, hy, headerRowHeight, w),
                   juce::Colour (0x55ff3333u), juce::Colour (0xccff3333u));

    if (s.lanePasteCursor.set && s.lanePasteCursor.noteId == note->id)
    {
        // A cursor scrolled out of view is held at the nearer edge. With a span starting at -200
        // and 300 wide, time 0.5 falls at -50 and is drawn at leftEdge.
        const float cx = juce::jlimit (leftEdge, w, span.startX + span.width() * (float) s.lanePasteCursor.time);
        g.setColour (p.accent.withAlpha (0.9f));
        g.drawVerticalLine ((int) cx, hy, hy + headerRowHeight);
        g.setColour (p.accent.withAlpha (0.45f));
        g.drawVerticalLine ((int) cx, hy + headerRowHeight, (float) v.height);
        juce::Path tri;
        tri.addTriangle (cx - 4.0f, hy, cx + 4.0f, hy, cx, hy + 6.0f);
        g.setColour (p.accent);
        g.fillPath (tri);
    }
}

// The 30 by 12 box is centred on x and ends 4 pixels above y: for a dot at y 100 it runs from 84
// to 96.
void paintValueLabel (juce::Graphics& g, const PanelPalette& p, float x, float y, int value)
{
    g.setColour (p.text.withAlpha (0.9f));
    g.setFont (getRegularFont (10.0f));
    g.drawText (juce::String (value), juce::Rectangle<int> ((int) (x - 15.0f), (int) (y - 16.0f), 30, 12),
                juce::Justification::centred, false);
}

// Paints the percent scale, then one stem per plain note or one per slice of a chopped note, in
// the order of the view's notes.
void paintVelocityContent (juce::Graphics& g, const ExpressionLaneState& s, const ExpressionLaneView& v)
{
    const auto& p = v.palette;
    const auto r = contentBounds (s, v.width, v.height);

    g.setColour (p.header);
    g.fillRect (0.0f, r.getY(), (float) v.width, r.getHeight());

    g.setFont (getRegularFont (9.0f));
    for (int percent : { 25, 50, 75, 100 })
    {
        // Turns percent into the 0 to 127 velocity scale and truncates: 25 gives 31, 50 gives 63,
        // 100 gives 127.
        const int vel = (int) (percent * 1.27);
        const int y = (int) velocityToY (vel, r);
        // The cast picks the withAlpha overload that takes a byte, where 0x80 is about half. The
        // float overload expects 0 to 1.
        g.setColour (p.border.withAlpha ((juce::uint8) 0x80));
        g.drawHorizontalLine (y, r.getX(), r.getRight());
        g.setColour (p.control);
        g.drawText (juce::String (percent) + "%", juce::Rectangle<int> (2, y - 6, 36, 12),
                    juce::Justification::centredRight, false);
    }

    if (v.notes.empty())
        return;

    // Keeps dots near the top or bottom from spilling out of the content area. The saved state
    // brings the old clip back when the function returns.
    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (r.toNearestInt());

    // Start beats that already have a stem, so that the unselected notes of a chord don't pile up
    // on one x. The match is exact: starts that differ by a tiny fraction count as different
    // beats.
    std::unordered_set<double> drawnStarts;
    drawnStarts.reserve (v.notes.size());
    const bool release = s.velocityLaneMode == ExpressionLaneState::release;

    for (const auto& n : v.notes)
    {
        const bool selected = v.isSelected (n.id);
        const bool dragged = s.velocityDrag.active && s.velocityDrag.noteId == n.id;
        const auto& slices = n.chop.slicePositions;

        // A slice lies between two neighbouring positions, so n positions make n - 1 slices. With
        // fewer than two the note falls through and is drawn as a plain one.
        if (n.chopEnabled && slices.size() >= 2)
        {
            for (size_t j = 0; j + 1 < slices.size(); ++j)
            {
                // Release velocity is the same for each slice; only the strike velocity is shaped
                // by the chop's curve below.
                int value = n.releaseVelocity;
                if (! release)
                {
                    value = n.velocity;
                    if (! n.chop.velocityPoints.empty())
                    {
                        // The curve is read at the middle of the slice and can only lower the
                        // note's velocity, never below 1. Velocity 100 with slice 0.25 to 0.5
                        // reads the curve at 0.375; a value of 0.6 there shows 60, and 0 shows 1.
                        const double m = evaluateCurve (n.chop.velocityPoints, (slices[j] + slices[j + 1]) / 2.0);
                        value = juce::jlimit (1, 127, (int) std::round (n.velocity * juce::jlimit (0.0, 1.0, m)));
                    }
                }
                // Slice positions are fractions of the note's length: start 4, length 2 and
                // position 0.25 give beat 4.5.
                const float x = v.beatToX (n.startBeat + slices[j] * n.lengthBeats);
                ExpressionLanePainter::paintVelocityStem (g, v, r, x, value, selected, dragged, true);
            }
            // Chopped notes leave drawnStarts untouched, so they don't hide a plain note starting
            // on the same beat.
            continue;
        }

        const float x = v.beatToX (n.startBeat);
        if (x < 35.0f || x > (float) v.width + 5.0f)
            continue;
        // The insert must run for selected notes as well, so it comes before the test. In a chord
        // of A, selected B and C, A is drawn and claims the beat, B is drawn because it is
        // selected, and C is skipped.
        const bool firstOnItsBeat = drawnStarts.insert (n.startBeat).second;
        if (! selected && ! firstOnItsBeat)
            continue;

        ExpressionLanePainter::paintVelocityStem (g, v, r, x, laneVelocityOf (s, n), selected, dragged, false);
    }
}

// The value the curve lane draws at note time t: the first LFO region of the lane's type over t
// with generated points, otherwise the curve itself.
double curveValueAt (const NoteData& n, ExpressionKind kind, double t)
{
    // Both ends of a region count, so where one ends at 0.5 and the next begins there, the earlier
    // in the list wins. t is passed on unchanged: generated points are in note time, not relative
    // to the region.
    for (const auto& region : n.exprLfos)
        if (region.type == kind && region.t0 <= t && t <= region.t1 && ! region.generatedPoints.empty())
            return evaluateExpressionCurve (region.generatedPoints, t);

    return evaluateExpressionCurve (n.expressionPoints (kind), t);
}

void paintDiamond (juce::Graphics& g, juce::Point<float> c)
{
    // Two triangles sharing the horizontal diagonal make a diamond 7 pixels across.
    juce::Path d;
    d.addTriangle (c.x - 3.5f, c.y, c.x, c.y - 3.5f, c.x + 3.5f, c.y);
    d.addTriangle (c.x - 3.5f, c.y, c.x, c.y + 3.5f, c.x + 3.5f, c.y);
    g.fillPath (d);
}
} // namespace

namespace ExpressionLanePainter
{
void paintTimelineEnd (juce::Graphics& g, const ExpressionLaneState& s, const ExpressionLaneView& v)
{
    const float w = (float) v.width;
    const float top = 70.0f;
    const float bottom = stripTop (s, v.height);
    const float ex = v.beatToX (v.timelineLengthBeats);

    // When the end is scrolled off to the left, the whole visible note area is past it, so the
    // shade starts at leftEdge and is drawn even though the marker is not.
    if (ex < w)
    {
        const float left = std::max (leftEdge, ex);
        g.setColour (juce::Colour (0x50000000u));
        g.fillRect (juce::Rectangle<float> (left, top, w - left, bottom - top));
    }

    // Written as a negated range so that a NaN position returns here as well.
    if (! (ex >= leftEdge && ex <= w))
        return;

    const auto accent = v.palette.accent;
    g.setColour (accent.withAlpha (v.timelineEndDrag ? 0.8f : 0.5f));
    g.drawVerticalLine ((int) ex, top, bottom);

    juce::Path marker;
    // A flag 16 pixels wide with a flat top at y 49 and its tip at y 63, practically on the end
    // line. The body sits slightly to the right of the tip.
    marker.startNewSubPath (ex + 0.065f, 63.0f);
    marker.lineTo (ex - 6.72f, 56.77f);
    marker.lineTo (ex - 6.72f, 49.0f);
    marker.lineTo (ex + 9.28f, 49.0f);
    marker.lineTo (ex + 9.28f, 56.77f);
    marker.closeSubPath();

    g.setColour (juce::Colours::black.withAlpha (0.35f));
    // The shadow is the same path shifted, so it has to be filled before the marker that covers
    // most of it.
    g.fillPath (marker, juce::AffineTransform::translation (1.0f, 1.5f));
    g.setColour (accent.withAlpha (v.timelineEndDrag ? 1.0f : 0.9f));
    g.fillPath (marker);
    g.setColour (juce::Colours::black.withAlpha (0.3f));
    g.strokePath (marker, juce::PathStrokeType (0.7f));
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.setFont (getBoldFont (7.0f));
    g.drawText ("L", juce::Rectangle<int> ((int) (ex - 5.72f), 50, 16, 7), juce::Justification::centred, false);
}

void paintExpressionLane (juce::Graphics& g, const ExpressionLaneState& s, const ExpressionLaneView& v)
{
    const auto layout = layoutTabBar (s, v.width, v.height);
    paintTabBar (g, s, v, layout);

    if (! s.laneExpanded)
        return;

    // The velocity lane has no header row, so a range or paste cursor still held in the state
    // isn't shown there.
    if (s.laneKind == ExpressionLaneState::velocity)
    {
        paintVelocityContent (g, s, v);
        return;
    }

    paintHeaderRow (g, s, v);
    paintExpressionCurveLane (g, s, v);
}

// Used for whole notes and for slices. The x limits allow a few pixels beyond the edges, so a dot
// just off the side can still show in part where the clip lets it.
void paintVelocityStem (juce::Graphics& g, const ExpressionLaneView& v, juce::Rectangle<float> r,
                        float x, int value, bool selected, bool dragged, bool slice)
{
    if (x < 35.0f || x > (float) v.width + 5.0f)
        return;

    const auto& p = v.palette;
    const float y = velocityToY (value, r);
    auto c = selected ? juce::Colour (stemBlue) : p.control;
    if (slice)
        c = c.withAlpha (selected ? 0.85f : 0.7f);

    // A 1-px stroke centred on x, filled as a rectangle (much cheaper than a stroked path).
    g.setColour (c.withAlpha (0.7f));
    // The height is held at 0 in case the dot lies below the content's bottom.
    g.fillRect (juce::Rectangle<float> (x - 0.5f, y, 1.0f, std::max (0.0f, r.getBottom() - y)));

    // Dragging takes precedence over the slice size, so a slice of the dragged note grows to 6 as
    // well.
    const float radius = dragged ? 6.0f : (slice ? 3.5f : 4.5f);
    // withAlpha replaces alpha instead of scaling it, so the stem above is 0.7 for notes and
    // slices alike; the difference between them shows in the dot.
    g.setColour (c);
    g.fillEllipse (x - radius, y - radius, radius * 2.0f, radius * 2.0f);

    if (selected)
    {
        g.setColour (p.text.withAlpha (0.8f));
        g.drawEllipse (x - radius, y - radius, radius * 2.0f, radius * 2.0f, 1.0f);
    }

    if (selected || dragged)
        paintValueLabel (g, p, x, y, value);
}

// Builds the content in layers: background, value grid, beat grid, the selected notes' curves with
// the focused note's points, then the marquee and the range band on top.
void paintExpressionCurveLane (juce::Graphics& g, const ExpressionLaneState& s, const ExpressionLaneView& v)
{
    const auto& p = v.palette;
    const auto r = contentBounds (s, v.width, v.height);
    const auto kind = ExpressionLaneState::expressionKindOf (s.laneKind);
    const auto colour = kindColour (s.laneKind);
    const float w = (float) v.width;

    g.setColour (p.header);
    g.fillRect (0.0f, r.getY(), w, r.getHeight());

    // Value grid.
    const int step = r.getHeight() >= 300.0f ? 5 : (r.getHeight() >= 180.0f ? 10 : 25);
    // Lines may be denser than labels. A content height of 320 draws a line every 5 percent but
    // labels every 10; a height of 120 uses 25 for both.
    const int labelStep = step <= 10 ? 10 : 25;
    const auto gridColour = p.shadedBackground (0.12f, 0.1f);
    g.setFont (getRegularFont (9.0f));
    for (int k = 0; k <= 100; k += step)
    {
        const int y = (int) valueToY (k / 100.0, r);
        g.setColour (gridColour.withAlpha (k % 25 == 0 ? 0.5f : 0.2f));
        g.drawHorizontalLine (y, r.getX(), r.getRight());
        if (k % labelStep == 0)
        {
            g.setColour (p.control);
            g.drawText (juce::String (k) + "%", juce::Rectangle<int> (2, y - 6, 36, 12),
                        juce::Justification::centredRight, false);
        }
    }

    g.setColour (p.border.withAlpha (0.7f));
    g.drawHorizontalLine ((int) valueToY (0.5, r), r.getX(), r.getRight());
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    // Darkens the lowest eleventh of the content, which is 10 pixels of a height of 110. The zero
    // line is drawn afterwards so that the shade doesn't dim it.
    g.fillRect (r.withTop (r.getBottom() - r.getHeight() / 11.0f));
    g.setColour (p.border.withAlpha (0.8f));
    g.drawHorizontalLine ((int) valueToY (0.0, r), r.getX(), r.getRight());

    // Beat grid.
    {
        const float ppb = v.pixelsPerBeat;
        // Beats between grid lines, widening as the view zooms out. At 70 pixels per beat the
        // spacing is 0.5, which the triplet grid turns into 2/3; a quarter becomes 1/3 and
        // anything wider becomes 1.
        double f = ppb >= 120.0f ? 0.25 : (ppb >= 60.0f ? 0.5 : (ppb >= 20.0f ? 1.0 : 4.0));
        if (v.tripletGrid)
            f = f <= 0.25 ? 1.0 / 3.0 : (f <= 0.5 ? 2.0 / 3.0 : 1.0);

        // Rounds down to a multiple of the spacing, so lines stay on their beats while scrolling:
        // scroll 2.6 with spacing 0.5 starts at 2.5.
        const double first = std::floor ((double) v.scrollBeat / f) * f;
        const double last = (double) v.scrollBeat + (double) (r.getRight() - leftEdge) / (double) ppb;
        // last was divided by ppb, so a zero zoom shows up here as infinity or NaN, which must not
        // reach the conversion to int below.
        if (ppb > 0.0f && std::isfinite (last))
        {
            // The cap is applied before the cast, so the count fits an int and the loop stays
            // bounded. The extra step covers rounding; the break past last ends the loop on time.
            const int count = (int) std::min (100000.0, std::ceil ((last - first) / f) + 1.0);
            for (int i = 0; i <= count; ++i)
            {
                // Multiplied from the index instead of added up, so the error of steps such as 1/3
                // doesn't grow along the lane.
                const double beat = first + f * i;
                if (beat < 0.0)
                    continue;
                if (beat > last)
                    break;
                const float x = v.beatToX (beat);
                if (x < r.getX() || x > r.getRight())
                    continue;

                const double rounded = std::round (beat);
                // Triplet steps may land a hair off a whole beat. The tolerance accepts them, and
                // the rounded value is what gets tested for a multiple of four: 7.9999999 counts
                // as beat 8.
                const bool whole = std::abs (beat - rounded) < 0.001;
                if (whole && ((long long) rounded) % 4 == 0)
                    g.setColour (gridColour.withAlpha (0.5f));
                else if (whole)
                    g.setColour (p.border.withAlpha (0.3f));
                else
                    g.setColour (p.border.withAlpha (0.12f));
                g.drawVerticalLine ((int) x, r.getY(), r.getBottom());
            }
        }
    }

    {
        // The clip holds for curves, points, marquee and range band, and ends with this block,
        // before the hint text is drawn.
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (r.toNearestInt());

        if (! v.notes.empty())
        {
            for (const auto& n : v.notes)
            {
                if (! v.isSelected (n.id) || n.expressionPoints (kind).empty())
                    continue;

                const auto span = noteSpan (v, n);
                const float nw = span.width();
                if (nw < 1.0f)
                    continue;

                const bool focused = n.id == v.selectedNoteId;
                // Other selected notes stay visible as faint context; points and handles are drawn
                // for the focused note alone.
                const float a = focused ? 1.0f : 0.4f;

                // About one sample every 2 pixels, and never fewer than 2, which also keeps the
                // divisions by samples valid: a width of 200 gives 100 samples, a width of 5 gives
                // 2.
                int samples = (int) (nw / 2.0f);
                if (samples < 3)
                    samples = 2;

                juce::Path curve, area;
                for (int i = 0; i <= samples; ++i)
                {
                    const double t = (double) i / samples;
                    const float x = span.startX + nw * (float) i / (float) samples;
                    const float y = valueToY (curveValueAt (n, kind, t), r);
                    if (i == 0)
                    {
                        curve.startNewSubPath (x, y);
                        // The area starts at the bottom edge and then follows the same samples as
                        // the curve, so closing it fills everything under the line without
                        // stroking its sides.
                        area.startNewSubPath (x, r.getBottom());
                    }
                    else
                    {
                        curve.lineTo (x, y);
                    }
                    area.lineTo (x, y);
                }
                area.lineTo (span.endX, r.getBottom());
                area.closeSubPath();

                g.setColour (colour.withAlpha (a * 0.12f));
                g.fillPath (area);
                g.setColour (colour.withAlpha (a * 0.8f));
                g.strokePath (curve, juce::PathStrokeType (1.5f));

                if (focused)
                {
                    const auto& pts = n.expressionPoints (kind);
                    // Keys are resolved to this frame's indices once, before the loop compares
                    // them with k. A selection belonging to another note gives an empty set.
                    const auto selected = s.selectedLanePointsNoteId == n.id ? selectedCurvePoints (pts, s.selectedLanePointKeys)
                                                                             : std::set<int> {};
                    for (int k = 0; k < (int) pts.size(); ++k)
                    {
                        const auto& pt = pts[(size_t) k];
                        const auto c = pointCentre (span, pt, r);
                        // Only a single-point drag enlarges the dot and shows its value; a group
                        // drag is held in laneMultiPointDrag and isn't looked at here.
                        const bool dragged = s.lanePointDrag.active && s.lanePointDrag.noteId == n.id
                                             && s.lanePointDrag.pointIndex == k;
                        const float radius = dragged ? 6.0f : 4.5f;

                        if (pt.hasHandles())
                        {
                            auto drawHandle = [&] (double hx, double hy)
                            {
                                // A handle with both offsets at zero counts as absent, so a point
                                // may show just one of its two.
                                if (hx == 0.0 && hy == 0.0)
                                    return;
                                // Handles are offsets from their point, x as a fraction of the
                                // note's width and y of the content height, subtracted because
                                // screen y grows downwards. With width 200 and height 100, (0.1,
                                // 0.2) lands 20 pixels right and 20 up.
                                const juce::Point<float> end (c.x + (float) hx * nw, c.y - (float) hy * r.getHeight());
                                g.setColour (colour.withAlpha (0.5f));
                                g.drawLine ({ c, end }, 1.0f);
                                g.setColour (colour.withAlpha (0.8f));
                                paintDiamond (g, end);
                            };
                            drawHandle (pt.handleInX, pt.handleInY);
                            drawHandle (pt.handleOutX, pt.handleOutY);
                        }

                        const bool pointSelected = selected.count (k) > 0;
                        g.setColour (pointSelected ? juce::Colour (amber) : colour);
                        // Painted after the handles so that the dot covers the inner ends of their
                        // lines.
                        g.fillEllipse (c.x - radius, c.y - radius, radius * 2.0f, radius * 2.0f);
                        if (pointSelected)
                        {
                            g.setColour (juce::Colour (amber).withAlpha (0.9f));
                            g.drawEllipse (c.x - radius, c.y - radius, radius * 2.0f, radius * 2.0f, 2.0f);
                        }
                        else
                        {
                            g.setColour (p.text.withAlpha (0.8f));
                            g.drawEllipse (c.x - radius, c.y - radius, radius * 2.0f, radius * 2.0f, 1.0f);
                        }

                        // The label uses the 0 to 127 scale although the grid is in percent: a
                        // value of 0.5 shows 64.
                        if (dragged)
                            paintValueLabel (g, p, c.x, c.y, (int) std::round (pt.value * 127.0));
                    }
                }

                g.setColour (colour.withAlpha (a * 0.3f));
                g.drawVerticalLine ((int) span.startX, r.getY(), r.getBottom());
                g.drawVerticalLine ((int) span.endX, r.getY(), r.getBottom());
            }
        }

        if (s.laneMarquee.active)
        {
            // The rectangle is built from two opposite corners in any order, so the box may be
            // dragged in any direction.
            const auto box = juce::Rectangle<float> (s.laneMarquee.start, s.laneMarquee.end);
            g.setColour (juce::Colour (0x30fbbf24u));
            g.fillRect (box);
            g.setColour (juce::Colour (0x90fbbf24u));
            g.drawRect (box, 1.0f);
        }

        if (s.laneSelection.active && s.laneSelection.noteId >= 0)
        {
            // Looked up by id, so unlike the header's band this one shows even when its note isn't
            // the focused one. If the view no longer has the note, nothing is drawn.
            if (const auto n = v.findNote (s.laneSelection.noteId))
                paintBand (g, rangeBox (noteSpan (v, *n), s.laneSelection, r.getY(), r.getHeight(), r.getRight()),
                           juce::Colour (0x18ff3333u), juce::Colour (0x66ff3333u));
        }
    }

    if (! v.hasSelection())
    {
        g.setColour (p.secondaryText.withAlpha ((juce::uint8) 0x80));
        g.setFont (getRegularFont (12.0f));
        g.drawText ("Select a note to edit expression", r, juce::Justification::centred, true);
    }
}
} // namespace ExpressionLanePainter
