/*
 * Draws the tempo control and turns clicks, wheel moves and typed text into tempo changes. The
 * state is the `linked` flag with two tempos, hostBpm and customBpm; getShownBpm picks between
 * them for both the painted number and the prompt's starting text. Mouse handlers sort a position
 * with zoneAt, update the state, pass the new tempo to report and then repaint. A step also sets
 * flashDirection and starts a timer that clears it. The prompt answers later, through
 * applyPromptResult.
 */
#include "editor/BpmDisplay.h"

#include "ui/Fonts.h"
#include "ui/ThemeManager.h"

#include <cmath>

namespace
{
const juce::Colour green { 0xff22c55e };
const juce::Colour amber { 0xfff59e0b };
const juce::Colour labelColour { 0xffd0d8e0 };

// A digit run starting at i; returns how many digits were read.
int skipDigits (const juce::String& s, int& i)
{
    const int start = i;
    while (i < s.length() && juce::CharacterFunctions::isDigit (s[i]))
        ++i;
    return i - start;
}
} // namespace

BpmDisplay::BpmDisplay()
{
    setTooltip (juce::String::fromUTF8 ("Tempo \xe2\x80\x94 click center to link/unlink DAW BPM"));
}

BpmDisplay::~BpmDisplay()
{
    stopTimer();
}

// The zones follow the body as painted, which is one pixel narrower than the component and offset
// by half a pixel. At width 100, o is 99 + 0.5 - 22 = 77.5, so x below 22.5 is -1, above 77.5 is
// +1, and the rest is 0.
int BpmDisplay::zoneAt (float x) const
{
    const float wPrime = (float) juce::jmax (getWidth() - 1, 0);
    const float o = wPrime + 0.5f - zoneWidth;
    if (x < zoneWidth + 0.5f)
        return -1;
    if (x > o)
        return 1;
    return 0;
}

void BpmDisplay::report (double bpm)
{
    // Calling an empty std::function throws, so a display with no listener stays silent.
    if (onTempoChange)
        onTempoChange (bpm);
}

// Copies the host tempo before unlinking, so the shown number does not jump. In CUSTOM it does
// nothing, which lets repeated steps build on customBpm.
void BpmDisplay::leaveLink()
{
    if (linked)
    {
        customBpm = hostBpm;
        linked = false;
    }
}

void BpmDisplay::step (int direction)
{
    // Has to come before the sum: linked at 128, a step down then gives 127 rather than one less
    // than an old custom tempo.
    leaveLink();
    customBpm = juce::jlimit (minBpm, maxBpm, customBpm + (double) direction);
    report (customBpm);
    flashDirection = direction;
    // Starting a running timer restarts its countdown, so quick clicks keep the flash lit until
    // 120 ms after the last one.
    startTimer (flashMilliseconds);
}

void BpmDisplay::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        showTempoPrompt();
        return;
    }

    if (const int zone = zoneAt (e.position.x); zone != 0)
    {
        step (zone);
    }
    else if (linked)
    {
        // Reports the host tempo just copied, so the tempo in use stays the same while the mode
        // changes.
        leaveLink();
        report (customBpm);
    }
    else
    {
        linked = true;
        report (hostBpm);
    }

    repaint();
}

// JUCE sends both presses to mouseDown before this, so the link has already been toggled twice
// when the prompt opens.
void BpmDisplay::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (zoneAt (e.position.x) == 0)
        showTempoPrompt();
}

void BpmDisplay::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    leaveLink();
    // A deltaY of 0.2 moves the tempo by 1 BPM. Smaller moves leave fractions in customBpm, which
    // are reported in full though the display shows a whole number.
    customBpm = juce::jlimit (minBpm, maxBpm, customBpm + (double) wheel.deltaY * 5.0);
    report (customBpm);
    repaint();
}

void BpmDisplay::timerCallback()
{
    flashDirection = 0;
    // JUCE timers repeat until stopped; one call is enough to end the flash.
    stopTimer();
    repaint();
}

void BpmDisplay::showTempoPrompt()
{
    auto* window = new juce::AlertWindow ("Set BPM", "Enter tempo (20 - 999):", juce::MessageBoxIconType::NoIcon);
    window->addTextEditor ("bpm", juce::String (getShownBpm(), 1), "BPM:");
    window->addButton ("OK", 1, juce::KeyPress(), juce::KeyPress());
    window->addButton ("Cancel", 0, juce::KeyPress(), juce::KeyPress());

    // The prompt is asynchronous, so the display may be deleted while it is open. Safe pointers
    // turn null in that case, and the callback then does nothing.
    juce::Component::SafePointer<BpmDisplay> safeThis (this);
    juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);

    // The window is deleted when it closes, after this callback has run.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safeThis, safeWindow] (int result)
    {
        if (safeThis == nullptr)
            return;

        juce::String typed;
        if (safeWindow != nullptr)
            if (auto* editor = safeWindow->getTextEditor ("bpm"))
                typed = editor->getText();

        safeThis->applyPromptResult (result, typed);
    }), true);
}

void BpmDisplay::applyPromptResult (int result, const juce::String& typedText)
{
    if (result != 1)
        return;

    const auto typed = parseTypedTempo (typedText);
    // Out-of-range values are refused, not clamped as steps and wheel moves are: typing 1000
    // leaves the tempo as it was.
    if (! typed.has_value() || *typed < minBpm || *typed > maxBpm)
        return;

    customBpm = *typed;
    // Clears the flag directly, because leaveLink would replace the typed value with the host
    // tempo.
    linked = false;
    report (customBpm);
    repaint();
}

// Checks the whole text by hand, since getDoubleValue reads a leading number and ignores what
// follows. "120", ".5", "5." and "1e2" pass; ".", "1e" and "120 bpm" do not. A sign is accepted,
// so the range check is left to applyPromptResult.
std::optional<double> BpmDisplay::parseTypedTempo (const juce::String& text)
{
    const auto s = text.trim();
    int i = 0;

    if (i < s.length() && (s[i] == '+' || s[i] == '-'))
        ++i;

    int digits = skipDigits (s, i);
    if (i < s.length() && s[i] == '.')
    {
        ++i;
        digits += skipDigits (s, i);
    }
    if (digits == 0)
        return std::nullopt;

    if (i < s.length() && (s[i] == 'e' || s[i] == 'E'))
    {
        ++i;
        if (i < s.length() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (skipDigits (s, i) == 0)
            return std::nullopt;
    }

    if (i != s.length())
        return std::nullopt;

    const double value = s.getDoubleValue();
    // Well-formed text can still be too large for a double, such as "1e999".
    if (! std::isfinite (value))
        return std::nullopt;
    return value;
}

juce::String BpmDisplay::getShownTempoText() const
{
    // 120.5 is shown as 121 and 120.4 as 120.
    return juce::String ((juce::int64) std::floor (getShownBpm() + 0.5));
}

void BpmDisplay::paint (juce::Graphics& g)
{
    const auto& theme = ThemeManager::getInstance();
    const auto header = juce::Colour (theme.getCurrentSkin().header);
    const auto control = theme.getControlColour();
    const bool hovered = isMouseOver (false);
    const float mouseX = (float) getMouseXYRelative().x;

    // One pixel less than the component, with the body offset by 0.5, puts the one-pixel outline
    // on whole pixels; jmax keeps an empty component from giving negative sizes.
    const float wPrime = (float) juce::jmax (getWidth() - 1, 0);
    const float hPrime = (float) juce::jmax (getHeight() - 1, 0);
    const float o = wPrime + 0.5f - zoneWidth;
    const int oInt = (int) o;
    const juce::Rectangle<float> body (0.5f, 0.5f, wPrime, hPrime);

    g.setColour (hovered ? theme.getHeaderHoverColour() : header);
    g.fillRoundedRectangle (body, 4.0f);

    if (linked)
    {
        g.setColour (control);
        g.drawRoundedRectangle (body, 4.0f, 1.0f);
    }
    else
    {
        // The same amber as the CUSTOM text, at 60% opacity (0x99 of 0xff).
        g.setColour (juce::Colour (0x99f59e0b));
        g.drawRoundedRectangle (body, 4.0f, 1.5f);
    }

    const float sepBottom = hPrime + 0.5f - 3.0f;
    // The separators keep 3 pixels clear at each end, so a body 6 pixels high or less has no room
    // for them.
    if (sepBottom > 3.5f)
    {
        g.setColour (control);
        g.fillRect (juce::Rectangle<float> (22.0f, 3.5f, 1.0f, sepBottom - 3.5f));
        g.fillRect (juce::Rectangle<float> ((float) oInt, 3.5f, 1.0f, sepBottom - 3.5f));
    }

    // Rounds only the outer corners, so the fill follows the body's outline and stays square
    // against the centre.
    auto zoneShape = [&] (float x, bool leftSide, float radius)
    {
        juce::Path p;
        p.addRoundedRectangle (x, 0.5f, zoneWidth, hPrime, radius, radius,
                               leftSide, ! leftSide, leftSide, ! leftSide);
        return p;
    };

    const float flashRadius = juce::jmin (4.0f, hPrime / 2.0f);
    // The flash takes precedence over the hover fill in its zone.
    if (flashDirection == -1)
    {
        g.setColour (green.withAlpha (0.35f));
        g.fillPath (zoneShape (0.5f, true, flashRadius));
    }
    else if (hovered && mouseX <= 21.0f)
    {
        g.setColour (header);
        g.fillPath (zoneShape (0.5f, true, 4.0f));
    }

    if (flashDirection == 1)
    {
        g.setColour (green.withAlpha (0.35f));
        g.fillPath (zoneShape (o, false, flashRadius));
    }
    else if (hovered && mouseX > (float) oInt)
    {
        g.setColour (header);
        g.fillPath (zoneShape (o, false, 4.0f));
    }

    g.setFont (getRegularFont (13.0f));
    g.setColour (flashDirection == -1 ? green : labelColour);
    g.drawText (juce::String::charToString ((juce::juce_wchar) 0x2212),
                juce::Rectangle<float> (0.0f, 0.0f, zoneWidth, hPrime), juce::Justification::centred, false);
    g.setColour (flashDirection == 1 ? green : labelColour);
    g.drawText ("+", juce::Rectangle<float> ((float) oInt, 0.0f, zoneWidth, hPrime), juce::Justification::centred, false);

    // The text starts at 23, just after the left separator. At width 100 this is 77.5 - 24.5 = 53,
    // ending at 76, before the right separator at 77.
    const int centreWidth = juce::jmax (0, (int) (o - 24.5f));

    g.setFont (getBoldFont (10.5f));
    g.setColour (linked ? labelColour : amber);
    g.drawText (getShownTempoText(),
                juce::Rectangle<int> (23, -1, centreWidth, (int) (hPrime * 0.65f)),
                juce::Justification::centredBottom, false);

    g.setFont (getRegularFont (7.5f));
    g.setColour (linked ? green.withAlpha (0.7f) : amber.withAlpha (0.8f));
    // The caption begins about where the number's box ends: at height 24, hPrime is 23, the number
    // spans -1 to 13 and the caption starts at 13.
    g.drawText (linked ? "LINK" : "CUSTOM",
                juce::Rectangle<int> (23, (int) (hPrime * 0.55f + 0.5f), centreWidth, (int) (hPrime * 0.4f)),
                juce::Justification::centredTop, false);
}
