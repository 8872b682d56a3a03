/*
 * Draws an animated figure that runs along the selected note's pitch curve while the transport
 * plays. The paint function first rules out frames with nothing to show, then has the cache slice
 * the sprite sheet and recolour the slices, and finally places one of them at the playhead. The
 * cache outlives a paint, so slicing happens once and recolouring only when the colour changes.
 * Slicing must come before tinting, which works from the sliced frames.
 */
#include "pianoroll/view/RollPainting.h"

#include "ui/RunnerSprite.h"
#include "ui/ThemeManager.h"

#include <cmath>

void RunnerFrameCache::load()
{
    if (! frames.empty())
        return;

    const auto sheet = RunnerSprite::getSheet().convertedToFormat (juce::Image::ARGB);
    const int size = RunnerSprite::frameSize;
    if (! sheet.isValid() || sheet.getHeight() < size)
        return; // tried again on the next paint

    // Only whole squares from the top row are taken: with a size of 64, a sheet 200 wide gives
    // three frames and the last 8 pixels are dropped.
    for (int x = 0; x + size <= sheet.getWidth(); x += size)
    {
        juce::Image frame (juce::Image::ARGB, size, size, true);
        juce::Graphics g (frame);
        g.drawImage (sheet, 0, 0, size, size, x, 0, size, size);
        frames.push_back (frame);
    }
}

void RunnerFrameCache::tint (uint32_t colour)
{
    if (colour == tintColour && ! tintedFrames.empty())
        return;

    tintColour = colour;
    tintedFrames.clear();
    const juce::Colour c (colour);
    const float red = c.getFloatRed(), green = c.getFloatGreen(), blue = c.getFloatBlue();

    for (const auto& frame : frames)
    {
        // JUCE images share their pixels when copied, so without a deep copy the tint would
        // overwrite the source frames and the next colour would build on this one.
        auto copy = frame.createCopy();
        juce::Image::BitmapData pixels (copy, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
            {
                const auto pixel = pixels.getPixelColour (x, y);
                if (pixel.getAlpha() <= 4)
                    continue;
                // Brightness scales the tint, so white becomes the full colour and black stays
                // black, while the original alpha keeps the soft edges.
                const float b = pixel.getBrightness();
                pixels.setPixelColour (x, y, juce::Colour::fromFloatRGBA (b * red, b * green, b * blue, 1.0f)
                                                 .withAlpha (pixel.getAlpha()));
            }
        tintedFrames.push_back (copy);
    }
}

void paintRollNoteRunner (juce::Graphics& g, const RollPaintContext& c, RunnerFrameCache& cache)
{
    const auto& transport = c.transport;
    const int focused = c.selection.selectedNoteId;
    if (! c.appearance.showNoteRunner || ! transport.isPlaying || focused < 0)
        return;

    const NoteData* note = nullptr;
    for (const auto& candidate : c.notes)
        if (candidate.id == focused)
        {
            note = &candidate;
            break;
        }

    const double position = transport.playPosition;
    if (note == nullptr || note->pitchPoints.empty() || position < note->startBeat
        || position > note->startBeat + note->lengthBeats)
        return;

    cache.load();
    if (cache.frames.empty())
        return;
    cache.tint (note->customColour ? note->colourA : ThemeManager::getInstance().getAccentColour().getARGB());

    const auto& geo = c.geometry;
    const float rowH = geo.rowHeight();
    const float width = (float) (note->lengthBeats * geo.pixelsPerBeat());
    const double t = note->lengthBeats > 0.0 ? juce::jlimit (0.0, 1.0, (position - note->startBeat) / note->lengthBeats) : 0.0;
    const float rowCentre = geo.noteToY (note->noteNumber) + rowH / 2.0f;
    // Pitch offset counts rows upwards and y grows downwards, hence the subtraction.
    const juce::Point<float> anchor (geo.beatToX (position), rowCentre - (float) note->pitchOffsetAt (t) * rowH);

    // The figure leans with the curve's slope where it stands.
    const double ta = juce::jlimit (0.0, 1.0, t - 0.005), tb = juce::jlimit (0.0, 1.0, t + 0.005);
    // Subtracting the later offset from the earlier makes a rising curve give a negative angle,
    // which tilts anticlockwise on screen. Dividing by the real span keeps the slope right at the
    // note's ends, where clamping halves it.
    const float angle = std::atan2 ((float) (note->pitchOffsetAt (ta) - note->pitchOffsetAt (tb)) * rowH,
                                    (float) (tb - ta) * width);

    // The stride follows the tempo: 0.5 cycles a beat at 90 bpm, within 0.4 to 1.2.
    const double bpm = c.link != nullptr ? c.link->getBpm() : 120.0;
    // At 120 bpm this gives 0.6875; the limits take hold below 74 and above 202 bpm.
    const double speed = juce::jlimit (0.4, 1.2, (bpm - 90.0) * 0.00625 + 0.5);
    const int count = RunnerSprite::frameCount;
    // The phase comes from the play position, so a given beat and tempo show the same frame. The
    // second modulo brings a negative position back into range.
    const int index = (((int) (std::fmod (speed * position, 1.0) * count)) % count + count) % count;
    const auto& frame = (size_t) index < cache.tintedFrames.size() ? cache.tintedFrames[(size_t) index]
                                                                    : cache.frames[(size_t) index % cache.frames.size()];

    const float n = juce::jmax (28.0f, 2.5f * rowH);
    const float frameSize = (float) RunnerSprite::frameSize;

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (geo.noteArea().toNearestInt());

    g.setOpacity (0.3f);
    // The faint copy is 1.15 times as large and shifted to stick out by 0.075 n on all four sides,
    // forming a halo.
    g.drawImageTransformed (frame, juce::AffineTransform::scale (1.15f * n / frameSize)
                                       .translated (-0.575f * n, -1.075f * n)
                                       .rotated (angle)
                                       .translated (anchor.x, anchor.y));
    g.setOpacity (1.0f);
    // Moving the bottom centre to the origin before rotating makes the figure pivot on its feet,
    // which then land on the curve.
    g.drawImageTransformed (frame, juce::AffineTransform::scale (n / frameSize)
                                       .translated (-n / 2.0f, -n)
                                       .rotated (angle)
                                       .translated (anchor.x, anchor.y));
}
