#pragma once

#include "pianoroll/interaction/MenuModel.h"

#include <juce_core/juce_core.h>

// The hint toast's texts and its fade, and the status bar's text for the current tool.
struct HintText
{
    juce::String title, subtitle;
};

HintText maxPolyphonyHint();
HintText outputDisabledHint();
HintText pauseDawHint();

// Each editor tick fades a shown hint a little (0.0055 of full strength) until it is gone:
// about 6 s at 30 ticks a second. False when no hint was shown (nothing to repaint).
constexpr float hintFadePerTick = 0.0055f;
bool fadeHintTick (bool& visible, float& alpha, float& phase) noexcept;

struct ToolStatusInputs
{
    juce::String hoverText, modeText;
    int tool = 0;              // pencil 0 .. camera 7
    int rightClickMode = 0;    // 0 context menu, 1 quick delete
    bool performRecording = false;
    int performWheelTarget = 0;
    double performWheelValue = 0.0;
    juce::String stampFamilyName, stampChordName;
    ShortcutKeyText keyText;
};

// The text and which tool's icon to show beside it (-1 none).
struct StatusLine
{
    juce::String text;
    int iconTool = -1;
};

StatusLine toolStatusText (const ToolStatusInputs& in);

// The toolbar's tooltip for a tool icon (0 pencil .. 6 perform).
juce::String toolDescription (const ToolStatusInputs& in, int tool);

// The pencil's hint for what lies under the pointer (the hover's kinds of PointerHits::Hover:
// 0 nothing, 1 end zone, 2 pitch point, 3 note start, 4 segment, 5 note; the curve-end handle
// (6) and the start marker's handle (7) have none).
juce::String pencilHoverHint (int hoverKind, const ShortcutKeyText& keyText);

// The header's playback controls and their tooltips in the status line.
enum class HeaderControl { none, startBar, loopCount, output, spaceBar, gridSettings };
juce::String headerControlTooltip (HeaderControl control, bool spaceBarDAW, bool tripletGrid);

// The expression lane's hints: over a curve lane's header row, and over the lane's content
// (0 velocity, 1 pressure, 2 slide, 3 pan).
juce::String laneRulerHint();
juce::String laneHint (int laneKind, bool noteFocused, int selectedLanePoints);
