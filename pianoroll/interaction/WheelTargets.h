#pragma once

#include "pianoroll/interaction/WheelAndClicks.h"

// What one wheel event acts on, asked in this order: an open key-binding panel scrolls its
// list; a perform take with a wheel target moves the expression it records; the stamp tool
// (without Alt) cycles its chord; otherwise the view scrolls or zooms (applyWheel).
enum class WheelTarget { nothing, keyBindingList, performValue, stampChord, view };

// The state of the roll that decides it.
struct WheelScene
{
    bool keyBindingPanelVisible = false;
    bool performRecording = false;
    bool performTool = false;
    int performWheelTarget = 0; // 0 none, 1 pressure, 2 slide, 3 pan
    bool stampTool = false;
};

WheelTarget chooseWheelTarget (const WheelInput& in, const WheelScene& scene) noexcept;

// The key-binding list moves 80 px per wheel unit (a wheel up shows earlier rows), never above
// its first row nor past its last (`maxScroll`, 0 when the list fits).
float scrollKeyBindingList (float scroll, float deltaY, float maxScroll) noexcept;

// The perform take's wheel value moves 0.15 per wheel unit and stays within 0..1.
double stepPerformWheelValue (double value, float deltaY) noexcept;
