/*
 * Lays out and draws a modal-style guide card, then closes it on a click or key press. The
 * constructor splits the guide text into steps once. Each paint measures those steps, sizes and
 * centres the card, and stores the card, close glyph and OK rectangles that mouseDown tests later.
 * Clicks are therefore judged against the last painted layout, and before a first paint the empty
 * card rectangle makes any click count as outside. Mouse and keyboard both end in close, which may
 * destroy the object, so it has to be the last use of the dialog.
 */
#include "hosting/browser/MpeGuideDialog.h"

#include "ui/ButtonPalette.h"
#include "ui/Fonts.h"
#include "ui/ThemeManager.h"

namespace
{
constexpr float cardWidth = 540.0f;
// Text starts 64 px into the card, so 64 + 448 = 512 leaves a right margin of 28 px, the same as
// the left one. Change it together with cardWidth and the offsets in paint.
constexpr float stepTextWidth = 448.0f;

juce::TextLayout layoutStep (const juce::String& step)
{
    juce::AttributedString text;
    // The cast selects the 0-255 alpha overload instead of the 0.0-1.0 one; 230 is about 90%
    // opaque.
    text.append (step.trim(), getRegularFont (15.0f), juce::Colours::white.withAlpha ((juce::uint8) 230));
    text.setJustification (juce::Justification::left);
    text.setWordWrap (juce::AttributedString::byWord);

    juce::TextLayout layout;
    layout.createLayout (text, stepTextWidth);
    return layout;
}

// A row is the text plus 4 px, but at least the 24 px of the number circle, plus 10 px above and
// below. Text 18 px high gives max (22, 24) + 20 = 44, and 36 px gives 40 + 20 = 60.
float stepHeightOf (const juce::TextLayout& layout)
{
    return juce::jmax (layout.getHeight() + 4.0f, 24.0f) + 20.0f;
}
} // namespace

MpeGuideDialog::MpeGuideDialog (const juce::String& name, const juce::String& guideText)
    : synthName (name), steps (splitSteps (guideText))
{
    // Only permits the focus, without grabbing it; keyPressed needs the dialog to hold it.
    setWantsKeyboardFocus (true);
}

// Blank pieces are dropped, so "Open settings, , Enable MPE" gives two steps. Text made only of
// commas or blanks comes back whole as one step, which keeps the list from being empty.
juce::StringArray MpeGuideDialog::splitSteps (const juce::String& guideText)
{
    juce::StringArray pieces;
    pieces.addTokens (guideText, ",", {});

    juce::StringArray result;
    for (const auto& piece : pieces)
        if (piece.trim().isNotEmpty())
            result.add (piece.trim());

    if (result.isEmpty())
        result.add (guideText);

    return result;
}

void MpeGuideDialog::paint (juce::Graphics& g)
{
    const auto& theme = ThemeManager::getInstance();
    const auto accent = theme.getAccentColour();
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    g.setColour (juce::Colour (0xcc000000));
    g.fillRect (0.0f, 0.0f, width, height);

    // The layouts are measured before anything of the card is drawn, because its height and
    // centred position depend on their sum. They are kept for the drawing loop, which uses the
    // same index as steps.
    std::vector<juce::TextLayout> layouts;
    float total = 0.0f;
    for (const auto& step : steps)
    {
        layouts.push_back (layoutStep (step));
        total += stepHeightOf (layouts.back());
    }

    // The 138 px are 74 above the steps, 8 + 30 for the OK button and 26 below it. A single 44 px
    // step would give 182, so the 200 px minimum applies.
    const auto cardHeight = juce::jmax (total + 138.0f, 200.0f);
    const auto x = (width - cardWidth) * 0.5f;
    const auto y = (height - cardHeight) * 0.5f;
    cardArea = { x, y, cardWidth, cardHeight };

    g.setColour (juce::Colour (theme.getCurrentSkin().header).brighter (0.08f));
    g.fillRoundedRectangle (cardArea, 10.0f);
    g.setColour (accent.withAlpha (0.3f));
    g.drawRoundedRectangle (cardArea, 10.0f, 1.5f);

    g.setColour (juce::Colours::white);
    g.setFont (getBoldFont (18.0f));
    // Ends at x + 482, short of the close glyph at x + 500; a longer name is cut with an ellipsis.
    g.drawText (synthName, juce::Rectangle<int> ((int) (x + 28.0f), (int) (y + 18.0f), 454, 24),
                juce::Justification::centredLeft, true);

    closeGlyphArea = { x + 500.0f, y + 14.0f, 26.0f, 26.0f };
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.setFont (getBoldFont (16.0f));
    g.drawText (juce::String::fromUTF8 ("\xe2\x9c\x95"), closeGlyphArea, juce::Justification::centred, false);

    g.setColour (accent);
    g.setFont (getBoldFont (11.0f));
    g.drawText ("MPE SETUP GUIDE", juce::Rectangle<int> ((int) (x + 28.0f), (int) (y + 48.0f), 200, 16),
                juce::Justification::centredLeft, false);

    auto top = y + 74.0f;

    for (int k = 0; k < steps.size(); ++k)
    {
        const auto& layout = layouts[(size_t) k];
        const auto h = stepHeightOf (layout);
        const juce::Rectangle<float> circle (x + 28.0f, top + 10.0f, 24.0f, 24.0f);

        g.setColour (accent.withAlpha ((juce::uint8) 0x33));
        g.fillEllipse (circle);
        g.setColour (accent);
        g.drawEllipse (circle, 1.0f);
        g.setFont (getBoldFont (12.0f));
        g.drawText (juce::String (k + 1), juce::Rectangle<int> ((int) circle.getX(), (int) circle.getY(), 24, 24),
                    juce::Justification::centred, false);

        // Takes off the 20 px of padding that stepHeightOf added, so the text starts level with
        // the circle.
        layout.draw (g, { x + 64.0f, top + 10.0f, stepTextWidth, h - 20.0f });

        if (k < steps.size() - 1)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 15));
            // The y is cut to a whole pixel so that the 1 px divider stays sharp instead of being
            // spread over two rows.
            g.fillRect (juce::Rectangle<float> (x + 64.0f, (float) (int) (top + h - 1.0f), stepTextWidth, 1.0f));
        }

        top += h;
    }

    const auto b = top + 8.0f;
    // The clickable area is 30 px high: the 27 px face plus the 3 px edge drawn beneath it. 220 is
    // (540 - 100) / 2, which centres it.
    okButtonArea = { x + 220.0f, b, 100.0f, 30.0f };

    const auto palette = makeGreenButtonPalette();
    const juce::Rectangle<float> face (x + 220.0f, b, 100.0f, 27.0f);
    g.setColour (palette.border);
    g.fillRoundedRectangle (x + 220.0f, b + 27.0f, 100.0f, 3.0f, 4.0f);
    g.setGradientFill (juce::ColourGradient (palette.faceTop, 0.0f, b, palette.faceBottom, 0.0f, b + 27.0f, false));
    g.fillRoundedRectangle (face, 4.0f);
    g.setColour (juce::Colours::white.withAlpha (0.15f));
    g.drawLine (x + 223.0f, b + 1.0f, x + 317.0f, b + 1.0f, 1.0f);
    g.setColour (palette.glow);
    g.drawRoundedRectangle (face, 4.0f, 0.8f);
    g.setColour (juce::Colours::white);
    g.setFont (getBoldFont (13.0f));
    g.drawText ("OK", face, juce::Justification::centred, false);
}

void MpeGuideDialog::mouseDown (const juce::MouseEvent& event)
{
    const auto p = event.getPosition().toFloat();

    // The rectangles share the component's coordinates with the event position. close comes last
    // because the dialog may be gone when it returns.
    if (closeGlyphArea.contains (p) || okButtonArea.contains (p) || ! cardArea.contains (p))
        close();
}

bool MpeGuideDialog::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Shift, Ctrl or Alt turns the key into a different shortcut, which is left unhandled for
    // others to receive.
    const auto plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());

    if (plain && (key.getKeyCode() == juce::KeyPress::escapeKey || key.getKeyCode() == juce::KeyPress::returnKey))
    {
        close();
        // Returns a constant and reads no member, since close may have destroyed the dialog.
        return true;
    }

    return false;
}

void MpeGuideDialog::close()
{
    // The owner destroys this dialog from inside the callback, so it runs from a copy and
    // nothing touches the dialog afterwards.
    if (auto callback = onClose)
        callback();
}
