/*
 * Paints a four-row computer keyboard with the note each key plays, and turns clicks into
 * callbacks. paint reads the flag, octave and held keys afresh through the pointers, and also lays
 * out the toggle, close and octave areas that mouseDown tests, so what can be clicked is what was
 * last painted. A click changes no setting here: the owner's callback does, and the repaint after
 * a toggle or octave click shows the result. A press in the top strip moves the dialog instead.
 */
#include "generators/KeyboardMidiDialog.h"

#include "ui/Fonts.h"
#include "ui/ThemeManager.h"
#include "generators/DialogWidgetHelpers.h"
#include "generators/ComputerKeyboardMap.h"
#include "generators/DialogFrame.h"
#include "generators/JustTuning.h"

namespace
{
// Note names here count octaves from -1 (60 reads "C4"), as on a keyboard's keys.
juce::String keyNoteName (int n)
{
    // MIDI notes end at 127, so a key beyond that is painted without a name. Otherwise 60 / 12 - 1
    // gives octave 4.
    return n > 127 ? juce::String() : pitchClassName (n) + juce::String (n / 12 - 1);
}
} // namespace

void KeyboardMidiDialog::paintKeyRow (juce::Graphics& g, int row, int y, int height, float k,
                                      const std::map<int, int>& held) const
{
    const auto accent = ThemeManager::getInstance().getAccentColour();
    const bool black = isBlackKeyRow (row);

    for (int i = 0; i < 10; ++i)
    {
        // A 0 in the table is a gap in the row: nothing is painted there, but the column keeps its
        // width, so the later keys stay in place.
        const char key = computerKeyboardRows[(size_t) row][(size_t) i];
        if (key == 0)
            continue;

        const juce::Rectangle<float> r (10.0f + (float) i * (k + 3.0f), (float) y, k, (float) height);
        // The map is keyed by the key's character from the table. Whether an entry exists decides
        // the highlight; its value isn't looked at.
        const bool isHeld = held.count (key) > 0;
        const int n = currentOctave() * 12 + computerKeyOffset (key);

        g.setColour (isHeld ? accent.withAlpha ((juce::uint8) 0x8c) : juce::Colour (black ? 0xff1a1a2e : 0xff252545));
        g.fillRoundedRectangle (r, 4.0f);
        g.setColour (isHeld ? accent : juce::Colour (0xff3a3a5a));
        g.drawRoundedRectangle (r, 4.0f, isHeld ? 1.5f : 0.8f);

        g.setColour (isHeld ? juce::Colours::white : juce::Colour (0xffaaaacc));
        g.setFont (getBoldFont (black ? 9.0f : 12.0f));
        g.drawText (keyNoteName (n), r, juce::Justification::centred);

        g.setColour (isHeld ? juce::Colours::white.withAlpha ((juce::uint8) 0xb2) : juce::Colour (0xff555577));
        g.setFont (getRegularFont (8.0f));
        g.drawText (juce::String::charToString ((juce::juce_wchar) key), (int) r.getX() + 3, y + 2,
                    juce::jmax ((int) k - 6, 0), juce::jmin (juce::jmax (height - 4, 0), 10), juce::Justification::topLeft);
    }
}

void KeyboardMidiDialog::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const int wi = getWidth();
    // Ten keys with nine gaps of 3 pixels between margins of 10: a width of 347 leaves 300, so a
    // key is 30 wide. paintKeyRow steps by k + 3 to match.
    const float k = (w - 20.0f - 27.0f) / 10.0f;
    const auto accent = ThemeManager::getInstance().getAccentColour();
    const bool on = isEnabled();

    // Stays empty while the keyboard is switched off or no map is connected, so no key is lit
    // then, even if the owner's map still has entries.
    std::map<int, int> held;
    if (on && heldKeys != nullptr)
        held = *heldKeys;

    g.setColour (juce::Colour (0xe60f172a));
    g.fillRoundedRectangle (0.0f, 0.0f, w, (float) getHeight(), 10.0f);
    g.setColour (juce::Colour (DialogColours::slate800));
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, (float) getHeight() - 1.0f, 10.0f, 1.5f);

    g.setColour (juce::Colours::white);
    g.setFont (getBoldFont (14.0f));
    g.drawText ("Computer Keyboard", 12, 8, 180, 24, juce::Justification::centredLeft);

    const float t = w - 22.0f;
    g.setColour (juce::Colour (DialogColours::greyText));
    g.drawLine (t - 4.0f, 16.0f, t + 4.0f, 24.0f, 1.5f);
    g.drawLine (t + 4.0f, 16.0f, t - 4.0f, 24.0f, 1.5f);
    closeArea = { t - 8.0f, 12.0f, 16.0f, 16.0f };

    // Two halves, each a caption, a black row, a white row and a rule below (doubled after the
    // upper half).
    struct Half
    {
        const char* caption;
        int top;
        int firstRow;
    };
    // firstRow picks rows 0 and 1, then 2 and 3. With top at 40 the black row spans 56 to 88, the
    // white row 91 to 133, and the rules sit at 139 and 141, just above the next half at 145.
    for (const auto& half : { Half { "UPPER  (1-0 / Q-P)", 40, 0 }, Half { "LOWER  (S-; / Z-/)", 145, 2 } })
    {
        g.setColour (juce::Colour (DialogColours::greyText));
        g.setFont (getBoldFont (9.0f));
        g.drawText (half.caption, 10, half.top, wi - 20, 14, juce::Justification::centredLeft);
        paintKeyRow (g, half.firstRow, half.top + 16, 32, k, held);
        paintKeyRow (g, half.firstRow + 1, half.top + 51, 42, k, held);

        g.setColour (accent.withAlpha ((juce::uint8) 0x33));
        g.fillRect (10, half.top + 99, wi - 20, 1);
        if (half.firstRow == 0)
            g.fillRect (10, half.top + 101, wi - 20, 1);
    }

    g.setColour (juce::Colours::white);
    g.setFont (getRegularFont (13.0f));
    g.drawText ("Octave: C" + juce::String (currentOctave()), 10, 250, 100, 24, juce::Justification::centredLeft);

    octaveDownArea = { 112.0f, 250.0f, 34.0f, 24.0f };
    octaveUpArea = { 152.0f, 250.0f, 34.0f, 24.0f };
    for (const auto& [area, sign] : { std::pair { octaveDownArea, juce::String::fromUTF8 ("\xe2\x88\x92") },
                                      std::pair { octaveUpArea, juce::String ("+") } })
    {
        g.setColour (juce::Colour (0xff1a2235));
        g.fillRoundedRectangle (area, 4.0f);
        g.setColour (juce::Colour (DialogColours::slate700));
        g.drawRoundedRectangle (area, 4.0f, 0.8f);
        g.setColour (juce::Colours::white);
        g.setFont (getBoldFont (14.0f));
        g.drawText (sign, area, juce::Justification::centred);
    }

    g.setColour (juce::Colour (DialogColours::greyText));
    g.setFont (getRegularFont (11.0f));
    g.drawText (juce::String::fromUTF8 ("( \xe2\x88\x92 / = keys )"), 196, 250, 120, 24, juce::Justification::centredLeft);

    toggleArea = { 10.0f, 286.0f, w - 20.0f, 32.0f };
    g.setColour (juce::Colour (on ? 0x2622c55eu : 0xff1a2235u));
    g.fillRoundedRectangle (toggleArea, 6.0f);
    g.setColour (juce::Colour (on ? DialogColours::green : DialogColours::slate600));
    g.drawRoundedRectangle (toggleArea, 6.0f, on ? 1.2f : 0.8f);
    g.setColour (juce::Colour (on ? DialogColours::green : DialogColours::greyText));
    g.setFont (getBoldFont (14.0f));
    g.drawText (on ? "Keyboard MIDI: Enabled" : "Keyboard MIDI: Disabled", toggleArea, juce::Justification::centred);
}

void KeyboardMidiDialog::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;

    // The close cross lies inside the 36 pixel strip, so it has to be ruled out here, or pressing
    // it would start a drag and never reach onClose.
    if (p.y < 36.0f && ! containsPoint (toggleArea, p) && ! containsPoint (closeArea, p))
    {
        dragger.startDraggingComponent (this, e);
        dragging = true;
        return;
    }

    if (containsPoint (toggleArea, p))
    {
        // Passes the state wanted, not the present one. The flag is read again by the repaint, so
        // the button shows whatever the owner made of the request.
        if (onToggle)
            onToggle (! isEnabled());
        repaint();
    }
    else if (containsPoint (closeArea, p))
    {
        if (onClose)
            onClose(); // the owner deletes this dialog here: nothing of it is touched afterwards
    }
    else if (containsPoint (octaveDownArea, p))
    {
        // The callback receives the new octave rather than a step. The tests here and in the
        // branch below keep requests within 0 to 8, and without a connected octave nothing is
        // sent.
        if (onOctaveChange && octave != nullptr && *octave > 0)
            onOctaveChange (*octave - 1);
        repaint();
    }
    else if (containsPoint (octaveUpArea, p))
    {
        if (onOctaveChange && octave != nullptr && *octave < 8)
            onOctaveChange (*octave + 1);
        repaint();
    }
}

void KeyboardMidiDialog::mouseDrag (const juce::MouseEvent& e)
{
    // Set by a press in the strip alone, so dragging from a button or a key leaves the dialog
    // where it is.
    if (dragging)
        dragger.dragComponent (this, e, nullptr);
}

void KeyboardMidiDialog::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}
