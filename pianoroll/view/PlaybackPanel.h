#pragma once

#include "pianoroll/view/PanelPalette.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>

// The playback bar: the 44-px strip along the top of the piano roll with the tools-menu button
// and the "Start At Bar:", "Loop:", "Playback:" and "Space:" controls. It draws its controls
// itself; the rectangles stored while painting are the ones presses test, so a control not
// painted in the last frame cannot be pressed.
struct PlaybackPanelState
{
    double loopStartBar = 1.0; // bars from 1, quarter steps
    double loopCount = 1.0;    // loop passes, quarter steps
    bool spaceBarDAW = false;  // Space goes to the host's transport
    // The step button held down: 0 none, 1 start bar minus, 2 plus, 3 loop minus, 4 plus.
    int pressedStepButton = 0;

    // Written by the painter, read by the presses.
    juce::Rectangle<float> gridMenuButtonBounds, startBarValueBounds, startBarMinusBounds,
        startBarPlusBounds, loopCountValueBounds, loopCountMinusBounds, loopCountPlusBounds,
        playbackToggleBounds, spaceToggleBounds;
};

// What the bar needs of the piano roll for one frame or one press.
struct PlaybackPanelView
{
    int width = 0;
    // The processor's output switch; null while the piano roll is not attached (shown on).
    std::atomic<bool>* outputEnabledSwitch = nullptr;
    PanelPalette palette;
};

namespace PlaybackPanel
{
constexpr float height = 44.0f;

// What a press asks the piano roll to do next.
enum class Action
{
    none,            // no control was hit
    changed,         // a value or switch changed: repaint
    startBarPrompt,  // ask for the start bar ("Start At Bar")
    loopCountPrompt, // ask for the loop count ("Loop Count")
    toolsMenu        // open the grid and tools menu
};

void paint (juce::Graphics&, PlaybackPanelState&, const PlaybackPanelView&);

// Hit-tests the rectangles of the last paint and carries out steps and toggles.
Action mouseDown (juce::Point<float>, PlaybackPanelState&, const PlaybackPanelView&);

// Every release lifts the step buttons; true when one was held (repaint).
bool mouseUp (PlaybackPanelState&);

// A value as the bar shows it: whole numbers plain, others with two decimals.
juce::String formatStepValue (double value);

// One quarter down, never below 1; one quarter up, never above 9999 (the prompts' cap).
double stepDown (double value) noexcept;
double stepUp (double value) noexcept;
} // namespace PlaybackPanel
