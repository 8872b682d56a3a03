#pragma once

#include <juce_graphics/juce_graphics.h>

// The note runner's sprite sheet, drawn in code: a running figure in 36 frames of 64 x 64 laid
// side by side (2304 x 64), one stride of a run cycle. The figure is light (white and light grey
// with a dark rim) on a transparent ground, since the roll recolours frames by brightness; it
// stands on the middle of each frame's bottom edge. Made once and kept in the image cache.
namespace RunnerSprite
{
inline constexpr int frameCount = 36;
inline constexpr int frameSize = 64;

juce::Image getSheet();
} // namespace RunnerSprite
