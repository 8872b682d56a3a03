#pragma once

#include "sound/ScopeAnalysis.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <utility>

class KestreluneAudioProcessor;

// The floating oscilloscope over the piano roll: the processor's output (left channel) as a
// waveform held still by a trigger, with its frequency and level. Modes: Auto (the period found
// by pitch detection), MIDI (the period of a piano-roll note, chosen with LEARN or the
// selection), Snap (a musical length at the tempo) and Free (4096 samples). Message thread only;
// it reads the processor's output ring without a lock.
class Oscilloscope : public juce::Component,
                     public juce::Timer
{
public:
    enum TriggerMode { autoMode = 0, midiMode = 1, snapMode = 2, freeMode = 3 };

    explicit Oscilloscope (KestreluneAudioProcessor& processor);
    ~Oscilloscope() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;

    int getTriggerMode() const noexcept { return triggerMode; }
    void setMidiNoteId (int id) noexcept { midiNoteId = id; }
    void setNoteFrequency (float hz) noexcept { noteFrequency = hz; }

    // The reference frequency of the MIDI mode: the live note's when known, else the given one.
    float getMidiReferenceFrequency() const noexcept { return liveFrequency > 20.0f ? liveFrequency : noteFrequency; }

    // Copies the processor's ring; every paint does this first.
    void takeSnapshot();

    KestreluneAudioProcessor* processor = nullptr;
    bool active = false;
    int triggerMode = autoMode;
    float noteFrequency = 0.0f;
    float liveFrequency = 0.0f;
    int midiNoteId = -1;
    int noteNumber = -1;
    bool learning = false;
    double bpm = 120.0;
    double sampleRate = 44100.0;
    int windowIndex = 2;
    juce::uint32 customColour = 0;
    bool useCustomColour = false;
    std::array<float, ScopeAnalysis::ringSize> history {};
    int historyWritePos = 0;
    float detectedFrequency = 0.0f;
    float smoothedFrequency = 0.0f;
    ScopeAnalysis::WorkBuffers work;

    // Hit rectangles of the last paint.
    juce::Rectangle<float> closeButton, learnButton, swatch;
    std::array<juce::Rectangle<float>, 4> modeButtons;
    std::array<juce::Rectangle<float>, 5> windowButtons;

    bool dragging = false;
    juce::Point<int> dragStart;

    // Set by the piano roll.
    std::function<float (int noteId)> getNoteFrequency;  // the note's frequency at the playhead, 0 when gone
    std::function<void()> onClose;                       // closes (and deletes) the scope
    std::function<std::pair<int, int>()> getLearnNote;   // (id, note number) of the selected note, (-1, -1) for none

    static constexpr juce::uint32 palette[8] = { 0xff4ade80, 0xff38bdf8, 0xfff472b6, 0xfffbbf24,
                                                 0xffa78bfa, 0xffef4444, 0xff22d3ee, 0xffffffff };

private:
    ScopeAnalysis::Window chooseWindow();
    void paintButtons (juce::Graphics&, float width, juce::Colour accent);
    void paintWaveform (juce::Graphics&, const ScopeAnalysis::Window&, float plotTop, float plotHeight, float plotWidth);
    void paintReadouts (juce::Graphics&, const ScopeAnalysis::Window&, float plotTop, float plotHeight);
    void cycleColour();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Oscilloscope)
};
