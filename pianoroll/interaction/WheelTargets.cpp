/*
 * Routes a wheel event to one target and computes the new value for the two targets that are plain
 * numbers. The state comes in as arguments and nothing is kept between calls.
 */
#include "pianoroll/interaction/WheelTargets.h"

#include <algorithm>
#include <cmath>

WheelTarget chooseWheelTarget (const WheelInput& in, const WheelScene& scene) noexcept
{
    const bool vertical = std::abs (in.deltaY) > wheelDeadZone;
    if (! vertical && std::abs (in.deltaX) < wheelDeadZone)
        return WheelTarget::nothing;

    // Sideways movement alone skips the special targets and falls through to the view.
    if (scene.keyBindingPanelVisible && vertical)
        return WheelTarget::keyBindingList;
    if (scene.performRecording && scene.performTool && scene.performWheelTarget != 0 && vertical)
        return WheelTarget::performValue;
    if (scene.stampTool && vertical && ! in.alt)
        return WheelTarget::stampChord;
    return WheelTarget::view;
}

float scrollKeyBindingList (float scroll, float deltaY, float maxScroll) noexcept
{
    // A deltaY of 0.5 moves scroll 100 to 60.
    return juce::jlimit (0.0f, std::max (0.0f, maxScroll), scroll - deltaY * 80.0f);
}

double stepPerformWheelValue (double value, float deltaY) noexcept
{
    return juce::jlimit (0.0, 1.0, value + (double) deltaY * 0.15);
}
