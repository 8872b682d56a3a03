#pragma once

#include "support/MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

// Synthetic mouse events and off-screen painting for the dialog and widget tests.
namespace dialogtest
{
inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys middleButton { juce::ModifierKeys::middleButtonModifier };

inline juce::ModifierKeys withShift (juce::ModifierKeys m) { return m.withFlags (juce::ModifierKeys::shiftModifier); }
inline juce::ModifierKeys withAlt (juce::ModifierKeys m) { return m.withFlags (juce::ModifierKeys::altModifier); }

// An event at pos in c's own coordinates; downPos is where the gesture began.
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pos,
                                 juce::ModifierKeys mods = leftButton, juce::Point<float> downPos = { -1, -1 },
                                 int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    if (downPos.x < 0)
        downPos = pos;
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, downPos,
                             now, clicks, pos != downPos);
}

// Press at a, drag through to b and release there.
inline void dragFromTo (juce::Component& c, juce::Point<float> a, juce::Point<float> b,
                        juce::ModifierKeys mods = leftButton)
{
    c.mouseDown (mouseAt (c, a, mods));
    c.mouseDrag (mouseAt (c, b, mods, a));
    c.mouseUp (mouseAt (c, b, mods.withoutMouseButtons(), a));
}

// Pumps the message loop until the condition holds or a second has passed.
template <typename Condition>
bool pumpUntil (Condition&& done)
{
    for (int i = 0; i < 100 && ! done(); ++i)
        pumpMessages (10);
    return done();
}

inline void clickAt (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods = leftButton)
{
    c.mouseDown (mouseAt (c, pos, mods));
    c.mouseUp (mouseAt (c, pos, mods.withoutMouseButtons()));
}

inline juce::Image paintToImage (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

template <typename PaintFn>
juce::Image paintWith (int w, int h, PaintFn&& paint)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

inline bool nearColour (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getAlpha() - b.getAlpha()) <= tolerance && std::abs (a.getRed() - b.getRed()) <= tolerance
        && std::abs (a.getGreen() - b.getGreen()) <= tolerance && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// Number of pixels in a rectangle whose colour is within tolerance of c.
inline int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour c, int tolerance = 2)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (nearColour (image.getPixelAt (x, y), c, tolerance))
                ++n;
    return n;
}

// Number of distinct colours in an image: a blank one has one.
inline int distinctColours (const juce::Image& image, int limit = 64)
{
    juce::Array<juce::uint32> seen;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            seen.addIfNotAlreadyThere (image.getPixelAt (x, y).getARGB());
            if (seen.size() >= limit)
                return limit;
        }
    return seen.size();
}
} // namespace dialogtest
