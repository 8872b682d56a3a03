#pragma once

#include "formats/GifDecoder.h"
#include "pianoroll/view/PanelPalette.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

// The picture laid over the note area (a still picture or an animated GIF) and its settings.
// Data only; ImageOverlay loads, animates and paints it, and runs its "IMAGE" panel.
struct ImageOverlayState
{
    juce::Image overlayImage; // the frame shown now
    bool overlayShown = false;
    float overlayOpacity = 0.5f;     // 0..1
    float overlayAnchorBeat = 0.0f;  // the picture's left edge
    float overlayAnchorNote = 60.0f; // the row of its top edge
    float overlayScaleW = 1.0f;      // 0.1..5.0
    float overlayScaleH = 1.0f;
    bool overlayLocked = true;       // the two scales move together
    // The zooms in force when the picture was placed; the picture scales with the view from there.
    float overlayBaseHorizontalZoom = 2.0f;
    float overlayBaseVerticalZoom = 5.12f;

    std::vector<GifFrame> overlayFrames; // two or more while animated
    int overlayFrameIndex = 0;
    double overlayElapsedMs = 0.0;
    double overlayLastTickMs = -1.0; // -1: the animation has not ticked yet

    // The panel: the slider being dragged (-1 none; 0 opacity, 1 position X, 2 position Y,
    // 3 scale W, 4 scale H) and the rectangles of the last paint (all empty while hidden).
    int activeOverlaySlider = -1;
    juce::Rectangle<float> imagePanelBounds;
    std::array<juce::Rectangle<float>, 5> sliderTrackBounds;
    juce::Rectangle<float> lockToggleBounds, clearButtonBounds;
};

// What the overlay needs of the piano roll for one frame or one press.
struct ImageOverlayView
{
    int width = 0, height = 0;
    int laneStripHeight = 34;
    juce::Rectangle<float> scanPanelBounds; // the audio-scan panel of this frame, empty when hidden
    int totalBeats = 64;
    // Picture placement: beat to x and note to y as the note area draws them.
    float pixelsPerBeat = 1.0f, scrollBeat = 0.0f;
    float rowHeight = 1.0f, scrollRow = 0.0f;
    float horizontalZoom = 2.0f, verticalZoom = 5.12f;
    PanelPalette palette;
};

namespace ImageOverlay
{
// Loads a picture file as the overlay: a GIF with two or more frames animates, anything else
// (and a GIF that yields fewer frames) loads as a still picture through the checked picture
// reader. On success the overlay shows at half opacity, anchored at the first visible beat and
// note 60, unscaled, and remembers the current zooms. False, with the overlay unchanged, when
// the file holds no picture that can be read.
bool loadFile (ImageOverlayState&, const juce::File&, float scrollBeat, float horizontalZoom, float verticalZoom);

// The same for frames already decoded (two or more animate) or one still picture.
bool setFrames (ImageOverlayState&, std::vector<GifFrame> frames, float scrollBeat, float horizontalZoom, float verticalZoom);
bool setPicture (ImageOverlayState&, const juce::Image&, float scrollBeat, float horizontalZoom, float verticalZoom);

// Advances the animation by the time since the last call (nowMs from one monotonic clock);
// at most one frame per call. True when the shown frame changed.
bool advanceAnimation (ImageOverlayState&, double nowMs);

// Turns the overlay off and drops the picture; the other settings stay.
void clear (ImageOverlayState&);

// Where the picture lies in the piano roll (integer pixels).
juce::Rectangle<int> pictureBounds (const ImageOverlayState&, const ImageOverlayView&);

// Draws the picture over the note area at its opacity, when shown.
void paintPicture (juce::Graphics&, const ImageOverlayState&, const ImageOverlayView&);

// The "IMAGE" panel at the right of the note area, while a picture is shown; stores its
// rectangles (empty ones while hidden).
void paintPanel (juce::Graphics&, ImageOverlayState&, const ImageOverlayView&);

// One labelled slider row: label left, value right (or the percentage when valueText is
// empty), a 6-px track and a thumb.
void paintPanelSlider (juce::Graphics&, float x, float y, float width, const juce::String& label,
                       float fraction, juce::Colour colour, const juce::String& valueText,
                       const PanelPalette&);

// Presses on the panel's last painted rectangles: false when the press lies outside the panel
// (it goes on to the note area); true, with `changed` set when a value moved, otherwise.
bool mouseDown (juce::Point<float>, ImageOverlayState&, int totalBeats, bool& changed);

// Moves the active slider; false when none is active.
bool mouseDrag (juce::Point<float>, ImageOverlayState&, int totalBeats);

// Ends the slider drag.
void mouseUp (ImageOverlayState&);
} // namespace ImageOverlay
