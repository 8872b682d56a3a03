#pragma once

#include "sound/PanelLook.h"
#include "sound/PanelPointer.h"
#include "sound/SynthPanelKnobs.h"
#include "sound/VoiceDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>

class BuiltInSynthEngine;

// The built-in synth's panel on the Synth tab: every setting of the engine as a knob or a
// switch in four sections (OSCILLATOR, UNISON, ENVELOPE, FILTER), each with a picture of what
// the settings do, under a header with the title and the "Synth" / "Sampler" tabs.
//
// It has no child components: paint lays everything out from the panel's size and records the
// hit points and rectangles that the pointer handlers test. It keeps no copy of the engine's
// settings: it reads them at every paint and writes a change through the engine's setter at
// once. Voice activity and envelope levels, which the audio thread writes, are read through the
// engine's published atomics. Message thread only.
class BuiltInSynthPanel : public juce::Component,
                          public juce::Timer
{
public:
    BuiltInSynthPanel();
    ~BuiltInSynthPanel() override;

    // The processor's built-in synth, not owned; null until the editor sets it. Without an
    // engine the panel draws only its background and frame and its handlers change nothing.
    BuiltInSynthEngine* engine = nullptr;
    void setEngine (BuiltInSynthEngine& newEngine) { engine = &newEngine; repaint(); }

    // The "Sampler" tab; set by the editor, not called when empty.
    std::function<void()> onSwitchToSampler;

    // Hit points of the knobs in drawing order (SynthKnob::Index), written by paint.
    std::array<juce::Point<float>, SynthKnob::count> knobCentres {};
    int knobCount = 0;

    bool showTuning = false;

    // Drag state.
    int dragKnob = -1;
    float lastDragY = 0.0f;
    float dragStartY = 0.0f;
    SynthDragStart dragStartValues;
    bool tuningDrag = false;

    // Hit rectangles as last drawn.
    juce::Rectangle<float> samplerTabBounds, tuningToggleBounds, filterToggleBounds, filterTypeBounds;
    std::array<juce::Rectangle<float>, 3> tuningPresetBounds {};
    juce::Rectangle<float> tuningFieldBounds;

    static constexpr double tuningPresets[3] = { 440.0, 432.0, 430.539 };

    // The voice whose envelope the panel shows: the highest-numbered active voice of the
    // fourteen, else the preview voice when it is active.
    std::optional<VoiceDisplay> followedVoice() const;

    // The index of the first recorded knob hit point closer than 30 px, else -1.
    int hitTestKnob (juce::Point<float> p) const;

    // The pointer seam: the mouse handlers pass each event on as a PanelPointer.
    void pointerDown (const PanelPointer&);
    void pointerDrag (const PanelPointer&);
    void pointerUp (const PanelPointer&);
    void pointerDoubleClick (const PanelPointer&);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent& e) override        { pointerDown (PanelPointer::from (e)); }
    void mouseDrag (const juce::MouseEvent& e) override        { pointerDrag (PanelPointer::from (e)); }
    void mouseUp (const juce::MouseEvent& e) override          { pointerUp (PanelPointer::from (e)); }
    void mouseDoubleClick (const juce::MouseEvent& e) override { pointerDoubleClick (PanelPointer::from (e)); }
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void timerCallback() override;

    // Drawing steps (paint calls them; each content painter returns the height it used).
    void drawSection (juce::Graphics&, const juce::String& title, float x, float y, float w, float sectionHeight,
                      juce::Colour body, juce::Colour outline, const std::function<float()>& content);
    float drawOscillatorContent (juce::Graphics&, float x, float top, float w);
    float drawUnisonContent (juce::Graphics&, float x, float top, float w);
    float drawEnvelopeContent (juce::Graphics&, float x, float top, float w);
    float drawFilterContent (juce::Graphics&, float x, float top, float w);
    void drawEnvelopeShape (juce::Graphics&, float x, float y, float w, float h);
    void drawFilterResponse (juce::Graphics&, float x, float y, float w, float h);
    void drawKnob (juce::Graphics&, float cx, float top, int knobIndex);

private:
    void drawHeader (juce::Graphics&, float width);
    void drawTuningGear (juce::Graphics&, float x, float y, float w);
    void drawFilterSwitch (juce::Graphics&, float x, float y, float w);
    void drawTuningPanel (juce::Graphics&, float x, float w, float top, float viewWidth);
    void drawWave (juce::Graphics&, float viewX, float viewWidth, float top, float height);

    void drawSections (juce::Graphics&, float width, float height);
    // The footer's bend range in semitones, as the engine reads bends.
    juce::String footerBendRangeText() const;

    float graphHeight = 30.0f;        // this paint's wave, spread and envelope graph height
    float filterGraphHeight = 30.0f;

    // What never changes with the settings (background, frames, section bodies, graph boxes,
    // knob bodies, labels and the footer) is drawn once into `chrome` for a size, tuning-panel
    // state and bend range and copied on every paint; the drawing steps draw only their fixed
    // parts while chromePass is set and only their changing parts otherwise.
    bool chromePass = false;
    PanelLook::CachedLayer chrome;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BuiltInSynthPanel)
};
