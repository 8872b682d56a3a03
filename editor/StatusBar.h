#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class AppSettings;

// The editor's one-line status text with a small icon (picture or glyph) in front. A new
// message shows at full opacity at once; after clear() the shown text fades out, one fade
// step per editor timer tick, and is then emptied. The editor declares
// `using StatusBar = EditorStatusBar;`.
class EditorStatusBar : public juce::Component
{
public:
    EditorStatusBar();

    // Asks for a message. When it is already what is shown, only the pending values change
    // (no repaint, alpha kept); otherwise it is shown at once at full opacity.
    void setMessage (const juce::String& iconText, const juce::String& message,
                     const juce::Image& icon = {});

    // Nothing is wanted any more: the shown text stays and fades out.
    void clear();

    // One fade step (run once per editor timer tick).
    void fadeStep();

    void paint (juce::Graphics&) override;

    // Shown values stay on screen while the bar fades out after clear(); the pending ones
    // say what is wanted now.
    juce::String shownIconText;
    juce::String shownMessage;
    juce::Image shownIcon;
    float alpha = 0.0f;
    juce::String pendingMessage;
    juce::String pendingIconText;
    juce::Image pendingIcon;

    // Sizes follow these settings' uiScale (they must outlive the bar), or the process-wide
    // settings' when there are none.
    const AppSettings* settings = nullptr;

private:
    float getScale() const;
};
