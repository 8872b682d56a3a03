/*
 * Turns the stamp settings into labelled boxes and captions, draws them, and turns presses on them
 * into new settings. layout is the single source of positions: paint and mouseDown both call it
 * with the current settings, so no rectangles are stored between them. Box widths come from
 * measured text, and each row's position follows from how the rows above it wrapped. A press that
 * changes the family or chord also pulls the dependent indices back into range, since the next
 * layout and the placement read them.
 */
#include "pianoroll/view/StampPanel.h"

#include "generators/StampChords.h"
#include "pianoroll/view/PanelDrawing.h"
#include "ui/Fonts.h"

namespace
{
// Slightly narrower than the space the boxes really get: layout wraps them at 380 - 18 - 14 = 348
// px. Captions and the separator use this width too.
constexpr float contentWidth = 344.0f; // the rows' width for the card's own measure
const juce::Colour green (0xff22c55e), amber (0xfff59e0b), idleFill (0xff1a2236), idleOutline (0xff2d3a52),
    idleText (0xff94a3b8), captionGrey (0xff94a3b8), hintGrey (0xff64748b);

juce::Font fontFor (bool bold, float height)
{
    return bold ? getBoldFont (height) : getRegularFont (height);
}

float textWidth (const juce::String& label, bool bold, float height)
{
    return fontFor (bold, height).getStringWidthFloat (label);
}

// The text is measured in the face it will be drawn in, so a box gets its bold width when selected
// and the boxes after it in the row shift.
StampPanelBox makeBox (float x, float y, float padding, float height, const juce::String& label, bool selected, float fontHeight)
{
    return { { x, y, textWidth (label, selected, fontHeight) + padding, height }, label, selected, fontHeight };
}

// Lays a row of boxes from `left`, wrapping to a new line before a box that would pass the
// right limit; returns the y of the last line.
float wrapRow (std::vector<StampPanelBox>& out, const std::vector<juce::String>& labels, int selected, float left,
               float rightLimit, float y, float padding, float height, float lineStep, float fontHeight)
{
    float bx = left;
    for (size_t i = 0; i < labels.size(); ++i)
    {
        auto box = makeBox (bx, y, padding, height, labels[i], (int) i == selected, fontHeight);
        // The second condition keeps a box wider than the whole row at the start of its line;
        // without it the box would leave an empty line above itself. For example, with a limit of
        // 366 a 70 px box at 300 would end at 370 and so wraps.
        if (bx + box.bounds.getWidth() > rightLimit && bx > left)
        {
            bx = left;
            y += lineStep;
            box.bounds.setPosition (bx, y);
        }
        out.push_back (box);
        bx += box.bounds.getWidth() + 5.0f;
    }
    // This is the top of the last line, not its bottom, so the caller adds the box height and a
    // gap to reach the next row.
    return y;
}

// bx is advanced past the last box and its gap, so a caller can go on with a second group on the
// same line.
void straightRow (std::vector<StampPanelBox>& out, const std::vector<juce::String>& labels, int selected, float& bx,
                  float y, float padding, float height, float gap, float fontHeight)
{
    for (size_t i = 0; i < labels.size(); ++i)
    {
        out.push_back (makeBox (bx, y, padding, height, labels[i], (int) i == selected, fontHeight));
        bx += out.back().bounds.getWidth() + gap;
    }
}

// The card's height as the panel measures it: every row in the regular face, wrapped at the
// rows' width.
float measuredRowsHeight (const std::vector<juce::String>& labels, float padding, float fontHeight, float lineStep)
{
    // Only the lines after the first add height, so a row that fits on one line gives 0. Measuring
    // in the regular face means that choosing another chord of the same family leaves the card's
    // height as it was.
    float y = 0.0f, running = 0.0f;
    for (const auto& label : labels)
    {
        const float w = textWidth (label, false, fontHeight) + padding;
        if (running + w > contentWidth && running > 0.0f)
        {
            y += lineStep;
            running = 0.0f;
        }
        running += w + 5.0f;
    }
    return y;
}

std::vector<juce::String> familyLabels()
{
    std::vector<juce::String> labels;
    for (int f = 0; f < numStampFamilies; ++f)
        labels.push_back (stampFamilyName (f));
    return labels;
}

std::vector<juce::String> chordLabels (int family)
{
    std::vector<juce::String> labels;
    for (const auto& chord : stampChordsForFamily (family))
        labels.push_back (chord.name);
    return labels;
}

int clampedChordIndex (const StampPanelSettings& s)
{
    // A family without chords gives index 0, because the upper limit never falls below 0.
    const int count = (int) stampChordsForFamily (s.stampFamily).size();
    return juce::jlimit (0, juce::jmax (0, count - 1), s.stampChordIndex);
}

int intervalCount (const StampPanelSettings& s)
{
    return (int) stampChordAt (s.stampFamily, s.stampChordIndex).intervals.size();
}

void clampInversion (StampPanelSettings& s)
{
    // A chord of three intervals allows inversions 0 to 2, so an inversion of 3 becomes 2. A chord
    // with no intervals gives 0 at most, and a lower inversion is kept.
    s.stampInversion = juce::jmin (s.stampInversion, juce::jmax (0, intervalCount (s) - 1));
}

struct BoxLook
{
    juce::Colour fill, outline, text;
    float thickness, corner;
};

void paintBox (juce::Graphics& g, const StampPanelBox& b, const BoxLook& look)
{
    g.setColour (look.fill);
    g.fillRoundedRectangle (b.bounds, look.corner);
    g.setColour (look.outline);
    g.drawRoundedRectangle (b.bounds, look.corner, look.thickness);
    PanelDrawing::centredText (g, b.label, b.bounds, fontFor (b.selected, b.fontHeight), look.text);
}

BoxLook idleLook (float corner)
{
    return { idleFill, idleOutline, idleText, 0.5f, corner };
}

void caption (StampPanelLayout& l, float x, float y, float w, float h, const juce::String& text, bool bold, float fontHeight,
              juce::Colour colour)
{
    l.captions.push_back ({ { x, y, w, h }, text, bold, fontHeight, colour });
}
} // namespace

namespace StampPanel
{
StampPanelLayout layout (const StampPanelSettings& s, float left)
{
    StampPanelLayout l;
    const float contentX = left + 18.0f, rightLimit = left + width - 14.0f;
    // Captions start on whole pixels while the boxes keep the fractional position.
    const float labelX = (float) (int) contentX;

    caption (l, labelX, 86.0f, contentWidth, 16.0f, "Chords", true, 14.0f, juce::Colours::white.withAlpha (0.9f));
    caption (l, labelX, 108.0f, 50.0f, 16.0f, "Family", true, 11.0f, captionGrey.withAlpha (0.7f));
    caption (l, (float) (int) (contentX + 52.0f), 108.0f, 80.0f, 16.0f, "Ctrl+Scroll", false, 9.5f, hintGrey);

    float y = wrapRow (l.families, familyLabels(), s.stampFamily, contentX, rightLimit, 126.0f, 16.0f, 24.0f, 26.0f, 11.0f);

    // y is the top of the last family line: 24 px for its boxes and 6 px of space. The 32 px steps
    // after the chord and inversion rows work the same way.
    y += 30.0f;
    caption (l, labelX, (float) (int) y, 50.0f, 16.0f, "Chord", true, 11.0f, captionGrey.withAlpha (0.7f));
    caption (l, (float) (int) (contentX + 52.0f), (float) (int) y, 60.0f, 16.0f, "Scroll", false, 9.5f, hintGrey);

    y += 18.0f;
    // The chord at the index is lit; an index outside the family lights none.
    y = wrapRow (l.chords, chordLabels (s.stampFamily), s.stampChordIndex, contentX, rightLimit, y, 18.0f, 26.0f, 30.0f, 12.0f);

    y += 32.0f;
    caption (l, labelX, (float) (int) y, 70.0f, 16.0f, "Inversion", true, 11.0f, captionGrey.withAlpha (0.7f));
    caption (l, (float) (int) (contentX + 72.0f), (float) (int) y, 80.0f, 16.0f, "Shift+Scroll", false, 9.5f, hintGrey);

    y += 20.0f;
    // Root is offered even for a single note, and no more than four boxes appear: three intervals
    // give Root to 2nd, five give Root to 3rd. A higher inversion in the settings lights none of
    // them.
    const int offered = juce::jmin (juce::jmax (intervalCount (s) - 1, 0), 3) + 1;
    const std::vector<juce::String> inversionLabels { "Root", "1st", "2nd", "3rd" };
    float bx = contentX;
    straightRow (l.inversions, { inversionLabels.begin(), inversionLabels.begin() + offered }, s.stampInversion, bx, y,
                 14.0f, 24.0f, 5.0f, 11.0f);

    y += 32.0f;
    l.separatorY = y;
    y += 6.0f;
    l.arp = makeBox (contentX, y, 16.0f, 20.0f, "Arp", s.stampArpEnabled, 11.0f);
    l.bass = makeBox (contentX + l.arp.bounds.getWidth() + 4.0f, y, 16.0f, 20.0f, "Bass", s.stampBass, 11.0f);

    y += 26.0f;
    // This box exists only while both switches are on. Otherwise its bounds stay empty, and paint
    // and mouseDown check hasIncludeBass before using it.
    if (s.stampBass && s.stampArpEnabled)
    {
        l.hasIncludeBass = true;
        l.includeBass = makeBox (contentX + 4.0f, y, 16.0f, 20.0f, "Include Bass in Arp", s.stampIncludeBassInArp, 10.0f);
        y += 24.0f;
    }

    if (s.stampArpEnabled)
    {
        caption (l, labelX, (float) (int) y, 32.0f, 22.0f, "Rate", false, 10.0f, captionGrey.withAlpha (0.6f));
        bx = contentX + 34.0f;
        // The first box stands for rate index 2, so index 3 lights "1/8", and an index outside 2
        // to 5 lights none. mouseDown adds the same 2 back, so the two offsets must change
        // together.
        straightRow (l.rates, { "1/4", "1/8", "1/16", "1/32" }, s.stampArpRateIndex - 2, bx, y, 10.0f, 22.0f, 3.0f, 10.0f);

        y += 26.0f;
        bx = contentX;
        straightRow (l.timings, { "Norm", "Dot", "Trip" }, s.stampArpTiming, bx, y, 10.0f, 22.0f, 3.0f, 9.5f);
        // Timings and patterns share a line; with the 3 px gap already in bx, this sets the groups
        // 9 px apart.
        bx += 6.0f;
        straightRow (l.patterns, { "Up", "Dn", "UD", "Rnd" }, s.stampArpPattern, bx, y, 10.0f, 22.0f, 3.0f, 8.5f);

        y += 26.0f;
        l.hasGate = true;
        // A single press target 74 px wide, covering the 34 px up to the value and the 40 px of
        // the value itself. paint draws no box for it; the two captions below show it, and a gate
        // of 0.8 reads "80%".
        l.gate = { { contentX, y, 74.0f, 22.0f }, juce::String ((int) (s.stampArpGate * 100.0)) + "%", false, 11.0f };
        caption (l, labelX, (float) (int) y, 32.0f, 22.0f, "Gate", false, 10.0f, juce::Colour (0x9994a3b8));
        caption (l, (float) (int) (contentX + 34.0f), (float) (int) y, 40.0f, 22.0f, l.gate.label, true, 11.0f, green);
    }

    // The card's own measure: the rows in the regular face, wrapped at their width.
    float h = 68.0f + measuredRowsHeight (familyLabels(), 16.0f, 11.0f, 26.0f) + 6.0f + 18.0f
              + measuredRowsHeight (chordLabels (s.stampFamily), 18.0f, 12.0f, 30.0f) + 30.0f + 20.0f + 34.0f + 40.0f;
    // These allowances are separate from the steps taken above: 28 px for a row that takes 24, and
    // 104 px for the arpeggio rows. A row added to the layout needs its height added here as well,
    // since mouseDown ignores presses outside the card.
    if (s.stampBass && s.stampArpEnabled)
        h += 28.0f;
    if (s.stampArpEnabled)
        h += 36.0f + 34.0f + 34.0f;
    l.panel = { left, top, width, h + 18.0f };
    return l;
}

double nextGate (double gate) noexcept
{
    // The limits lie 0.05 below the steps 1.0, 0.75 and 0.5, so a value slightly off a step still
    // moves on. The default 0.8 counts as 0.75 and goes to 1.0, then 0.25, 0.5 and 0.75.
    if (gate >= 0.95) return 0.25;
    if (gate >= 0.7) return 1.0;
    if (gate >= 0.45) return 0.75;
    return 0.5;
}

juce::Rectangle<float> paint (juce::Graphics& g, const StampPanelSettings& s, float left, const PanelPalette& p)
{
    const auto l = layout (s, left);
    g.setColour (juce::Colour (0xf0101828));
    g.fillRoundedRectangle (l.panel, 8.0f);
    g.setColour (juce::Colour (0x35ffffff));
    g.drawRoundedRectangle (l.panel, 8.0f, 0.5f);

    // The gate's value is among these captions, so this loop is what draws it.
    for (const auto& c : l.captions)
        PanelDrawing::text (g, c.text, c.bounds, fontFor (c.bold, c.fontHeight), c.colour, juce::Justification::centredLeft);

    const auto accent = p.accent;
    const BoxLook tabOn { accent.withAlpha (0.2f), accent, accent.brighter (0.3f), 1.0f, 5.0f };
    for (const auto* row : { &l.families, &l.inversions })
        for (const auto& box : *row)
            paintBox (g, box, box.selected ? tabOn : idleLook (5.0f));

    const BoxLook chordOn { accent.withAlpha (0.25f), accent, juce::Colours::white, 1.5f, 5.0f };
    const BoxLook chordOff { idleFill, idleOutline, juce::Colour (0xffe2e8f0), 0.5f, 5.0f };
    for (const auto& box : l.chords)
        paintBox (g, box, box.selected ? chordOn : chordOff);

    g.setColour (juce::Colour (0x4c2d3a52));
    g.fillRect (juce::Rectangle<float> (left + 18.0f, l.separatorY, contentWidth, 1.0f));

    // Green and amber are the colours the ghost gives to arpeggio and bass notes, so each switch
    // matches the notes it adds.
    paintBox (g, l.arp, l.arp.selected ? BoxLook { green.withAlpha (0.2f), green, green.brighter (0.3f), 1.5f, 5.0f } : idleLook (5.0f));
    paintBox (g, l.bass, l.bass.selected ? BoxLook { amber.withAlpha (0.2f), amber, juce::Colour (0xfff7b443), 1.5f, 5.0f } : idleLook (5.0f));
    if (l.hasIncludeBass)
        paintBox (g, l.includeBass,
                  l.includeBass.selected ? BoxLook { green.withAlpha (0.15f), green, green.brighter (0.3f), 1.0f, 4.0f } : idleLook (4.0f));

    const BoxLook smallOn { juce::Colour (0x3322c55e), green, green, 1.0f, 3.0f };
    // These rows are empty while the arpeggio is off, so the loop then draws nothing.
    for (const auto* row : { &l.rates, &l.timings, &l.patterns })
        for (const auto& box : *row)
            paintBox (g, box, box.selected ? smallOn : idleLook (3.0f));
    return l.panel;
}

bool mouseDown (const PointerEvent& e, StampPanelSettings& s, float left, bool& changed)
{
    changed = false;
    // The layout is taken before any setting changes, so the press is tested against the boxes as
    // the current settings show them.
    const auto l = layout (s, left);
    const auto p = e.position;
    if (! l.panel.contains (p))
        return false;

    auto hit = [&p] (const std::vector<StampPanelBox>& boxes) {
        for (size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].bounds.contains (p))
                return (int) i;
        return -1;
    };

    // Assumed true and withdrawn only by the last branch, when no box was hit. A press on a box
    // that is already lit therefore also reports a change.
    changed = true;
    if (const int i = hit (l.families); i >= 0)
    {
        // The order matters: the chord index is limited by the new family's chord count, and the
        // inversion by the chord at that new index. With index 7 and a family of four chords, the
        // index becomes 3.
        s.stampFamily = i;
        s.stampChordIndex = clampedChordIndex (s);
        clampInversion (s);
    }
    else if (const int c = hit (l.chords); c >= 0)
    {
        s.stampChordIndex = c;
        // The new chord may have fewer notes than the old one, so the inversion is limited again.
        clampInversion (s);
    }
    else if (const int v = hit (l.inversions); v >= 0)
        s.stampInversion = v;
    else if (l.arp.bounds.contains (p))
        s.stampArpEnabled = ! s.stampArpEnabled;
    else if (l.bass.bounds.contains (p))
        s.stampBass = ! s.stampBass;
    else if (l.hasIncludeBass && l.includeBass.bounds.contains (p))
        s.stampIncludeBassInArp = ! s.stampIncludeBassInArp;
    else if (const int r = hit (l.rates); r >= 0)
        s.stampArpRateIndex = r + 2;
    else if (const int t = hit (l.timings); t >= 0)
        s.stampArpTiming = t;
    else if (const int n = hit (l.patterns); n >= 0)
        s.stampArpPattern = n;
    else if (l.hasGate && l.gate.bounds.contains (p))
        s.stampArpGate = nextGate (s.stampArpGate);
    else
        changed = false;
    // A press between the boxes is taken as well, so it does not reach what lies under the card.
    return true;
}
} // namespace StampPanel
