#include "ui/ToolPictures.h"

#include <cmath>
#include <functional>
#include <vector>

namespace ToolPictures
{
namespace
{
// What a part of a glyph is: the tool's body, a coloured detail (the eraser's rubber, the record
// dot) or a dark detail (the pencil's lead).
enum class Role { body, accent, dark };

struct Part
{
    juce::Path path;
    Role role = Role::body;
};

using Glyph24 = std::vector<Part>;

// How a glyph is coloured: cursors and status icons are light with a dark rim so they read on
// any background; the header buttons are flat, one ink.
struct Style
{
    juce::Colour body, accent, dark, rim;
    bool rimmed = true;
};

const Style rimmedStyle { juce::Colour (0xfff8fafc), juce::Colour (0xfff472b6), juce::Colour (0xff334155),
                          juce::Colour (0xff0f172a), true };

juce::Path stroked (const juce::Path& centreLine, float thickness)
{
    juce::Path out;
    juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (out, centreLine);
    return out;
}

juce::Path line (float x1, float y1, float x2, float y2, float thickness)
{
    juce::Path centre;
    centre.startNewSubPath (x1, y1);
    centre.lineTo (x2, y2);
    return stroked (centre, thickness);
}

juce::Path ring (float cx, float cy, float r, float thickness)
{
    juce::Path centre;
    centre.addEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);
    return stroked (centre, thickness);
}

juce::Path disc (float cx, float cy, float r)
{
    juce::Path p;
    p.addEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);
    return p;
}

// A shape laid out along the x axis from the origin, turned by `angle` and moved to (x, y).
juce::Path along (juce::Path local, float angle, float x, float y)
{
    local.applyTransform (juce::AffineTransform::rotation (angle).translated (x, y));
    return local;
}

// Pencil: the tip at (3, 3), the body running down to the lower right.
Glyph24 pencilGlyph()
{
    const float a = juce::MathConstants<float>::pi / 4.0f;
    juce::Path cone, lead, body, ferrule, rubber;
    cone.addTriangle (0.0f, 0.0f, 6.0f, -3.0f, 6.0f, 3.0f);
    lead.addTriangle (0.0f, 0.0f, 2.2f, -1.1f, 2.2f, 1.1f);
    body.addRectangle (6.0f, -3.0f, 12.0f, 6.0f);
    ferrule.addRectangle (18.0f, -3.0f, 2.0f, 6.0f);
    rubber.addRoundedRectangle (20.0f, -3.0f, 3.5f, 6.0f, 1.2f);
    return { { along (body, a, 3, 3), Role::body }, { along (cone, a, 3, 3), Role::body },
             { along (lead, a, 3, 3), Role::dark }, { along (ferrule, a, 3, 3), Role::dark },
             { along (rubber, a, 3, 3), Role::accent } };
}

// Point: a pitch point at (4, 4), its curve bending away to a second point.
Glyph24 pointGlyph()
{
    juce::Path curve;
    curve.startNewSubPath (6.0f, 6.0f);
    curve.cubicTo (14.0f, 8.0f, 8.0f, 18.0f, 18.5f, 18.5f);
    return { { stroked (curve, 2.0f), Role::body }, { ring (4.0f, 4.0f, 2.8f, 2.0f), Role::body },
             { disc (19.5f, 19.5f, 2.6f), Role::accent } };
}

// The arrow pointer with its point at (3, 0).
juce::Path arrow()
{
    juce::Path p;
    p.startNewSubPath (3.0f, 0.0f);
    p.lineTo (3.0f, 17.0f);
    p.lineTo (7.0f, 13.2f);
    p.lineTo (9.8f, 19.6f);
    p.lineTo (12.6f, 18.4f);
    p.lineTo (9.9f, 12.2f);
    p.lineTo (15.4f, 12.2f);
    p.closeSubPath();
    return p;
}

// Select: the arrow over a dashed marquee.
Glyph24 selectGlyph()
{
    juce::Path dashes;
    const float dash[] = { 2.0f, 2.0f };
    juce::Path box;
    box.addRectangle (8.0f, 8.0f, 14.0f, 14.0f);
    juce::PathStrokeType (1.4f).createDashedStroke (dashes, box, dash, 2);
    return { { dashes, Role::accent }, { arrow(), Role::body } };
}

// Cut: scissors whose blades meet at (2, 4), the handles' rings at the lower right.
Glyph24 cutGlyph()
{
    const juce::Point<float> pivot (12.0f, 12.0f);
    auto blade = [&] (juce::Point<float> tip)
    {
        const auto d = (pivot - tip) / pivot.getDistanceFrom (tip);
        const juce::Point<float> n (-d.y * 2.0f, d.x * 2.0f);
        const auto base = pivot + d * 1.5f;
        juce::Path p;
        p.addTriangle (tip, base + n, base - n);
        return p;
    };
    return { { line (12.0f, 12.0f, 16.2f, 19.0f, 2.0f), Role::body }, { line (12.0f, 12.0f, 19.0f, 16.2f, 2.0f), Role::body },
             { ring (16.8f, 20.0f, 2.8f, 1.8f), Role::body }, { ring (20.0f, 16.8f, 2.8f, 1.8f), Role::body },
             { blade ({ 2.0f, 4.0f }), Role::body }, { blade ({ 4.2f, 2.0f }), Role::body },
             { disc (12.0f, 12.0f, 1.0f), Role::dark } };
}

// Brush: the bristles' tip at (10, 8), the handle running down to the lower right.
Glyph24 brushGlyph()
{
    const float a = juce::MathConstants<float>::pi / 4.0f;
    juce::Path bristles, ferrule, handle, dab;
    bristles.startNewSubPath (0.0f, 0.0f);
    bristles.quadraticTo (2.0f, -2.8f, 6.0f, -2.6f);
    bristles.lineTo (6.0f, 2.6f);
    bristles.quadraticTo (2.0f, 2.8f, 0.0f, 0.0f);
    bristles.closeSubPath();
    ferrule.addRectangle (6.0f, -2.4f, 3.0f, 4.8f);
    handle.startNewSubPath (9.0f, -1.6f);
    handle.lineTo (16.0f, -1.1f);
    handle.quadraticTo (17.5f, 0.0f, 16.0f, 1.1f);
    handle.lineTo (9.0f, 1.6f);
    handle.closeSubPath();
    juce::Path paint;
    paint.startNewSubPath (1.5f, 17.0f);
    paint.cubicTo (4.0f, 12.0f, 6.0f, 16.0f, 8.5f, 10.5f);
    dab = stroked (paint, 2.2f);
    return { { dab, Role::accent }, { along (handle, a, 10, 8), Role::body }, { along (ferrule, a, 10, 8), Role::dark },
             { along (bristles, a, 10, 8), Role::accent } };
}

// Stamp: knob, neck, block and base plate, on a 24 x 27 design.
Glyph24 stampGlyph()
{
    juce::Path neck, block, plate, ink;
    neck.addRectangle (10.0f, 8.0f, 4.0f, 6.5f);
    block.addRoundedRectangle (4.0f, 14.0f, 16.0f, 6.0f, 1.5f);
    plate.addRectangle (2.5f, 20.0f, 19.0f, 3.0f);
    ink.addRoundedRectangle (4.0f, 24.5f, 16.0f, 1.8f, 0.9f);
    return { { disc (12.0f, 5.0f, 4.0f), Role::body }, { neck, Role::body }, { block, Role::body },
             { plate, Role::dark }, { ink, Role::accent } };
}

// Perform: a live take, a record dot over a sliding pitch line.
Glyph24 performGlyph()
{
    juce::Path take;
    take.startNewSubPath (2.5f, 18.0f);
    take.cubicTo (7.0f, 10.0f, 10.0f, 22.0f, 14.0f, 15.0f);
    take.cubicTo (16.5f, 10.5f, 19.0f, 13.0f, 21.5f, 11.0f);
    return { { stroked (take, 2.2f), Role::body }, { disc (7.0f, 6.5f, 3.6f), Role::accent } };
}

// Eraser: a block leaning at 55 degrees, its working edge centred on (9, 2).
Glyph24 eraseGlyph()
{
    const float a = juce::degreesToRadians (55.0f);
    juce::Path rubber, sleeve;
    rubber.addRoundedRectangle (0.0f, -3.5f, 6.0f, 7.0f, 1.0f);
    sleeve.addRoundedRectangle (6.0f, -3.5f, 10.0f, 7.0f, 1.0f);
    return { { along (sleeve, a, 9, 2), Role::body }, { along (rubber, a, 9, 2), Role::accent } };
}

// Grab: a hand with its index fingertip at (9, 2.25).
Glyph24 grabGlyph()
{
    juce::Path palm;
    palm.addRoundedRectangle (6.0f, 9.5f, 13.5f, 11.5f, 4.0f);
    return { { line (4.0f, 15.5f, 7.5f, 13.0f, 3.2f), Role::body },
             { line (9.0f, 3.85f, 9.0f, 12.0f, 3.2f), Role::body },
             { line (12.4f, 3.4f, 12.4f, 12.0f, 3.2f), Role::body },
             { line (15.8f, 4.6f, 15.8f, 12.0f, 3.2f), Role::body },
             { line (18.4f, 7.4f, 18.4f, 13.0f, 2.6f), Role::body },
             { palm, Role::body } };
}

// Trim: a bar with arrows out to either side, centred on (12, 12).
Glyph24 trimGlyph()
{
    juce::Path heads;
    heads.addTriangle (1.5f, 12.0f, 6.0f, 8.5f, 6.0f, 15.5f);
    heads.addTriangle (22.5f, 12.0f, 18.0f, 8.5f, 18.0f, 15.5f);
    juce::Path bar;
    bar.addRectangle (11.0f, 4.0f, 2.0f, 16.0f);
    return { { line (5.0f, 12.0f, 19.0f, 12.0f, 2.2f), Role::body }, { heads, Role::body }, { bar, Role::body } };
}

// Stamp cursor: the arrow, and a small stamp beside its point.
Glyph24 stampCursorGlyph()
{
    Glyph24 parts;
    for (auto& part : stampGlyph())
    {
        part.path.applyTransform (juce::AffineTransform::scale (0.5f).translated (11.0f, 10.0f));
        parts.push_back (part);
    }
    parts.push_back ({ arrow(), Role::body });
    return parts;
}

juce::Colour roleColour (const Style& style, Role role)
{
    switch (role)
    {
        case Role::accent: return style.accent;
        case Role::dark: return style.dark;
        case Role::body: break;
    }
    return style.body;
}

void drawGlyph (juce::Graphics& g, const Glyph24& parts, const Style& style, const juce::AffineTransform& toPicture)
{
    if (style.rimmed)
    {
        // The rim goes under every part at once, so parts that touch share one outline.
        g.setColour (style.rim);
        for (const auto& part : parts)
        {
            juce::Path rim;
            juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
                .createStrokedPath (rim, part.path);
            g.fillPath (rim, toPicture);
        }
    }

    for (const auto& part : parts)
    {
        g.setColour (roleColour (style, part.role));
        g.fillPath (part.path, toPicture);
    }
}

juce::Image render (int width, int height, float designWidth, float designHeight, const Glyph24& parts, const Style& style)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    drawGlyph (g, parts, style,
               juce::AffineTransform::scale ((float) width / designWidth, (float) height / designHeight));
    return image;
}

// A picture made once and kept under its hash code in the framework's image cache.
juce::Image cached (juce::int64 hash, const std::function<juce::Image()>& make)
{
    auto image = juce::ImageCache::getFromHashCode (hash);
    if (! image.isValid())
    {
        image = make();
        juce::ImageCache::addImageToCache (image, hash);
    }
    return image;
}

// Hash codes of the generated pictures: "KtPic" and a serial.
constexpr juce::int64 hashBase = 0x4b74506963000000LL;

juce::Image picture64 (int serial, Glyph24 (*glyph)())
{
    return cached (hashBase + serial, [glyph] { return render (64, 64, 24.0f, 24.0f, glyph(), rimmedStyle); });
}

Glyph24 (*const toolGlyphs[])() = { pencilGlyph, pointGlyph, selectGlyph, cutGlyph, brushGlyph, stampGlyph, performGlyph };
} // namespace

juce::Image getToolPicture (int tool)
{
    if (tool < pencil || tool > brush)
        return {};
    return picture64 (tool, toolGlyphs[tool]);
}

juce::Image getStampStatusPicture()
{
    return cached (hashBase + 0x10, [] { return render (49, 55, 24.0f, 27.0f, stampGlyph(), rimmedStyle); });
}

juce::Image makeCameraStatusPicture (juce::Colour lensColour)
{
    juce::Image image (juce::Image::ARGB, 32, 32, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (3.0f, 9.0f, 22.0f, 15.0f, 3.0f);
    g.setColour (lensColour);
    g.fillEllipse (9.0f, 11.5f, 11.0f, 11.0f);
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.drawEllipse (9.0f, 11.5f, 11.0f, 11.0f, 1.5f);
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (11.0f, 6.0f, 8.0f, 5.0f, 2.0f);
    return image;
}

juce::Image getEraseCursorPicture() { return picture64 (0x20, eraseGlyph); }
juce::Image getGrabCursorPicture() { return picture64 (0x21, grabGlyph); }
juce::Image getTrimCursorPicture() { return picture64 (0x22, trimGlyph); }
juce::Image getStampCursorPicture() { return picture64 (0x23, stampCursorGlyph); }
juce::Image getSelectCursorPicture()
{
    return picture64 (0x24, [] { return Glyph24 { { arrow(), Role::body } }; });
}

juce::Image makeMoveCursorPicture()
{
    juce::Image image (juce::Image::ARGB, 24, 24, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    const juce::PathStrokeType stroke (1.5f);

    juce::Path cross;
    cross.startNewSubPath (12.0f, 4.0f);
    cross.lineTo (12.0f, 20.0f);
    cross.startNewSubPath (4.0f, 12.0f);
    cross.lineTo (20.0f, 12.0f);

    // Each end gets a head of two 3-pixel strokes, bent back towards the centre.
    const juce::Point<float> ends[] = { { 12, 4 }, { 12, 20 }, { 4, 12 }, { 20, 12 } };
    for (auto end : ends)
    {
        const auto inward = (juce::Point<float> (12.0f, 12.0f) - end) / 8.0f * 3.0f;
        const juce::Point<float> side (-inward.y, inward.x);
        cross.startNewSubPath (end);
        cross.lineTo (end + inward + side);
        cross.startNewSubPath (end);
        cross.lineTo (end + inward - side);
    }
    g.strokePath (cross, stroke);
    return image;
}

juce::Image getToolButtonPicture (int tool, bool active)
{
    if (tool < pencil || tool > perform)
        return {};

    return cached (hashBase + 0x40 + tool * 2 + (active ? 1 : 0), [tool, active]
    {
        juce::Image image (juce::Image::ARGB, toolButtonWidth, toolButtonHeight, true);
        juce::Graphics g (image);

        Style style { juce::Colour (0xff94a3b8), juce::Colour (0xffcbd5e1), juce::Colour (0xff64748b), {}, false };
        if (active)
        {
            g.setColour (juce::Colour (0xffe2e8f0));
            g.fillRoundedRectangle (2.5f, 2.0f, 30.0f, 28.0f, 6.0f);
            g.setColour (juce::Colour (0x66ffffff));
            g.drawRoundedRectangle (2.5f, 2.0f, 30.0f, 28.0f, 6.0f, 1.0f);
            style = { juce::Colour (0xff0f172a), juce::Colour (0xffdb2777), juce::Colour (0xff334155), {}, false };
        }

        // The stamp's design is taller than wide; every glyph is fitted into the plate's middle.
        const float designHeight = tool == stamp ? 27.0f : 24.0f;
        const float scale = 20.0f / designHeight;
        const float left = ((float) toolButtonWidth - 24.0f * scale) / 2.0f;
        const float top = ((float) toolButtonHeight - designHeight * scale) / 2.0f;
        drawGlyph (g, toolGlyphs[tool](), style, juce::AffineTransform::scale (scale).translated (left, top));
        return image;
    });
}

juce::MouseCursor makeCursor (const juce::Image& picture, int hotSpotX, int hotSpotY)
{
    if (! picture.isValid())
        return juce::MouseCursor::NormalCursor;
    const auto small = picture.getWidth() == 24 && picture.getHeight() == 24
                           ? picture
                           : picture.rescaled (24, 24, juce::Graphics::highResamplingQuality);
    return juce::MouseCursor (small, hotSpotX, hotSpotY);
}
} // namespace ToolPictures
