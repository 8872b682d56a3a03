#pragma once

#include "pianoroll/interaction/PointerEvent.h"
#include "sound/ReferenceAudio.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// The reference audio's pitch spectrogram drawn behind the notes, the progress card of a
// running analysis, and the small "SCAN" panel with the display settings, the audio switch
// and its volume, and "Clear Scan".
struct AudioScanPanelState
{
    juce::Rectangle<float> scanPanelBounds;      // empty while no spectrogram is shown
    juce::Rectangle<float> analysisCancelBounds; // the card's "X", stored while an analysis runs
    int scanPanelSlider = -1;                    // dragged: -1 none, 0 threshold, 1 opacity, 2 brightness, 4 volume
};

// What the spectrogram needs of the piano roll's geometry for one frame.
struct SpectrogramView
{
    juce::Rectangle<float> noteArea;
    float pixelsPerBeat = 1.0f, scrollBeat = 0.0f;
    float rowHeight = 1.0f, scrollRow = 0.0f;
    double nowMs = 0.0; // the card's pulse
};

// Where the panel's controls lie, for painting and pressing alike.
struct AudioScanPanelLayout
{
    juce::Rectangle<float> panel;
    std::array<juce::Rectangle<float>, 3> sliderRows; // label, value and track of each row
    juce::Rectangle<float> audioToggle, volumeBar, volumeRow, clearButton;
};

namespace AudioScanPanel
{
// The heat-map colour of an intensity 0..1: dark blue at 0, azure at 0.33, pale yellow-green
// at 0.66 and white at 1, with alpha intensity x opacity.
juce::Colour heatColour (float intensity, float opacity);

// The display floor 0..1 of a threshold in dB (-60 gives 0, 0 gives 1).
float thresholdFloor (float thresholdDb);

// The panel in the top-right corner of the note area, or with its top-left corner at `origin`.
AudioScanPanelLayout layout (juce::Rectangle<float> noteArea);
AudioScanPanelLayout layoutAt (juce::Point<float> origin);

// Draws the heat map behind the notes (nothing without a spectrogram).
void paintSpectrogram (juce::Graphics&, const ReferenceAudio*, const SpectrogramView&);

// The display settings the heat map is drawn with.
struct HeatMapLook
{
    float thresholdDb = -45.0f, opacity = 0.5f, intensity = 1.5f;
};

// The heat map of given frames: only the visible frames and rows (one more above and below),
// each row as two half rows blended a tenth toward their neighbour, cells below the floor skipped.
void paintHeatMap (juce::Graphics&, const std::vector<SpectrogramFrame>& frames, HeatMapLook, const SpectrogramView&);

// Draws the progress card (while an analysis runs) and the "SCAN" panel (while a spectrogram
// exists), storing their rectangles; the panel's bounds are empty otherwise.
void paintOverlays (juce::Graphics&, AudioScanPanelState&, const ReferenceAudio*, const SpectrogramView&);

struct PressResult
{
    bool handled = false;
    bool repaint = false;
};

// The card's cancel box, then the panel's controls; presses elsewhere are not handled.
PressResult mouseDown (const PointerEvent&, AudioScanPanelState&, ReferenceAudio*);

// Moves the armed slider; false when none is armed or there is no reference audio.
bool mouseDrag (const PointerEvent&, AudioScanPanelState&, ReferenceAudio*);

void mouseUp (AudioScanPanelState&);
} // namespace AudioScanPanel
