#include "EditorTestSupport.h"

#include "ui/Fonts.h"
#include "editor/MainMenu.h"
#include "tests/support/GlyphCheck.h"
#include "ui/SymbolFallback.h"

#include "BinaryData.h"

using editor_test::EditorFixture;
using glyph_check::symbolsWithoutGlyph;

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

juce::String joined (const std::vector<juce::String>& problems)
{
    return juce::StringArray (problems.data(), (int) problems.size()).joinIntoString (", ");
}

// The faces the program draws texts with, and the face each one draws its letters with.
enum class Face
{
    regular,     // getRegularFont
    bold,        // getBoldFont
    plain,       // the framework's default typeface
    plainBold,   // the default typeface, bold
    menu,        // the look's popup-menu font
};

juce::Font fontFor (Face face, float height)
{
    switch (face)
    {
        case Face::regular: return getRegularFont (height);
        case Face::bold: return getBoldFont (height);
        case Face::plain: return juce::Font (height);
        case Face::plainBold: return juce::Font (height, juce::Font::bold);
        case Face::menu: return juce::LookAndFeel::getDefaultLookAndFeel().getPopupMenuFont();
    }
    return {};
}

juce::Typeface::Ptr letterFaceOf (Face face, const juce::Font& font)
{
    switch (face)
    {
        case Face::regular:
            return juce::Typeface::createSystemTypefaceFor (BinaryData::InterRegular_otf, (size_t) BinaryData::InterRegular_otfSize);
        case Face::bold:
            return juce::Typeface::createSystemTypefaceFor (BinaryData::InterBold_otf, (size_t) BinaryData::InterBold_otfSize);
        case Face::plain:
        case Face::plainBold:
        case Face::menu:
            break;
    }
    return juce::Font::getDefaultTypefaceForFont (font);
}

// The editor's look is in place whenever an editor has been opened.
class SymbolTexts : public EditorFixture
{
};
} // namespace

// Every text of the program that carries a symbol, in the face and size it is drawn with.
TEST_F (SymbolTexts, EverySymbolHasAGlyph)
{
    const struct
    {
        juce::String text;
        Face face;
        float height;
    } texts[] = {
        { utf8 ("\xe2\x9a\xa0  MPE Compatibility"), Face::bold, 17.0f },
        { utf8 ("\xe2\x9a\xa0  Some Shortcuts disabled \xe2\x80\x94 Computer Keyboard active  \xe2\x9a\xa0"), Face::bold, 11.0f },
        { utf8 ("\xf0\x9f\x94\x97"), Face::bold, 13.0f },                            // link button
        { utf8 ("\xf0\x9f\x94\x97  Kestrelune Link"), Face::bold, 14.0f },          // link panel title
        { utf8 ("\xf0\x9f\x8e\xa5  Camera Settings"), Face::bold, 16.0f },          // camera panel title
        { utf8 ("\xe2\x8c\xa8  Customize Shortcuts"), Face::bold, 12.0f },
        { utf8 ("\xe2\x9c\x95"), Face::bold, 18.0f },                               // close marks
        { utf8 ("\xe2\x9c\x95"), Face::bold, 16.0f },
        { utf8 ("\xe2\x9c\x95"), Face::bold, 13.0f },
        { utf8 ("\xe2\x9c\x93"), Face::bold, 9.0f },                                // check boxes
        { utf8 ("\xe2\x9c\x93"), Face::bold, 8.5f },
        { utf8 ("\xe2\x9c\x93"), Face::bold, 14.0f },
        { utf8 ("Synth  \xe2\x96\xbe"), Face::bold, 12.0f },                         // synth tab
        { utf8 ("\xe2\x96\xb8"), Face::bold, 11.0f },                               // append marker
        { utf8 ("Expression \xe2\x96\xb2 \xe2\x96\xbc"), Face::regular, 11.0f },
        { utf8 ("\xe2\x97\x80 LP \xe2\x96\xb6"), Face::bold, 12.0f },               // filter type arrows
        { utf8 ("\xe2\x88\x92 +"), Face::regular, 13.0f },                          // tempo steps
        { utf8 ("\xe2\x88\x92"), Face::bold, 14.0f },                               // octave down
        { utf8 ("\xc3\x97"), Face::bold, 9.0f },                                    // delete a design
        { utf8 ("\xc2\xb1" "48"), Face::regular, 11.0f },                           // bend ranges
        { utf8 ("C5 +12\xc2\xa2"), Face::bold, 11.0f },                             // pitch labels
        { utf8 ("Arps \xe2\x80\xba Up"), Face::bold, 11.0f },                       // stamp prefix
        { utf8 ("\xe2\x99\xab"), Face::plain, 13.0f },                              // status line icon
        { utf8 ("\xf0\x9f\x8e\xb2 Random"), Face::plain, 15.0f },                   // preset box
        { utf8 ("\xf0\x9f\x8e\xb2 Random"), Face::menu, 0.0f },
        { utf8 ("\xe2\x9c\x93 Kestrelune Synth (WIP)"), Face::menu, 0.0f },
        { utf8 ("\xe2\x9a\x99"), Face::plain, 15.0f },                              // plug-in settings button
        { utf8 ("\xc3\x97"), Face::plain, 15.0f },                                  // clear a parameter slot
        { utf8 ("\xe2\x80\xa2 The file may be corrupted or incomplete"), Face::plain, 15.0f },
        { utf8 ("Metronome \xe2\x80\x94 click to toggle click track during playback"), Face::plain, 13.0f },
        { utf8 ("Status: ARMED \xe2\x80\x94 play your controller to record"), Face::plainBold, 13.0f },
    };

    for (const auto& t : texts)
    {
        const auto font = fontFor (t.face, t.height);
        const auto problems = symbolsWithoutGlyph (font, t.text, letterFaceOf (t.face, font));
        EXPECT_TRUE (problems.empty()) << t.text << ": " << joined (problems);
    }
}

TEST_F (SymbolTexts, FileMenuItemsHaveTheirSymbols)
{
    MainMenu::State state;
    state.oscilloscopeVisible = true; // both check marks shown
    state.recordMpe = true;

    const auto font = fontFor (Face::menu, 0.0f);
    int withSymbol = 0;
    for (const auto& item : MainMenu::getItems (state))
    {
        const bool beyondAscii = item.text.getNumBytesAsUTF8() != (size_t) item.text.length();
        if (beyondAscii)
        {
            ++withSymbol;
            const auto problems = symbolsWithoutGlyph (font, item.text, letterFaceOf (Face::menu, font));
            EXPECT_TRUE (problems.empty()) << item.text << ": " << joined (problems);
        }
    }
    EXPECT_GE (withSymbol, 3); // the camera and the two check marks
}

// The menu window paints its items through the look: the camera item must differ from the same
// item with a character no face has (which is the missing-glyph box the camera used to be).
TEST_F (SymbolTexts, PaintedCameraItemIsNotTheMissingGlyphBox)
{
    auto& look = editor->getLookAndFeel();
    const juce::Rectangle<int> area (0, 0, 260, 24);

    auto paintItem = [&] (const juce::String& text)
    {
        juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        juce::Graphics g (image);
        look.drawPopupMenuItem (g, area, false, true, false, false, false, text, {}, nullptr, nullptr);
        return image;
    };

    const auto camera = utf8 ("\xf0\x9f\x8e\xa5 Camera Settings...");
    const auto box = juce::String::charToString (glyph_check::unmapped) + " Camera Settings...";
    EXPECT_FALSE (glyph_check::samePixels (paintItem (camera), paintItem (box)));
}
