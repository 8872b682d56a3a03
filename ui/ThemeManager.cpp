/*
 * Holds the skins and the current choice, and derives the interface colours from the current
 * skin's few base colours. The last skin is the editable one; its colours and the chosen index
 * travel with the document as XML, through callbacks registered on first access to the instance.
 * Derived colours are computed at each call, so a change of skin shows at the next paint that asks
 * for them.
 */
#include "ui/ThemeManager.h"

#include "engine/DocumentTheme.h"

namespace
{
// Documents store a skin by its position here, so inserting or reordering entries changes what
// saved ones select. The custom skin must stay last.
const std::vector<Skin>& presetSkins()
{
    static const std::vector<Skin> skins {
        { "Default",      0xff0f172a, 0xff0a0f1a, 0xff22c55e, 0xff52ba63, 0xff1e293b },
        { "Midnight",     0xff0f172a, 0xff0a0f1a, 0xff22c55e, 0xff52ba63, 0xff1e293b },
        { "Obsidian",     0xff111111, 0xff0a0a0a, 0xffa78bfa, 0xff8b5cf6, 0xff222222 },
        { "Deep Ocean",   0xff0c1929, 0xff081320, 0xff38bdf8, 0xff0ea5e9, 0xff162640 },
        { "Ember",        0xff1a0a0a, 0xff120606, 0xfff97316, 0xffea580c, 0xff2a1515 },
        { "Slate",        0xff1e1e2e, 0xff151520, 0xff94a3b8, 0xff64748b, 0xff2a2a3a },
        { "Sakura",       0xff1a0f1a, 0xff130a13, 0xfff472b6, 0xffec4899, 0xff2a1a2a },
        { "Monochrome",   0xfff0f0f0, 0xffdedede, 0xff222222, 0xff333333, 0xffcccccc },
        { "Green Screen", 0xff00b140, 0xff009930, 0xffff2222, 0xffff3333, 0xff00cc4a },
        { "Aero",         0xffd6eef8, 0xffe8f4fc, 0xff0094d4, 0xff00b4d8, 0xffb8dced },
        { "Crimson",      0xff1a0808, 0xff120404, 0xffdc2626, 0xffb91c1c, 0xff2a1010 },
        { "Bubblegum",    0xff1f0f18, 0xff170a12, 0xfff9a8d4, 0xfff472b6, 0xff2a1525 },
        { "Arctic",       0xff081318, 0xff050e12, 0xff22d3ee, 0xff06b6d4, 0xff0f2030 },
        { "Custom",       0xff0f172a, 0xff0a0f1a, 0xff22c55e, 0xff52ba63, 0xff1e293b },
    };
    return skins;
}

// Light skins darken their shades where dark skins brighten them.
juce::Colour shade (juce::Colour base, bool light, float brighterAmount, float darkerAmount)
{
    return light ? base.darker (darkerAmount) : base.brighter (brighterAmount);
}

// Indexed by role number when saving and restoring, so the order must match the role values. The
// names are part of the saved format.
const char* const colourAttributes[] = { "customBg", "customHeader", "customAccent", "customNote", "customGrid" };

// Gives null for an unknown role. setCustomColour checks for that, but the save and restore loops
// dereference directly, so roles 0 to 4 must each have a case.
uint32_t* roleField (Skin& skin, int role)
{
    switch (role)
    {
        case ThemeManager::backgroundRole: return &skin.background;
        case ThemeManager::headerRole:     return &skin.header;
        case ThemeManager::accentRole:     return &skin.accent;
        case ThemeManager::noteRole:       return &skin.note;
        case ThemeManager::gridRole:       return &skin.grid;
        default:                           return nullptr;
    }
}
} // namespace

bool Skin::isLight (const Skin& skin)
{
    const juce::Colour c (skin.background);
    const auto brightest = juce::jmax (c.getRed(), c.getGreen(), c.getBlue());
    // Judged by the strongest channel, not by perceived brightness: 0xff00b140 has 177, doubled
    // 354, and is light; 0xff0f172a has 42, doubled 84, and is dark. The doubling is done in int,
    // so it cannot wrap.
    return brightest * 2 > 255;
}

//==============================================================================
ThemeManager::ThemeManager()
    : skins (presetSkins())
{
}

ThemeManager& ThemeManager::getInstance()
{
    static ThemeManager instance;
    // Registers the callbacks once, after the instance exists. They call getInstance themselves,
    // so install must only store them: running one now would re-enter this initialisation.
    static const bool installed = [] { installDocumentTheme(); return true; }();
    juce::ignoreUnused (installed);
    return instance;
}

void ThemeManager::installDocumentTheme()
{
    DocumentTheme::install ([] { return getInstance().createXml(); },
                            [] (const juce::XmlElement& theme) { getInstance().restoreFromXml (theme); });
}

void ThemeManager::setCurrentSkin (int index)
{
    // An index out of range leaves the current skin as it was.
    if (index >= 0 && index < getNumSkins())
        currentIndex = index;
}

void ThemeManager::copySkinToCustom (int index)
{
    // The last index is refused as well, being the custom skin itself.
    if (index < 0 || index >= getNumSkins() - 1)
        return;

    const auto source = skins[(size_t) index];
    auto& custom = customSkin();
    // Copied field by field so that the custom skin keeps its own name.
    custom.background = source.background;
    custom.header = source.header;
    custom.accent = source.accent;
    custom.note = source.note;
    custom.grid = source.grid;
}

void ThemeManager::setCustomColour (int role, juce::Colour colour)
{
    if (auto* field = roleField (customSkin(), role))
        *field = colour.getARGB();
}

std::unique_ptr<juce::XmlElement> ThemeManager::createXml() const
{
    auto xml = std::make_unique<juce::XmlElement> ("Theme");
    xml->setAttribute ("skinIndex", (int) currentIndex);

    // A copy, because roleField needs a modifiable skin and this method is const.
    auto custom = skins.back();
    // Opaque colours do not fit a positive int and are written as negatives: 0xff0f172a becomes
    // -15788246. The cast in restoreFromXml brings back the same bits.
    for (int role = 0; role < 5; ++role)
        xml->setAttribute (colourAttributes[role], (int) *roleField (custom, role));

    return xml;
}

void ThemeManager::restoreFromXml (const juce::XmlElement& theme)
{
    // A missing index selects skin 0, while one out of range keeps the current skin.
    setCurrentSkin (theme.getIntAttribute ("skinIndex", 0));

    // The background attribute stands for the whole custom set: without it the other custom
    // colours are not read either.
    if (! theme.hasAttribute (colourAttributes[backgroundRole]))
        return;

    // Within the set, an absent attribute keeps that role's present colour.
    for (int role = 0; role < 5; ++role)
        if (theme.hasAttribute (colourAttributes[role]))
            *roleField (customSkin(), role) = (uint32_t) theme.getIntAttribute (colourAttributes[role]);
}

//==============================================================================
juce::Colour ThemeManager::getBackgroundColour() const { return juce::Colour (getCurrentSkin().background); }
juce::Colour ThemeManager::getAccentColour() const     { return juce::Colour (getCurrentSkin().accent); }
juce::Colour ThemeManager::getNoteColour() const       { return juce::Colour (getCurrentSkin().note); }
juce::Colour ThemeManager::getNoteTint() const         { return getNoteColour().brighter (0.2f); }

juce::Colour ThemeManager::getPanelColour() const
{
    // On a dark background 0x0f172a this gives 0x202839; on a light one a channel of 240 drops to
    // 222.
    return shade (getBackgroundColour(), isCurrentSkinLight(), 0.08f, 0.08f);
}

juce::Colour ThemeManager::getControlColour() const
{
    // A bigger step than the panel's, so that controls stand out from a panel.
    return shade (getBackgroundColour(), isCurrentSkinLight(), 0.18f, 0.18f);
}

juce::Colour ThemeManager::getBorderColour() const
{
    return shade (getBackgroundColour(), isCurrentSkinLight(), 0.1f, 0.12f);
}

juce::Colour ThemeManager::getRecessedColour() const
{
    // Darkens on both kinds of skin, unlike shade. The light amount is smaller because darkening
    // divides each channel, which takes more from high values: 240 loses about 11 at 0.05, 42 only
    // about 5 at 0.15.
    return getBackgroundColour().darker (isCurrentSkinLight() ? 0.05f : 0.15f);
}

juce::Colour ThemeManager::getTextColour() const
{
    // Text colours depend only on whether the skin is light, not on its other colours.
    return juce::Colour (isCurrentSkinLight() ? 0xff111111u : 0xfff1f5f9u);
}

juce::Colour ThemeManager::getSecondaryTextColour() const
{
    return juce::Colour (isCurrentSkinLight() ? 0xff555555u : 0xffb0bec5u);
}

juce::Colour ThemeManager::getDimTextColour() const
{
    return juce::Colour (isCurrentSkinLight() ? 0xff777777u : 0xff8896a4u);
}

juce::Colour ThemeManager::getHeaderHoverColour() const
{
    // Brightens on light skins too.
    return juce::Colour (getCurrentSkin().header).brighter (0.08f);
}

//==============================================================================
juce::Colour themeBackgroundColour() { return ThemeManager::getInstance().getBackgroundColour(); }
juce::Colour themeNoteColour()       { return ThemeManager::getInstance().getNoteColour(); }
juce::Colour themeNoteTint()         { return ThemeManager::getInstance().getNoteTint(); }

juce::Colour themeNoteTintStrong()
{
    // Stronger than themeNoteTint (0.5 against 0.2) and slightly translucent.
    return themeNoteColour().brighter (0.5f).withAlpha (0.95f);
}

juce::Colour themeBackgroundTint()
{
    return themeBackgroundColour().brighter (0.08f);
}

juce::Colour themeBackgroundTintSaturated()
{
    return themeBackgroundColour().brighter (0.06f).withMultipliedSaturation (1.1f);
}

juce::Colour themeGridTint()
{
    // Grid tints brighten whatever the skin, without the light and dark switch that panels use.
    return juce::Colour (ThemeManager::getInstance().getCurrentSkin().grid).brighter (0.15f);
}

juce::Colour themeGridTintStrong()
{
    return juce::Colour (ThemeManager::getInstance().getCurrentSkin().grid).brighter (0.35f);
}
