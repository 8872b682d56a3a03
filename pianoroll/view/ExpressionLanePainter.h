#pragma once

#include "pianoroll/view/ExpressionLaneGeometry.h"

#include <juce_graphics/juce_graphics.h>

// Painting of the expression lane strip and of the timeline-end shading over the note area.
// Both read the lane's state and one frame's view; neither changes anything.
namespace ExpressionLanePainter
{
// Darkens the note area past the pattern's end and draws the draggable end marker "L".
void paintTimelineEnd (juce::Graphics&, const ExpressionLaneState&, const ExpressionLaneView&);

// The whole strip: tab bar, and when open the header row and the content of the current kind.
void paintExpressionLane (juce::Graphics&, const ExpressionLaneState&, const ExpressionLaneView&);

// The content of the pressure, slide and pan lanes (called by paintExpressionLane).
void paintExpressionCurveLane (juce::Graphics&, const ExpressionLaneState&, const ExpressionLaneView&);

// One velocity stem with its dot; nothing when x lies off the canvas.
void paintVelocityStem (juce::Graphics&, const ExpressionLaneView&, juce::Rectangle<float> content,
                        float x, int value, bool selected, bool dragged, bool slice);
} // namespace ExpressionLanePainter
