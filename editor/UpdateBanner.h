#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class AppSettings;
struct UpdateStatus;

// The thin strip announcing a newer release, with a "Download" box. Any click on it opens the
// product's web page. It keeps no state of its own: the version comes from the update status.
class UpdateBanner : public juce::Component
{
public:
    // Opens an address in the default browser; returns whether it was handed over.
    using UrlLauncher = std::function<bool (const juce::URL&)>;

    // The process-wide update status and settings, opening pages in the default browser.
    UpdateBanner();
    // For a given status and settings (both must outlive the banner) and page opener.
    UpdateBanner (const UpdateStatus& status, const AppSettings& settings, UrlLauncher launcher);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    // "Update Available: v<latest> is out now."
    juce::String getBannerText() const;

    // The product's web page: the maker's site named in the settings. Empty when that is
    // not an http or https address (nothing is opened then).
    juce::URL getProductPageUrl() const;

private:
    const UpdateStatus& status;
    const AppSettings* settings = nullptr;
    UrlLauncher launcher;
};
