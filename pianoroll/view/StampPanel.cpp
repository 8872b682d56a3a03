#include "pianoroll/view/StampPanel.h"

#include "generators/StampChords.h"
#include "pianoroll/view/PanelDrawing.h"
#include "ui/Fonts.h"

namespace
{
juce::Font boxFont (const StampPanelBox& b)
{
    return b.selected ? getBoldFont (b.fontHeight) : getRegularFont (b.fontHeight);
}

float labelWidth (const juce::String& label, bool selected, float fontHeight)
{
    return (selected ? getBoldFont (fontHeight) : getRegularFont (fontHeight)).getStringWidthFloat (label);
}

StampPanelBox makeBox (float x, float y, float padding, float height, const juce::String& label, bool selected, float fontHeight)
{
    return { { x, y, labelWidth (label, selected, fontHeight) + padding, height }, label, selected, fontHeight };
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
        if (bx + box.bounds.getWidth() > rightLimit && bx > left)
        {
            bx = left;
            y += lineStep;
            box.bounds.setPosition (bx, y);
        }
        out.push_back (box);
        bx += box.bounds.getWidth() + 5.0f;
    }
    return y;
}

void straightRow (std::vector<StampPanelBox>& out, const std::vector<juce::String>& labels, int selected, float& bx, float y,
                  float padding, float height, float gap, float fontHeight)
{
    for (size_t i = 0; i < labels.size(); ++i)
    {
        out.push_back (makeBox (bx, y, padding, height, labels[i], (int) i == selected, fontHeight));
        bx += out.back().bounds.getWidth() + gap;
    }
}

int clampedChordIndex (const StampPanelSettings& s)
{
    const int count = (int) stampChordsForFamily (s.stampFamily).size();
    return juce::jlimit (0, juce::jmax (0, count - 1), s.stampChordIndex);
}

int intervalCount (const StampPanelSettings& s)
{
    return (int) stampChordAt (s.stampFamily, s.stampChordIndex).intervals.size();
}

void clampInversion (StampPanelSettings& s)
{
    s.stampInversion = juce::jmin (s.stampInversion, juce::jmax (0, intervalCount (s) - 1));
}

void paintBox (juce::Graphics& g, const StampPanelBox& b, const PanelPalette& p)
{
    g.setColour (b.selected ? p.accent.withAlpha (0.3f) : p.control.withAlpha (0.35f));
    g.fillRoundedRectangle (b.bounds, 4.0f);
    g.setColour (b.selected ? p.accent : p.border);
    g.drawRoundedRectangle (b.bounds, 4.0f, b.selected ? 1.2f : 0.8f);
    PanelDrawing::text (g, b.label, b.bounds, boxFont (b), b.selected ? p.text : p.secondaryText, juce::Justification::centred);
}
} // namespace

namespace StampPanel
{
StampPanelLayout layout (const StampPanelSettings& s, float left)
{
    StampPanelLayout l;
    const float L = left, T = top, R = left + width;
    const float rowLeft = L + 18.0f, rightLimit = R - 14.0f;

    std::vector<juce::String> familyLabels;
    for (int f = 0; f < numStampFamilies; ++f)
        familyLabels.push_back (stampFamilyName (f));
    const float familyY = wrapRow (l.families, familyLabels, s.stampFamily, rowLeft, rightLimit, T + 50.0f, 16.0f, 24.0f, 26.0f, 11.0f);

    std::vector<juce::String> chordLabels;
    for (const auto& chord : stampChordsForFamily (s.stampFamily))
        chordLabels.push_back (chord.name);
    const float chordTop = familyY + 48.0f;
    const float chordY = wrapRow (l.chords, chordLabels, clampedChordIndex (s), rowLeft, rightLimit, chordTop, 18.0f, 26.0f, 30.0f, 12.0f);

    const int offered = juce::jmin (3, juce::jmax (0, intervalCount (s) - 1)) + 1;
    const std::vector<juce::String> inversionLabels { "Root", "1st", "2nd", "3rd" };
    const float inversionY = (chordLabels.empty() ? chordTop : chordY) + 52.0f;
    float bx = rowLeft;
    straightRow (l.inversions, { inversionLabels.begin(), inversionLabels.begin() + offered }, s.stampInversion, bx, inversionY,
                 14.0f, 24.0f, 5.0f, 11.0f);

    const float y4 = inversionY + 40.0f;
    l.arp = makeBox (rowLeft, y4, 16.0f, 24.0f, "Arp", s.stampArpEnabled, 11.0f);
    l.bass = makeBox (rowLeft + l.arp.bounds.getWidth() + 4.0f, y4, 16.0f, 24.0f, "Bass", s.stampBass, 11.0f);
    float y5 = y4 + 30.0f;
    float bottom = y4 + 24.0f;

    if (s.stampArpEnabled)
    {
        if (s.stampBass)
        {
            l.hasIncludeBass = true;
            l.includeBass = makeBox (L + 22.0f, y5, 16.0f, 20.0f, "Include Bass in Arp", s.stampIncludeBassInArp, 10.0f);
            y5 += 24.0f;
        }

        bx = L + 52.0f;
        const std::vector<juce::String> rateLabels { "1/4", "1/8", "1/16", "1/32" };
        straightRow (l.rates, rateLabels, s.stampArpRateIndex - 2, bx, y5, 10.0f, 22.0f, 3.0f, 10.0f);

        const float y6 = y5 + 26.0f;
        bx = L + 18.0f;
        straightRow (l.timings, { "Norm", "Dot", "Trip" }, s.stampArpTiming, bx, y6, 10.0f, 22.0f, 3.0f, 9.5f);
        bx += 6.0f;
        straightRow (l.patterns, { "Up", "Dn", "UD", "Rnd" }, s.stampArpPattern, bx, y6, 10.0f, 22.0f, 3.0f, 8.5f);

        l.hasGate = true;
        l.gate = { { L + 18.0f, y6 + 26.0f, 74.0f, 22.0f }, "Gate " + juce::String (juce::roundToInt (s.stampArpGate * 100.0)) + "%",
                   false, 10.0f };
        bottom = y6 + 48.0f;
    }

    l.panel = { L, T, width, bottom + 12.0f - T };
    return l;
}

double nextGate (double gate) noexcept
{
    if (gate >= 0.95) return 0.25;
    if (gate >= 0.7) return 1.0;
    if (gate >= 0.45) return 0.75;
    return 0.5;
}

juce::Rectangle<float> paint (juce::Graphics& g, const StampPanelSettings& s, float left, const PanelPalette& p)
{
    const auto l = layout (s, left);
    g.setColour (p.recessed.withAlpha (0.94f));
    g.fillRoundedRectangle (l.panel, 10.0f);
    g.setColour (p.border);
    g.drawRoundedRectangle (l.panel, 10.0f, 1.0f);

    const auto& chord = stampChordAt (s.stampFamily, s.stampChordIndex);
    PanelDrawing::text (g, "STAMP", { left + 18.0f, top + 10.0f, 120.0f, 16.0f }, getBoldFont (12.0f), p.accent,
                        juce::Justification::centredLeft);
    PanelDrawing::text (g, juce::String (chord.name) + "  " + stampInversionName (s.stampInversion),
                        { left + 18.0f, top + 28.0f, width - 36.0f, 16.0f }, getRegularFont (11.0f), p.secondaryText,
                        juce::Justification::centredLeft);

    for (const auto* row : { &l.families, &l.chords, &l.inversions, &l.rates, &l.timings, &l.patterns })
        for (const auto& box : *row)
            paintBox (g, box, p);
    paintBox (g, l.arp, p);
    paintBox (g, l.bass, p);
    if (l.hasIncludeBass)
        paintBox (g, l.includeBass, p);
    if (l.hasGate)
        paintBox (g, l.gate, p);
    return l.panel;
}

bool mouseDown (const PointerEvent& e, StampPanelSettings& s, float left, bool& changed)
{
    changed = false;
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

    changed = true;
    if (const int i = hit (l.families); i >= 0)
    {
        s.stampFamily = i;
        s.stampChordIndex = clampedChordIndex (s);
        clampInversion (s);
    }
    else if (const int c = hit (l.chords); c >= 0)
    {
        s.stampChordIndex = c;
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
    return true;
}
} // namespace StampPanel
