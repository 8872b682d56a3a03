/*
 * Checks that text faces wrapped with a symbol fallback draw symbols they lack, while ordinary
 * text keeps the layout of the bare face. The tests build up from single characters to whole
 * strings, then to the application's fonts and the default look. The bare regular face serves as
 * the reference: glyph numbers, offsets and metrics of the wrapped face are compared with what it
 * returns for the same text. Positions are in units of a font height of 1, so tolerances and size
 * limits are fractions of that height.
 */
#include "tests/support/GlyphCheck.h"
#include "ui/Fonts.h"
#include "ui/SymbolFallback.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

using glyph_check::symbolsWithoutGlyph;

namespace
{
// Whether `typeface` draws `character` with a glyph of its own rather than its missing-glyph box
// (the same outline and advance as a character no face maps).
bool hasOwnGlyph (juce::Typeface& typeface, juce::juce_wchar character)
{
    // A glyph is described by its outline as text together with its advance. Offsets begin at 0
    // and have one entry more than the glyphs, so offsets[1] is the advance of the first glyph; a
    // face that returns no glyph gives no shape.
    const auto shapeOf = [&typeface] (juce::juce_wchar c) -> std::optional<std::pair<juce::String, float>>
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        typeface.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
        if (glyphs.isEmpty() || offsets.size() < 2)
            return std::nullopt;
        juce::Path path;
        typeface.getOutlineForGlyph (glyphs.getFirst(), path);
        return std::make_pair (path.toString(), offsets[1]);
    };
    const auto shape = shapeOf (character);
    // Glyph numbers alone would not do, as a missing character can still yield a glyph. Looking
    // the same as the unmapped character therefore counts as not having one.
    return shape.has_value() && shape != shapeOf (glyph_check::unmapped);
}

juce::Typeface::Ptr bareInter()
{
    // Made on the first call and kept until the program ends, so the tests share one face and the
    // font data is loaded once here.
    static const auto face = juce::Typeface::createSystemTypefaceFor (BinaryData::InterRegular_otf,
                                                                      (size_t) BinaryData::InterRegular_otfSize);
    return face;
}

// Lies above 0xffff, yet counts as one character in juce::String::length(), which the glyph counts
// below depend on.
const juce::String camera = juce::String::charToString ((juce::juce_wchar) 0x1f3a5);

// For n glyphs there are n + 1 offsets: offsets[i] is where glyph i starts, and the last one is
// the width of the whole text.
struct Positions
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
};

Positions positionsOf (juce::Typeface& face, const juce::String& text)
{
    Positions p;
    face.getGlyphPositions (text, p.glyphs, p.offsets);
    return p;
}
} // namespace

// Which characters the embedded text face has, as the font file's own character map lists
// them (fc-query of Inter-Regular.otf).
TEST (SymbolFallback, OwnGlyphsFollowTheCharacterMap)
{
    const struct
    {
        juce::juce_wchar character;
        bool inInter;
    } cases[] = {
        { 'A', true },       { 0x2014, true },  { 0x2212, true },  { 0x2713, true },  { 0x26a0, true },
        { 0x1f3a5, false },  { 0x1f517, false }, { 0x2328, false }, { 0x2715, false }, { 0x266b, false },
        { 0x25be, false },   { 0x1f3b2, false },
    };

    auto inter = bareInter();
    auto symbols = getSymbolTypeface();
    for (const auto& c : cases)
    {
        EXPECT_EQ (hasOwnGlyph (*inter, c.character), c.inInter) << std::hex << (int) c.character;
        // The symbol face must draw every row, including 'A' and the others that the text face
        // already has.
        EXPECT_TRUE (hasOwnGlyph (*symbols, c.character)) << std::hex << (int) c.character;
    }
}

TEST (SymbolFallback, BareFacePaintsTheBoxAndTheWrappedFaceTheSymbol)
{
    const auto text = camera + " Camera Settings...";

    // Without the fallback the camera is the face's missing-glyph box: the check sees it.
    EXPECT_FALSE (symbolsWithoutGlyph (juce::Font (bareInter()).withHeight (17.0f), text, bareInter()).empty());

    const auto wrapped = withSymbolFallback (bareInter());
    EXPECT_TRUE (symbolsWithoutGlyph (juce::Font (wrapped).withHeight (17.0f), text, bareInter()).empty());
}

TEST (SymbolFallback, PlainTextIsLaidOutExactlyAsByTheFaceItself)
{
    // Equality is exact, for glyph numbers as well as offsets, so plain text must reach the text
    // face unchanged. The dash 0x2014 is not ASCII but the face has it, so it must not be taken
    // for a symbol that needs the fallback.
    auto wrapped = withSymbolFallback (bareInter());
    for (const auto& text : juce::StringArray { "Camera Settings...", "AVATAR Wave", juce::String::fromUTF8 ("Tempo \xe2\x80\x94 link") })
    {
        const auto own = positionsOf (*bareInter(), text);
        const auto viaFallback = positionsOf (*wrapped, text);
        EXPECT_EQ (viaFallback.glyphs, own.glyphs) << text;
        EXPECT_EQ (viaFallback.offsets, own.offsets) << text;
        EXPECT_FLOAT_EQ (wrapped->getStringWidth (text), bareInter()->getStringWidth (text)) << text;
    }

    EXPECT_EQ (wrapped->getName(), bareInter()->getName());
    EXPECT_FLOAT_EQ (wrapped->getAscent(), bareInter()->getAscent());
    EXPECT_FLOAT_EQ (wrapped->getDescent(), bareInter()->getDescent());
}

TEST (SymbolFallback, MixedTextKeepsItsLettersAndAdvancesPastTheSymbol)
{
    auto wrapped = withSymbolFallback (bareInter());
    const auto prefix = juce::String ("ab ");
    const auto suffix = juce::String (" cd");
    const auto text = prefix + camera + camera + suffix;

    const auto mixed = positionsOf (*wrapped, text);
    // Three letters, two symbols and three letters make 8 glyphs and 9 offsets. The sizes are
    // asserted first because the indices below assume one glyph for each character.
    ASSERT_EQ (mixed.glyphs.size(), text.length());
    ASSERT_EQ (mixed.offsets.size(), text.length() + 1);

    // The letters before the symbols sit where the text face alone puts them.
    const auto before = positionsOf (*bareInter(), prefix);
    for (int i = 0; i < prefix.length(); ++i)
    {
        EXPECT_EQ (mixed.glyphs[i], before.glyphs[i]);
        EXPECT_FLOAT_EQ (mixed.offsets[i + 1], before.offsets[i + 1]);
    }

    // Each symbol takes room, the two the same; the letters after follow with their own advances.
    const int s = prefix.length();
    // With s = 3 the symbols are glyphs 3 and 4, so their widths are offsets[4] - offsets[3] and
    // offsets[5] - offsets[4].
    const auto symbolWidth = mixed.offsets[s + 1] - mixed.offsets[s];
    EXPECT_GT (symbolWidth, 0.3f);
    EXPECT_FLOAT_EQ (mixed.offsets[s + 2] - mixed.offsets[s + 1], symbolWidth);

    // The suffix laid out alone starts at 0, so the start of the mixed suffix, offsets[5], is
    // subtracted before comparing. For i = 0 that is offsets[6] - offsets[5] against
    // after.offsets[1]. The tolerance allows for rounding, as the mixed offsets are summed from a
    // different starting point.
    const auto after = positionsOf (*bareInter(), suffix);
    for (int i = 0; i < suffix.length(); ++i)
        EXPECT_NEAR (mixed.offsets[s + 3 + i] - mixed.offsets[s + 2], after.offsets[i + 1], 1.0e-5f);

    EXPECT_NEAR (wrapped->getStringWidth (text), mixed.offsets.getLast(), 1.0e-5f);

    // The symbol's outline stands on the baseline at about the height of the text.
    juce::Path outline;
    // The glyph number came from the wrapped face's own layout, so that face must also be able to
    // turn it back into the symbol's outline.
    ASSERT_TRUE (wrapped->getOutlineForGlyph (mixed.glyphs[s], outline));
    const auto bounds = outline.getBounds();
    // The y axis points down with the baseline at 0: the top of the outline is negative, and the
    // bottom may reach slightly below the descent.
    EXPECT_GT (bounds.getHeight(), 0.3f * (wrapped->getAscent() + wrapped->getDescent()));
    EXPECT_LT (bounds.getBottom(), wrapped->getDescent() + 0.05f);
    EXPECT_GT (bounds.getY(), -wrapped->getAscent() - 0.2f);
}

TEST (SymbolFallback, WrappingTwiceChangesNothing)
{
    auto wrapped = withSymbolFallback (bareInter());
    // The same object must come back, not an equal copy, so wrapping again adds no second layer. A
    // null face passes through as null.
    EXPECT_EQ (withSymbolFallback (wrapped).get(), wrapped.get());
    EXPECT_EQ (withSymbolFallback (nullptr), nullptr);
}

TEST (SymbolFallback, EmbeddedFontsDrawEverySymbol)
{
    const auto symbols = juce::String::fromUTF8 ("\xe2\x9c\x93 \xe2\x9c\x95 \xe2\x9a\xa0 \xe2\x8c\xa8 \xe2\x99\xab \xe2\x96\xbe "
                                                 "\xf0\x9f\x8e\xa5 \xf0\x9f\x94\x97 \xf0\x9f\x8e\xb2 \xe2\x80\x94 \xc2\xa2");
    const struct
    {
        const char* name;
        juce::Font font;
        const void* data;
        int size;
    } fonts[] = {
        { "regular", getRegularFont (13.0f), BinaryData::InterRegular_otf, BinaryData::InterRegular_otfSize },
        { "bold", getBoldFont (12.0f), BinaryData::InterBold_otf, BinaryData::InterBold_otfSize },
        { "toolbar", getToolbarFont (11.0f), BinaryData::InterBold_otf, BinaryData::InterBold_otfSize },
        { "display", getDisplayFont (20.0f), BinaryData::DotGothic16Regular_ttf, BinaryData::DotGothic16Regular_ttfSize },
    };

    for (const auto& f : fonts)
    {
        // The bare face is made from the same font data the wrapped font is expected to use,
        // giving the check a reference without the fallback. Bold and toolbar share one data
        // block.
        const auto letters = juce::Typeface::createSystemTypefaceFor (f.data, (size_t) f.size);
        const auto problems = symbolsWithoutGlyph (f.font, symbols, letters);
        EXPECT_TRUE (problems.empty()) << f.name << ": " << juce::StringArray (problems.data(), (int) problems.size()).joinIntoString (", ");
    }
}

TEST (SymbolFallbackLook, FacesFoundByNameDrawSymbols)
{
    // The default look belongs to the whole process and is not put back here, so tests that run
    // later in the same process find it in place.
    useSymbolFallbackLook();
    auto& look = juce::LookAndFeel::getDefaultLookAndFeel();
    ASSERT_NE (dynamic_cast<SymbolFallbackLookAndFeel*> (&look), nullptr);

    // Once in place it stays the same look.
    useSymbolFallbackLook();
    // Compares addresses: a second call must not replace the look, or references such as the one
    // held here would no longer refer to the default look.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &look);

    const auto text = camera + juce::String::fromUTF8 (" \xe2\x9c\x95 \xe2\x99\xab \xe2\x8c\xa8 \xe2\x9a\x99");
    for (const auto& font : { juce::Font (13.0f), juce::Font (14.0f, juce::Font::bold), look.getPopupMenuFont() })
    {
        // Resolves the face without going through the current look, so the reference is the plain
        // system face even though the default look now adds symbols.
        const auto letters = juce::Font::getDefaultTypefaceForFont (font);
        const auto problems = symbolsWithoutGlyph (font, text, letters);
        EXPECT_TRUE (problems.empty()) << font.toString() << ": "
                                       << juce::StringArray (problems.data(), (int) problems.size()).joinIntoString (", ");
    }
}
