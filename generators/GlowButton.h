#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The pill-shaped action button of the generator dialogs: a bevelled face in one base colour
// with a drop shadow, an optional check mark or cross and a bold caption. It sinks by a pixel
// and loses its shadow while pressed; a click counts only when released inside.
class GlowButton : public juce::Component
{
public:
    enum Icon
    {
        noIcon = 0,
        checkMark = 1,
        cross = 2
    };

    GlowButton();
    GlowButton (const juce::String& text, juce::Colour colour, Icon icon);

    std::function<void()> onClick;
    juce::String text;
    juce::Colour colour { 0xff22c55e };
    Icon icon = noIcon;

    // Left edge of the icon for a face starting at x 2.5 with the given inner width and height
    // and a caption tw wide: centred in the room left of the caption.
    static float iconLeftEdge (float innerWidth, float innerHeight, float textWidth);

    void paint (juce::Graphics& g) override;
    // The button as it looks with the pointer over it and / or a button held on it.
    void paintButton (juce::Graphics& g, bool over, bool down) const;
    void mouseUp (const juce::MouseEvent& e) override;
};

// The same click rule for every small button of the kit: only a release inside the component
// with a handler set calls it, and the handler is the last thing that runs.
void callOnReleaseInside (const juce::Component& button, const juce::MouseEvent& e,
                          const std::function<void()>& onClick);
