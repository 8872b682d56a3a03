/*
 * Frames a SynthListBox with a title line and a scrolling body. Callers set the title, warning and
 * accent colour, then call setEntries, which copies the data into the list and sizes it to its
 * rows. The viewport shows as much of that list as fits below the header.
 */
#include "hosting/browser/TierPanel.h"

#include "ui/Fonts.h"

TierPanel::TierPanel()
{
    // The false keeps ownership here: the list is a member, and a viewport that deleted it would
    // destroy it twice.
    viewport.setViewedComponent (&list, false);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (6);
    addAndMakeVisible (viewport);
}

void TierPanel::setEntries (const juce::Array<PluginEntry>& newEntries)
{
    list.entries = newEntries;
    list.accentColour = accentColour;
    // The old index would highlight whichever new entry landed on that row.
    list.hoveredRow = -1;
    // Called directly because the list's height depends on the number of entries, while the
    // panel's own bounds have not changed and would trigger no layout.
    resized();
    list.repaint();
}

int TierPanel::listHeightFor (int numEntries) const
{
    // Follows the pitch of SynthListBox::rowTop: five rows of 28 px need 30 * 5 + 4 = 154. An
    // empty list gives 4 and is raised to 20.
    return juce::jmax (20, (int) (list.rowHeight + 2.0f) * numEntries + 4);
}

void TierPanel::resized()
{
    viewport.setBounds (0, 28, getWidth(), juce::jmax (getHeight() - 28, 0));
    // The 8 px left free hold the 6 px scroll bar and a 2 px gap, so no horizontal scrolling is
    // needed.
    list.setSize (getWidth() - 8, listHeightFor (list.entries.size()));
}

void TierPanel::paint (juce::Graphics& g)
{
    const juce::Rectangle<float> body (0.0f, 26.0f, (float) getWidth(), (float) juce::jmax (getHeight() - 26, 0));
    g.setColour (juce::Colour (0xff0a1018));
    g.fillRoundedRectangle (body, 6.0f);
    g.setColour (accentColour.withAlpha ((juce::uint8) 0x1f));
    g.drawRoundedRectangle (body, 6.0f, 1.0f);

    const auto titleFont = getBoldFont (16.0f);
    const auto titleWidth = titleFont.getStringWidthFloat (title) + 12.0f;
    g.setColour (accentColour);
    g.setFont (titleFont);
    g.drawText (title, juce::Rectangle<int> (4, 0, (int) titleWidth, 24), juce::Justification::centredLeft, true);

    if (warning.isNotEmpty())
    {
        g.setColour (juce::Colour (0xffef4444));
        g.setFont (getRegularFont (10.0f));
        // Starts 4 px after the title box and ends at width - 56, which leaves 6 px before the
        // entry count.
        g.drawText (warning, juce::Rectangle<int> ((int) (titleWidth + 4.0f), 0, getWidth() - (int) titleWidth - 60, 24),
                    juce::Justification::centredLeft, false);
    }

    g.setColour (juce::Colour (0xff64748b));
    g.setFont (getRegularFont (11.0f));
    g.drawText (juce::String (list.entries.size()), juce::Rectangle<int> (getWidth() - 50, 0, 44, 24),
                juce::Justification::centredRight, false);
}
