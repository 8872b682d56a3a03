/*
 * Paints a one-line update notice and, on a mouse press, passes a web address to a launcher
 * callback. Text and address are built anew from the referenced status and settings at each paint
 * or press, so later changes are picked up, but nothing here requests the repaint that would show
 * a new version.
 */
#include "editor/UpdateBanner.h"

#include "settings/AppSettings.h"
#include "engine/UpdateCheck.h"

namespace
{
const juce::Colour green { 0xff22c55e };

// The Download box at the right end, 80 wide, inset 4 from top and bottom.
juce::Rectangle<float> downloadBox (float w, float h)
{
    // Leaves 8 free at the right: at w = 400 the box spans 312 to 392.
    return { w - 88.0f, 4.0f, 80.0f, h - 8.0f };
}
} // namespace

UpdateBanner::UpdateBanner()
    : UpdateBanner (getUpdateStatus(), AppSettings::getInstance(),
                    [] (const juce::URL& url) { return url.launchInDefaultBrowser(); })
{
}

UpdateBanner::UpdateBanner (const UpdateStatus& statusToShow, const AppSettings& settingsToUse, UrlLauncher urlLauncher)
    : status (statusToShow),
      settings (&settingsToUse),
      launcher (std::move (urlLauncher))
{
}

juce::String UpdateBanner::getBannerText() const
{
    return "Update Available: v" + status.latestVersion.get() + " is out now.";
}

juce::URL UpdateBanner::getProductPageUrl() const
{
    // The address comes from a user-editable file: only web addresses are handed to the
    // browser, never another scheme the desktop might run.
    const auto address = settings->serviceBaseUrl.trim();
    if (! (address.startsWithIgnoreCase ("https://") || address.startsWithIgnoreCase ("http://")))
        return {};
    return juce::URL (address);
}

void UpdateBanner::mouseDown (const juce::MouseEvent&)
{
    const auto page = getProductPageUrl();
    // An empty URL means the address was refused; an empty std::function would throw if called.
    if (! page.isEmpty() && launcher)
        launcher (page);
}

void UpdateBanner::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.fillAll (juce::Colour (0xff0f172a));

    g.setColour (green);
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, 3.0f, h));

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (11.0f));
    // Text ends 2 before the box: at w = 400 it spans 10 to 310. Below w = 100 the clamp keeps the
    // width from going negative.
    g.drawText (getBannerText(), juce::Rectangle<float> (10.0f, 0.0f, juce::jmax (0.0f, w - 100.0f), h),
                juce::Justification::centredLeft, true);

    const auto box = downloadBox (w, h);
    // The cast selects the 0 to 255 alpha overload, so 38 is about 15% opacity.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 38));
    g.fillRoundedRectangle (box, 3.0f);

    g.setColour (green);
    g.setFont (juce::Font (10.5f, juce::Font::bold));
    g.drawText ("Download", box, juce::Justification::centred, true);
}
