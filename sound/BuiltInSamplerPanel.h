#pragma once

#include "sound/PanelLook.h"
#include "sound/PanelPointer.h"
#include "sound/SamplerPanelControls.h"
#include "sound/WaveformOverview.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class BuiltInSamplerEngine;
struct SamplerSample;

// The built-in sampler's panel on the Synth tab: loads a sample (LOAD or a file drop), shows its
// waveform with the play, loop and crossfade markers, and exposes the root note, loop mode,
// pitch, level, interpolation, envelope and filter.
//
// It has no child components: paint lays everything out from the panel's size and records every
// interactive area (rectangle fields, and the cells and knobs lists) that the pointer handlers
// test. It keeps no copy of the settings: it reads the engine and its current sample at every
// paint and writes a change at once. The waveform is drawn from a min/max overview built once
// per loaded sample. Message thread only.
class BuiltInSamplerPanel : public juce::Component,
                            public juce::FileDragAndDropTarget,
                            public juce::Timer
{
public:
    BuiltInSamplerPanel();
    ~BuiltInSamplerPanel() override;

    // The processor's sampler, not owned; null until the editor sets it.
    BuiltInSamplerEngine* engine = nullptr;
    void setEngine (BuiltInSamplerEngine& newEngine) { engine = &newEngine; repaint(); }

    // The "Synth" tab; set by the editor, not called when empty.
    std::function<void()> onSwitchToSynth;

    juce::Rectangle<float> loadButtonBounds, waveformBounds, rootBoxBounds, filterPowerBounds;
    juce::Rectangle<float> synthTabBounds, samplerTabBounds;
    juce::Rectangle<float> startHandleBounds, endHandleBounds;
    juce::Rectangle<float> loopStartHandleBounds, loopEndHandleBounds, crossfadeHandleBounds;

    struct ControlCell
    {
        juce::Rectangle<float> bounds;
        juce::String label, value;
        juce::uint32 colour = 0;
        int id = SamplerControl::none;
    };

    struct KnobArea
    {
        juce::Rectangle<float> bounds;
        int id = SamplerControl::none;
    };

    std::vector<ControlCell> cells;
    std::vector<KnobArea> knobs;

    int dragControl = SamplerControl::none;
    float lastDragY = 0.0f;
    float dragRemainder = 0.0f;   // what the stepped controls' steps dropped during this drag
    bool fileDragOver = false;
    int dragMarker = SamplerMarker::none;
    std::unique_ptr<juce::FileChooser> chooser;
    int viewStart = 0;
    int viewEnd = 0;
    bool panning = false;
    float panStartX = 0.0f;
    int panStartViewStart = 0;

    // The pointer seam: the mouse handlers pass each event on as a PanelPointer (whole pixels).
    void pointerDown (const PanelPointer&);
    void pointerDrag (const PanelPointer&);
    void pointerUp (const PanelPointer&);
    void pointerWheel (const PanelPointer&);

    void mouseDown (const juce::MouseEvent& e) override { pointerDown (PanelPointer::wholePixelsFrom (e)); }
    void mouseDrag (const juce::MouseEvent& e) override { pointerDrag (PanelPointer::wholePixelsFrom (e)); }
    void mouseUp (const juce::MouseEvent& e) override   { pointerUp (PanelPointer::wholePixelsFrom (e)); }
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override
    {
        pointerWheel (PanelPointer::wholePixelsFrom (e, wheel.deltaY));
    }
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void timerCallback() override;

    void openLoadDialog();
    void showRootMenu();
    // Loads a file into the sampler and shows the whole of it; false when it cannot be read.
    bool loadSampleFile (const juce::File& file);
    // As loadSampleFile for the user's choice or drop: a file that cannot be read says so in a
    // "Load Sample" message, and the sample that was there stays.
    void loadOrSaySo (const juce::File& file);
    // Applies a root-menu result (0: dismissed).
    void handleRootMenuResult (int result);

    // Drawing steps.
    void drawSection (juce::Graphics&, float x, float y, float w, float h, juce::Colour colour, const juce::String& title);
    void drawControlCell (juce::Graphics&, float x, float y, float w, float h, const juce::String& label,
                          const juce::String& value, juce::uint32 colour, int id);
    void drawKnob (juce::Graphics&, float cx, float top, const juce::String& label, const juce::String& value,
                   float position, juce::Colour colour);
    void drawWaveform (juce::Graphics&, float x, float y, float w, float h, const SamplerSample& sample);

private:
    void drawHeader (juce::Graphics&, float width);
    void drawControlRow (juce::Graphics&, float width, float top);
    void drawEnvelopeSection (juce::Graphics&, float x, float top, float w, float h);
    void drawFilterSection (juce::Graphics&, float x, float top, float w, float h);
    void addKnob (juce::Graphics&, float cx, float top, const juce::String& label, int id, juce::uint32 colour);
    void drawMarkers (juce::Graphics&, float x, float y, float w, float h, const SamplerSample& sample);
    // The overview and view range follow the engine's current sample: both reset when another
    // sample has been loaded since the last paint.
    void followLoadedSample();

    SamplerView view() const noexcept { return { viewStart, viewEnd }; }
    void setView (const SamplerView& v) noexcept { viewStart = v.start; viewEnd = v.end; }

    void drawPanel (juce::Graphics&, float width, float height);

    WaveformOverview overview;
    uint32_t shownSampleGeneration = 0;

    // What never changes with the settings (background, header, boxes, section frames, knob
    // bodies and labels) is drawn once and copied on every paint; the drawing steps draw only
    // their fixed parts while chromePass is set and only the rest otherwise.
    bool chromePass = false;
    PanelLook::CachedLayer chrome;
    // The waveform's columns for the shown range of the current sample.
    PanelLook::CachedLayer waveLayer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BuiltInSamplerPanel)
};
