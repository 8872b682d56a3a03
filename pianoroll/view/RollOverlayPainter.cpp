/*
 * Draws the overlays for gestures in progress over the roll: the camera path, selection aids, cut
 * line, brush stroke and pitch performance. Each painter reads the paint context, returns early
 * when its tool or gesture has nothing to show, and otherwise turns beats and pitches into pixels
 * through the context's geometry. Nothing is kept between paints, so a gesture shows up through
 * the state in the context alone. Painters leave their last colour or font set in the Graphics, so
 * each sets its own before drawing.
 */
#include "pianoroll/view/RollPainting.h"

#include "pianoroll/interaction/CutTool.h"
#include "pianoroll/interaction/RollHitTesting.h"
#include "ui/Fonts.h"
#include "ui/ThemeManager.h"

#include <cmath>

namespace
{
// The top byte is forced to full only to form a valid colour; the alpha that counts is the float,
// held to 0..1 because callers pass computed products such as 0.9 * 0.3.
juce::Colour rgb (uint32_t rgbValue, float alpha)
{
    return juce::Colour ((juce::uint32) (0xff000000u | rgbValue)).withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
}

// Takes alpha as a byte from 0 to 255. The cast selects JUCE's byte overload instead of the one
// that expects 0.0 to 1.0, and a value above 255 would wrap.
juce::Colour accentAt (int alphaByte)
{
    return ThemeManager::getInstance().getAccentColour().withAlpha ((juce::uint8) alphaByte);
}

// The pill grows to the right from its top left corner (x, y): its width is the text's plus 14
// pixels, its height a fixed 20. Callers that want it centred on a point pass y - 10.
void drawPill (juce::Graphics& g, const juce::String& text, float x, float y, juce::Colour fill, juce::Colour outline)
{
    const auto font = getBoldFont (13.0f);
    const float w = font.getStringWidthFloat (text) + 14.0f;
    g.setColour (fill);
    g.fillRoundedRectangle (x, y, w, 20.0f, 5.0f);
    g.setColour (outline);
    g.drawRoundedRectangle (x, y, w, 20.0f, 5.0f, 1.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 242));
    g.setFont (font);
    g.drawText (text, juce::Rectangle<int> ((int) (x + 1.0f), (int) y, (int) (w - 2.0f), 20), juce::Justification::centred, true);
}
} // namespace

juce::String fractionalPitchLabel (double pitch)
{
    // Rounding to the nearest note keeps the cents within -50..50: 60.4 is note 60 with +40, while
    // 60.5 rounds up to note 61 with -50.
    const double r = std::round (pitch);
    const int n = juce::jlimit (0, 127, (int) r);
    const double cents = (pitch - r) * 100.0;
    auto text = getNoteName (n);
    // Anything under half a cent would round to a bare 0, so it is left out. Only the plus sign is
    // added by hand, since a negative number brings its own minus.
    if (std::abs (cents) >= 0.5)
        text << (cents > 0.0 ? " +" : " ") << (int) std::round (cents) << juce::String::fromUTF8 ("\xc2\xa2");
    return text;
}

void paintRollCameraPath (juce::Graphics& g, const RollPaintContext& c)
{
    const auto& path = c.view.cameraPath;
    if (path.empty() || c.transport.isPlaying)
        return;

    const auto& geo = c.geometry;
    const bool editing = c.currentTool == 1 || c.currentTool == 7;
    const float b = editing ? 0.9f : 0.35f;
    const float ppb = geo.pixelsPerBeat(), rowH = geo.rowHeight();
    // Value 0 lies midway between y 70 and the top of the lane strip, and one unit of value is one
    // row height upwards. With height 600 and a strip of 100 the centre is 430 / 2 + 70 = 285.
    const float yc = (float) (geo.height - geo.laneStripHeight - 70) * 0.5f + 70.0f;
    const auto xOf = [&] (const PitchPoint& p) { return geo.beatToX (p.time); };
    const auto yOf = [&] (const PitchPoint& p) { return yc - rowH * (float) p.value; };

    // A single point has no segment to draw, but still gets its dot below.
    if (path.size() >= 2)
    {
        juce::Path line;
        line.startNewSubPath (xOf (path[0]), yOf (path[0]));
        for (size_t i = 0; i + 1 < path.size(); ++i)
        {
            const auto& a = path[i];
            const auto& bp = path[i + 1];
            // One end with handles is enough to make the segment a curve; without any it is a
            // straight line.
            if (a.hasHandles() || bp.hasHandles())
                line.cubicTo (xOf (a) + ppb * (float) a.handleInX, yOf (a) - rowH * (float) a.handleInY,
                              xOf (bp) + ppb * (float) bp.handleOutX, yOf (bp) - rowH * (float) bp.handleOutY,
                              xOf (bp), yOf (bp));
            else
                line.lineTo (xOf (bp), yOf (bp));
        }
        // A wide stroke at 30% of the line's alpha goes first, so that the thin one lies on top of
        // it as on a glow.
        g.setColour (rgb (0xb36bff, b * 0.3f));
        g.strokePath (line, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
        g.setColour (rgb (0xb36bff, b));
        g.strokePath (line, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    }

    for (size_t i = 0; i < path.size(); ++i)
    {
        const auto& p = path[i];
        const float x = xOf (p), y = yOf (p);
        // The index is compared as a signed int, so a negative drag index matches no point.
        const bool selected = (int) i == c.gestures.cameraDragIndex || (int) i == c.gestures.cameraHandleDrag.pointIndex;
        const float r = selected ? 7.0f : 5.5f;

        if (editing && p.hasHandles())
        {
            // Handle offsets are stored in beats and rows relative to their point, so they scale
            // with the zoom. The vertical one is subtracted because screen y grows downwards.
            const auto handle = [&] (double hx, double hy)
            {
                const float ex = x + ppb * (float) hx, ey = y - rowH * (float) hy;
                g.setColour (juce::Colour (0x80e040fb));
                g.drawLine (x, y, ex, ey, 1.0f);
                g.setColour (juce::Colour (0xe6e040fb));
                g.fillEllipse (ex - 3.5f, ey - 3.5f, 7.0f, 7.0f);
                g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));
                g.drawEllipse (ex - 3.5f, ey - 3.5f, 7.0f, 7.0f, 1.0f);
            };
            // A handle with no offset would lie exactly on its point, so it is not drawn.
            if (p.handleInX != 0.0 || p.handleInY != 0.0)
                handle (p.handleInX, p.handleInY);
            if (p.handleOutX != 0.0 || p.handleOutY != 0.0)
                handle (p.handleOutX, p.handleOutY);
        }

        if (selected)
        {
            g.setColour (juce::Colour (0x66b36bff));
            g.fillEllipse (x - 10.0f, y - 10.0f, 20.0f, 20.0f);
        }
        g.setColour (selected ? juce::Colour (0xffe040fb) : rgb (0xb36bff, b));
        g.fillEllipse (x - r, y - r, 2.0f * r, 2.0f * r);
        g.setColour (juce::Colours::white.withAlpha (b * 0.8f));
        g.drawEllipse (x - r, y - r, 2.0f * r, 2.0f * r, 1.5f);

        // Tool 7 labels the time of every point; with other tools only the point being dragged has
        // one.
        if (selected || c.currentTool == 7)
        {
            g.setFont (getRegularFont (9.0f));
            g.setColour (juce::Colours::white.withAlpha (b * 0.7f));
            g.drawText (juce::String (p.time, 1) + "b", juce::Rectangle<int> ((int) (x - 18.0f), (int) (y - 18.0f), 36, 12),
                        juce::Justification::centred, true);
        }
    }
}

void paintRollMarquee (juce::Graphics& g, const RollPaintContext& c)
{
    const auto& m = c.gestures.marquee;
    if (! m.active)
        return;
    // Built from two opposite corners, which JUCE puts in order, so a drag up or to the left gives
    // a proper box as well.
    const auto box = juce::Rectangle<float> (m.startPos, m.endPos);
    g.setColour (juce::Colour (0x2052a0ff));
    g.fillRect (box);
    g.setColour (juce::Colour (0xaa52a0ff));
    g.drawRect (box, 1.5f);
}

void paintRollSelectionBox (juce::Graphics& g, const RollPaintContext& c)
{
    // While a marquee is being drawn its own box is shown, and two boxes at once would be
    // confusing to tell apart.
    if (c.selection.selectedNoteIds.empty() || c.gestures.marquee.active)
        return;
    const bool shows = c.currentTool == 2 || c.currentTool == 5 || (c.currentTool == 0 && c.gestures.selectionBoxVisible);
    if (! shows)
        return;

    const auto box = selectionBoxEdges (c.geometry, getSelectionBounds (c.notes, c.selection.selectedNoteIds));
    const float left = box.getX(), right = box.getRight(), top = box.getY(), bottom = box.getBottom();

    g.setColour (juce::Colour (0xcc52a0ff));
    // Dashes of 5 pixels start every 10, the last cut at the edge: a box from 0 to 23 gets 0-5,
    // 10-15 and 20-23. Top and bottom share the loop, so their dashes line up.
    for (float x = left; x < right; x += 10.0f)
    {
        const float end = std::min (right, x + 5.0f);
        if (end > x)
        {
            // The fixed coordinate is cut to a whole pixel, so the one-pixel line is not smeared
            // over two rows.
            g.fillRect (x, (float) (int) top, end - x, 1.0f);
            g.fillRect (x, (float) (int) bottom, end - x, 1.0f);
        }
    }
    for (float y = top; y < bottom; y += 10.0f)
    {
        const float end = std::min (bottom, y + 5.0f);
        if (end > y)
        {
            g.fillRect ((float) (int) left, y, 1.0f, end - y);
            g.fillRect ((float) (int) right, y, 1.0f, end - y);
        }
    }

    const float mx = (left + right) * 0.5f, my = (top + bottom) * 0.5f;
    // Corners and edge middles, clockwise from the top left. They are drawn after the dashes so
    // that the squares cover them.
    const juce::Point<float> handles[] = { { left, top }, { mx, top }, { right, top }, { right, my },
                                           { right, bottom }, { mx, bottom }, { left, bottom }, { left, my } };
    for (const auto& h : handles)
    {
        const juce::Rectangle<float> square (h.x - 4.0f, h.y - 4.0f, 8.0f, 8.0f);
        g.setColour (juce::Colours::white);
        g.fillRect (square);
        g.setColour (juce::Colour (0xff52a0ff));
        g.drawRect (square, 1.0f);
    }
}

void paintRollCutLine (juce::Graphics& g, const RollPaintContext& c)
{
    const auto& cut = c.gestures.cutLine;
    const auto shown = cutLineOnScreen (c.geometry, cut);
    // A line under 3 pixels is not drawn, so a press that has barely moved leaves no mark.
    if (! cut.active || shown.getLength() < 3.0f)
        return;
    juce::Path line;
    line.startNewSubPath (shown.getStart());
    line.lineTo (shown.getEnd());
    const float dashes[] = { 6.0f, 4.0f };
    juce::Path dashed;
    // The last argument is the number of entries in `dashes`, which JUCE needs to be even (on,
    // off); change both together.
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, line, dashes, 2);
    g.setColour (juce::Colour (0x73ff3333));
    g.strokePath (dashed, juce::PathStrokeType (1.0f));
}

void paintRollBrushStroke (juce::Graphics& g, const RollPaintContext& c)
{
    const auto& stroke = c.gestures.brushStroke;
    if (! stroke.active || stroke.points.size() < 2)
        return;

    const auto& geo = c.geometry;
    // Restores the clip on return; without it, whatever is painted next with this Graphics would
    // be confined to the note area. The value pill below is clipped as well.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (geo.noteArea().toNearestInt());

    juce::Path path;
    // Points are held as beat and pitch, not pixels, so the stroke stays with the notes if the
    // view scrolls or zooms during the gesture.
    for (size_t i = 0; i < stroke.points.size(); ++i)
    {
        const float x = geo.beatToX (stroke.points[i].first);
        const float y = geo.fractionalPitchY (stroke.points[i].second);
        if (i == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }
    g.setColour (accentAt (0x40));
    g.strokePath (path, juce::PathStrokeType (6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (accentAt (0xd9));
    g.strokePath (path, juce::PathStrokeType (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const auto& last = stroke.points.back();
    const float x = geo.beatToX (last.first), y = geo.fractionalPitchY (last.second);
    g.setColour (ThemeManager::getInstance().getAccentColour());
    g.fillEllipse (x - 5.0f, y - 5.0f, 10.0f, 10.0f);
    drawPill (g, fractionalPitchLabel (last.second), x + 14.0f, y - 10.0f, juce::Colour (0xdd0a0f1a), accentAt (128));
}

void paintRollPerformOverlay (juce::Graphics& g, const RollPaintContext& c)
{
    if (c.currentTool != 6)
        return;

    const auto& geo = c.geometry;
    const auto& trail = c.gestures.performTrail;
    const bool recording = c.gestures.performRecording;
    const float rowH = geo.rowHeight();

    if (trail.size() > 1)
    {
        juce::Path path;
        for (size_t i = 0; i < trail.size(); ++i)
        {
            const float x = geo.beatToX (trail[i].beat), y = geo.fractionalPitchY (trail[i].pitch);
            if (i == 0)
                path.startNewSubPath (x, y);
            else
                path.lineTo (x, y);
        }
        // The trail's last sample may lag behind the playhead, so the line is carried on to it, at
        // the centre of the row under the mouse.
        if (recording && c.transport.isPlaying)
            path.lineTo (geo.beatToX (c.transport.playPosition), geo.noteToY (geo.yToNote (c.pointer.y)) + rowH * 0.5f);
        g.setColour (juce::Colour (0xccef4444));
        g.strokePath (path, juce::PathStrokeType (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

        const double start = trail.front().beat;
        const double end = recording ? c.transport.playPosition : trail.back().beat;
        // Starting from the opposite ends of the note range lets any pitch within 0..127 replace
        // both.
        double hi = 0.0, lo = 127.0;
        for (const auto& s : trail)
        {
            hi = std::max (hi, s.pitch);
            lo = std::min (lo, s.pitch);
        }
        // The band takes the single row midway between the extremes: for 60 and 67 the middle 63.5
        // rounds to 64.
        const int middle = (int) std::round ((hi + lo) * 0.5);
        // Skips a band of a pixel or less, and also a negative width, when the playhead is before
        // the trail's first beat.
        if ((end - start) * geo.pixelsPerBeat() > 1.0)
        {
            g.setColour (juce::Colour (0x1fef4444));
            g.fillRoundedRectangle (geo.beatToX (start), geo.noteToY (middle), (float) (end - start) * geo.pixelsPerBeat(), rowH, 2.0f);
        }
    }

    const juce::String text = recording ? "REC - Painting pitch at playhead"
                                        : (c.transport.isPlaying ? "Click+drag to paint pitch at the playhead"
                                                                 : "Press Space, then click+drag to paint pitch live");
    const juce::Font font (11.0f);
    const float w = font.getStringWidthFloat (text) + 20.0f;
    // Centres the banner in the width right of the first 40 pixels: at width 1040 a banner of 240
    // starts at 500 + 40 - 120 = 420.
    const float x = (float) (geo.width - 40) * 0.5f + 40.0f - w * 0.5f;
    g.setColour (juce::Colour (recording ? 0xdd7f1d1du : 0xdd0f172au));
    g.fillRoundedRectangle (x, 76.0f, w, 22.0f, 5.0f);
    g.setColour (juce::Colour (recording ? 0xb2ef4444u : 0xff334155u));
    g.drawRoundedRectangle (x, 76.0f, w, 22.0f, 5.0f, 1.0f);
    if (recording)
    {
        g.setColour (juce::Colour (0xffef4444));
        g.fillEllipse (x + 6.0f, 83.0f, 8.0f, 8.0f);
    }
    g.setFont (font);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 230));
    // While recording the text starts further right, clear of the dot that ends at x + 14.
    const auto textBox = recording ? juce::Rectangle<int> ((int) (x + 18.0f), 76, (int) (w - 22.0f), 22)
                                   : juce::Rectangle<int> ((int) (x + 4.0f), 76, (int) (w - 8.0f), 22);
    g.drawText (text, textBox, juce::Justification::centred, true);

    const auto mouse = c.pointer;
    // Only a pointer below y 70 and right of x 40 lights a row; the context's default pointer of
    // -1, -1 fails this test.
    if (mouse.y >= 70.0f && mouse.x >= 40.0f)
    {
        const int n = geo.yToNote (mouse.y);
        const float top = geo.noteToY (n);
        g.setColour (recording ? rgb (0xef4444, 38.0f / 255.0f) : accentAt (26));
        g.fillRect (40.0f, top, (float) geo.width - 40.0f, rowH);
        // Distance of the mouse from the row's centre, positive upwards: with rows of 20 pixels, 5
        // above the centre is +25 cents. The name stays that of the row under the mouse.
        const double cents = ((top + rowH * 0.5f) - mouse.y) / rowH * 100.0;
        auto label = getNoteName (n);
        if (std::abs (cents) >= 0.5)
            label << (cents > 0.0 ? " +" : " ") << (int) std::round (cents) << juce::String::fromUTF8 ("\xc2\xa2");
        drawPill (g, label, mouse.x + 18.0f, mouse.y - 10.0f,
                  juce::Colour (recording ? 0xdd3b0a0au : 0xdd0a0f1au),
                  recording ? rgb (0xef4444, 128.0f / 255.0f) : accentAt (128));
    }
}
