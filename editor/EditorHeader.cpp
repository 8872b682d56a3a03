/*
 * Draws the editor's header strip and the quick-start card, and answers the space bar and clicks
 * on the card. The header is laid out from left to right, with x positions computed from the
 * measured width of the parts before them; the tinted logo is kept between paints. The card is
 * drawn over the child components while quickStartVisible is set, and clicks are tested against
 * the same rectangle helpers that place the drawing. quickStartAlpha drives the fade and the
 * slide, and closing the card clears the flag and stores the "Don't show again" choice.
 */
#include "editor/PluginEditor.h"
#include "editor/ToolbarIcons.h"

#include "settings/AppSettings.h"
#include "ui/Fonts.h"
#include "ui/ThemeManager.h"
#include "engine/Processor.h"
#include "engine/SavedState.h"

namespace
{
// The product name is drawn in two parts: this text, then the logo picture.
const juce::String logoTextPart (ToolbarIcons::headerLogoLeadingText);
const juce::String logoPicturePart ("lune");

// The card's contents use fixed offsets that depend on this width: the text area is 468 wide
// because 540 - 2 x 36 = 468, and the 60-wide underline starts at 240 so that its middle is at
// 270. Change them together.
constexpr float cardWidth = 540.0f;
constexpr float cardHeight = 490.0f;

// The colour at alpha 255 x k, rounded, clamped to 0..255.
juce::Colour withAlphaTimes (juce::Colour c, float k)
{
    // The alpha that c came with is replaced, not scaled. For k = 0.82 the product is 209.1, which
    // gives 209; clamping before the cast keeps a k above 1 from wrapping round to a low alpha.
    return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt (255.0f * k)));
}

// Leaves its font and colour set on g. Callers that size the area from a measured width add a
// pixel or two, so that truncating to int does not make it narrower than the text.
void drawTextLeft (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                   juce::Rectangle<int> area)
{
    g.setFont (font);
    g.setColour (colour);
    g.drawText (text, area, juce::Justification::centredLeft, false);
}
} // namespace

//==============================================================================
const juce::Image& KestreluneAudioProcessorEditor::getTintedLogo (juce::Colour accent)
{
    // The picture is drawn afresh on every call, so it is only asked for when the accent changed.
    if (tintedLogo.isValid() && tintedLogoColour == accent.getARGB())
        return tintedLogo;

    const auto picture = ToolbarIcons::getHeaderLogo();

    if (picture.isNull())
    {
        // An empty image fails the isValid test above, so the next call asks for the picture
        // again, and paint falls back to text in the meantime.
        tintedLogo = {};
        return tintedLogo;
    }

    // Created as ARGB because the loop below writes its pixels through PixelARGB pointers.
    tintedLogo = juce::Image (juce::Image::ARGB, picture.getWidth(), picture.getHeight(), true);
    tintedLogoColour = accent.getARGB();

    const juce::Image::BitmapData source (picture, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dest (tintedLogo, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < picture.getHeight(); ++y)
    {
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            // Only the alpha of the source picture is used; its own colours have no effect on the
            // result.
            const auto a = (juce::uint32) source.getPixelColour (x, y).getAlpha();
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (dest.getPixelPointer (x, y));
            // PixelARGB holds premultiplied channels, so the accent is scaled by the alpha first.
            // The shift divides by 256: a channel of 200 at alpha 128 becomes 100, and at alpha
            // 255 it becomes 199. No channel can end up above its alpha.
            pixel->setARGB ((juce::uint8) a,
                            (juce::uint8) ((accent.getRed() * a) >> 8),
                            (juce::uint8) ((accent.getGreen() * a) >> 8),
                            (juce::uint8) ((accent.getBlue() * a) >> 8));
        }
    }

    return tintedLogo;
}

void KestreluneAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto& theme = ThemeManager::getInstance();
    const auto background = theme.getBackgroundColour();
    const auto header = juce::Colour (theme.getCurrentSkin().header);
    const auto accent = theme.getAccentColour();
    // darker (0.05) scales each channel by 20/21, truncated.
    const auto dark = background.darker (0.05f);

    // The header band shares the darkened background, so one fill covers both.
    g.fillAll (dark);

    // The pill behind the transport group.
    if (transportGroupBounds.getWidth() > 0.0f && transportGroupBounds.getHeight() > 0.0f)
    {
        // Inset by half a pixel so that the one-pixel outline, which is centred on the edge,
        // covers whole pixels and stays inside the group's bounds.
        const juce::Rectangle<float> pill (transportGroupBounds.getX() + 0.5f, transportGroupBounds.getY() + 0.5f,
                                           juce::jmax (transportGroupBounds.getWidth() - 1.0f, 0.0f),
                                           juce::jmax (transportGroupBounds.getHeight() - 1.0f, 0.0f));
        g.setColour (header);
        g.fillRoundedRectangle (pill, 4.0f);

        // brighter (0.22) moves each channel 18 % of the way to white, truncated.
        g.setColour (header.brighter (0.22f));
        g.drawRoundedRectangle (pill, 4.0f, 1.0f);

        const auto top = pill.getY() + 3.0f;
        const auto bottom = pill.getBottom() - 3.0f;

        // A pill 6 pixels high or less leaves nothing between the two 3-pixel margins, so no
        // separators are drawn.
        if (bottom > top)
            for (const auto* button : { (const juce::Component*) &soundButton, (const juce::Component*) &playButton,
                                        (const juce::Component*) &recordButton })
                g.drawVerticalLine (button->getRight(), top, bottom);
    }

    // The product name's text part.
    const auto nameFont = getToolbarFont (22.0f);
    const auto w1 = nameFont.getStringWidthFloat (logoTextPart);
    drawTextLeft (g, logoTextPart, nameFont,
                  juce::Colour (dark.getBrightness() > 0.5f ? 0xff000000u : 0xffffffffu),
                  { 10, 13, (int) (w1 + 2.0f), 22 });
    // The text starts at x = 10, so the picture part begins one pixel after its measured end.
    const auto v = w1 + 11.0f;

    // The picture part in the accent colour (or, without a picture, as text).
    float w2 = 0.0f;
    const auto& logo = getTintedLogo (accent);

    if (logo.isValid())
    {
        // Drawing an image takes just the opacity from the current colour, so black here means
        // fully opaque and does not darken the logo.
        g.setColour (juce::Colours::black);
        // Centres the picture vertically on y = 24, whatever its height.
        g.drawImageAt (logo, (int) v, (int) (24.0f - (float) logo.getHeight() * 0.5f));
        w2 = (float) logo.getWidth();
    }
    else
    {
        const auto font = getDisplayFont (28.0f);
        w2 = font.getStringWidthFloat (logoPicturePart);
        drawTextLeft (g, logoPicturePart, font, accent, { (int) v, 10, (int) (w2 + 2.0f), 28 });
    }

    const auto a = v + w2 + 12.0f;

    // Version.
    const auto vFont = getRegularFont (9.0f);
    const auto vWidth = vFont.getStringWidthFloat ("v");
    drawTextLeft (g, "v", vFont, accent, { (int) a, 19, (int) (vWidth + 1.0f), 14 });

    auto versionFont = getRegularFont (12.0f);
    // Has to be set before the width is measured, because the transport dot and its label are
    // placed from that width.
    versionFont.setExtraKerningFactor (0.06f);
    const juce::String version (SavedState::versionText);
    const auto versionWidth = versionFont.getStringWidthFloat (version);
    const auto versionLeft = a + vWidth + 2.0f;
    drawTextLeft (g, version, versionFont, juce::Colour (0xffb0b8c4), { (int) versionLeft, 19, (int) (versionWidth + 2.0f), 14 });

    // Transport state.
    const auto t = versionLeft + versionWidth + 2.0f + 6.0f;
    juce::String state;
    juce::Colour stateColour;

    // Local playback is tested first, so it decides the label when both flags are set.
    if (audioProcessor.localPlaying.load())
    {
        state = "PLAYING";
        stateColour = juce::Colour (0xff22c55e);
    }
    else if (audioProcessor.hostPlaying.load())
    {
        state = "DAW PLAYING";
        stateColour = juce::Colour (0xffef4444);
    }
    else
    {
        state = "Stopped";
        stateColour = theme.getSecondaryTextColour();
    }

    g.setColour (stateColour);
    g.fillEllipse (t, 20.0f, 8.0f, 8.0f);
    drawTextLeft (g, state, getRegularFont (10.0f), stateColour, { (int) (t + 12.0f), 17, 90, 14 });
}

void KestreluneAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    if (quickStartVisible)
        paintSynthQuickStart (g);
}

// The event position is passed on unchanged, so it must be in the editor's own coordinates, as the
// card rectangles are.
void KestreluneAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    if (quickStartVisible)
        handleQuickStartClick ((float) event.x, (float) event.y);
}

//==============================================================================
bool KestreluneAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    // The key code does not include modifiers, so space counts with or without them.
    if (key.getKeyCode() != juce::KeyPress::spaceKey)
        return false;

    // The result is ignored on purpose of the return below: space is reported as handled even when
    // playback was not toggled, and so goes no further as a key press.
    handleSpaceBar();
    return true;
}

// Returns true only when local playback was toggled. The order of the tests decides which hint
// appears: with the output disabled while the host plays, the user sees the output hint and not
// the one about pausing.
bool KestreluneAudioProcessorEditor::handleSpaceBar()
{
    auto& roll = pianoRollEditor;

    // The host's transport answers the space bar; nothing happens here when there is no host
    // window to hand it to.
    if (roll.isSpaceBarForHost())
    {
        if (hostKeyForwarder != nullptr)
            hostKeyForwarder->forwardSpaceBar (*this);

        return false;
    }

    if (! audioProcessor.outputEnabled.load())
    {
        roll.showOutputDisabledHint();
        return false;
    }

    if (audioProcessor.hostPlaying.load())
    {
        roll.showPauseDawHint();
        return false;
    }

    audioProcessor.togglePlayback (roll.getPlayStartBeat());
    return true;
}

//==============================================================================
juce::Rectangle<float> KestreluneAudioProcessorEditor::getQuickStartCardBounds() const
{
    // The resting place, without the slide. In an editor of 1000 x 700 the card's corner is at
    // (230, 105); an editor smaller than the card gives negative coordinates.
    return { ((float) getWidth() - cardWidth) / 2.0f, ((float) getHeight() - cardHeight) / 2.0f, cardWidth, cardHeight };
}

juce::Rectangle<float> KestreluneAudioProcessorEditor::getQuickStartButtonBounds() const
{
    const auto card = getQuickStartCardBounds();
    // Keeps a 36-pixel margin to the card's right and bottom edges. With the card at (230, 105)
    // the button is at (624, 525).
    return { card.getX() + cardWidth - 36.0f - 110.0f, card.getY() + cardHeight - 36.0f - 34.0f, 110.0f, 34.0f };
}

juce::Rectangle<float> KestreluneAudioProcessorEditor::getQuickStartCheckboxRowBounds() const
{
    const auto card = getQuickStartCardBounds();
    // The offset of 8 centres the 18-pixel row on the 34-pixel button, since (34 - 18) / 2 = 8.
    return { card.getX() + 36.0f, getQuickStartButtonBounds().getY() + 8.0f, 220.0f, 18.0f };
}

void KestreluneAudioProcessorEditor::paintSynthQuickStart (juce::Graphics& g)
{
    const auto& theme = ThemeManager::getInstance();
    const auto accent = theme.getAccentColour();
    const auto white = juce::Colour (0xffffffff);

    // A cubic ease-out: quick at first, slow near the end. At quickStartAlpha = 0.5 the value of t
    // is already 0.875, which leaves 2.25 of the 18 pixels still to slide.
    const auto inverse = 1.0f - quickStartAlpha;
    const auto t = 1.0f - inverse * inverse * inverse;

    g.fillAll (withAlphaTimes (juce::Colour (0xff000000), t * 0.82f));

    // The card slides up into place as it fades in.
    auto card = getQuickStartCardBounds();
    const auto cx = card.getX();
    const auto cy = card.getY() + (1.0f - t) * 18.0f;
    card.setY (cy);

    juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (t);

    g.setColour (juce::Colour (0xff080e1b));
    g.fillRoundedRectangle (card, 12.0f);
    g.setColour (withAlphaTimes (juce::Colour (0xff1e293b), t * 0.8f));
    g.drawRoundedRectangle (card, 12.0f, 1.5f);
    g.setColour (juce::Colour (0x18ffffff));
    // The y is cut to a whole number so that the highlight stays one row thick instead of blurring
    // over two while the card slides.
    g.fillRect (juce::Rectangle<float> (cx + 12.0f, (float) (int) (cy + 1.0f), cardWidth - 24.0f, 1.0f));

    const auto left = (int) (cx + 36.0f);
    const auto textArea = [left] (float y, int height) { return juce::Rectangle<int> (left, (int) y, 468, height); };

    // y is the running position that the code and both lambdas below advance, so changing one step
    // moves the text after it. The button does not follow: it starts 420 below the card's top, and
    // the last line of text ends at 390, which leaves 30 pixels for additions.
    auto y = cy + 30.0f;
    g.setColour (withAlphaTimes (white, t));
    g.setFont (getToolbarFont (24.0f));
    g.drawText ("Synth Section", textArea (y, 30), juce::Justification::centred, false);
    y += 38.0f;
    g.setColour (withAlphaTimes (accent, t * 0.5f));
    g.fillRect (juce::Rectangle<float> (cx + 240.0f, y, 60.0f, 2.0f));
    y += 18.0f;

    // The heading begins with a multi-byte character, so the bytes have to be read as UTF-8.
    drawTextLeft (g, juce::String::fromUTF8 ("\xe2\x9a\xa0  MPE Compatibility"), getBoldFont (17.0f),
                  withAlphaTimes (juce::Colour (0xfffbbf24), t), textArea (y, 24));
    y += 28.0f;

    // Takes y by reference and moves it on by 22 for a 20-pixel row; k sets how strong the white
    // is once the fade has finished.
    const auto bodyLine = [&] (const juce::String& text, float height, float k)
    {
        drawTextLeft (g, text, getRegularFont (height), withAlphaTimes (white, t * k), textArea (y, 20));
        y += 22.0f;
    };

    bodyLine ("For pitch glides, pressure, and slide to work,", 13.0f, 0.78f);
    bodyLine ("your synth must support MPE (MIDI Polyphonic Expression).", 13.0f, 0.78f);
    y += 4.0f;

    const auto bullet = [&] (const juce::String& text)
    {
        g.setColour (withAlphaTimes (accent, t));
        // The dot's centre is at y + 10, the middle of the 20-pixel text row.
        g.fillEllipse (cx + 40.0f, y + 7.0f, 6.0f, 6.0f);
        drawTextLeft (g, text, getRegularFont (13.0f), withAlphaTimes (white, t * 0.72f),
                      { (int) (cx + 54.0f), (int) y, 450, 20 });
        y += 24.0f;
    };

    bullet ("Enable MPE mode in your synth's settings");
    // The range is read from the settings on each paint, so a repaint shows the current value.
    bullet ("Set MPE pitch bend range to " + juce::String (AppSettings::getInstance().pitchBendRange) + " semitones");
    y += 10.0f;

    drawTextLeft (g, "Built-in Synth & Sampler", getBoldFont (17.0f), withAlphaTimes (accent, t * 0.9f), textArea (y, 24));
    y += 28.0f;
    bodyLine ("Kestrelune includes a built-in MPE synth and sampler.", 12.5f, 0.55f);
    bodyLine ("Both are work-in-progress -- load an external VST for full features.", 12.5f, 0.45f);
    y += 8.0f;

    drawTextLeft (g, "MPE Input & Output", getBoldFont (17.0f), withAlphaTimes (juce::Colour (0xff38bdf8), t * 0.9f),
                  textArea (y, 24));
    y += 28.0f;
    bodyLine ("Route MPE output to external synths via your DAW's MIDI routing.", 12.5f, 0.55f);
    bodyLine ("To record from an MPE controller, use File > Record MPE Controller.", 12.5f, 0.55f);
    y += 2.0f;

    drawTextLeft (g, "*MIDI routing may vary by DAW", getRegularFont (11.0f), withAlphaTimes (white, t * 0.35f),
                  textArea (y, 16));

    // "Got it" (drawn where it slid to; clicks use the resting place).
    const auto slide = cy - getQuickStartCardBounds().getY();
    const auto button = getQuickStartButtonBounds().translated (0.0f, slide);
    g.setColour (withAlphaTimes (accent, t * 0.2f));
    g.fillRoundedRectangle (button, 7.0f);
    g.setColour (withAlphaTimes (accent, t));
    g.drawRoundedRectangle (button, 7.0f, 1.5f);
    g.setFont (getBoldFont (14.0f));
    g.drawText ("Got it", button, juce::Justification::centred, false);

    // The "Don't show again" box.
    const juce::Rectangle<float> box (cx + 36.0f, button.getY() + 8.0f, 18.0f, 18.0f);
    g.setColour (withAlphaTimes (juce::Colour (0xff111827), t));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (withAlphaTimes (juce::Colour (0xff374151), t));
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    if (quickStartDontShowAgain)
    {
        g.setColour (withAlphaTimes (accent, t));
        g.fillRoundedRectangle (juce::Rectangle<float> (box.getX() + 2.5f, box.getY() + 2.5f, 13.0f, 13.0f), 3.0f);

        juce::Path tick;
        tick.startNewSubPath (box.getX() + 5.0f, box.getY() + 9.0f);
        tick.lineTo (box.getX() + 8.0f, box.getY() + 12.5f);
        tick.lineTo (box.getX() + 13.5f, box.getY() + 5.5f);
        g.setColour (withAlphaTimes (white, t));
        g.strokePath (tick, juce::PathStrokeType (2.0f));
    }

    drawTextLeft (g, "Don't show again", getRegularFont (12.0f), withAlphaTimes (white, t * 0.55f),
                  { (int) (cx + 36.0f + 28.0f), (int) box.getY(), 200, 18 });

    // The saved state puts the opacity back.
}

void KestreluneAudioProcessorEditor::handleQuickStartClick (float x, float y)
{
    // The button and the checkbox row lie inside the card, so they must be tested before it. The
    // card test then swallows clicks on its empty parts, and a click outside closes it.
    if (getQuickStartButtonBounds().contains (x, y))
    {
        closeSynthQuickStart();
        return;
    }

    if (getQuickStartCheckboxRowBounds().contains (x, y))
    {
        // Changes the flag alone; the setting is written when the card closes.
        quickStartDontShowAgain = ! quickStartDontShowAgain;
        repaint();
        return;
    }

    if (getQuickStartCardBounds().contains (x, y))
        return;

    closeSynthQuickStart();
}

void KestreluneAudioProcessorEditor::closeSynthQuickStart()
{
    // Once this is cleared, the card is no longer painted and clicks are no longer tested against
    // it.
    quickStartVisible = false;

    if (quickStartOverlay != nullptr)
    {
        removeChildComponent (quickStartOverlay.get());
        quickStartOverlay.reset();
    }

    // Applies however the card was closed, by the button or by a click outside. With the box
    // unticked, the stored setting is left as it was.
    if (quickStartDontShowAgain)
    {
        auto& settings = AppSettings::getInstance();
        settings.showSynthQuickStart = false;
        settings.save();
    }

    repaint();
}
