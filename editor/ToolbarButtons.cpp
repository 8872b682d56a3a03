/*
 * Draws the toolbar's buttons and turns mouse input into their callbacks. PressButtonBase acts on
 * the press and TransportButtonBase on a release inside the button, while the undo/redo and synth
 * tab buttons have handlers of their own. The paint methods read plain state fields such as armed,
 * playing or soundOn. The mouse handlers leave those fields alone: a click only calls out, and a
 * new state shows once the field has been changed and the button is painted again. Shared helpers
 * draw the plates and the two joined follow / reveal halves, so a change there affects several
 * buttons.
 */
#include "editor/ToolbarButtons.h"

#include "ui/Fonts.h"
#include "ui/ThemeManager.h"
#include "editor/ToolbarIcons.h"

namespace
{
const juce::Colour labelColour { 0xffd0d8e0 };
const juce::Colour green { 0xff22c55e };
// Translucent: the leading 0x66 is the alpha, 102 of 255 or 40 %.
const juce::Colour greenOutline { 0x664ade80 };
const juce::Colour red { 0xffdc2626 };
const juce::Colour redBright { 0xffef4444 };
const juce::Colour slateFace { 0xff1a2235 };
const juce::Colour slateFaceHover { 0xff334155 };
const juce::Colour slateEdge { 0xff334155 };
const juce::Colour slateEdgeHover { 0xff475569 };

constexpr float labelHeight = 11.0f;

// These three are functions rather than constants because the skin can change: the theme is asked
// at each paint, so no button keeps an old colour.
juce::Colour headerColour() { return juce::Colour (ThemeManager::getInstance().getCurrentSkin().header); }
juce::Colour hoverShade() { return ThemeManager::getInstance().getHeaderHoverColour(); }
juce::Colour controlColour() { return ThemeManager::getInstance().getControlColour(); }

// Centre of the transport buttons' plate area.
juce::Point<float> plateCentre (const juce::Component& c)
{
    // The plate is inset by 1 px on each side, so its centre is also the button's: a width of 40
    // gives 38 / 2 + 1 = 20.
    return { ((float) c.getWidth() - 2.0f) / 2.0f + 1.0f, ((float) c.getHeight() - 2.0f) / 2.0f + 1.0f };
}

// The rounded plate of the transport buttons.
void drawPlate (juce::Graphics& g, const juce::Component& c, juce::Colour fill, juce::Colour outline,
                float outlineWidth)
{
    const auto h = (float) c.getHeight();
    // The 1 px inset leaves room for the outline, which is centred on the plate's edge: at the
    // widest used here, 1.5, it reaches 0.75 px outwards and is not clipped.
    const juce::Rectangle<float> r (1.0f, 1.0f, (float) c.getWidth() - 2.0f, h - 2.0f);
    // Relative to the plate's height, so the shape stays the same at other sizes: a button 26 high
    // has a plate of 24 and corners of 9.6, a little short of fully round ends (12).
    const float corner = 0.4f * (h - 2.0f);
    g.setColour (fill);
    g.fillRoundedRectangle (r, corner);
    g.setColour (outline);
    g.drawRoundedRectangle (r, corner, outlineWidth);
}

// The plate of the text buttons and undo / redo.
juce::Rectangle<float> textPlateArea (const juce::Component& c)
{
    // The half pixel puts a 1 px outline, which is centred on this edge, exactly over the
    // outermost row and column of pixels instead of blurring it across two.
    return { 0.5f, 0.5f, (float) c.getWidth() - 1.0f, (float) c.getHeight() - 1.0f };
}

// The follow / reveal half: rounded on the outer side only, each rounded corner a cubic curve.
juce::Path segmentShape (float w, float h, bool roundLeft)
{
    const float x0 = 0.5f, y0 = 0.5f, x1 = w - 0.5f, y1 = h - 0.5f;
    // At most 4 px, but no more than half the side, so that the two corners of one side cannot
    // overlap: a height of 6 gives 2.5.
    const float rx = juce::jmin ((w - 1.0f) / 2.0f, 4.0f);
    const float ry = juce::jmin ((h - 1.0f) / 2.0f, 4.0f);
    // Distance of the curve's control points from the corner, as a share of the radius. A quarter
    // circle needs about 0.448, so 0.45 looks circular; with a radius of 4 the points lie 1.8 px
    // from the corner.
    const float k = 0.45f;

    juce::Path p;
    if (roundLeft)
    {
        // Runs clockwise from the top edge, right of the rounded corner. The right side stays
        // square because the other half joins there.
        p.startNewSubPath (x0 + rx, y0);
        p.lineTo (x1, y0);
        p.lineTo (x1, y1);
        p.lineTo (x0 + rx, y1);
        p.cubicTo (x0 + k * rx, y1, x0, y1 - k * ry, x0, y1 - ry);
        p.lineTo (x0, y0 + ry);
        p.cubicTo (x0, y0 + k * ry, x0 + k * rx, y0, x0 + rx, y0);
    }
    else
    {
        p.startNewSubPath (x0, y0);
        p.lineTo (x1 - rx, y0);
        p.cubicTo (x1 - k * rx, y0, x1, y0 + k * ry, x1, y0 + ry);
        p.lineTo (x1, y1 - ry);
        p.cubicTo (x1, y1 - k * ry, x1 - k * rx, y1, x1 - rx, y1);
        p.lineTo (x0, y1);
    }
    p.closeSubPath();
    return p;
}

void paintSegment (juce::Graphics& g, const juce::Component& c, bool isActive, bool hovered,
                   bool roundLeft, const juce::String& label)
{
    // The same path is filled and then stroked, so the border follows the rounded side as well as
    // the square one.
    const auto shape = segmentShape ((float) c.getWidth(), (float) c.getHeight(), roundLeft);

    if (isActive)
    {
        g.setColour (juce::Colour (hovered ? 0xff34b357 : 0xff26ae4c));
        g.fillPath (shape);
        g.setColour (juce::Colour (0xff51be6f));
    }
    else
    {
        g.setColour (hovered ? hoverShade() : headerColour());
        g.fillPath (shape);
        g.setColour (controlColour());
    }
    g.strokePath (shape, juce::PathStrokeType (1.0f));

    // Only the left half draws the divider, so the joined pair gets one line and not two. It comes
    // after the border because it covers that border's last pixel column. It stops 3.5 px short of
    // top and bottom, which is why the height must exceed 7: a button 24 high gets a line of 17.
    if (roundLeft && c.getHeight() > 7)
    {
        g.setColour (isActive ? juce::Colour (0xff26ae4c).brighter (0.25f) : headerColour().brighter (0.22f));
        g.fillRect (juce::Rectangle<float> ((float) c.getWidth() - 1.0f, 3.5f, 1.0f, (float) c.getHeight() - 7.0f));
    }

    g.setFont (getToolbarFont (labelHeight));
    g.setColour (isActive ? juce::Colours::white : labelColour);
    g.drawText (label, c.getLocalBounds(), juce::Justification::centred, true);
}
} // namespace

//==============================================================================
ToolbarButtonBase::ToolbarButtonBase()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Both focus calls are needed. The first keeps the button from taking the keyboard focus; the
    // second keeps a click from handing the focus on to a parent component, so that keys go on
    // reaching whatever had it before.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

// The painted faces depend on whether the pointer is over the button, so entering and leaving both
// need a repaint.
void ToolbarButtonBase::mouseEnter (const juce::MouseEvent&) { repaint(); }
void ToolbarButtonBase::mouseExit (const juce::MouseEvent&) { repaint(); }

bool ToolbarButtonBase::releasedInside (const juce::MouseEvent& e) const
{
    // JUCE sends the release to the component that got the press, even when the pointer has since
    // left it, so the position has to be tested. It is converted first because the event may be
    // relative to another component. The right and bottom edges are excluded: with a width of 40,
    // 39.9 is inside and 40 is not.
    const auto p = getLocalPoint (e.eventComponent, e.position);
    return p.x >= 0.0f && p.y >= 0.0f && p.x < (float) getWidth() && p.y < (float) getHeight();
}

//==============================================================================
void PressButtonBase::mouseDown (const juce::MouseEvent&)
{
    repaint();
    // Acts on the press, without waiting for the release, so dragging off the button does not
    // cancel it.
    call (onClick);
}

void PressButtonBase::mouseUp (const juce::MouseEvent&) { repaint(); }

//==============================================================================
FileButton::FileButton()
{
    setTooltip ("File menu");
}

void FileButton::paint (juce::Graphics& g)
{
    const auto area = textPlateArea (*this);
    g.setColour (isHovered() ? hoverShade() : headerColour());
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (controlColour());
    g.drawRoundedRectangle (area, 4.0f, 1.0f);

    g.setFont (getToolbarFont (labelHeight));
    g.setColour (labelColour);
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
}

//==============================================================================
UndoRedoButton::UndoRedoButton() = default;

void UndoRedoButton::mouseDown (const juce::MouseEvent&) { repaint(); }

void UndoRedoButton::mouseUp (const juce::MouseEvent& e)
{
    repaint();
    // The enabled state is tested at the release, not at the press: a button that becomes disabled
    // while it is held down does nothing.
    if (enabled && releasedInside (e))
        call (onClick);
}

void UndoRedoButton::paint (juce::Graphics& g)
{
    const auto area = textPlateArea (*this);
    // A disabled button ignores the pointer, so that it does not look clickable.
    g.setColour (isHovered() && enabled ? hoverShade() : headerColour());
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (enabled ? controlColour() : controlColour().withAlpha (0.5f));
    g.drawRoundedRectangle (area, 4.0f, 1.0f);

    // Built from the current size at each paint, so the arrow needs no update when the button is
    // resized.
    const auto arrow = ToolbarIcons::makeUndoRedoArrow ((float) getWidth(), (float) getHeight(), isRedo);
    g.setColour (juce::Colour (enabled ? 0xffd0d8e0 : 0xff475569));
    g.strokePath (arrow, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

//==============================================================================
SynthTabButton::SynthTabButton()
{
    setTooltip ("Switch between Piano Roll and Synth view");
}

void SynthTabButton::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void SynthTabButton::mouseDown (const juce::MouseEvent& e)
{
    // A right press acts at once, whereas a left click waits for the release in mouseUp().
    if (e.mods.isRightButtonDown() && onRightClick)
        onRightClick (e);
    repaint();
}

void SynthTabButton::mouseUp (const juce::MouseEvent& e)
{
    repaint();
    // JUCE still reports the released button in the modifiers of a mouseUp, so this test keeps the
    // end of a right press from also counting as a click.
    if (! e.mods.isRightButtonDown() && releasedInside (e))
        call (onClick);
}

void SynthTabButton::paint (juce::Graphics& g)
{
    const auto& theme = ThemeManager::getInstance();
    const auto area = textPlateArea (*this);
    g.setColour (isHovered() ? hoverShade() : headerColour());
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (theme.getAccentColour().withAlpha (0.7f));
    g.drawRoundedRectangle (area, 4.0f, 1.2f);

    // Leaves 6 px free on either side, so a width of 90 gives the label 78. A button of 12 px or
    // less shows its plate alone.
    const int labelWidth = juce::jmax (0, getWidth() - 12);
    if (labelWidth > 0)
    {
        const auto font = getToolbarFont (labelHeight);
        const juce::Rectangle<float> labelArea (6.0f, 0.0f, (float) labelWidth, (float) getHeight());
        g.setFont (font);
        g.setColour (theme.getAccentColour());

        // The label ends in a small down-pointing triangle. The embedded typeface has no glyph
        // for it, so it is drawn as a shape where the glyph would stand, one space wide.
        const auto label = text + "  ";
        // The two trailing spaces are measured too; they form the gap before the triangle.
        const float labelTextWidth = font.getStringWidthFloat (label);
        const float triangleWidth = font.getHeight() * 0.5f;
        const float total = labelTextWidth + triangleWidth;

        // Label and triangle are centred as one unit. With a label 50 wide, a font height of 11
        // and an area of 78, the total is 55.5, the label starts at 6 + 11.25 = 17.25 and the
        // triangle at 67.25.
        if (total <= labelArea.getWidth())
        {
            const float x = labelArea.getX() + (labelArea.getWidth() - total) / 2.0f;
            // The extra pixel of width keeps rounding from cutting into the last character.
            g.drawText (label, juce::Rectangle<float> (x, 0.0f, labelTextWidth + 1.0f, labelArea.getHeight()),
                        juce::Justification::centredLeft, false);

            const float tx = x + labelTextWidth;
            const float cy = labelArea.getCentreY() + 0.5f;
            juce::Path triangle;
            triangle.addTriangle (tx, cy - triangleWidth * 0.3f, tx + triangleWidth, cy - triangleWidth * 0.3f,
                                  tx + triangleWidth / 2.0f, cy + triangleWidth * 0.4f);
            g.fillPath (triangle);
        }
        else
        {
            // Too narrow for both: the triangle is dropped, the spaces are trimmed so that they do
            // not push the text off centre, and text that is still too long ends in an ellipsis.
            g.drawText (label.trimEnd(), labelArea, juce::Justification::centred, true);
        }
    }
}

//==============================================================================
void TransportButtonBase::mouseUp (const juce::MouseEvent& e)
{
    // Dragging off the button before letting go cancels the click.
    if (releasedInside (e))
        call (onClick);
}

//==============================================================================
RecordButton::RecordButton()
{
    setTooltip ("Enables MIDI in recording");
}

void RecordButton::paint (juce::Graphics& g)
{
    const bool hovered = isHovered();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    if (! iconOnly)
    {
        // Armed is tested first, so a button armed in MPE mode has the red plate and not the
        // violet one; the label below still tells the mode.
        if (armed)
            drawPlate (g, *this, hovered ? red : red.withAlpha (0.85f), redBright, 1.5f);
        else if (mpeMode)
            drawPlate (g, *this, juce::Colour (hovered ? 0xff3b2860 : 0xff2a1850), juce::Colour (0xff7c3aed), 0.8f);
        else
            drawPlate (g, *this, hovered ? slateFaceHover : slateFace, hovered ? slateEdgeHover : slateEdge, 0.8f);
    }

    // The dot shrinks with low buttons: 14 px at a height of 24 or more, 10 at 20, and none at 10
    // or below.
    const float d = juce::jmin (14.0f, h - 10.0f);
    const auto centre = plateCentre (*this);
    // In MPE mode the dot moves left to make room for the label. Its left edge is then at 6, so a
    // dot of 14 has its centre at 13.
    const float x0 = mpeMode ? d / 2.0f + 6.0f : centre.x;
    const float y0 = centre.y;

    if (d > 0.0f)
    {
        const juce::Rectangle<float> dot (x0 - d / 2.0f, y0 - d / 2.0f, d, d);
        const auto fill = armed ? juce::Colours::white : redBright;
        const auto ring = juce::Colour (armed ? 0xfffca5a5 : 0xffb91c1c);

        g.setColour (juce::Colours::black.withAlpha (0.3f));
        g.fillEllipse (dot.translated (0.8f, 1.0f));
        g.setColour (fill);
        g.fillEllipse (dot);
        g.setColour (ring);
        g.drawEllipse (dot, 1.0f);

        // Crescent highlight: a small light disc partly covered by one in the dot's colour.
        const float hd = d / 2.0f;
        // For a dot of 14 the light disc is 7 wide. The disc that covers it sits 1.75 px further
        // right and down, which leaves a thin light edge at the upper left.
        g.setColour (juce::Colours::white.withAlpha (armed ? 0.5f : 0.35f));
        g.fillEllipse (x0 - 0.35f * d, y0 - 0.35f * d, hd, hd);
        g.setColour (fill);
        g.fillEllipse (x0 - 0.225f * d, y0 - 0.225f * d, hd, hd);

        g.setColour (ring.withAlpha (0.7f));
        g.drawEllipse (dot, 0.8f);
    }

    if (mpeMode)
    {
        // Starts 2 px after the dot, at 13 + 7 + 2 = 22 for a dot of 14. The width left over is
        // clamped at 0 because a narrow button may have none.
        const float left = x0 + d / 2.0f + 2.0f;
        g.setFont (getBoldFont (8.5f));
        g.setColour (armed ? juce::Colours::white : juce::Colour (0xffa78bfa));
        g.drawText ("MPE", juce::Rectangle<float> (left, 1.0f, juce::jmax (0.0f, w - 3.0f - left), h - 2.0f),
                    juce::Justification::centredLeft, true);
    }
}

//==============================================================================
PlayButton::PlayButton()
{
    setTooltip ("Play / Pause");
}

void PlayButton::paint (juce::Graphics& g)
{
    const bool hovered = isHovered();
    const auto h = (float) getHeight();

    if (! iconOnly)
    {
        if (playing)
            drawPlate (g, *this, hovered ? green : green.withAlpha (0.85f), juce::Colour (0xff4ade80), 1.5f);
        else
            drawPlate (g, *this, hovered ? slateFaceHover : slateFace, hovered ? slateEdgeHover : slateEdge, 0.8f);
    }

    const auto c = plateCentre (*this);

    if (playing)
    {
        // The pause bars take 45 % of the plate's height, and half of that (22.5 %) above the
        // centre places them in the middle. Sideways they cover 3 to 6 px on either side of it,
        // which leaves a gap of 6.
        const float barHeight = 0.45f * (h - 2.0f);
        const float top = c.y - 0.225f * (h - 2.0f);
        g.setColour (juce::Colours::white);
        g.fillRoundedRectangle (c.x - 6.0f, top, 3.0f, barHeight, 1.0f);
        g.fillRoundedRectangle (c.x + 3.0f, top, 3.0f, barHeight, 1.0f);
    }
    else
    {
        // The triangle's size follows half the plate's height, 12 for a button 26 high.
        const auto triangle = ToolbarIcons::makePlayTriangle (c.x, c.y, (h - 2.0f) / 2.0f);
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.fillPath (triangle, juce::AffineTransform::translation (0.8f, 1.0f));
        g.setColour (green);
        g.fillPath (triangle);
        g.setColour (greenOutline);
        g.strokePath (triangle, juce::PathStrokeType (0.8f));
    }
}

//==============================================================================
SoundButton::SoundButton()
{
    setTooltip ("Toggle audio output");
}

void SoundButton::paint (juce::Graphics& g)
{
    const bool hovered = isHovered();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    if (! iconOnly)
    {
        // The colours run the other way round from record and play: red marks the off state here,
        // so that muted output stands out.
        if (soundOn)
            drawPlate (g, *this, hovered ? slateFaceHover : slateFace, hovered ? slateEdgeHover : slateEdge, 0.8f);
        else
            drawPlate (g, *this, hovered ? red : red.withAlpha (0.85f), redBright, 1.5f);
    }
    else if (! soundOn)
    {
        // Without a plate, the off state still needs its red, so a translucent rectangle stands in
        // for it; it is stronger under the pointer.
        g.setColour (red.withAlpha (hovered ? 0.55f : 0.4f));
        g.fillRect (juce::Rectangle<float> (1.0f, 1.0f, w - 2.0f, h - 2.0f));
    }

    // Scale from the icon's own units to pixels, 1.08 for a button 26 high. Body, waves and cross
    // share the transform below, which keeps them aligned. It scales first and moves afterwards,
    // so the 2 px shift to the left is in real pixels at any size.
    const float s = 0.045f * (h - 2.0f);
    const auto c = plateCentre (*this);
    const auto place = juce::AffineTransform::scale (s).translated (c.x - 2.0f, c.y);

    auto body = ToolbarIcons::makeSpeakerBody();
    body.applyTransform (place);

    if (soundOn)
    {
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.fillPath (body, juce::AffineTransform::translation (0.8f, 1.0f));
        g.setColour (green);
        g.fillPath (body);
        g.setColour (greenOutline);
        g.strokePath (body, juce::PathStrokeType (0.8f));

        auto waves = ToolbarIcons::makeSpeakerWaves();
        waves.applyTransform (place);
        g.setColour (juce::Colour (0xd94ade80));
        // A path's transform does not affect its stroke width, so the width is multiplied by the
        // scale here, as it is for the cross below.
        g.strokePath (waves, juce::PathStrokeType (s));
    }
    else
    {
        g.setColour (juce::Colours::black.withAlpha (0.3f));
        g.fillPath (body, juce::AffineTransform::translation (0.5f, 0.8f));
        g.setColour (juce::Colours::white);
        g.fillPath (body);

        auto cross = ToolbarIcons::makeSpeakerCross();
        cross.applyTransform (place);
        // Uses the white set for the body; a colour change in between would recolour the cross as
        // well.
        g.strokePath (cross, juce::PathStrokeType (1.3f * s, juce::PathStrokeType::curved,
                                                   juce::PathStrokeType::rounded));
    }
}

//==============================================================================
MetronomeButton::MetronomeButton()
    : onImage (ToolbarIcons::getMetronomeOnFace()),
      offImage (ToolbarIcons::getMetronomeOffFace())
{
    // The bytes are a UTF-8 dash, which needs fromUTF8: JUCE's plain string constructor expects
    // ASCII.
    setTooltip (juce::String::fromUTF8 ("Metronome \xe2\x80\x94 click to toggle click track during playback"));
}

void MetronomeButton::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    if (! iconOnly)
    {
        const auto& face = metronomeOn ? onImage : offImage;
        // The face is drawn at its own size with its lower edge on the button's: one 28 high in a
        // button of 30 starts at y = 2, and a taller one would lose its top.
        if (face.isValid())
            g.drawImageAt (face, 0, getHeight() - face.getHeight());
    }

    float dx = 0.0f, dy = 0.0f;
    if (! iconOnly)
    {
        // Offsets that go with the faces: switching on moves the glyph 1.5 px right and 2 px down.
        // Without a face it stays centred in both states.
        dx = metronomeOn ? 1.5f : 0.0f;
        dy = metronomeOn ? -1.0f : -3.0f;
    }

    // The shorter side sets the scale, so the glyph keeps its proportions in a button that is not
    // square; a side of 28 gives 0.784.
    const float k = 0.028f * juce::jmin (w, h);
    auto glyph = ToolbarIcons::makeMetronomeGlyph();
    // The order matters: the glyph's centre goes to the origin first, so that scaling does not
    // shift it, and only then to the button's centre.
    glyph.applyTransform (juce::AffineTransform::translation (-ToolbarIcons::metronomeGlyphCentreX,
                                                              -ToolbarIcons::metronomeGlyphCentreY)
                              .scaled (k)
                              .translated (w / 2.0f + dx, h / 2.0f + dy));

    if (metronomeOn)
    {
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillPath (glyph, juce::AffineTransform::translation (0.5f, 1.0f));
        g.setColour (green);
        g.fillPath (glyph);
    }
    else
    {
        g.setColour (juce::Colour (0xff2a2d3c));
        // Stroked before the fill, which covers the inner half of the line and leaves a dark rim
        // of about 0.6 px.
        g.strokePath (glyph, juce::PathStrokeType (1.2f));
        g.setColour (juce::Colour (0xffb4b4b4));
        g.fillPath (glyph);
    }
}

//==============================================================================
FollowButton::FollowButton()
{
    setTooltip ("Follow playback");
}

void FollowButton::paint (juce::Graphics& g)
{
    // Any mode other than 0 gives the same lit face, so the button shows that following is on but
    // not which mode is set.
    paintSegment (g, *this, mode != 0, isHovered(), true, "FOLLOW");
}

//==============================================================================
RevealButton::RevealButton()
{
    setTooltip (juce::String::fromUTF8 ("Reveal mode \xe2\x80\x94 highlights active notes during playback"));
}

void RevealButton::paint (juce::Graphics& g)
{
    // The right half of the pair: rounded on its right side, with no divider of its own.
    paintSegment (g, *this, active, isHovered(), false, "REVEAL");
}
