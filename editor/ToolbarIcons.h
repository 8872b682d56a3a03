#pragma once

#include <juce_graphics/juce_graphics.h>

// Vector shapes and small pictures of the toolbar's icons. All are drawn in code so that they
// stay sharp at any size; the buttons only choose colours and positions.
namespace ToolbarIcons
{
// The bent arrow of the undo and redo buttons for a button of w x h pixels: the arc and its
// head as two open sub-paths, to be stroked. The redo arrow is the undo arrow mirrored about
// the button's vertical centre line.
juce::Path makeUndoRedoArrow (float w, float h, bool redo);

// The play triangle of half-height g around (cx, cy).
juce::Path makePlayTriangle (float cx, float cy, float g);

// The speaker of the audio button, in speaker units (origin at the cone's joint, x right):
// the box and the cone, the two sound waves (open arcs) and the mute cross (open lines).
juce::Path makeSpeakerBody();
juce::Path makeSpeakerWaves();
juce::Path makeSpeakerCross();

// The metronome glyph in glyph units (x right, y down); its bounds are centred on (11, 7.5).
juce::Path makeMetronomeGlyph();
inline constexpr float metronomeGlyphCentreX = 11.0f;
inline constexpr float metronomeGlyphCentreY = 7.5f;

// The metronome button's faces: a pressed green pixel-art plate (27 x 27) shown while the
// click is on and a raised grey one (26 x 29) while it is off. Made once and kept in the
// framework's image cache.
juce::Image getMetronomeOnFace();
juce::Image getMetronomeOffFace();

// The header logo: the name's second part, lower-case "lune", as a white-on-transparent picture of
// 55 x 15 pixels, which the header tints in the accent colour. The first part is set as text.
inline constexpr const char* headerLogoLeadingText = "Kestre";
inline constexpr int headerLogoWidth = 55;
inline constexpr int headerLogoHeight = 15;
juce::Image getHeaderLogo();
} // namespace ToolbarIcons
