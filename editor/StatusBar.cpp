/*
 * Shows one line of status text whose visible state trails the wanted one. Both setMessage() and
 * clear() write the pending fields; setMessage() also copies them to the shown fields when they
 * differ, and paint() draws from the shown ones and alpha. fadeStep() has to be called repeatedly:
 * while the pending message is empty it fades the shown text out, otherwise it brings alpha back
 * up to 1.
 */
#include "editor/StatusBar.h"

#include "settings/AppSettings.h"
#include "ui/ThemeManager.h"

#include <cmath>

namespace
{
// From full opacity the text is gone after 17 steps: 16 of them leave 1 - 0.96 = 0.04, and the
// next one falls below 0 and is clamped.
constexpr float fadeOutStep = 0.06f;
constexpr float fadeInStep = 0.1f;

// 255 x alpha rounded to the nearest integer, within 0..255.
juce::uint8 alphaByte (float alpha)
{
    return (juce::uint8) juce::jlimit (0, 255, (int) std::lround (255.0f * alpha));
}
} // namespace

EditorStatusBar::EditorStatusBar() = default;

float EditorStatusBar::getScale() const
{
    const auto& source = settings != nullptr ? *settings : AppSettings::getInstance();
    return (float) source.uiScale / 100.0f;
}

void EditorStatusBar::setMessage (const juce::String& iconText, const juce::String& message,
                                  const juce::Image& icon)
{
    pendingMessage = message;
    pendingIconText = iconText;
    pendingIcon = icon;

    // Text asked for again while it fades out ends here with alpha unchanged; its pending message
    // is set once more, so fadeStep() now raises alpha, say from 0.4 to 0.5.
    if (shownMessage == message && shownIconText == iconText && shownIcon == icon)
        return;

    shownMessage = message;
    shownIconText = iconText;
    shownIcon = icon;
    alpha = 1.0f;
    repaint();
}

void EditorStatusBar::clear()
{
    pendingMessage = {};
    pendingIconText = {};
    pendingIcon = {};
}

void EditorStatusBar::fadeStep()
{
    if (pendingMessage.isEmpty())
    {
        if (alpha > 0.0f)
        {
            alpha -= fadeOutStep;
            if (alpha <= 0.0f)
            {
                alpha = 0.0f;
                // Emptied so that the same message, asked for later, counts as new and appears at
                // full opacity.
                shownIconText = {};
                shownMessage = {};
            }
            repaint();
        }
    }
    else if (alpha < 1.0f)
    {
        alpha = juce::jmin (1.0f, alpha + fadeInStep);
        repaint();
    }
}

void EditorStatusBar::paint (juce::Graphics& g)
{
    if (shownMessage.isEmpty() || alpha <= 0.0f)
        return;

    const float s = getScale();
    const float width = (float) getWidth();
    const float height = (float) getHeight();
    float d;

    if (shownIcon.isValid())
    {
        const float side = 16.0f * s;
        g.setOpacity (alpha);
        g.drawImage (shownIcon, juce::Rectangle<float> (6.0f, (height - side) / 2.0f, side, side),
                     juce::RectanglePlacement::stretchToFit);
        g.setOpacity (1.0f);
        // At scale 1 the icon spans 6 to 22 and the text starts at 26.
        d = juce::jmin (width, side + 10.0f);
    }
    else if (shownIconText.isNotEmpty())
    {
        d = juce::jmin (width, 20.0f * s + 6.0f);
        g.setColour (ThemeManager::getInstance().getSecondaryTextColour().withAlpha (alphaByte (alpha)));
        g.setFont (juce::Font (13.0f * s));
        g.drawText (shownIconText, juce::Rectangle<float> (6.0f, 0.0f, d, height), juce::Justification::centred, false);
    }
    else
    {
        d = 8.0f;
    }

    const float remaining = juce::jmax (0.0f, width - d);
    g.setColour (ThemeManager::getInstance().getTextColour().withAlpha (alphaByte (alpha)));
    g.setFont (juce::Font (11.0f * s));
    g.drawText (shownMessage, juce::Rectangle<float> (d, 0.0f, remaining, height),
                juce::Justification::centredLeft, true);
}
