#include "ui/RunnerSprite.h"

#include <cmath>

namespace RunnerSprite
{
namespace
{
using P = juce::Point<float>;

// A direction at `angle` from straight down, positive angles leaning forward (to the right).
P down (float angle, float length)
{
    return { length * std::sin (angle), length * std::cos (angle) };
}

struct Leg
{
    P knee, foot, toe;
};

// One leg at phase `phase` of the stride, from a hip at the origin: the thigh swings about
// the vertical; the knee bends most while the leg swings forward and least while it carries.
Leg legAt (float phase)
{
    const float thighLength = 13.0f, shinLength = 13.0f;
    const float thigh = 0.65f * std::sin (phase);
    const float bend = 0.25f + 1.05f * juce::jmax (0.0f, std::cos (phase));
    const P knee = down (thigh, thighLength);
    const P foot = knee + down (thigh - bend, shinLength);
    const P toe = foot + down (thigh - bend + juce::MathConstants<float>::halfPi + 0.15f, 4.5f);
    return { knee, foot, toe };
}

struct Limb
{
    juce::Path centre;
    float width;
};

juce::Path strokeOf (const Limb& limb, float extra)
{
    juce::Path out;
    juce::PathStrokeType (limb.width + extra, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (out, limb.centre);
    return out;
}

juce::Path polyline (std::initializer_list<P> points)
{
    juce::Path p;
    bool first = true;
    for (auto point : points)
    {
        if (first)
            p.startNewSubPath (point);
        else
            p.lineTo (point);
        first = false;
    }
    return p;
}

// Draws a layer of limbs: the dark rim of all of them first, then their fill.
void drawLayer (juce::Graphics& g, std::initializer_list<Limb> limbs, juce::Colour fill)
{
    g.setColour (juce::Colour (0xff1e2430));
    for (const auto& limb : limbs)
        g.fillPath (strokeOf (limb, 2.4f));
    g.setColour (fill);
    for (const auto& limb : limbs)
        g.fillPath (strokeOf (limb, 0.0f));
}

void drawFrame (juce::Graphics& g, int index)
{
    const float phase = juce::MathConstants<float>::twoPi * (float) index / (float) frameCount;
    const float opposite = phase + juce::MathConstants<float>::pi;
    const Leg nearLeg = legAt (phase), farLeg = legAt (opposite);

    // The hip rides so that the lower foot stands on the ground line: the body bobs with the stride.
    const float ground = 60.5f;
    const P hip (30.0f, ground - juce::jmax (nearLeg.foot.y, farLeg.foot.y, nearLeg.toe.y, farLeg.toe.y));

    const float lean = 0.25f;
    const P shoulder = hip + down (juce::MathConstants<float>::pi - lean, 15.0f);
    const P head = shoulder + down (juce::MathConstants<float>::pi - lean - 0.1f, 7.5f);

    auto arm = [&] (float legPhase)
    {
        const float upper = -0.8f * std::sin (legPhase);
        const P elbow = shoulder + down (upper, 8.5f);
        const P hand = elbow + down (upper + 1.5f, 7.5f);
        return Limb { polyline ({ shoulder, elbow, hand }), 3.8f };
    };
    auto leg = [&] (const Leg& l, float width)
    {
        return Limb { polyline ({ hip, hip + l.knee, hip + l.foot, hip + l.toe }), width };
    };

    drawLayer (g, { arm (opposite), leg (farLeg, 5.0f) }, juce::Colour (0xffa9b2bd));

    Limb torso { polyline ({ hip, shoulder }), 7.0f };
    // A dot stroked with round ends: the head as a disc of the stroke's width.
    Limb skull { polyline ({ head, head + P (0.01f, 0.0f) }), 11.0f };
    drawLayer (g, { torso, skull }, juce::Colour (0xffeef2f6));

    drawLayer (g, { leg (nearLeg, 5.5f), arm (phase) }, juce::Colours::white);
}
} // namespace

juce::Image getSheet()
{
    const juce::int64 hash = 0x4b7452756e6e6572LL; // "KtRunner"
    auto sheet = juce::ImageCache::getFromHashCode (hash);
    if (! sheet.isValid())
    {
        sheet = juce::Image (juce::Image::ARGB, frameCount * frameSize, frameSize, true);
        juce::Graphics g (sheet);
        for (int i = 0; i < frameCount; ++i)
        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (i * frameSize, 0, frameSize, frameSize);
            g.setOrigin (i * frameSize, 0);
            drawFrame (g, i);
        }
        juce::ImageCache::addImageToCache (sheet, hash);
    }
    return sheet;
}
} // namespace RunnerSprite
