/*
 * Draws plug-in rows and turns mouse positions into hover state, tooltips and callbacks. rowAt and
 * rowTop share one row pitch, so painting and hit testing have to change together. Painting also
 * records each badge's rectangle in guideAreas, and mouseUp looks there to tell a guide request
 * from a choice of the row. The notes of an entry drive the badge colour, the tooltip and the
 * guide text.
 */
#include "hosting/browser/SynthListBox.h"

#include "hosting/SynthAdvice.h"
#include "ui/Fonts.h"

int SynthListBox::rowAt (int y) const
{
    // The pitch is the row height plus a 2 px gap, and the gap belongs to the row above. At 28 px,
    // y = 65 gives 63 / 30 = 2.1, so row 2; y = 31 is still row 0. Truncation towards zero also
    // puts the 2 px top margin in row 0.
    const auto row = (int) ((float) (y - 2) / (rowHeight + 2.0f));
    return row >= 0 && row < entries.size() ? row : -1;
}

PluginEntry SynthListBox::entryAt (int row) const
{
    return row >= 0 && row < entries.size() ? entries.getReference (row) : PluginEntry();
}

// The first match wins, so the order of the tests matters. "No MPE presets" contains both "no mpe"
// and "mpe presets" and turns red because the negative phrases are tested before the positive
// ones.
juce::Colour SynthListBox::keywordColour (const juce::String& notes)
{
    const auto lower = notes.toLowerCase();

    if (lower.isEmpty())
        return juce::Colour (0xff64748b);
    if (lower.contains ("effect plugin"))
        return juce::Colour (0xff38bdf8);
    if (lower.contains ("no mpe") || lower.contains ("not supported") || lower.contains ("basic midi only"))
        return juce::Colour (0xffef4444);
    if (lower.contains ("ready") || lower.contains ("out of the box") || lower.contains ("mpe presets"))
        return juce::Colour (0xff22c55e);
    return juce::Colour (0xfff59e0b);
}

juce::String SynthListBox::guideTextFor (const PluginEntry& entry)
{
    return entry.notes.isNotEmpty() ? entry.notes : genericSynthNotes (entry.name);
}

void SynthListBox::mouseMove (const juce::MouseEvent& event)
{
    const auto row = rowAt (event.getPosition().y);

    // Repaints only when the hovered row changes, not on each pixel of movement.
    if (row != hoveredRow)
    {
        hoveredRow = row;
        repaint();
    }

    setMouseCursor (row >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);

    // Outside the rows this reads a default entry, so no separate range check is needed. A row
    // without notes gets no tooltip, though its badge still opens the generic advice.
    const auto notes = entryAt (row).notes;
    setTooltip (row >= 0 && notes.isNotEmpty() ? "MPE Guide: " + notes : juce::String());
}

void SynthListBox::mouseExit (const juce::MouseEvent&)
{
    if (hoveredRow >= 0)
    {
        hoveredRow = -1;
        repaint();
    }

    setTooltip ({});
}

void SynthListBox::mouseUp (const juce::MouseEvent& event)
{
    const auto row = rowAt (event.getPosition().y);

    if (row < 0)
        return;

    // Held as a copy, so a callback that replaces the entries cannot pull the strings away while
    // they are in use.
    const auto entry = entryAt (row);

    // The 18 px badge grows by 4 px on each side into a 26 px square target. A row that has no
    // painted badge yet falls through to selection.
    if (auto area = guideAreas.find (row); area != guideAreas.end()
        && area->second.expanded (4.0f).contains (event.position))
    {
        if (onShowGuide)
            onShowGuide (entry.name, guideTextFor (entry));
        // Returns even without an onShowGuide handler, so a badge click never selects the row.
        return;
    }

    if (onSelect)
        onSelect (juce::File (entry.path));
}

void SynthListBox::paint (juce::Graphics& g)
{
    // Rebuilt from nothing on each paint so that rows of a former, longer list leave no badge
    // areas behind.
    guideAreas.clear();

    const auto width = (float) getWidth();
    const auto nameFont = getBoldFont (nameFontSize);

    for (int i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries.getReference (i);
        const auto y = rowTop (i);
        const auto hovered = i == hoveredRow;

        if (hovered)
        {
            g.setColour (juce::Colour (0xff18283d));
            g.fillRoundedRectangle (2.0f, y, width - 4.0f, rowHeight, 4.0f);
        }

        g.setColour (accentColour.withAlpha (hovered ? 0.9f : 0.4f));
        g.fillRoundedRectangle (4.0f, y + 4.0f, 3.0f, rowHeight - 8.0f, 1.5f);

        // The badge follows the name but never leaves the row: a long name gives way to it and
        // ends in an ellipsis.
        const auto nameWidth = nameFont.getStringWidthFloat (entry.name);
        // With a width of 200, a 60 px name puts the badge at 80, while a 300 px name is held back
        // to 174, so the badge ends 8 px before the edge. The name box then runs from 14 to 170, 4
        // px short of the badge.
        const auto circleX = juce::jmax (14.0f, juce::jmin (nameWidth + 20.0f, width - 26.0f));
        const auto nameBoxWidth = juce::jmax (0.0f, juce::jmin (width - 18.0f, circleX - 18.0f));

        g.setColour (juce::Colour (0xffe2e8f0));
        g.setFont (nameFont);
        g.drawText (entry.name, juce::Rectangle<int> (14, (int) y, (int) nameBoxWidth, (int) rowHeight),
                    juce::Justification::centredLeft, true);

        const juce::Rectangle<float> circle (circleX, y + (rowHeight - 18.0f) / 2.0f, 18.0f, 18.0f);
        const auto badge = keywordColour (entry.notes);
        g.setColour (badge.withAlpha (hovered ? 0.7f : 0.25f));
        g.fillEllipse (circle);
        g.setColour (badge.withAlpha (hovered ? 1.0f : 0.6f));
        g.drawEllipse (circle, 1.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (hovered ? 255 : 178)));
        g.setFont (getBoldFont (12.0f));
        g.drawText ("?", juce::Rectangle<int> ((int) circle.getX(), (int) circle.getY(), 18, 18),
                    juce::Justification::centred, false);
        guideAreas[i] = circle;

        if (entry.name.contains ("Kestrelune"))
        {
            g.setColour (juce::Colour (0xfff59e0b));
            g.setFont (getBoldFont (9.0f));
            g.drawText ("WORK IN PROGRESS", juce::Rectangle<int> ((int) (circleX + 24.0f), (int) y, 100, (int) rowHeight),
                        juce::Justification::centredLeft, false);
        }
    }
}
