/*
 * Paints the routing card and turns clicks into changes of midiOutput, internalAudio and
 * bendRange, the dialog's own copies of three processor values. The constructor fills the copies
 * once; a later change made elsewhere shows only after another syncFromProcessor. A click on a
 * control runs from mouseDown to changed, which hands over to onChange or, without one, to
 * applyToProcessor. Both paint and mouseDown start with layoutHitAreas, so drawing and hit testing
 * use the same card position for the current size.
 */
#include "hosting/RoutingDialog.h"

#include "ui/Fonts.h"
#include "ui/ThemeManager.h"
#include "engine/Processor.h"

#include <algorithm>

namespace
{
constexpr float cardWidth = 380.0f;
constexpr float cardHeight = 300.0f;

// Each channel moved 2/27 of the way to white, alpha kept.
juce::Colour cardColourFrom (juce::Colour header)
{
    // Shrinks the distance to white to 25/27 in whole numbers: 0 gives 255 - 236 = 19 and 255
    // stays 255, so the result cannot leave the byte range.
    auto lift = [] (juce::uint8 c) { return (juce::uint8) (255 - (255 - c) * 25 / 27); };
    return juce::Colour (lift (header.getRed()), lift (header.getGreen()), lift (header.getBlue()), header.getAlpha());
}
} // namespace

RoutingDialog::RoutingDialog (KestreluneAudioProcessor& processorIn)
    : processor (processorIn)
{
    // Escape reaches keyPressed through keyboard focus, and the dialog adds no child that could
    // hold the focus for it.
    setWantsKeyboardFocus (true);
    syncFromProcessor();
}

RoutingDialog::~RoutingDialog() = default;

// Overwrites the dialog's copies without calling onChange, so a sync does not write anything back
// to the processor.
void RoutingDialog::syncFromProcessor()
{
    midiOutput = processor.midiOutputEnabled.load();
    internalAudio = processor.internalAudioEnabled.load();
    bendRange = processor.mpePitchBendRange.load();
    repaint();
}

// Stores all three values, including those the last click left alone, so copies that are out of
// date would replace newer processor values.
void RoutingDialog::applyToProcessor()
{
    processor.midiOutputEnabled.store (midiOutput);
    processor.internalAudioEnabled.store (internalAudio);
    processor.mpePitchBendRange.store (bendRange);
}

juce::Rectangle<float> RoutingDialog::cardAreaFor (int width, int height)
{
    // The integer division keeps the card on whole pixels: a width of 801 gives x = 210. A dialog
    // smaller than the card gives a negative origin, such as -40 for a width of 300, and the card
    // then overhangs on both sides.
    return { (float) ((width - (int) cardWidth) / 2), (float) ((height - (int) cardHeight) / 2), cardWidth, cardHeight };
}

void RoutingDialog::layoutHitAreas()
{
    cardBounds = cardAreaFor (getWidth(), getHeight());
    const float cx = cardBounds.getX(), cy = cardBounds.getY();

    closeBounds = { cx + cardWidth - 36.0f, cy + 12.0f, 24.0f, 24.0f };
    // Each area is the 20 pixel box drawn by paint, grown by 8 on every side to 36. The two span
    // 72 to 108 and 116 to 152 below the card's top, so they do not overlap. The label starts at
    // cx + 54, just right of the area's edge at cx + 52.
    toggleBounds[0] = { cx + 24.0f - 8.0f, cy + 80.0f - 8.0f, 36.0f, 36.0f };
    toggleBounds[1] = { cx + 24.0f - 8.0f, cy + 124.0f - 8.0f, 36.0f, 36.0f };

    // The step of 46 is a 42 pixel button plus a gap of 4. The last button runs from cx + 312 to
    // cx + 354, inside the card's 380.
    for (size_t i = 0; i < rangeButtonBounds.size(); ++i)
        rangeButtonBounds[i] = { cx + 174.0f + 46.0f * (float) i, cy + 198.0f, 42.0f, 24.0f };
}

void RoutingDialog::close()
{
    // The owner may delete the dialog from inside the callback: it runs from a copy, and
    // nothing of the dialog is touched after it.
    if (auto callback = onClose)
        callback();
}

// A set onChange replaces applyToProcessor, so its owner has to pass the values on itself. Unlike
// onClose it must not delete the dialog, because repaint still runs afterwards.
void RoutingDialog::changed()
{
    if (onChange)
        onChange();
    else
        applyToProcessor();

    repaint();
}

void RoutingDialog::mouseDown (const juce::MouseEvent& event)
{
    // Computed afresh so that a click is tested against the current size even when no paint has
    // run since a resize.
    layoutHitAreas();
    const auto p = event.position;

    // The close cross lies inside the card, so it needs its own test beside the one for clicks
    // outside. After close the dialog may be gone, hence the immediate return.
    if (closeBounds.contains (p) || ! cardBounds.contains (p))
    {
        close();
        return;
    }

    // The button's position doubles as the index into rangeChoices, so both arrays must keep the
    // same order and length: the third button is at distance 2 and selects 24.
    const auto rangeButton = std::find_if (rangeButtonBounds.begin(), rangeButtonBounds.end(),
                                           [p] (const juce::Rectangle<float>& r) { return r.contains (p); });

    // A click on a bare part of the card ends in the last branch and neither stores nor repaints.
    // A click on the range already selected still counts as a change.
    if (toggleBounds[0].contains (p))
        midiOutput = ! midiOutput;
    else if (toggleBounds[1].contains (p))
        internalAudio = ! internalAudio;
    else if (rangeButton != rangeButtonBounds.end())
        bendRange = rangeChoices[(size_t) std::distance (rangeButtonBounds.begin(), rangeButton)];
    else
        return;

    changed();
}

bool RoutingDialog::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Escape together with Shift, Ctrl or Alt is left unhandled, and false lets the key travel on.
    // Once close has run, only a constant is returned, since the dialog may no longer exist.
    if (key.getKeyCode() == juce::KeyPress::escapeKey
        && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        close();
        return true;
    }

    return false;
}

void RoutingDialog::paint (juce::Graphics& g)
{
    layoutHitAreas();

    const auto& theme = ThemeManager::getInstance();
    const auto header = juce::Colour (theme.getCurrentSkin().header);
    const auto accent = theme.getAccentColour();
    const float cx = cardBounds.getX(), cy = cardBounds.getY();

    // Alpha 0xcc is 204 of 255, so the whole component is covered with 80 % black and the editor
    // behind it stays dimly visible.
    g.fillAll (juce::Colour (0xcc000000));

    g.setColour (cardColourFrom (header));
    g.fillRoundedRectangle (cardBounds, 10.0f);
    g.setColour (accent.withAlpha ((juce::uint8) 0x4c));
    g.drawRoundedRectangle (cardBounds, 10.0f, 1.5f);

    g.setColour (juce::Colours::white);
    g.setFont (getBoldFont (16.0f));
    g.drawText ("MIDI Routing", juce::Rectangle<float> (cx + 24, cy + 16, 332, 24), juce::Justification::centredLeft, true);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    g.drawText (juce::String::charToString ((juce::juce_wchar) 0x2715), closeBounds, juce::Justification::centred, false);

    auto sectionHeader = [&] (const juce::String& text, float y)
    {
        g.setColour (accent);
        g.setFont (getBoldFont (12.0f));
        g.drawText (text, juce::Rectangle<float> (cx + 24, y, 200, 18), juce::Justification::centredLeft, true);
    };

    auto toggle = [&] (float x, float y, const juce::String& label, const juce::String& description, bool on)
    {
        const juce::Rectangle<float> box (x, y, 20, 20);

        if (on)
        {
            g.setColour (accent.withAlpha ((juce::uint8) 0x40));
            g.fillRoundedRectangle (box, 4.0f);
            g.setColour (accent);
            g.drawRoundedRectangle (box, 4.0f, 1.5f);
            g.setFont (getBoldFont (14.0f));
            g.drawText (juce::String::charToString ((juce::juce_wchar) 0x2713), box, juce::Justification::centred, false);
        }
        else
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
            g.fillRoundedRectangle (box, 4.0f);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
            g.drawRoundedRectangle (box, 4.0f, 1.0f);
        }

        g.setColour (on ? juce::Colours::white : juce::Colours::white.withAlpha ((juce::uint8) 0x66));
        g.setFont (getBoldFont (13.0f));
        g.drawText (label, juce::Rectangle<float> (x + 30, y, 200, 20), juce::Justification::centredLeft, true);

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x59));
        g.setFont (getRegularFont (10.0f));
        g.drawText (description, juce::Rectangle<float> (x + 30, y + 18, 280, 14), juce::Justification::centredLeft, true);
    };

    sectionHeader ("OUTPUT ROUTING", cy + 56);
    // These two positions are repeated in layoutHitAreas, less its margin of 8; move a toggle in
    // both places or clicks will miss the drawn box.
    toggle (cx + 24, cy + 80, "MIDI Output", "Send MPE to plugin MIDI-out ports", midiOutput);
    toggle (cx + 24, cy + 124, "Internal Audio", "Render audio from built-in synth / hosted VST", internalAudio);

    sectionHeader ("MPE CONFIGURATION", cy + 176);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xd9));
    g.setFont (getRegularFont (12.0f));
    g.drawText ("Pitch Bend Range", juce::Rectangle<float> (cx + 24, cy + 200, 140, 20), juce::Justification::centredLeft, true);

    for (size_t i = 0; i < rangeButtonBounds.size(); ++i)
    {
        const auto& r = rangeButtonBounds[i];
        // A bendRange outside rangeChoices, such as 7, highlights no button and is kept until a
        // button is clicked.
        const bool selected = rangeChoices[i] == bendRange;

        if (selected)
        {
            g.setColour (accent.withAlpha ((juce::uint8) 0x40));
            g.fillRoundedRectangle (r, 6.0f);
            g.setColour (accent);
            g.drawRoundedRectangle (r, 6.0f, 1.0f);
            g.setFont (getBoldFont (11.0f));
        }
        else
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x14));
            g.fillRoundedRectangle (r, 6.0f);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x26));
            g.drawRoundedRectangle (r, 6.0f, 0.5f);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
            g.setFont (getRegularFont (11.0f));
        }

        // Draws the plus-minus sign and the number, for example ±48, in the colour and font that
        // the branch above has left set.
        g.drawText (juce::String::charToString ((juce::juce_wchar) 0x00b1) + juce::String (rangeChoices[i]), r,
                    juce::Justification::centred, false);
    }

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
    g.setFont (getRegularFont (10.0f));
    g.drawText ("Both outputs can be active simultaneously for previewing + external routing.",
                juce::Rectangle<float> (cx + 24, cy + 236, 332, 14), juce::Justification::centredLeft, true);
}
