/*
 * Lays a still or animated picture over the note area and runs the small panel that adjusts it.
 * Loading fills ImageOverlayState and resets the placement; advanceAnimation swaps overlayImage as
 * time passes, and paintPicture draws whichever image is current. The picture is anchored to a
 * beat and a note, so it scrolls and zooms with the roll. paintPanel stores the rectangles it
 * draws, and the mouse functions test against those, so the panel must be painted before it can be
 * pressed.
 */
#include "pianoroll/view/ImageOverlay.h"

#include "formats/PictureLoader.h"
#include "pianoroll/view/PianoRollGeometry.h"
#include "ui/Fonts.h"

#include <cmath>

namespace
{
constexpr float panelWidth = 150.0f;
constexpr float panelHeight = 210.0f;
constexpr float trackInset = 6.0f;
constexpr float trackWidth = 138.0f;
// The wider gap between the fourth and fifth offsets (98 to 146) leaves room for the lock toggle,
// which lies between the two scale sliders at 120..134.
constexpr std::array<float, 5> rowOffsets { 20.0f, 46.0f, 72.0f, 98.0f, 146.0f };

// The current zooms are kept as the base, so the picture starts at its own pixel size and later
// grows by the ratio to them. A last tick of -1 means that no tick has come yet. The lock setting
// is left as it was.
void placeAfresh (ImageOverlayState& s, float scrollBeat, float horizontalZoom, float verticalZoom)
{
    s.overlayShown = true;
    s.overlayOpacity = 0.5f;
    s.overlayAnchorBeat = scrollBeat;
    s.overlayAnchorNote = 60.0f;
    s.overlayScaleW = 1.0f;
    s.overlayScaleH = 1.0f;
    s.overlayBaseHorizontalZoom = horizontalZoom;
    s.overlayBaseVerticalZoom = verticalZoom;
    s.overlayFrameIndex = 0;
    s.overlayElapsedMs = 0.0;
    s.overlayLastTickMs = -1.0;
}

// An empty rectangle contains no point, so after this a press is no longer caught by the panel and
// a drag is refused.
void forgetPanelBounds (ImageOverlayState& s)
{
    s.imagePanelBounds = {};
    s.sliderTrackBounds = {};
    s.lockToggleBounds = {};
    s.clearButtonBounds = {};
}

float clampScale (float v) noexcept
{
    return juce::jlimit (0.1f, 5.0f, v);
}

// Sets the value of slider `row` from the fraction f of its track.
void applySlider (ImageOverlayState& s, int row, float f, int totalBeats)
{
    // The fraction is expected in 0..1, as trackFraction delivers it. With 64 beats, 0.5 puts the
    // anchor at beat 32.
    switch (row)
    {
        case 0: s.overlayOpacity = f; break;
        case 1: s.overlayAnchorBeat = f * (float) totalBeats; break;
        case 2: s.overlayAnchorNote = f * 127.0f; break;
        case 3:
        case 4:
        {
            // Maps the track onto 0.1..5.0: the middle gives 0.1 + 0.5 * 4.9 = 2.55. While locked,
            // either scale slider writes both scales, which keeps them equal.
            const float scale = clampScale (0.1f + f * 4.9f);
            if (row == 3 || s.overlayLocked) s.overlayScaleW = scale;
            if (row == 4 || s.overlayLocked) s.overlayScaleH = scale;
            break;
        }
        default: break;
    }
}

float trackFraction (const ImageOverlayState& s, float x)
{
    // All five tracks share one left edge, so the row isn't needed. A pointer 75 pixels from the
    // panel's left edge gives (75 - 6) / 138 = 0.5, and positions beyond either end are held at 0
    // or 1.
    return juce::jlimit (0.0f, 1.0f, (x - (s.imagePanelBounds.getX() + trackInset)) / trackWidth);
}
} // namespace

namespace ImageOverlay
{
bool setPicture (ImageOverlayState& s, const juce::Image& picture, float scrollBeat, float horizontalZoom, float verticalZoom)
{
    // Refused before anything is changed, so a failed load keeps the picture already shown.
    if (! picture.isValid())
        return false;

    // Frames left from an earlier animation would let advanceAnimation replace the new still
    // picture.
    s.overlayFrames.clear();
    s.overlayImage = picture;
    placeAfresh (s, scrollBeat, horizontalZoom, verticalZoom);
    return true;
}

bool setFrames (ImageOverlayState& s, std::vector<GifFrame> frames, float scrollBeat, float horizontalZoom, float verticalZoom)
{
    if (frames.empty() || ! frames.front().image.isValid())
        return false;

    // A single frame has nothing to animate and is kept as a still picture.
    if (frames.size() < 2)
        return setPicture (s, frames.front().image, scrollBeat, horizontalZoom, verticalZoom);

    s.overlayFrames = std::move (frames);
    s.overlayImage = s.overlayFrames.front().image;
    placeAfresh (s, scrollBeat, horizontalZoom, verticalZoom);
    return true;
}

bool loadFile (ImageOverlayState& s, const juce::File& file, float scrollBeat, float horizontalZoom, float verticalZoom)
{
    const PictureLimits limits;

    if (file.hasFileExtension ("gif"))
    {
        const auto size = file.getSize();
        juce::MemoryBlock bytes;
        // The size is checked before the file is read, and the test for a positive size comes
        // before the cast to an unsigned type.
        if (size > 0 && (size_t) size <= limits.maxFileBytes && file.loadFileAsData (bytes))
        {
            std::vector<GifFrame> frames;
            if (decodeGifFrames (frames, static_cast<const uint8_t*> (bytes.getData()), bytes.getSize())
                && frames.size() >= 2)
                return setFrames (s, std::move (frames), scrollBeat, horizontalZoom, verticalZoom);
        }
    }

    // Also reached by a GIF that is empty, too large, unreadable or has fewer than two frames; it
    // is then tried as a still picture.
    return setPicture (s, loadPictureFile (file, limits), scrollBeat, horizontalZoom, verticalZoom);
}

bool advanceAnimation (ImageOverlayState& s, double nowMs)
{
    if (s.overlayFrames.empty() || ! s.overlayShown)
        return false;

    // The first tick after a load counts as no time, and so does a clock that steps backwards.
    const double elapsed = s.overlayLastTickMs < 0.0 ? 0.0 : std::max (0.0, nowMs - s.overlayLastTickMs);
    s.overlayLastTickMs = nowMs;
    s.overlayElapsedMs += elapsed;

    // Guards the frame access below against an index outside the current frames.
    if (s.overlayFrameIndex < 0 || s.overlayFrameIndex >= (int) s.overlayFrames.size())
        s.overlayFrameIndex = 0;

    const int delay = s.overlayFrames[(size_t) s.overlayFrameIndex].delayMs;
    // A frame without a positive delay is shown for 100 ms; a delay of 0 would otherwise advance
    // on every tick.
    const double delayMs = delay <= 0 ? 100.0 : (double) delay;
    if (s.overlayElapsedMs < delayMs)
        return false;

    // The surplus is carried over to keep the average speed: 55 ms against a 40 ms delay leaves 15
    // ms for the next frame. Each call moves on by one frame at most, so after a long pause the
    // animation catches up over several calls.
    s.overlayElapsedMs -= delayMs;
    s.overlayFrameIndex = (s.overlayFrameIndex + 1) % (int) s.overlayFrames.size();
    s.overlayImage = s.overlayFrames[(size_t) s.overlayFrameIndex].image;
    return true;
}

// Besides dropping the picture, this ends a slider drag in progress and empties the panel's
// rectangles. Opacity, scales and lock keep their values; the next load resets the first two.
void clear (ImageOverlayState& s)
{
    s.overlayShown = false;
    s.overlayImage = {};
    s.overlayFrames.clear();
    s.overlayFrameIndex = 0;
    s.overlayElapsedMs = 0.0;
    s.overlayLastTickMs = -1.0;
    s.activeOverlaySlider = -1;
    forgetPanelBounds (s);
}

juce::Rectangle<int> pictureBounds (const ImageOverlayState& s, const ImageOverlayView& v)
{
    if (! s.overlayImage.isValid())
        return {};

    const float x = beatToXFor (s.overlayAnchorBeat, v.pixelsPerBeat, v.scrollBeat);
    // The anchor note is cut to a whole number, so 60.9 is placed like 60 and the picture moves
    // vertically in steps of one note.
    const int y = (int) noteToYFor ((int) s.overlayAnchorNote, v.rowHeight, v.scrollRow);
    // Loaded at zoom 2 and viewed at zoom 4, the ratio is 2: a picture 200 pixels wide at scale
    // 1.5 is drawn 600 wide. A base zoom of 0 falls back to a ratio of 1 instead of dividing by
    // zero.
    const float hRatio = s.overlayBaseHorizontalZoom != 0.0f ? v.horizontalZoom / s.overlayBaseHorizontalZoom : 1.0f;
    const float vRatio = s.overlayBaseVerticalZoom != 0.0f ? v.verticalZoom / s.overlayBaseVerticalZoom : 1.0f;
    const float w = (float) s.overlayImage.getWidth() * s.overlayScaleW * hRatio;
    const float h = (float) s.overlayImage.getHeight() * s.overlayScaleH * vRatio;
    return { (int) x, y, (int) w, (int) h };
}

void paintPicture (juce::Graphics& g, const ImageOverlayState& s, const ImageOverlayView& v)
{
    if (! s.overlayShown || ! s.overlayImage.isValid())
        return;

    const auto noteArea = juce::Rectangle<float> ((float) PianoRollLayout::keyboardWidth, (float) PianoRollLayout::headerHeight,
                                                  (float) (v.width - PianoRollLayout::keyboardWidth),
                                                  (float) (v.height - v.laneStripHeight - PianoRollLayout::headerHeight));
    const auto r = pictureBounds (s, v);
    if (r.isEmpty() || noteArea.isEmpty())
        return;

    juce::Graphics::ScopedSaveState saved (g);
    // Keeps the picture off the keyboard, the header and the lane strip; the saved state lifts the
    // clip again on return.
    g.reduceClipRegion (noteArea.toNearestInt());
    g.setOpacity (s.overlayOpacity);
    g.drawImage (s.overlayImage, r.getX(), r.getY(), r.getWidth(), r.getHeight(),
                 0, 0, s.overlayImage.getWidth(), s.overlayImage.getHeight(), false);
    g.setOpacity (1.0f);
}

void paintPanelSlider (juce::Graphics& g, float x, float y, float width, const juce::String& label,
                       float fraction, juce::Colour colour, const juce::String& valueText, const PanelPalette& p)
{
    const juce::Rectangle<int> textBox ((int) x, (int) y, (int) width, 12);
    g.setFont (getRegularFont (8.0f));
    g.setColour (p.secondaryText);
    g.drawText (label, textBox, juce::Justification::centredLeft, true);
    g.drawText (valueText.isNotEmpty() ? valueText : juce::String ((int) (fraction * 100.0f)) + "%",
                textBox, juce::Justification::centredRight, true);

    g.setColour (juce::Colour (0x33ffffffu));
    g.fillRoundedRectangle (x, y + 13.0f, width, 6.0f, 3.0f);
    // The filled part is limited to the track. The knob's centre, 16 pixels below y, lies on the
    // middle of the bar.
    const float filled = juce::jlimit (0.0f, 1.0f, fraction) * width;
    if (filled > 0.0f)
    {
        g.setColour (colour);
        g.fillRoundedRectangle (x, y + 13.0f, filled, 6.0f, 3.0f);
    }

    g.setColour (juce::Colour (p.light ? 0xff111111u : 0xfff1f5f9u));
    g.fillEllipse (x + fraction * width - 4.0f, y + 12.0f, 8.0f, 8.0f);
}

void paintPanel (juce::Graphics& g, ImageOverlayState& s, const ImageOverlayView& v)
{
    if (! s.overlayImage.isValid() || ! s.overlayShown)
    {
        // Without this the rectangles of the last painted panel would go on catching presses.
        forgetPanelBounds (s);
        return;
    }

    const auto& p = v.palette;
    const float x = (float) v.width - 158.0f;
    // Centres the card between y 70 and the top of the lane strip. With a height of 800 and a
    // strip of 100 that is 70 + 315 - 105 = 280. If the scan panel has a size, the card goes 8
    // pixels below it instead.
    float y = 70.0f + (float) (v.height - v.laneStripHeight - 70) / 2.0f - 105.0f;
    if (v.scanPanelBounds.getWidth() > 0.0f && v.scanPanelBounds.getHeight() > 0.0f)
        y = v.scanPanelBounds.getBottom() + 8.0f;

    const juce::Rectangle<float> card (x, y, panelWidth, panelHeight);
    g.setColour (juce::Colour (0xdd0a1520u));
    g.fillRoundedRectangle (card, 6.0f);
    g.setColour (juce::Colour (0x44ffffffu));
    g.drawRoundedRectangle (card, 6.0f, 1.0f);

    g.setColour (juce::Colour (0xffa78bfau));
    g.setFont (getBoldFont (9.0f));
    g.drawText ("IMAGE", juce::Rectangle<int> ((int) (x + 6.0f), (int) (y + 4.0f), 138, 12),
                juce::Justification::centredLeft, false);

    // Keeps the division for the Position X slider away from zero.
    const float beats = v.totalBeats < 2 ? 1.0f : (float) v.totalBeats;
    // The inverse of the mapping in applySlider, so the two must change together. Scale 1.0 gives
    // 0.9 / 4.9, about 0.18 of the track.
    const float scaleWFraction = juce::jlimit (0.0f, 1.0f, (s.overlayScaleW - 0.1f) / 4.9f);
    const float scaleHFraction = juce::jlimit (0.0f, 1.0f, (s.overlayScaleH - 0.1f) / 4.9f);

    struct Row { const char* label; juce::String value; float fraction; uint32_t colour; };
    const std::array<Row, 5> rows {{
        { "Opacity", juce::String ((int) (s.overlayOpacity * 100.0f)) + "%", s.overlayOpacity, 0xffa78bfau },
        { "Position X", juce::String (s.overlayAnchorBeat, 1) + "b",
          juce::jlimit (0.0f, 1.0f, s.overlayAnchorBeat / beats), 0xff38bdf8u },
        { "Position Y", juce::String ((int) s.overlayAnchorNote), juce::jlimit (0.0f, 1.0f, s.overlayAnchorNote / 127.0f), 0xff38bdf8u },
        { "Scale W", juce::String (s.overlayScaleW, 2) + "x", scaleWFraction, 0xff22c55eu },
        { "Scale H", juce::String (s.overlayScaleH, 2) + "x", scaleHFraction, 0xff22c55eu },
    }};

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const float rowY = y + rowOffsets[i];
        paintPanelSlider (g, x + trackInset, rowY, trackWidth, rows[i].label, rows[i].fraction,
                          juce::Colour (rows[i].colour), rows[i].value, p);
        // Taller than the 6 pixel bar and covering the knob, which makes the slider easier to
        // grab.
        s.sliderTrackBounds[i] = { x + trackInset, rowY + 9.0f, trackWidth, 14.0f };
    }

    s.lockToggleBounds = { x + 55.0f, y + 120.0f, 40.0f, 14.0f };
    g.setColour (juce::Colour (s.overlayLocked ? 0x66a78bfau : 0x33ffffffu));
    g.fillRoundedRectangle (s.lockToggleBounds, 3.0f);
    g.setColour (juce::Colour (s.overlayLocked ? 0xffa78bfau : 0xff64748bu));
    g.drawRoundedRectangle (s.lockToggleBounds, 3.0f, 0.5f);
    g.setColour (p.text.withAlpha (0.9f));
    g.setFont (getBoldFont (7.5f));
    g.drawText (s.overlayLocked ? "Locked" : "Free", s.lockToggleBounds, juce::Justification::centred, false);

    s.clearButtonBounds = { x + trackInset, y + 188.0f, trackWidth, 16.0f };
    g.setColour (juce::Colour (0x33ff6666u));
    g.fillRoundedRectangle (s.clearButtonBounds, 3.0f);
    g.setColour (juce::Colour (0xffff6666u));
    g.drawRoundedRectangle (s.clearButtonBounds, 3.0f, 0.5f);
    g.setColour (juce::Colour (0xffff9999u));
    g.setFont (getBoldFont (8.0f));
    g.drawText ("Clear Image", s.clearButtonBounds, juce::Justification::centred, false);

    s.imagePanelBounds = card;
}

// The result tells whether the press fell on the panel, and changed whether it altered the
// overlay. A press on a blank part of the panel returns true with changed false.
bool mouseDown (juce::Point<float> pos, ImageOverlayState& s, int totalBeats, bool& changed)
{
    changed = false;
    if (! s.imagePanelBounds.contains (pos))
        return false;

    for (int i = 0; i < (int) s.sliderTrackBounds.size(); ++i)
    {
        if (s.sliderTrackBounds[(size_t) i].contains (pos))
        {
            // The value jumps to the pressed position at once, and the remembered row lets
            // mouseDrag continue from there.
            s.activeOverlaySlider = i;
            applySlider (s, i, trackFraction (s, pos.x), totalBeats);
            changed = true;
            return true;
        }
    }

    if (s.lockToggleBounds.contains (pos))
    {
        s.overlayLocked = ! s.overlayLocked;
        // Locking takes over the width scale for the height; unlocking leaves both as they are.
        if (s.overlayLocked)
            s.overlayScaleH = s.overlayScaleW;
        changed = true;
        return true;
    }

    if (s.clearButtonBounds.contains (pos))
    {
        clear (s);
        changed = true;
        return true;
    }

    return true;
}

bool mouseDrag (juce::Point<float> pos, ImageOverlayState& s, int totalBeats)
{
    // The pointer isn't tested against the panel, so a drag goes on outside it and follows x alone
    // until mouseUp.
    if (s.activeOverlaySlider < 0 || s.imagePanelBounds.isEmpty())
        return false;

    applySlider (s, s.activeOverlaySlider, trackFraction (s, pos.x), totalBeats);
    return true;
}

void mouseUp (ImageOverlayState& s)
{
    s.activeOverlaySlider = -1;
}
} // namespace ImageOverlay
