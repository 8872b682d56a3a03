/*
 * Draws the pop-up card that edits a note's look, and turns presses and drags on it into changes.
 * Each paint, press and drag first calls layout, so drawing and hit testing share the same
 * rectangles. The picker's hue, saturation and brightness feed applyPickerColour, which writes one
 * of two pending colours in the state; these reach the NoteStore only when Apply is pressed.
 * Thickness and point colour go to the store at once, yet are shown from the view's note copy, so
 * the caller must sync that copy when a result has notesChanged set. A drag needs its press first,
 * because mouseDown sets the flag that mouseDrag follows and mouseUp clears.
 */
#include "pianoroll/view/NoteDesignEditor.h"

#include "pianoroll/view/DesignPanel.h"
#include "pianoroll/view/PanelDrawing.h"
#include "ui/Fonts.h"

using PanelDrawing::text;

namespace
{
const juce::Colour white (0xffffffffu);
// Marks chosen presets, saved designs and the thickness knob; unlike the Solid and Gradient
// buttons, these do not follow ctx.accent.
const juce::Colour green (0xff22c55eu);
const juce::Colour grey (0xff94a3b8u);

// Linear search by id in the view's copy of the notes. The pointer leads into that list, so use it
// before the list is changed or replaced. Null means there is no list or no such note, and callers
// must check for it.
const NoteData* findViewNote (const NoteDesignContext& ctx, int id)
{
    if (ctx.notes == nullptr)
        return nullptr;
    for (const auto& n : *ctx.notes)
        if (n.id == id)
            return &n;
    return nullptr;
}

// A negative width means the note follows the global thickness. A note that cannot be found gives
// the same answer, so the editor then shows "Global".
float designLineWidth (const NoteDesignEditorState& s, const NoteDesignContext& ctx)
{
    const auto* note = findViewNote (ctx, s.designNoteId);
    return note != nullptr ? note->lineWidth : -1.0f;
}

// Decides whether the row of swatches exists, and with it the position of everything below that
// row; a missing note counts as automatic.
bool designHasPointColour (const NoteDesignEditorState& s, const NoteDesignContext& ctx)
{
    const auto* note = findViewNote (ctx, s.designNoteId);
    return note != nullptr && note->customPointColour;
}

// The design note and every selected note, each once.
std::set<int> targets (const NoteDesignEditorState& s, const NoteDesignContext& ctx)
{
    std::set<int> ids;
    if (ctx.selectedNoteIds != nullptr)
        ids = *ctx.selectedNoteIds;
    // The edited note need not be part of the selection: with notes 3 and 5 selected and note 7
    // open, the change goes to 3, 5 and 7.
    ids.insert (s.designNoteId);
    return ids;
}

// Sets the picker from a stored colour without writing any pending colour; applyPickerColour is
// the opposite direction.
void loadPicker (NoteDesignEditorState& s, uint32_t argb)
{
    const juce::Colour c (argb);
    s.designHue = c.getHue();
    s.designSaturation = c.getSaturation();
    s.designBrightness = c.getBrightness();
}

// Call this after the pending colours or the edited end change. Otherwise the next drag would
// combine its new value with the hue, saturation or brightness of the previous colour.
void loadPickerFromEdited (NoteDesignEditorState& s)
{
    loadPicker (s, s.designEditingBottom ? s.designColourB : s.designColourA);
}

// Multiplies before dividing so that the integer fraction keeps its value: 197 at 10/13 gives 1970
// / 13 = 151. Keep num at or below den, since a channel above 255 would wrap in the cast to uint8.
// Alpha is left as it was.
juce::Colour scaled (juce::Colour c, int num, int den)
{
    return juce::Colour ((juce::uint8) (c.getRed() * num / den), (juce::uint8) (c.getGreen() * num / den),
                         (juce::uint8) (c.getBlue() * num / den), c.getAlpha());
}

// Clamped, so a drag past either end of the track stays at the thinnest or thickest value.
float thicknessFraction (float x, const NoteDesignEditorLayout& l)
{
    return juce::jlimit (0.0f, 1.0f, (x - l.x0) / l.w);
}

// Saturation grows to the right and brightness grows upwards. A point 85 px right and 34 px down
// gives saturation 0.5 and brightness 0.8. The 170 must match the size layout gives the square,
// and the clamps let a drag continue outside it.
void setSquare (NoteDesignEditorState& s, juce::Point<float> p, const NoteDesignEditorLayout& l)
{
    s.designSaturation = juce::jlimit (0.0f, 1.0f, (p.x - l.square.getX()) / 170.0f);
    s.designBrightness = juce::jlimit (0.0f, 1.0f, 1.0f - (p.y - l.square.getY()) / 170.0f);
    NoteDesignEditor::applyPickerColour (s);
}

void setHue (NoteDesignEditorState& s, juce::Point<float> p, const NoteDesignEditorLayout& l)
{
    s.designHue = juce::jlimit (0.0f, 1.0f, (p.y - l.hueBar.getY()) / 170.0f);
    NoteDesignEditor::applyPickerColour (s);
}

// Maps the track to widths from 0.15 to 2.0; its middle gives 0.15 + 0.925 = 1.075. No undo
// snapshot is taken here, because this runs on each drag step; mouseDown takes one before the
// first change.
void setThickness (NoteDesignEditorState& s, NoteStore& store, const NoteDesignContext& ctx, float x, const NoteDesignEditorLayout& l)
{
    const float width = 0.15f + 1.85f * thicknessFraction (x, l);
    for (const int id : targets (s, ctx))
        store.setLineWidth (id, width);
}

// Judges by the strongest channel alone, so pure blue counts as bright and gets black text. The
// limit falls between 127 (0.498) and 128 (0.502).
bool isBright (juce::Colour c)
{
    return (float) juce::jmax (c.getRed(), c.getGreen(), c.getBlue()) / 255.0f > 0.5f;
}

void smallButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& label, bool active)
{
    g.setColour (juce::Colour (active ? 0x448b5cf6u : 0x22ffffffu));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (juce::Colour (active ? 0xff8b5cf6u : 0xff475569u));
    g.drawRoundedRectangle (r, 3.0f, 1.0f);
    text (g, label, r, getRegularFont (8.0f), white.withAlpha (0.9f), juce::Justification::centred);
}

void toggleButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& label, bool chosen, juce::Colour accent)
{
    g.setColour (chosen ? accent.withAlpha (0.25f) : juce::Colour (0xff1e293bu));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (chosen ? accent : juce::Colour (0xff334155u));
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
    text (g, label, r, getRegularFont (9.5f), chosen ? accent : juce::Colour (0xff64748bu), juce::Justification::centred);
}

// Paints from back to front: shadow, dark rim, face, gloss, edge lines, outline, icon, label. Each
// layer covers part of the one before, so the order matters. The jmax calls keep the inset sizes
// from going negative on a very small button.
void drawDesignActionButton (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour base, const juce::String& label, bool tick)
{
    const float x = r.getX(), y = r.getY(), w = juce::jmax (0.0f, r.getWidth()), h = juce::jmax (0.0f, r.getHeight());
    const float radius = 5.0f;
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x66));
    g.fillRoundedRectangle ({ x + 1.0f, y + 2.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f) }, radius + 1.0f);
    g.setColour (scaled (base, 20, 31));
    g.fillRoundedRectangle ({ x + 1.0f, y + 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f) }, radius);

    const juce::Rectangle<float> face (x + 2.5f, y + 2.5f, juce::jmax (0.0f, w - 5.0f), juce::jmax (0.0f, h - 5.0f));
    g.setGradientFill (juce::ColourGradient (scaled (base, 20, 27), face.getX(), face.getY(), scaled (base, 20, 21), face.getX(),
                                             face.getBottom(), false));
    g.fillRoundedRectangle (face, radius - 1.0f);
    // The gloss fades to nothing at the middle of the face, so the lower half keeps the plain
    // gradient beneath it.
    g.setGradientFill (juce::ColourGradient (scaled (base, 10, 13).withAlpha ((juce::uint8) 64), face.getX(), face.getY(),
                                             scaled (base, 20, 23).withAlpha ((juce::uint8) 0), face.getX(), face.getCentreY(), false));
    g.fillRoundedRectangle (face, radius - 1.0f);
    g.setColour (juce::Colour ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 71));
    g.drawHorizontalLine ((int) face.getY() + 1, face.getX() + 2.0f, face.getRight() - 2.0f);
    g.setColour (juce::Colour ((juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 56));
    g.drawHorizontalLine ((int) face.getBottom() - 1, face.getX() + 2.0f, face.getRight() - 2.0f);
    // Moves a channel two sevenths of the way to white: 34 becomes 255 - 221 * 5 / 7 = 98, and 255
    // stays 255.
    auto lighten = [] (juce::uint8 c) { return (juce::uint8) (255 - (255 - c) * 5 / 7); };
    g.setColour (juce::Colour (lighten (base.getRed()), lighten (base.getGreen()), lighten (base.getBlue()), (juce::uint8) 38));
    g.drawRoundedRectangle (face, radius - 1.0f, 1.0f);

    // Capped at 8 px: a 30 px button has a 25 px face, and 0.4 of that would be 10.
    const float size = juce::jmin (8.0f, 0.4f * face.getHeight());
    const float ix = face.getX() + 8.0f, iy = face.getCentreY();
    juce::Path icon;
    if (tick)
    {
        icon.startNewSubPath (ix, iy);
        icon.lineTo (ix + 0.35f * size, iy + 0.35f * size);
        icon.lineTo (ix + size, iy - 0.3f * size);
    }
    else
    {
        const float inset = 0.05f * size, top = iy - size / 2.0f;
        icon.startNewSubPath (ix + inset, top + inset);
        icon.lineTo (ix + size - inset, top + size - inset);
        icon.startNewSubPath (ix + size - inset, top + inset);
        icon.lineTo (ix + inset, top + size - inset);
    }
    g.setColour (white);
    g.strokePath (icon, juce::PathStrokeType (1.5f));

    g.setFont (getBoldFont (11.0f));
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x66));
    // The label is centred on the whole button, not on the space beside the icon. This dark copy,
    // one pixel down and right, must come before the white one.
    g.drawText (label, r.translated (1.0f, 1.0f).toType<int>(), juce::Justification::centred, true);
    g.setColour (white);
    g.drawText (label, r.toType<int>(), juce::Justification::centred, true);
}

// Drops the alpha and pads to six digits, as leading zeros would otherwise be lost: 0xff00a34a
// gives "#00A34A".
juce::String hexOf (uint32_t argb)
{
    return "#" + juce::String::toHexString ((int) (argb & 0xffffffu)).paddedLeft ('0', 6).toUpperCase();
}
} // namespace

namespace NoteDesignEditor
{
// Colour A is the lighter top and colour B the darker bottom. The count must match
// NoteDesignEditorLayout::presets, since paint and mouseDown use one index for both arrays.
const std::array<Preset, 6> designPresets { { { "Green", 0xff4ade80u, 0xff16a34au },
                                              { "Blue", 0xff60a5fau, 0xff1d4ed8u },
                                              { "Purple", 0xffa78bfau, 0xff7c3aedu },
                                              { "Amber", 0xfffbbf24u, 0xffd97706u },
                                              { "Red", 0xfff87171u, 0xffdc2626u },
                                              { "Cyan", 0xff67e8f9u, 0xff0891b2u } } };

void open (NoteDesignEditorState& s, int noteId, const NoteDesignContext& ctx)
{
    s.designNoteId = noteId;
    // If the note is not in the view's copy, the pending colours and the gradient choice stay as
    // they were.
    if (const auto* note = findViewNote (ctx, noteId))
    {
        s.designColourA = note->customColour ? note->colourA : ctx.accent.getARGB();
        // For an accent of 22c55e the channels 34, 197 and 94 become 26, 151 and 72.
        s.designColourB = note->customColour ? note->colourB : scaled (ctx.accent, 10, 13).getARGB();
        // A solid colour is stored as two equal colours, so equality is what tells solid from
        // gradient here.
        s.designGradient = note->customColour && note->colourA != note->colourB;
    }
    loadPicker (s, s.designColourA);
    s.designEditingBottom = false;
    s.noteDesignEditorOpen = true;
}

void applyPickerColour (NoteDesignEditorState& s)
{
    // The picker's own values are kept and not read back from the result. Dragging the brightness
    // to 0 stores black, but the hue and saturation survive and return when the brightness is
    // raised again. The stored colour is fully opaque.
    const auto argb = juce::Colour::fromHSV (s.designHue, s.designSaturation, s.designBrightness, 1.0f).getARGB();
    (s.designEditingBottom ? s.designColourB : s.designColourA) = argb;
}

juce::Rectangle<int> bounds (const NoteDesignEditorState& s, int width, int height)
{
    // Each saved design adds 25 px and the name field 24, matching the steps in layout. With two
    // designs, a name being typed and a roll 800 high, h is 554 and the top is at 123. The cap
    // leaves 10 px free above and below.
    const int h = juce::jmin (height - 20, 480 + 25 * (int) s.savedDesigns.size() + (s.namingDesign ? 24 : 0));
    return { (width - 300) / 2, (height - h) / 2, 300, h };
}

// A cursor y walks down the card, and optional rows move it only when they are present. The has...
// and shows... flags record those choices, so paint and mouseDown follow them instead of deciding
// again.
NoteDesignEditorLayout layout (const NoteDesignEditorState& s, const NoteDesignContext& ctx)
{
    NoteDesignEditorLayout l;
    l.box = bounds (s, ctx.width, ctx.height);
    const float x0 = (float) l.box.getX() + 12.0f, w = 276.0f;
    l.x0 = x0;
    l.w = w;
    l.title = { x0, (float) l.box.getY() + 12.0f, w, 20.0f };

    float y = (float) l.box.getY() + 38.0f;
    l.square = { x0, y, 170.0f, 170.0f };
    l.hueBar = { x0 + 178.0f, y, 16.0f, 170.0f };
    y += 180.0f;
    const float half = (w - 4.0f) / 2.0f;
    l.solidButton = { x0, y, half, 20.0f };
    l.gradientButton = { x0 + half + 4.0f, y, half, 20.0f };
    y += 26.0f;
    l.hasTopBottom = s.designGradient;
    if (l.hasTopBottom)
    {
        l.topButton = { x0, y, half, 20.0f };
        l.bottomButton = { x0 + half + 4.0f, y, half, 20.0f };
        y += 26.0f;
    }
    l.preview = { x0, y, w, 18.0f };
    l.hexText = { x0, y + 22.0f, w, 14.0f };
    y += 40.0f;
    // Three columns of 88 px with 6 px gaps, in two rows 36 px apart. Preset 4 is in column 1 of
    // row 1, at x0 + 94 and y + 36.
    const float tw = (w - 12.0f) / 3.0f;
    for (size_t i = 0; i < l.presets.size(); ++i)
        l.presets[i] = { x0 + (float) (i % 3) * (tw + 6.0f), y + (float) (i / 3) * 36.0f, tw, 30.0f };
    y += 74.0f;

    l.thicknessLabelY = y;
    // The press area is taller than the 3 px track and also takes in the label. It ends exactly
    // where modeButton starts, 21 px down, so the two do not compete for a press.
    l.thicknessBand = { x0, y, w, 21.0f };
    y += 14.0f;
    l.thicknessTrack = { x0, y, w, 3.0f };
    l.modeButton = { x0 + w - 50.0f, y + 7.0f, 50.0f, 16.0f };
    y += 29.0f;

    l.pointLabelY = y;
    l.autoButton = { x0 + w - 84.0f, y, 40.0f, 14.0f };
    l.customButton = { x0 + w - 40.0f, y, 40.0f, 14.0f };
    y += 18.0f;
    l.hasPointSwatches = designHasPointColour (s, ctx);
    if (l.hasPointSwatches)
    {
        // Each swatch has a cell of 34.5 px and is inset by 1 px on both sides, which leaves 2 px
        // between neighbours.
        for (size_t k = 0; k < l.pointSwatches.size(); ++k)
            l.pointSwatches[k] = { x0 + (float) k * w / 8.0f + 1.0f, y, w / 8.0f - 2.0f, 14.0f };
        y += 18.0f;
    }

    y += 4.0f;
    l.savedTitleY = y;
    l.saveButton = { x0 + w - 42.0f, y - 1.0f, 42.0f, 16.0f };
    y += 18.0f;
    l.hasNameField = s.namingDesign;
    if (l.hasNameField)
    {
        l.nameField = { x0, y, w, 20.0f };
        l.okButton = { x0 + w - 38.0f, y + 2.0f, 36.0f, 16.0f };
        y += 24.0f;
    }
    for (size_t i = 0; i < s.savedDesigns.size(); ++i)
    {
        l.savedRows.push_back ({ x0, y, w, 22.0f });
        // The delete box lies inside its row, so mouseDown has to test the boxes before the rows;
        // otherwise deleting would select the design instead.
        l.savedDeleteBoxes.push_back ({ x0 + w - 18.0f, y + 4.0f, 14.0f, 14.0f });
        y += 25.0f;
    }
    l.showsNoDesigns = s.savedDesigns.empty() && ! s.namingDesign;
    if (l.showsNoDesigns)
    {
        l.noDesignsY = y;
        y += 18.0f;
    }
    y += 4.0f;
    const float bw = (w - 10.0f) / 2.0f;
    l.cancelButton = { x0, y, bw, 30.0f };
    l.applyButton = { x0 + bw + 10.0f, y, bw, 30.0f };
    return l;
}

// Reads the state without changing it.
void paint (juce::Graphics& g, const NoteDesignEditorState& s, const NoteDesignContext& ctx)
{
    if (! s.noteDesignEditorOpen)
        return;

    const auto l = layout (s, ctx);
    const float x0 = l.x0, w = l.w;
    const auto box = l.box.toFloat();
    g.setColour (juce::Colour (0xf5050910u));
    g.fillRoundedRectangle (box, 10.0f);
    g.setColour (juce::Colour (0xff1a2030u));
    g.drawRoundedRectangle (box, 10.0f, 1.5f);
    text (g, "Custom Colors", l.title, getBoldFont (15.0f), white, juce::Justification::centredLeft);

    const auto& sq = l.square;
    // The square is built from 85 strips, each 2 px wide with one saturation, fading from full
    // brightness at the top to black at the bottom. This is the same mapping that setSquare reads
    // back.
    for (int i = 0; i < 170; i += 2)
    {
        const float sat = (float) i / 170.0f;
        g.setGradientFill (juce::ColourGradient (juce::Colour::fromHSV (s.designHue, sat, 1.0f, 1.0f), sq.getX() + (float) i, sq.getY(),
                                                 juce::Colour::fromHSV (s.designHue, sat, 0.0f, 1.0f), sq.getX() + (float) i,
                                                 sq.getBottom(), false));
        g.fillRect (juce::Rectangle<float> (sq.getX() + (float) i, sq.getY(), 2.0f, 170.0f));
    }
    g.setColour (juce::Colour (0xff1e293bu));
    g.drawRoundedRectangle (sq, 4.0f, 1.0f);
    // The inverse of setSquare: saturation 0.7 and brightness 0.75 put the marker 119 px right and
    // 42.5 px down. Change both together.
    const float mx = sq.getX() + 170.0f * s.designSaturation, my = sq.getY() + 170.0f * (1.0f - s.designBrightness);
    g.setColour (white);
    g.drawEllipse (mx - 5.0f, my - 5.0f, 10.0f, 10.0f, 1.5f);
    // The dark outer ring keeps the white marker visible over pale colours.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (mx - 6.0f, my - 6.0f, 12.0f, 12.0f, 1.0f);

    const auto& hue = l.hueBar;
    for (int j = 0; j < 170; j += 2)
    {
        g.setColour (juce::Colour::fromHSV ((float) j / 170.0f, 1.0f, 1.0f, 1.0f));
        g.fillRect (juce::Rectangle<float> (hue.getX(), hue.getY() + (float) j, 16.0f, 2.0f));
    }
    g.setColour (juce::Colour (0xff1e293bu));
    g.drawRoundedRectangle (hue, 3.0f, 1.0f);
    g.setColour (white);
    // Sticks out 2 px on both sides of the bar. The offset is cut to a whole pixel, so hue 0.33
    // lands on row 56.
    g.fillRect (juce::Rectangle<float> (x0 + 176.0f, hue.getY() + (float) (int) (170.0f * s.designHue), 20.0f, 1.0f));

    toggleButton (g, l.solidButton, "Solid", ! s.designGradient, ctx.accent);
    toggleButton (g, l.gradientButton, "Gradient", s.designGradient, ctx.accent);
    if (l.hasTopBottom)
    {
        for (int i = 0; i < 2; ++i)
        {
            const auto r = i == 0 ? l.topButton : l.bottomButton;
            const juce::Colour fill (i == 0 ? s.designColourA : s.designColourB);
            // True for exactly one of the two buttons: Top while colour A is edited, Bottom while
            // colour B is.
            const bool edited = (i == 1) == s.designEditingBottom;
            g.setColour (fill);
            g.fillRoundedRectangle (r, 4.0f);
            g.setColour (edited ? white : juce::Colour (0xff475569u));
            g.drawRoundedRectangle (r, 4.0f, edited ? 2.0f : 1.0f);
            text (g, i == 0 ? "Top" : "Bottom", r, getRegularFont (9.5f), isBright (fill) ? juce::Colours::black : white,
                  juce::Justification::centred);
        }
    }

    // Either branch only sets the fill; the single fillRoundedRectangle below uses whichever was
    // set last.
    if (s.designGradient)
        g.setGradientFill (juce::ColourGradient (juce::Colour (s.designColourA), l.preview.getX(), l.preview.getY(),
                                                 juce::Colour (s.designColourB), l.preview.getX(), l.preview.getBottom(), false));
    else
        g.setColour (juce::Colour (s.designColourA));
    g.fillRoundedRectangle (l.preview, 4.0f);
    g.setColour (juce::Colour (0xff334155u));
    g.drawRoundedRectangle (l.preview, 4.0f, 1.0f);
    text (g, hexOf (s.designEditingBottom ? s.designColourB : s.designColourA), l.hexText, getRegularFont (11.0f), grey,
          juce::Justification::centred);

    for (size_t i = 0; i < designPresets.size(); ++i)
    {
        const auto& preset = designPresets[i];
        const auto r = l.presets[i];
        // Compares both colours even in solid mode, so editing either one removes the highlight.
        const bool selected = preset.colourA == s.designColourA && preset.colourB == s.designColourB;
        g.setColour (selected ? green.withAlpha (0.2f) : juce::Colour (0xff2a2f3au));
        g.fillRoundedRectangle (r, 4.0f);
        g.setColour (selected ? green : juce::Colour (0xff3d4555u));
        g.drawRoundedRectangle (r, 4.0f, selected ? 1.5f : 0.8f);
        text (g, preset.name, { r.getX() + 4.0f, r.getY(), r.getWidth() - 8.0f, 25.0f },
              selected ? getBoldFont (9.0f) : getRegularFont (9.0f), selected ? green : juce::Colour (0xffb0b8c8u),
              juce::Justification::centred);
        const juce::Rectangle<float> strip (r.getX() + 3.0f, r.getY() + 23.0f, r.getWidth() - 6.0f, 5.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (preset.colourA), strip.getX(), strip.getY(), juce::Colour (preset.colourB),
                                                 strip.getRight(), strip.getY(), false));
        g.fillRoundedRectangle (strip, 2.0f);
    }

    const float lw = designLineWidth (s, ctx);
    text (g, "Line Thickness", { x0, l.thicknessLabelY, (float) (int) (0.6f * w), 12.0f }, getRegularFont (9.0f), grey,
          juce::Justification::centredLeft);
    // The percentage is cut, not rounded: a width of 1.075 shows as 107%.
    text (g, lw < 0.0f ? juce::String ("Global") : juce::String ((int) (lw * 100.0f)) + "%", { x0, l.thicknessLabelY, w, 12.0f },
          getRegularFont (9.0f), white, juce::Justification::centredRight);
    g.setColour (juce::Colour (0x44ffffffu));
    g.fillRect (l.thicknessTrack);
    // A note without its own width puts the knob at the global thickness.
    const float v = lw >= 0.0f ? lw : ctx.noteWidthFactor;
    // The inverse of setThickness: a width of 0.35 gives 0.2 / 1.85, about 0.108, so the knob sits
    // some 30 px along the track. Widths outside 0.15 to 2.0 rest at an end.
    const float kx = x0 + w * juce::jlimit (0.0f, 1.0f, (v - 0.15f) / 1.85f);
    const float ky = l.thicknessTrack.getCentreY() + 1.0f;
    g.setColour (juce::Colours::black.withAlpha (0.3f));
    g.fillEllipse (kx - 6.0f, ky - 5.0f, 12.0f, 12.0f);
    g.setColour (green);
    g.fillEllipse (kx - 6.0f, ky - 6.0f, 12.0f, 12.0f);
    g.setColour (juce::Colour (0xff15803du));
    g.drawEllipse (kx - 6.0f, ky - 6.0f, 12.0f, 12.0f, 1.0f);
    g.setColour (white.withAlpha (0.35f));
    g.fillEllipse (kx - 3.5f, ky - 4.5f, 4.2f, 4.2f);
    smallButton (g, l.modeButton, lw < 0.0f ? "Global" : "Custom", lw < 0.0f);

    const bool customPoint = l.hasPointSwatches;
    text (g, "Point Color", { x0, l.pointLabelY, (float) (int) (0.5f * w), 12.0f }, getRegularFont (9.0f), grey,
          juce::Justification::centredLeft);
    smallButton (g, l.autoButton, "Auto", ! customPoint);
    smallButton (g, l.customButton, "Custom", customPoint);
    if (customPoint)
    {
        const auto* note = findViewNote (ctx, s.designNoteId);
        for (size_t k = 0; k < l.pointSwatches.size(); ++k)
        {
            // The palette is indexed by swatch, so it needs at least as many entries as
            // pointSwatches.
            g.setColour (juce::Colour (DesignPanel::playheadPalette[k]));
            g.fillRoundedRectangle (l.pointSwatches[k], 2.0f);
            if (note != nullptr && note->pointColour == DesignPanel::playheadPalette[k])
            {
                g.setColour (white.withAlpha (0.8f));
                g.drawRoundedRectangle (l.pointSwatches[k], 2.0f, 2.0f);
            }
        }
    }

    text (g, "Saved Designs", { x0, l.savedTitleY, (float) (int) (0.6f * w), 14.0f }, getBoldFont (10.0f), grey,
          juce::Justification::centredLeft);
    g.setColour (juce::Colour (0x3322c55eu));
    g.fillRoundedRectangle (l.saveButton, 3.0f);
    g.setColour (green);
    g.drawRoundedRectangle (l.saveButton, 3.0f, 0.8f);
    text (g, "+ Save", l.saveButton, getBoldFont (8.5f), green, juce::Justification::centred);

    if (l.hasNameField)
    {
        g.setColour (juce::Colour (0xff1e293bu));
        g.fillRoundedRectangle (l.nameField, 3.0f);
        g.setColour (green);
        g.drawRoundedRectangle (l.nameField, 3.0f, 1.0f);
        // Shows the name commitNewDesign would use if nothing is typed, so keep the two
        // expressions alike. The underscore stands in for a caret and is not part of the name.
        const auto shown = (s.designNameInput.isNotEmpty() ? s.designNameInput
                                                           : "Design " + juce::String ((int) s.savedDesigns.size() + 1)) + "_";
        text (g, shown, { x0 + 6.0f, l.nameField.getY(), w - 50.0f, 20.0f }, getRegularFont (10.0f), white, juce::Justification::centredLeft);
        g.setColour (juce::Colour (0x4c22c55eu));
        g.fillRoundedRectangle (l.okButton, 3.0f);
        text (g, "OK", l.okButton, getBoldFont (8.5f), green, juce::Justification::centred);
    }

    for (size_t i = 0; i < s.savedDesigns.size(); ++i)
    {
        const auto& d = s.savedDesigns[i];
        const auto r = l.savedRows[i];
        const bool selected = d.colourA == s.designColourA && d.colourB == s.designColourB;
        g.setColour (juce::Colour (selected ? 0x2622c55eu : 0xff1a2030u));
        g.fillRoundedRectangle (r, 4.0f);
        g.setColour (juce::Colour (selected ? 0x8022c55eu : 0xff2a3040u));
        g.drawRoundedRectangle (r, 4.0f, 1.0f);
        const juce::Rectangle<float> swatch (r.getX() + 4.0f, r.getY() + 4.0f, 30.0f, 14.0f);
        if (d.gradient)
            g.setGradientFill (juce::ColourGradient (juce::Colour (d.colourA), swatch.getX(), swatch.getY(), juce::Colour (d.colourB),
                                                     swatch.getRight(), swatch.getY(), false));
        else
            g.setColour (juce::Colour (d.colourA));
        g.fillRoundedRectangle (swatch, 2.0f);
        // The name starts 40 px in and ends at 256, just before the delete box at 258.
        text (g, d.name, { r.getX() + 40.0f, r.getY(), w - 60.0f, 22.0f }, selected ? getBoldFont (9.5f) : getRegularFont (9.5f),
              selected ? green : juce::Colour (0xffc0c8d8u), juce::Justification::centredLeft);
        g.setColour (juce::Colour (0x44ef4444u));
        g.fillRoundedRectangle (l.savedDeleteBoxes[i], 2.0f);
        text (g, PanelDrawing::glyph (0x00d7), l.savedDeleteBoxes[i], getBoldFont (9.0f), juce::Colour (0xffef4444u),
              juce::Justification::centred);
    }
    if (l.showsNoDesigns)
        text (g, "No saved designs", { x0, l.noDesignsY, w, 14.0f }, getRegularFont (9.0f), juce::Colour (0xff4a5568u),
              juce::Justification::centred);

    drawDesignActionButton (g, l.cancelButton, juce::Colour (0xffef4444u), "Cancel", false);
    drawDesignActionButton (g, l.applyButton, green, "Apply", true);
}

// Tests the controls one after another and acts on the first that contains the point. The card
// itself comes last, so a press on it counts only when no control took it.
PressResult mouseDown (const PointerEvent& e, NoteDesignEditorState& s, NoteStore& store, const NoteDesignContext& ctx)
{
    if (! s.noteDesignEditorOpen)
        return {};

    const auto l = layout (s, ctx);
    const auto p = e.position;
    PressResult r { true, true, false };
    // Pending colours are simply left unapplied. Thickness and point colour changes already in the
    // store are not taken back, so Cancel does not undo them.
    auto close = [&s] {
        s.noteDesignEditorOpen = false;
        s.designNoteId = -1;
    };
    // One snapshot is taken before the loop, so a change to many notes is covered by a single undo
    // snapshot.
    auto forTargets = [&] (auto&& change) {
        store.pushUndoSnapshot();
        for (const int id : targets (s, ctx))
            change (id);
        r.notesChanged = true;
    };

    if (l.square.contains (p))
    {
        setSquare (s, p, l);
        // Lets mouseDrag keep changing this control even after the pointer has left it.
        s.designSvDrag = true;
    }
    else if (l.hueBar.contains (p))
    {
        setHue (s, p, l);
        s.designHueDrag = true;
    }
    else if (l.solidButton.contains (p))
    {
        // A solid design has one colour: the picker goes back to it.
        s.designGradient = false;
        s.designEditingBottom = false;
        loadPicker (s, s.designColourA);
    }
    else if (l.gradientButton.contains (p))
        s.designGradient = true;
    else if (l.hasTopBottom && (l.topButton.contains (p) || l.bottomButton.contains (p)))
    {
        // One of the two buttons was hit, so a miss on Bottom means Top.
        s.designEditingBottom = l.bottomButton.contains (p);
        loadPickerFromEdited (s);
    }
    else if (const int i = PanelDrawing::hitIndex (l.presets, p); i >= 0)
    {
        // Both colours are replaced but the gradient choice stays, so in solid mode only the
        // preset's colour A takes effect on Apply.
        s.designColourA = designPresets[(size_t) i].colourA;
        s.designColourB = designPresets[(size_t) i].colourB;
        loadPickerFromEdited (s);
    }
    else if (l.thicknessBand.contains (p))
    {
        // Taken at the press so that the whole drag that follows rests on this one snapshot.
        store.pushUndoSnapshot();
        setThickness (s, store, ctx, p.x, l);
        s.designThicknessDrag = true;
        r.notesChanged = true;
    }
    else if (l.modeButton.contains (p))
    {
        // The edited note alone decides the direction, and the result is read once before the
        // loop. All targets therefore get the same width, even selected notes whose setting
        // differed.
        const float width = designLineWidth (s, ctx) < 0.0f ? ctx.noteWidthFactor : -1.0f;
        forTargets ([&] (int id) { store.setLineWidth (id, width); });
    }
    else if (l.autoButton.contains (p))
        forTargets ([&] (int id) { store.clearPointColour (id); });
    else if (l.customButton.contains (p))
        forTargets ([&] (int id) { store.setPointColour (id, 0xfffbbf24u); });
    else if (const int k = l.hasPointSwatches ? PanelDrawing::hitIndex (l.pointSwatches, p) : -1; k >= 0)
        forTargets ([&] (int id) { store.setPointColour (id, DesignPanel::playheadPalette[(size_t) k]); });
    else if (l.saveButton.contains (p))
    {
        // A second press on Save leaves naming without saving; the typed text is dropped either
        // way.
        s.namingDesign = ! s.namingDesign;
        s.designNameInput.clear();
    }
    else if (l.hasNameField && l.okButton.contains (p))
        commitNewDesign (s);
    else if (const int d = PanelDrawing::hitIndex (l.savedDeleteBoxes, p); d >= 0)
        s.savedDesigns.erase (s.savedDesigns.begin() + d);
    else if (const int row = PanelDrawing::hitIndex (l.savedRows, p); row >= 0)
    {
        const auto& design = s.savedDesigns[(size_t) row];
        s.designColourA = design.colourA;
        s.designColourB = design.colourB;
        s.designGradient = design.gradient;
        loadPickerFromEdited (s);
    }
    else if (l.cancelButton.contains (p))
        close();
    else if (l.applyButton.contains (p))
    {
        if (s.designNoteId >= 0)
        {
            // A solid design writes colour A to both ends, which open later recognises as solid.
            const uint32_t bottom = s.designGradient ? s.designColourB : s.designColourA;
            forTargets ([&] (int id) { store.setNoteColours (id, s.designColourA, bottom); });
        }
        // Must come after the colours are written, because close resets designNoteId, which
        // targets reads.
        close();
    }
    else if (l.box.toFloat().contains (p))
        r.repaint = false;
    else
        close();
    return r;
}

PressResult mouseDrag (const PointerEvent& e, NoteDesignEditorState& s, NoteStore& store, const NoteDesignContext& ctx)
{
    // Drags that began elsewhere are left unhandled, so the caller can use them.
    if (! s.noteDesignEditorOpen || ! (s.designSvDrag || s.designHueDrag || s.designThicknessDrag))
        return {};
    const auto l = layout (s, ctx);
    if (s.designSvDrag)
        setSquare (s, e.position, l);
    else if (s.designHueDrag)
        setHue (s, e.position, l);
    else
    {
        // The store is written on every step, so the view's copy needs a sync each time for the
        // knob to follow the pointer.
        setThickness (s, store, ctx, e.position.x, l);
        return { true, true, true };
    }
    return { true, true, false };
}

bool mouseUp (NoteDesignEditorState& s)
{
    // Read before the flags are cleared, so the caller learns whether this release ended a drag of
    // the editor.
    const bool had = s.designSvDrag || s.designHueDrag || s.designThicknessDrag;
    s.designSvDrag = s.designHueDrag = s.designThicknessDrag = false;
    return had;
}

// Saves the pending colours without applying them to any note. Names are not checked for
// duplicates; the other code here finds a design by its place in the list.
void commitNewDesign (NoteDesignEditorState& s)
{
    SavedDesign d;
    d.name = s.designNameInput.isNotEmpty() ? s.designNameInput : "Design " + juce::String ((int) s.savedDesigns.size() + 1);
    d.colourA = s.designColourA;
    // Colour B is kept for a solid design too, so switching to Gradient after choosing it brings
    // that colour back.
    d.colourB = s.designColourB;
    d.gradient = s.designGradient;
    s.savedDesigns.push_back (d);
    s.namingDesign = false;
    s.designNameInput.clear();
}
} // namespace NoteDesignEditor
