/*
 * Pins down the skin table, the colours derived from it, the XML form in which a theme is saved,
 * and the embedded fonts and button palettes. Most theme tests build their own ThemeManager, so
 * selections and custom colours do not leak between them; the test of the global tints has to use
 * the shared instance and puts its selection back. Skins are addressed by index throughout, in the
 * expected table, in the selection and in the saved element, so the order of the skins is part of
 * what is tested.
 */
#include "ui/ButtonPalette.h"
#include "ui/Fonts.h"
#include "ui/ThemeManager.h"

#include <gtest/gtest.h>

namespace
{
// Colours are written as 0xAARRGGBB. The light flag is the expected answer of Skin::isLight for
// the row's background, not a value stored in the skin.
struct SkinRow
{
    const char* name;
    uint32_t background, header, accent, note, grid;
    bool light;
};

// A row's position is its skin index, which is also what a saved theme records, so moving a row
// would change which skin an existing save selects. Custom starts with the same colours as
// Default.
const SkinRow skinTable[] = {
    { "Default",      0xff0f172a, 0xff0a0f1a, 0xff22c55e, 0xff52ba63, 0xff1e293b, false },
    { "Midnight",     0xff0f172a, 0xff0a0f1a, 0xff22c55e, 0xff52ba63, 0xff1e293b, false },
    { "Obsidian",     0xff111111, 0xff0a0a0a, 0xffa78bfa, 0xff8b5cf6, 0xff222222, false },
    { "Deep Ocean",   0xff0c1929, 0xff081320, 0xff38bdf8, 0xff0ea5e9, 0xff162640, false },
    { "Ember",        0xff1a0a0a, 0xff120606, 0xfff97316, 0xffea580c, 0xff2a1515, false },
    { "Slate",        0xff1e1e2e, 0xff151520, 0xff94a3b8, 0xff64748b, 0xff2a2a3a, false },
    { "Sakura",       0xff1a0f1a, 0xff130a13, 0xfff472b6, 0xffec4899, 0xff2a1a2a, false },
    { "Monochrome",   0xfff0f0f0, 0xffdedede, 0xff222222, 0xff333333, 0xffcccccc, true },
    { "Green Screen", 0xff00b140, 0xff009930, 0xffff2222, 0xffff3333, 0xff00cc4a, true },
    { "Aero",         0xffd6eef8, 0xffe8f4fc, 0xff0094d4, 0xff00b4d8, 0xffb8dced, true },
    { "Crimson",      0xff1a0808, 0xff120404, 0xffdc2626, 0xffb91c1c, 0xff2a1010, false },
    { "Bubblegum",    0xff1f0f18, 0xff170a12, 0xfff9a8d4, 0xfff472b6, 0xff2a1525, false },
    { "Arctic",       0xff081318, 0xff050e12, 0xff22d3ee, 0xff06b6d4, 0xff0f2030, false },
    { "Custom",       0xff0f172a, 0xff0a0f1a, 0xff22c55e, 0xff52ba63, 0xff1e293b, false },
};

// Positions in skinTable; they must move along with the rows.
constexpr int monochrome = 7;
constexpr int aero = 9;
constexpr int custom = 13;
} // namespace

TEST (ThemeManager, FourteenSkinsInOrder)
{
    const ThemeManager theme;
    ASSERT_EQ (theme.getNumSkins(), 14);
    // Custom, the last skin, is the one not counted as a preset.
    EXPECT_EQ (theme.getNumPresetSkins(), 13);
    EXPECT_EQ (theme.getCurrentSkinIndex(), 0);

    for (int i = 0; i < 14; ++i)
    {
        const auto& row = skinTable[i];
        const auto& skin = theme.getSkins()[(size_t) i];
        SCOPED_TRACE (row.name);
        EXPECT_EQ (skin.name, row.name);
        EXPECT_EQ (skin.background, row.background);
        EXPECT_EQ (skin.header, row.header);
        EXPECT_EQ (skin.accent, row.accent);
        EXPECT_EQ (skin.note, row.note);
        EXPECT_EQ (skin.grid, row.grid);
        EXPECT_EQ (Skin::isLight (skin), row.light);
    }
}

TEST (ThemeManager, SelectionAndCopyStayInRange)
{
    ThemeManager theme;
    theme.setCurrentSkin (custom);
    EXPECT_EQ (theme.getCurrentSkinIndex(), custom);
    // 14 is one past the last index. An index out of range is ignored rather than clamped:
    // clamping -1 would select skin 0, but the selection stays at 13.
    theme.setCurrentSkin (14);
    EXPECT_EQ (theme.getCurrentSkinIndex(), custom);
    theme.setCurrentSkin (-1);
    EXPECT_EQ (theme.getCurrentSkinIndex(), custom);

    // Copying Custom onto itself and copying from an invalid index must both leave its colours as
    // they were.
    theme.copySkinToCustom (custom);
    theme.copySkinToCustom (14);
    theme.copySkinToCustom (-1);
    EXPECT_EQ (theme.getSkins()[(size_t) custom].background, 0xff0f172au);

    // Takes over the colours but not the name. Custom is still selected, so the current skin turns
    // light at once with Aero's background.
    theme.copySkinToCustom (aero);
    EXPECT_EQ (theme.getSkins()[(size_t) custom].name, "Custom");
    EXPECT_EQ (theme.getSkins()[(size_t) custom].accent, 0xff0094d4u);
    EXPECT_EQ (theme.getSkins()[(size_t) custom].grid, 0xffb8dcedu);
    EXPECT_TRUE (theme.isCurrentSkinLight());

    theme.setCustomColour (ThemeManager::noteRole, juce::Colour (0xff123456));
    // Roles outside the valid range are dropped. White is used because it would stand out in
    // whichever colour it landed.
    theme.setCustomColour (5, juce::Colour (0xffffffff));
    theme.setCustomColour (-1, juce::Colour (0xffffffff));
    EXPECT_EQ (theme.getSkins()[(size_t) custom].note, 0xff123456u);
    EXPECT_EQ (theme.getSkins()[(size_t) custom].background, 0xffd6eef8u);
    // Presets never change.
    EXPECT_EQ (theme.getSkins()[(size_t) aero].note, 0xff00b4d8u);
}

TEST (ThemeManager, DerivedColoursFollowLightAndDarkSkins)
{
    // brighter(a): c -> 255 - (255 - c) / (1 + a); darker(a): c -> c / (1 + a); truncated.
    const struct
    {
        // A pointer to a member function, so that each row can name the getter it checks; it is
        // called below through .* on the row's own manager.
        int skin;
        juce::Colour (ThemeManager::*colour)() const;
        uint32_t expected;
        const char* what;
    } cases[] = {
        { 0, &ThemeManager::getPanelColour, 0xff202839, "Default panel" },
        { 0, &ThemeManager::getControlColour, 0xff333a4a, "Default control" },
        { 0, &ThemeManager::getBorderColour, 0xff242c3d, "Default border" },
        { 0, &ThemeManager::getHeaderHoverColour, 0xff1c202a, "Default hovered header" },
        { 0, &ThemeManager::getTextColour, 0xfff1f5f9, "Default text" },
        { 0, &ThemeManager::getSecondaryTextColour, 0xffb0bec5, "Default secondary text" },
        { 0, &ThemeManager::getDimTextColour, 0xff8896a4, "Default dim text" },
        { monochrome, &ThemeManager::getPanelColour, 0xffdedede, "Monochrome panel" },
        { monochrome, &ThemeManager::getBorderColour, 0xffd6d6d6, "Monochrome border" },
        { monochrome, &ThemeManager::getRecessedColour, 0xffe4e4e4, "Monochrome recessed" },
        { monochrome, &ThemeManager::getTextColour, 0xff111111, "Monochrome text" },
        { aero, &ThemeManager::getSecondaryTextColour, 0xff555555, "Aero secondary text" },
        { aero, &ThemeManager::getDimTextColour, 0xff777777, "Aero dim text" },
        { aero, &ThemeManager::getAccentColour, 0xff0094d4, "Aero accent" },
    };

    for (const auto& c : cases)
    {
        // A new manager for each row, so no row depends on the skin chosen by the one before.
        ThemeManager theme;
        theme.setCurrentSkin (c.skin);
        EXPECT_EQ ((theme.*c.colour)().getARGB(), c.expected) << c.what;
    }
}

TEST (ThemeManager, LightnessIsDecidedByTheBrightestChannel)
{
    // The limit lies between 0x7f (127 / 255 = 0.498) and 0x80 (128 / 255 = 0.502), and it is
    // applied to the largest of red, green and blue. An average would call 0xff800000 dark.
    const struct
    {
        uint32_t background;
        bool light;
    } cases[] = {
        { 0xff7f7f7f, false },
        { 0xff800000, true },   // one channel above half is enough
        { 0xff00007f, false },
        { 0x00ffffff, true },   // alpha plays no part
    };

    for (const auto& c : cases)
    {
        Skin skin;
        skin.background = c.background;
        EXPECT_EQ (Skin::isLight (skin), c.light) << std::hex << c.background;
    }
}

TEST (ThemeManager, GlobalTintsUseTheCurrentSkin)
{
    // The free theme...Colour and theme...Tint functions take no manager, so the skin has to be
    // set on the shared instance.
    auto& theme = ThemeManager::getInstance();
    const auto previous = theme.getCurrentSkinIndex();
    theme.setCurrentSkin (monochrome);

    EXPECT_EQ (themeBackgroundColour().getARGB(), 0xfff0f0f0u);
    EXPECT_EQ (themeNoteColour().getARGB(), 0xff333333u);
    // Grid 0xcc brighter(0.15): 255 - 51 / 1.15 = 210.6.
    EXPECT_EQ (themeGridTint().getARGB(), 0xffd2d2d2u);
    // Background 0xf0 brighter(0.08): 255 - 15 / 1.08 = 241.1.
    EXPECT_EQ (themeBackgroundTint().getARGB(), 0xfff1f1f1u);
    // 242 is what 95% of 255 (242.25) gives. The strong tint must also be brighter than the
    // ordinary one; the note colour is grey here, so comparing one channel is enough.
    EXPECT_EQ (themeNoteTintStrong().getAlpha(), 242);
    EXPECT_GT (themeNoteTintStrong().getRed(), themeNoteTint().getRed());

    // Reached even if a check above fails, because EXPECT does not leave the test; an ASSERT added
    // in between could skip this and leave Monochrome selected for other tests.
    theme.setCurrentSkin (previous);
}

//==============================================================================
TEST (ThemeManagerXml, ElementAtStart)
{
    const ThemeManager theme;
    const auto xml = theme.createXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Theme");
    EXPECT_EQ (xml->getStringAttribute ("skinIndex"), "0");
    // Colours are saved as signed 32-bit decimals: 0xff0f172a is 4279179050 unsigned, and
    // subtracting 2^32 gives -15788246.
    EXPECT_EQ (xml->getStringAttribute ("customBg"), "-15788246");

    const juce::StringArray expectedOrder { "skinIndex", "customBg", "customHeader", "customAccent", "customNote", "customGrid" };
    // The count is asserted too, so an added attribute fails the test even when the first six keep
    // their order.
    ASSERT_EQ (xml->getNumAttributes(), expectedOrder.size());
    for (int i = 0; i < expectedOrder.size(); ++i)
        EXPECT_EQ (xml->getAttributeName (i), expectedOrder[i]);
}

TEST (ThemeManagerXml, CustomThemeRoundTripsThroughText)
{
    ThemeManager theme;
    theme.setCurrentSkin (custom);
    theme.setCustomColour (ThemeManager::backgroundRole, juce::Colour (0xff102030));
    // The values cover the awkward cases of the signed form: partial alpha, plain 0, which must
    // not be mistaken for a missing attribute, and 0xffffffff, which is written as -1.
    theme.setCustomColour (ThemeManager::headerRole, juce::Colour (0x80405060));
    theme.setCustomColour (ThemeManager::accentRole, juce::Colour (0xffff0000));
    theme.setCustomColour (ThemeManager::noteRole, juce::Colour (0x00000000));
    theme.setCustomColour (ThemeManager::gridRole, juce::Colour (0xffffffff));

    const auto xml = theme.createXml();
    EXPECT_EQ (xml->getIntAttribute ("skinIndex"), 13);
    EXPECT_EQ (xml->getStringAttribute ("customGrid"), "-1");

    // Goes through text and a new parse, so the values must survive as written characters and not
    // just inside the element in memory.
    const auto text = xml->toString();
    const auto reparsed = juce::parseXML (text);
    ASSERT_NE (reparsed, nullptr);

    // Starts with the default Custom colours, which differ from all five set above, so a colour
    // that was not restored shows up.
    ThemeManager restored;
    restored.restoreFromXml (*reparsed);
    EXPECT_EQ (restored.getCurrentSkinIndex(), custom);
    const auto& a = theme.getSkins()[(size_t) custom];
    const auto& b = restored.getSkins()[(size_t) custom];
    EXPECT_EQ (b.background, a.background);
    EXPECT_EQ (b.header, a.header);
    EXPECT_EQ (b.accent, a.accent);
    EXPECT_EQ (b.note, a.note);
    EXPECT_EQ (b.grid, a.grid);
    EXPECT_EQ (b.name, "Custom");
}

TEST (ThemeManagerXml, RestoreRules)
{
    // A missing skinIndex selects skin 0, while one out of range keeps the current selection. A
    // customBg is read whatever skin is selected, and colours absent beside it keep their values.
    // The last row gives 0xff0000ff as the unsigned decimal 4278190335, so both signed and
    // unsigned forms are accepted, and its header 255 keeps alpha 0.
    const struct
    {
        const char* xml;
        int expectedIndex;
        uint32_t expectedBackground;
        uint32_t expectedHeader;
    } cases[] = {
        { R"(<Theme/>)", 0, 0xff0f172a, 0xff0a0f1a },
        { R"(<Theme skinIndex="14"/>)", 5, 0xff0f172a, 0xff0a0f1a },
        { R"(<Theme skinIndex="-1"/>)", 5, 0xff0f172a, 0xff0a0f1a },
        { R"(<Theme skinIndex="9"/>)", 9, 0xff0f172a, 0xff0a0f1a },
        // Without "customBg" the Custom skin is not touched, even when other colours are there.
        { R"(<Theme skinIndex="13" customHeader="-1"/>)", 13, 0xff0f172a, 0xff0a0f1a },
        { R"(<Theme customBg="-16777216"/>)", 0, 0xff000000, 0xff0a0f1a },
        { R"(<Theme customBg="4278190335" customHeader="255"/>)", 0, 0xff0000ff, 0x000000ff },
    };

    for (const auto& c : cases)
    {
        ThemeManager theme;
        // Starting from 5 rather than 0 tells "reset to 0" apart from "left alone" in the expected
        // index.
        theme.setCurrentSkin (5);
        const auto xml = juce::parseXML (c.xml);
        ASSERT_NE (xml, nullptr);
        theme.restoreFromXml (*xml);
        EXPECT_EQ (theme.getCurrentSkinIndex(), c.expectedIndex) << c.xml;
        EXPECT_EQ (theme.getSkins()[(size_t) custom].background, c.expectedBackground) << c.xml;
        EXPECT_EQ (theme.getSkins()[(size_t) custom].header, c.expectedHeader) << c.xml;
        // No row carries an accent, so it must stay at its default even where the other Custom
        // colours are replaced.
        EXPECT_EQ (theme.getSkins()[(size_t) custom].accent, 0xff22c55eu) << c.xml;
    }
}

//==============================================================================
TEST (Fonts, ComeFromTheEmbeddedTypefaces)
{
    const struct
    {
        juce::Font (*make) (float);
        const char* what;
    } cases[] = {
        { getRegularFont, "regular" },
        { getBoldFont, "bold" },
        { getToolbarFont, "toolbar" },
        { getDisplayFont, "display" },
    };

    for (const auto& c : cases)
    {
        const auto font = c.make (14.0f);
        SCOPED_TRACE (c.what);
        // Asserted rather than expected, because the next line dereferences the pointer.
        ASSERT_NE (font.getTypefacePtr(), nullptr);
        EXPECT_TRUE (font.getTypefacePtr()->getName().isNotEmpty());
        EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.0f);
        EXPECT_GT (font.getStringWidthFloat ("Kestrelune 0.9.7.1"), 0.0f);
        // Every call shares the typeface made on the first one.
        EXPECT_EQ (c.make (20.0f).getTypefacePtr(), font.getTypefacePtr());
    }

    EXPECT_TRUE (getRegularFont (12.0f).getTypefacePtr()->getName().contains ("Inter"));
    // The two must be separate typeface objects, although the symbol tests check both against the
    // same bold font data.
    EXPECT_NE (getToolbarFont (12.0f).getTypefacePtr(), getBoldFont (12.0f).getTypefacePtr());
    EXPECT_GT (getBoldFont (12.0f).getStringWidthFloat ("Kestrelune"),
               getRegularFont (12.0f).getStringWidthFloat ("Kestrelune"));
}

TEST (ButtonPalette, GreenAndRedSets)
{
    // In each set the outline keeps one RGB value, and highlighting raises its alpha from 0x66
    // (40%) to 0xa6 (65%).
    const struct
    {
        ButtonPalette palette;
        uint32_t bevel, outline, outlineHighlighted;
    } cases[] = {
        { makeGreenButtonPalette(), 0xff2c864d, 0x664ade80, 0xa64ade80 },
        { makeRedButtonPalette(), 0xff902929, 0x66ef4444, 0xa6ef4444 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.palette.border.getARGB(), c.bevel);
        EXPECT_EQ (c.palette.glow.getARGB(), c.outline);
        EXPECT_EQ (c.palette.glowHighlighted.getARGB(), c.outlineHighlighted);
        EXPECT_EQ (c.palette.text.getARGB(), 0xffe2e8f0u);
        EXPECT_EQ (c.palette.textHighlighted.getARGB(), 0xffe2e8f0u);
        // The top of the face carries more of the signal colour than the bottom, and both
        // are mixed with the opaque slate face.
        EXPECT_GT (c.palette.faceTop.getAlpha(), 0x4c);
        EXPECT_GT (c.palette.faceBottom.getAlpha(), 0x26);
    }

    const auto green = makeGreenButtonPalette();
    // Compares the channel that carries the signal: green in one set, red in the other.
    EXPECT_GT (green.faceTop.getGreen(), green.faceBottom.getGreen());
    const auto red = makeRedButtonPalette();
    EXPECT_GT (red.faceTop.getRed(), red.faceBottom.getRed());
}
