/*
 * Paints the roll's frame: the grid behind the notes, the keyboard column, the ruler, the loop
 * bar, the playhead and the tool icons. The painters take positions from one geometry, with beats
 * running right from the keyboard and rows running down from the header, and the helpers at the
 * top decide which rows and beats are in view. Row 0 is note 127, so a row and its note always add
 * up to 127. Inside each painter later fills lie over earlier ones, so the order of the steps
 * decides what shows.
 */
#include "pianoroll/view/RollPainting.h"

#include "pianoroll/view/PlaybackRepaint.h"
#include "pianoroll/view/ScaleDefinitions.h"
#include "ui/Fonts.h"
#include "ui/ToolPictures.h"
#include "ui/ThemeManager.h"

#include <cmath>

using namespace PianoRollLayout;

namespace
{
juce::Colour withAlphaByte (juce::Colour c, int alpha)
{
    return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, alpha));
}

juce::Colour gridColour()
{
    return juce::Colour (ThemeManager::getInstance().getCurrentSkin().grid);
}

// The visible rows: from (int) scrollRow to min(last + 1, 127), skipping rows outside 70..H.
struct VisibleRows
{
    // `lastRaw` is the row computed at the lower edge, with no cap; `last` adds one for a partly
    // visible row and stops at 127. The grid lines need the uncapped value.
    int first = 0, lastRaw = 0, last = 0;
};

VisibleRows visibleRows (const RollGeometry& g)
{
    VisibleRows r;
    r.first = g.scrollRow > 0.0f ? (int) g.scrollRow : 0;
    // 128 / zoom rows fit in the view. With zoom 2 and scroll 30 this gives 94, so rows 30 to 95
    // are walked.
    r.lastRaw = (int) (128.0f / g.verticalZoom + g.scrollRow);
    r.last = std::min (r.lastRaw + 1, 127);
    return r;
}

float rowTop (const RollGeometry& g, int row)
{
    // The scroll may be fractional: row 30 at scroll 30.5 starts half a row above the header's
    // lower edge.
    return g.rowHeight() * ((float) row - g.scrollRow) + (float) headerHeight;
}

bool rowVisible (const RollGeometry& g, int row)
{
    const float y = rowTop (g, row);
    // A row that only touches an edge still counts as visible.
    return ! (y + g.rowHeight() < (float) headerHeight || y > (float) g.height);
}

int lastBeat (const RollGeometry& g)
{
    // Adds one for the beat cut by the right edge, but never passes the end of the roll. With 256
    // beats, zoom 4 and scroll 10.5 it gives 75.
    return std::min ((int) ((float) g.totalBeats / g.horizontalZoom + g.scrollBeat) + 1, g.totalBeats);
}

float noteAreaHeight (const RollGeometry& g)
{
    // Zero or negative when the window is shorter than the header and the lane strip together,
    // which is why the grid's vertical lines test it first.
    return (float) (g.height - g.laneStripHeight - headerHeight);
}
} // namespace

void paintRollGrid (juce::Graphics& g, const RollPaintContext& c)
{
    const auto& geo = c.geometry;
    const auto& a = c.appearance;
    const auto background = themeBackgroundColour();
    const auto accent = ThemeManager::getInstance().getAccentColour();
    const auto tint = themeBackgroundTint();
    const auto tintSaturated = themeBackgroundTintSaturated();
    const float rowH = geo.rowHeight();
    const float W = (float) geo.width;
    const auto rows = visibleRows (geo);
    const int firstBeat = (int) std::floor (geo.scrollBeat);
    const int stop = lastBeat (geo);
    const int root = clampScaleRoot (a.scaleRoot);
    const int mode = clampScaleMode (a.scaleMode);

    // 1. Row backgrounds in 16-beat blocks.
    for (int j = rows.first; j <= rows.last; ++j)
    {
        if (! rowVisible (geo, j))
            continue;
        const int n = 127 - j;
        const bool black = isBlackKey (n);
        const float y = rowTop (geo, j);

        // Starts at the block that holds the first visible beat, so the shading stays fixed to the
        // beats while scrolling: first beat 21 starts at 16. `floor` rounds down for negative
        // beats too, so -3 starts at -16, where an integer division would give 0.
        for (int k = (int) std::floor (firstBeat / 16.0) * 16; k <= stop; k += 16)
        {
            // Compares with 0, not 1, because the remainder is -1 for odd blocks before beat 0.
            const bool odd = ((k / 16) % 2) != 0;
            juce::Colour colour;
            // A flat background drops the difference between black and white key rows and keeps
            // only the alternation of blocks.
            if (a.flatBackground)
                colour = odd ? tintSaturated : tint;
            else if (odd)
                colour = black ? background.darker (0.02f) : tintSaturated;
            else
                colour = black ? background.brighter (0.03f) : tint;

            const float x1 = std::max ((float) keyboardWidth, geo.beatToX (k));
            const float x2 = std::min (W, geo.beatToX (k + 16));
            // False for a block that lies wholly behind the keyboard or past the right edge.
            if (x2 > x1)
            {
                g.setColour (colour);
                g.fillRect (x1, y, x2 - x1, rowH);
            }
        }
    }

    // 2. Scale highlight: in-scale rows get a bar (roots a tint too); other rows are blanked.
    if (a.scaleHighlight)
        for (int j = rows.first; j <= rows.last; ++j)
        {
            if (! rowVisible (geo, j))
                continue;
            const int n = 127 - j;
            const float y = rowTop (geo, j);
            if (isNoteInScale (n, root, mode))
            {
                g.setColour (withAlphaByte (accent, 0x2e));
                g.fillRect (40.0f, y, 3.0f, rowH);
                if (n % 12 == root)
                {
                    g.setColour (withAlphaByte (accent, 0x14));
                    g.fillRect (40.0f, y, W - 40.0f, rowH);
                }
            }
            else
            {
                // This colour is opaque, so it hides the blocks of step 1; step 3 skips the same
                // rows to leave them blank.
                g.setColour (juce::Colour (0xff0c1018));
                g.fillRect (40.0f, y, W - 40.0f, rowH);
            }
        }

    // 3. Predictor rows around the focused note.
    if (a.scalePredictor && c.selection.selectedNoteId >= 0)
        for (const auto& note : c.notes)
        {
            if (note.id != c.selection.selectedNoteId)
                continue;
            // A negative number would give a negative remainder below and so a wrong index into
            // the weights.
            if (note.noteNumber < 0)
                break;
            const auto colour = note.customColour ? juce::Colour (note.colourA) : accent;
            const int p = note.noteNumber % 12;
            for (int j = rows.first; j <= rows.last; ++j)
            {
                if (! rowVisible (geo, j))
                    continue;
                const int n = 127 - j;
                // With the highlight off, every visible row gets its weight, in the scale or not.
                if (a.scaleHighlight && ! isNoteInScale (n, root, mode))
                    continue;
                // The index is the distance in semitones upwards from the focused note's pitch
                // class, from 0 to 11, so all octaves share one weight. For a focused G (7) and a
                // row on D (2) it is (2 - 7 + 12) % 12 = 7.
                const float w = predictorWeights[(size_t) ((n % 12 - p + 12) % 12)];
                const float y = rowTop (geo, j);
                g.setColour (colour.withAlpha (w * 0.15f));
                g.fillRect (40.0f, y, W - 40.0f, rowH);
                g.setColour (colour.withAlpha (w * 0.5f));
                g.fillRect (40.0f, y, 3.0f, rowH);
            }
            break;
        }

    // 4. Row, beat and subdivision lines.
    if (a.gridVisible)
    {
        const auto grid = gridColour();
        // The user's opacity scales the skin's own grid alpha: 80 at opacity 0.5 gives 40. The cap
        // matters for an opacity above 1.
        const int alpha = std::min (255, (int) ((float) grid.getAlpha() * a.gridOpacity));
        const float noteH = noteAreaHeight (geo);
        const float ppb = geo.pixelsPerBeat();

        g.setColour (withAlphaByte (grid, alpha));
        // Rows have one more boundary than their count, the lower edge of the last one. Rows up to
        // 95 need boundaries up to 96, and 128 is the lower edge of row 127.
        const int lastBoundary = rows.lastRaw + 1 < 127 ? rows.lastRaw + 2 : 128;
        for (int k = rows.first; k <= lastBoundary; ++k)
        {
            const float y = rowTop (geo, k);
            // Cutting the position to a whole pixel keeps the line one sharp pixel thick.
            if (y >= 70.0f && y <= (float) geo.height && W > 40.0f)
                g.fillRect (40.0f, (float) (int) y, W - 40.0f, 1.0f);
        }

        const auto barColour = withAlphaByte (grid.brighter (0.35f), alpha);
        const auto beatColour = withAlphaByte (grid.brighter (0.15f), alpha);
        for (int b = firstBeat; b <= stop; ++b)
        {
            const float x = geo.beatToX (b);
            if (x < 40.0f || x > W)
                continue;
            // The second remainder makes negative beats work: -4 gives 0, a bar, and -3 gives 1, a
            // plain beat.
            const bool bar = ((b % 4) + 4) % 4 == 0;
            // Below 15 pixels a beat the beat lines would crowd, so only the bars remain.
            if (! bar && ppb < 15.0f)
                continue;
            if (noteH > 0.0f)
            {
                g.setColour (bar ? barColour : beatColour);
                g.fillRect ((float) (int) x, 70.0f, 1.0f, noteH);
            }
        }

        // One set of subdivision lines and how it fades in with zoom. Lines appear above
        // `threshold` pixels a beat and gain `range` in alpha over the next `span` pixels, held
        // between `low` and `high`. `oddOnly` leaves out positions that a coarser level has drawn:
        // 2/8 is 1/4. That holds because the thresholds rise with the divisions, so a finer level
        // never shows without the coarser ones.
        struct Level { int divisions; bool oddOnly; float threshold, span, range, low, high; bool tinted; };
        const Level straight[] = { { 4, false, 14.0f, 66.0f, 0.3f, 0.15f, 0.45f, true },
                                   { 8, true, 25.0f, 75.0f, 0.3f, 0.25f, 0.55f, false },
                                   { 16, true, 45.0f, 105.0f, 0.25f, 0.15f, 0.4f, false } };
        const Level triplet[] = { { 3, false, 14.0f, 66.0f, 0.3f, 0.15f, 0.45f, true },
                                  { 6, true, 30.0f, 70.0f, 0.3f, 0.25f, 0.55f, false },
                                  { 12, true, 60.0f, 90.0f, 0.25f, 0.15f, 0.4f, false } };

        if (noteH > 0.0f)
            for (const auto& level : a.tripletGrid ? triplet : straight)
            {
                if (! (ppb > level.threshold))
                    continue;
                // For quarters of a beat at 47 pixels a beat: (47 - 14) * 0.3 / 66 + 0.15 = 0.30.
                // The opacity is applied after the clamp, so a faint grid can go below `low`.
                const float levelAlpha = juce::jlimit (level.low, level.high,
                                                       (ppb - level.threshold) * level.range / level.span + level.low)
                                         * a.gridOpacity;
                g.setColour ((level.tinted ? themeGridTint() : grid).withAlpha (levelAlpha));
                // Stops before `stop`, unlike the beat lines, since each beat draws the
                // subdivisions to its right.
                for (int b = firstBeat; b < stop; ++b)
                    for (int i = 1; i < level.divisions; i += level.oddOnly ? 2 : 1)
                    {
                        const float x = geo.beatToX (b + (double) i / level.divisions);
                        if (x >= 40.0f && x <= W)
                            g.fillRect ((float) (int) x, 70.0f, 1.0f, noteH);
                    }
            }
    }

    // 5. The shade before the start bar.
    const double startShade = (c.loopStartBar - 1.0) * 4.0;
    // Bars count from 1 and last four beats, so start bar 3 shades beats 0 to 8 and start bar 1
    // shades nothing.
    if (startShade > 0.0)
    {
        const float x2 = geo.beatToX (startShade);
        const float x1 = std::max (40.0f, geo.beatToX (0.0));
        if (x2 > x1)
        {
            g.setColour (juce::Colour (0x50000000));
            g.fillRect (x1, 70.0f, x2 - x1, noteAreaHeight (geo));
        }
    }
}

// Paints each visible key and layers translucent lights over it, so a key that is held, played and
// stamped at once shows the sum of them. The label comes last to stay readable on top.
void paintRollKeyboard (juce::Graphics& g, const RollPaintContext& c)
{
    const auto& geo = c.geometry;
    const auto background = themeBackgroundColour();
    const auto accent = ThemeManager::getInstance().getAccentColour();
    const float rowH = geo.rowHeight();
    const auto rows = visibleRows (geo);
    const auto root = clampScaleRoot (c.appearance.scaleRoot);
    const auto mode = clampScaleMode (c.appearance.scaleMode);
    // The text shrinks with the row and stops growing at 10.
    const auto labelFont = getBoldFont (std::min (rowH - 1.0f, 10.0f));
    const bool builtIn = c.link != nullptr && c.link->isBuiltInEngineActive();
    // An empty mask while stopped, so no key stays lit at the place where playback ended.
    const auto playing = c.transport.isPlaying ? keysSoundingAt (c.notes, c.transport.playPosition) : std::array<uint64_t, 2> {};

    const auto lit = [&] (float y, juce::Colour colour, int fillAlpha, int barAlpha)
    {
        g.setColour (withAlphaByte (colour, fillAlpha));
        g.fillRect (0.0f, y, 40.0f, rowH);
        g.setColour (withAlphaByte (colour, barAlpha));
        g.fillRect (37.0f, y, 3.0f, rowH);
    };

    for (int j = rows.first; j <= rows.last; ++j)
    {
        if (! rowVisible (geo, j))
            continue;
        const int n = 127 - j;
        const int p = n % 12;
        // A row partly under the header is moved down to y 70 at its full height; the row below is
        // painted next and covers the excess.
        const float yk = std::max (rowTop (geo, j), 70.0f);

        g.setColour (isBlackKey (n) ? background.darker (0.35f) : background.brighter (0.12f));
        g.fillRect (0.0f, yk, 40.0f, rowH);

        // The preview notes and held computer keys share one light, so several of them on one key
        // do not brighten it further.
        bool held = n == c.lights.dragPreviewNote || n == c.lights.keyboardPreviewNote || n == c.lights.dragPreviewPitch;
        if (! held && c.keys.computerKeyboardEnabled)
            for (const auto& entry : c.keys.heldComputerKeys)
                held = held || entry.second == n;
        if (held)
            lit (yk, accent, 0x73, 0xb2);

        // Each mask word holds 64 notes: note 72 is bit 8 of the second word.
        if (((playing[(size_t) (n / 64)] >> (n % 64)) & 1u) != 0)
            lit (yk, accent, 0x59, 0x99);

        for (const int stamped : c.gestures.stampPreviewNotes)
            if (stamped == n)
            {
                lit (yk, accent, 0x66, 0xa6);
                // Stops at the first match, so a note that occurs twice in the stamp is lit once.
                break;
            }

        const bool sounding = ((c.keys.soundingKeysMask[(size_t) (n / 64)] >> (n % 64)) & 1u) != 0;
        // `builtIn` is true only with a link, so it must come before the call through `c.link`.
        if (builtIn && (sounding || c.link->isBuiltInNoteSounding (n)))
            lit (yk, juce::Colour (0xff22d3ee), 0x80, 0xcc);

        // Low rows have room for a label on C only; from 14 pixels every key gets one.
        if (p == 0 || rowH >= 14.0f)
        {
            juce::Colour colour (0xffb0bec5);
            if (c.appearance.scaleHighlight)
                colour = isNoteInScale (n, root, mode) ? accent : withAlphaByte (colour, 0x33);
            g.setColour (colour);
            g.setFont (labelFont);
            g.drawText (getNoteName (n), juce::Rectangle<int> (2, (int) yk, 36, (int) rowH), juce::Justification::centred, true);
        }
    }

    if (geo.height > 70)
    {
        g.setColour (themeGridTintStrong());
        g.fillRect (40.0f, 70.0f, 1.0f, (float) (geo.height - 70));
    }
}

// Numbers the bars above the note area, shifted so that beat 0 carries the start bar's number.
void paintRollRuler (juce::Graphics& g, const RollPaintContext& c)
{
    const auto& geo = c.geometry;
    g.setColour (themeBackgroundColour());
    g.fillRect (0, 44, geo.width, 26);
    if (geo.width > 40)
    {
        g.setColour (themeGridTintStrong());
        g.fillRect (40.0f, 69.0f, (float) geo.width - 40.0f, 1.0f);
    }

    g.setFont (getBoldFont (10.0f));
    g.setColour (juce::Colour (0xff94a3b8));
    const double startBar = c.loopStartBar;
    const double offset = (startBar - 1.0) * 4.0;
    const bool fractional = startBar - std::floor (startBar) > 0.01;
    // Steps back to a multiple of four, so labels stay on the same beats while scrolling: scroll
    // 10.5 starts at 8. A label whose line lies behind the keyboard is skipped in the loop.
    const int first = (int) std::floor (std::floor (geo.scrollBeat) * 0.25) * 4;

    for (int b = first; b < lastBeat (geo); b += 4)
    {
        const float x = geo.beatToX (b);
        if (x < 40.0f || x > (float) geo.width)
            continue;
        const int bar = (int) std::floor ((b + offset) * 0.25);
        juce::String label (bar + 1);
        if (fractional)
        {
            // With a start bar between two bars the labels also name the beat. For start bar 2.5
            // the offset is 6 beats, so beat 0 falls in bar 2 with two beats gone and reads "2.3".
            const int q = ((int) std::round (std::fmod (b + offset, 4.0))) % 4;
            label << "." << (q + 1);
        }
        g.drawText (label, juce::Rectangle<int> ((int) x - 20, 44, 40, 26), juce::Justification::centred, true);
    }
}

void paintRollLoopBar (juce::Graphics& g, const RollPaintContext& c)
{
    const auto& geo = c.geometry;
    const float W = (float) geo.width;
    const float noteH = noteAreaHeight (geo);
    const auto header = juce::Colour (ThemeManager::getInstance().getCurrentSkin().header);

    g.setColour (header);
    g.fillRect (40.0f, 64.0f, W - 40.0f, 6.0f);
    if (W > 40.0f)
    {
        g.setColour (juce::Colour (0x991e293b));
        g.fillRect (40.0f, 64.0f, W - 40.0f, 1.0f);
    }

    const auto playhead = juce::Colour (c.appearance.playheadColour);
    const float x = geo.beatToX (c.transport.playStartMarker);
    // The marker disappears when its beat is scrolled out of view; it does not stick to the edge.
    if (x >= 40.0f && x <= W)
    {
        juce::Path triangle;
        triangle.addTriangle (x - 4.0f, 63.0f, x + 4.0f, 63.0f, x, 70.0f);
        g.setColour (withAlphaByte (juce::Colours::black, 0x59));
        // The same shape, one pixel right and down, is the shadow and so goes first.
        g.fillPath (triangle, juce::AffineTransform::translation (1.0f, 1.0f));
        g.setColour (c.transport.draggingStartMarker ? playhead.brighter (0.3f) : playhead);
        g.fillPath (triangle);
        if (noteH > 0.0f)
        {
            g.setColour (playhead.withAlpha (c.transport.draggingStartMarker ? 0.3f : 0.1f));
            g.fillRect ((float) (int) x, 70.0f, 1.0f, noteH);
        }
    }

    const auto& t = c.transport;
    // An empty or reversed range draws nothing even while it is active.
    if (t.loopRangeActive && t.loopRangeStart < t.loopRangeEnd)
    {
        const float x1 = std::max (40.0f, geo.beatToX (t.loopRangeStart));
        const float x2 = std::min (W, geo.beatToX (t.loopRangeEnd));
        if (x2 > x1)
        {
            g.setColour (juce::Colour (0x59ef4444));
            g.fillRect (x1, 44.0f, x2 - x1, 26.0f);
            g.setColour (juce::Colour (0x0fef4444));
            g.fillRect (x1, 70.0f, x2 - x1, noteH);
            if (noteH + 70.0f > 44.0f)
            {
                g.setColour (juce::Colour (0x80ef4444));
                // From the ruler's top at 44 down to the end of the note area: 26 pixels of ruler
                // plus the note area's height.
                g.fillRect ((float) (int) x1, 44.0f, 1.0f, noteH + 26.0f);
                g.fillRect ((float) (int) x2, 44.0f, 1.0f, noteH + 26.0f);
            }
        }
    }
}

void paintRollPlayhead (juce::Graphics& g, const RollPaintContext& c)
{
    const auto& geo = c.geometry;
    const double position = c.transport.playPosition;
    // A stopped transport or a position outside the roll has no playhead; exactly on the last beat
    // it still shows.
    if (! c.transport.isPlaying || position < 0.0 || position > geo.totalBeats)
        return;

    const float x = geo.beatToX (position);
    const float noteH = noteAreaHeight (geo);
    const auto colour = juce::Colour (c.appearance.playheadColour);
    const float opacity = c.appearance.playheadOpacity;

    // Glow, line and head all scale with the one opacity setting. The head reaches 4 pixels to
    // each side, the glow only 3, so a partial repaint of the playhead must cover at least the
    // head's width.
    g.setColour (colour.withAlpha (opacity * 0.15f));
    g.fillRect (x - 3.0f, 70.0f, 6.0f, noteH);
    g.setColour (colour.withAlpha (opacity * 0.9f));
    g.drawVerticalLine ((int) x, 70.0f, 70.0f + noteH);
    juce::Path head;
    head.addTriangle (x - 4.0f, 70.0f, x + 4.0f, 70.0f, x, 76.0f);
    g.setColour (colour.withAlpha (opacity));
    g.fillPath (head);
}

// The buttons stand 37 pixels apart, counted from the right edge of the window. At width 1000 tool
// 0 ends at x 767 and tool 1 at 804. Whole pixels let the pictures be drawn without blurring.
juce::Rectangle<float> toolIconBounds (int width, int tool)
{
    const float x0 = (float) width - 264.0f;
    const float w = (float) ToolPictures::toolButtonWidth, h = (float) ToolPictures::toolButtonHeight;
    return { (float) (int) (x0 + 37.0f * (float) tool + 31.0f - w), (float) (int) (40.0f - h), w, h };
}

void paintRollToolIcons (juce::Graphics& g, const RollPaintContext& c, RollHitBoxes& boxes)
{
    // Right-aligned at x0 + 37k + 31 and bottom-aligned at y 40; the camera has no button here.
    // Pictures take the current colour's opacity: whole.
    g.setOpacity (1.0f);
    for (int k = 0; k < 7; ++k)
    {
        const auto box = toolIconBounds (c.geometry.width, k);
        // Stored before the picture is checked, so a button whose picture is missing still has its
        // box.
        boxes.toolIcons[(size_t) k] = box;
        const auto picture = ToolPictures::getToolButtonPicture (k, c.currentTool == k);
        if (picture.isValid())
            g.drawImageAt (picture, (int) box.getX(), (int) box.getY());
    }
}
