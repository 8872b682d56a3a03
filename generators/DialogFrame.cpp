/*
 * Defines the look of each dialog kind and draws the parts that dialogs share. dialogFrameStyle
 * builds a style from a compact row of values, and paintDialogFrame draws it from back to front:
 * body, border, title, grip dots and hint. DialogDragStrip moves a dialog by its strip and needs
 * its mouseDown before its mouseDrag. The divider and pill functions are separate helpers that
 * take their position from the caller.
 */
#include "generators/DialogFrame.h"

#include "ui/Fonts.h"

juce::Rectangle<int> DialogFrameStyle::titleBounds (int width) const
{
    // A titleWidth below 1 means no fixed width: the title then fills the dialog between equal
    // margins, 276 pixels for titleX 12 and a width of 300.
    const int w = titleWidth >= 1 ? titleWidth : width - 2 * titleX;
    return { titleX, titleY, juce::jmax (0, w), titleHeight };
}

juce::Rectangle<int> DialogFrameStyle::hintBounds (int width) const
{
    // The lower limit keeps the rectangle valid while a dialog is narrower than its two margins.
    return { hintX, hintY, juce::jmax (0, width - 2 * hintX), hintHeight };
}

namespace
{
// Sets only the values that every kind states; colours, title width and hint keep the struct's
// defaults unless the caller changes them afterwards.
DialogFrameStyle frame (const char* title, float titleSize, int x, int y, int h, float corner, float border,
                        GripDots grip, int strip)
{
    DialogFrameStyle s;
    // JUCE's plain constructor from a char pointer expects ASCII, so text that may hold other
    // characters is decoded explicitly.
    s.title = juce::String::fromUTF8 (title);
    s.titleSize = titleSize;
    s.titleX = x;
    s.titleY = y;
    s.titleHeight = h;
    s.cornerRadius = corner;
    s.borderWidth = border;
    s.grip = grip;
    s.dragStripHeight = strip;
    return s;
}

void setHint (DialogFrameStyle& s, const char* text, juce::uint32 colour, float size, int x, int y, int h)
{
    s.hint = juce::String::fromUTF8 (text);
    s.hintColour = juce::Colour (colour);
    s.hintSize = size;
    s.hintX = x;
    s.hintY = y;
    s.hintHeight = h;
}
} // namespace

DialogFrameStyle dialogFrameStyle (DialogKind kind)
{
    using namespace DialogColours;
    // There is no default label, so compilers that check enum switches can warn when a new kind
    // has no case.
    switch (kind)
    {
        case DialogKind::arpeggiate:
            return frame ("Arpeggiate", 16, 14, 8, 24, 8, 1, GripDots::none, 34);
        case DialogKind::lfo:
        {
            auto s = frame ("LFO Generator", 14, 10, 6, 20, 8, 1, GripDots::small, 38);
            setHint (s, DialogHints::withBezier, lightGreen, 10, 10, 24, 14);
            return s;
        }
        case DialogKind::unison:
        {
            auto s = frame ("Detuned Unison", 20, 12, 10, 26, 12, 1, GripDots::medium, 44);
            setHint (s, DialogHints::withoutBezier, darkAmber, 10, 12, 34, 14);
            return s;
        }
        case DialogKind::ramp:
        {
            auto s = frame ("Ramp Generator", 20, 14, 10, 28, 12, 1.5f, GripDots::large, 40);
            setHint (s, DialogHints::withBezier, lightGreen, 13, 14, 36, 18);
            return s;
        }
        case DialogKind::strum:
        {
            auto s = frame ("Strum Generator", 20, 14, 10, 28, 12, 1.5f, GripDots::large, 40);
            setHint (s, DialogHints::withBezier, lightGreen, 13, 14, 36, 18);
            return s;
        }
        case DialogKind::chop:
        {
            auto s = frame ("Chop Generator", 20, 12, 10, 26, 12, 1, GripDots::medium, 52);
            setHint (s, DialogHints::withoutBezier, lightGreen, 10, 12, 34, 14);
            return s;
        }
        case DialogKind::rhythm:
        {
            auto s = frame ("Rhythm Gate", 20, 12, 10, 26, 12, 1, GripDots::medium, 52);
            // Limits the title to a fixed width instead of letting it run to the right margin.
            s.titleWidth = 160;
            setHint (s, "Pattern tiles across notes as a gate mask", lightGreen, 10, 12, 34, 14);
            return s;
        }
        case DialogKind::joinSettings:
            return frame ("Join Settings", 20, 16, 10, 28, 12, 1.5f, GripDots::large, 44);
        case DialogKind::tune:
            return frame ("Just Intonation Tuning", 14, 10, 6, 20, 8, 1, GripDots::none, 28);
        case DialogKind::keyboardMidi:
        {
            auto s = frame ("Computer Keyboard", 14, 10, 6, 20, 10, 1.5f, GripDots::none, 36);
            // The top byte of the colour is its alpha: 0xe6 is 230 of 255, so the body is about 90
            // % opaque.
            s.background = juce::Colour (0xe60f172a);
            s.border = juce::Colour (slate800);
            return s;
        }
        case DialogKind::scaleHighlight:
        {
            auto s = frame ("Scale Highlight", 18, 20, 16, 24, 10, 1.5f, GripDots::none, 0);
            s.background = juce::Colour (0xf0101828);
            return s;
        }
        case DialogKind::simplify:
        {
            auto s = frame ("", 14, 10, 6, 20, 8, 1, GripDots::none, 0);
            s.background = juce::Colour (slate900);
            return s;
        }
    }
    // Reached only by a value that matches no case, which gets the struct's defaults.
    return {};
}

namespace
{
// Columns are measured from the right edge, so the dots stay in the top right corner at any width.
// At width 300 the small grip puts its columns at 270, 278 and 286 and its rows at 8 and 14, six
// dots in all.
void paintGripDots (juce::Graphics& g, GripDots grip, int width)
{
    float diameter = 3.0f;
    float columns[3] {};
    float rows[2] {};
    const auto w = (float) width;
    switch (grip)
    {
        // Returns rather than breaks, since the loops below would otherwise draw dots at the
        // zeroed positions.
        case GripDots::none:
            return;
        case GripDots::small:
            columns[0] = w - 30, columns[1] = w - 22, columns[2] = w - 14;
            rows[0] = 8, rows[1] = 14;
            break;
        case GripDots::medium:
            columns[0] = w - 36, columns[1] = w - 28, columns[2] = w - 20;
            rows[0] = 14, rows[1] = 20;
            break;
        case GripDots::large:
            diameter = 4.0f;
            columns[0] = w - 44, columns[1] = w - 34, columns[2] = w - 24;
            rows[0] = 14, rows[1] = 22;
            break;
    }

    g.setColour (juce::Colour (0x40ffffff));
    for (auto y : rows)
        for (auto x : columns)
            g.fillEllipse (x, y, diameter, diameter);
}
} // namespace

void paintDialogFrame (juce::Graphics& g, const DialogFrameStyle& style, int width, int height)
{
    const auto w = (float) width;
    const auto h = (float) height;

    g.setColour (style.background);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, style.cornerRadius);

    g.setColour (style.border);
    // A stroke is centred on its path, so the half pixel inset puts a border of width 1 exactly on
    // the outermost pixels. The lower limits keep the size from going negative on an empty dialog.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), style.cornerRadius,
                            style.borderWidth);

    if (style.title.isNotEmpty())
    {
        g.setColour (juce::Colours::white);
        // A font set in the style wins over titleSize, which is used only for the bold fallback.
        g.setFont (style.titleFont.has_value() ? *style.titleFont : getBoldFont (style.titleSize));
        g.drawText (style.title, style.titleBounds (width), juce::Justification::centredLeft, true);
    }

    paintGripDots (g, style.grip, width);

    if (style.hint.isNotEmpty())
    {
        g.setColour (style.hintColour);
        g.setFont (getRegularFont (style.hintSize));
        g.drawText (style.hint, style.hintBounds (width), juce::Justification::centredLeft, true);
    }
}

// Returns whether the press was taken as the start of a move, so the caller can handle a press
// outside the strip itself.
bool DialogDragStrip::mouseDown (juce::Component& dialog, const juce::MouseEvent& e)
{
    if (! isInStrip (e))
        return false;

    // Records where the dialog was grabbed; dragComponent works from that point, so it has to run
    // before any drag.
    dragger.startDraggingComponent (&dialog, e);
    dragging = true;
    return true;
}

void DialogDragStrip::mouseDrag (juce::Component& dialog, const juce::MouseEvent& e)
{
    // No constrainer is passed, so nothing here stops the dialog from being dragged past its
    // parent's edges.
    if (dragging)
        dragger.dragComponent (&dialog, e, nullptr);
}

namespace
{
void drawDividers (juce::Graphics& g, int inset, const juce::Component& owner, int y, bool pair)
{
    const int right = owner.getWidth() - inset;
    // A component no wider than its two insets gets no line. At width 300 with an inset of 12 the
    // line runs from 12 to 288.
    if (right <= inset)
        return;

    g.setColour (juce::Colour (0x3322c55e));
    g.fillRect (juce::Rectangle<int> (inset, y, right - inset, 1));
    // The second line is two pixels lower, leaving a gap of one pixel between the two.
    if (pair)
        g.fillRect (juce::Rectangle<int> (inset, y + 2, right - inset, 1));
}

// The outline is drawn over the fill and centred on the edge of the bounds, so half its width
// falls outside them: 0.75 pixels at 1.5. Callers need to leave that much room.
void drawPill (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& text, float corner,
               juce::Colour fill, juce::Colour outline, float outlineWidth, juce::Colour textColour,
               const juce::Font& font)
{
    g.setColour (fill);
    g.fillRoundedRectangle (bounds, corner);
    g.setColour (outline);
    g.drawRoundedRectangle (bounds, corner, outlineWidth);
    g.setColour (textColour);
    g.setFont (font);
    g.drawText (text, bounds.toNearestInt(), juce::Justification::centred, true);
}
} // namespace

void drawDividerPair (juce::Graphics& g, int inset, const juce::Component& owner, int y)
{
    drawDividers (g, inset, owner, y, true);
}

void drawDividerLine (juce::Graphics& g, int inset, const juce::Component& owner, int y)
{
    drawDividers (g, inset, owner, y, false);
}

// Selection changes the weight of the text as well as the colours, so the same text is wider when
// selected; bounds must fit the bold form.
void drawOptionPill (juce::Graphics& g, juce::Rectangle<float> bounds, bool selected, const juce::String& text)
{
    using namespace DialogColours;
    if (selected)
        drawPill (g, bounds, text, 5.0f, juce::Colour (0x4022c55e), juce::Colour (green), 1.5f, juce::Colour (green),
                  getBoldFont (13.0f));
    else
        drawPill (g, bounds, text, 5.0f, juce::Colour (slate800), juce::Colour (slate700), 1.0f,
                  juce::Colour (greyText), getRegularFont (13.0f));
}

void drawAccentPill (juce::Graphics& g, juce::Rectangle<float> bounds, bool selected, const juce::String& text,
                     juce::Colour accent)
{
    using namespace DialogColours;
    // The cast picks the overload that takes alpha as a byte, where 0x40 is about a quarter; a
    // plain int would be ambiguous with the float overload. The font is the same in both states,
    // so the text keeps its width when selected.
    if (selected)
        drawPill (g, bounds, text, 4.0f, accent.withAlpha ((juce::uint8) 0x40), accent, 1.0f, accent,
                  getRegularFont (13.0f));
    else
        drawPill (g, bounds, text, 4.0f, juce::Colour (slate800), juce::Colour (slate700), 1.0f,
                  juce::Colour (slate500), getRegularFont (13.0f));
}
