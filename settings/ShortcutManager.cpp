/*
 * Turns typed characters into piano-roll commands and held modifier keys into click actions, and
 * converts changed assignments to and from JSON. The constructor fills `bindings` from the table
 * below and copies it to `defaults`, which isDefault() later compares against to decide what
 * createShortcutsJson() writes. Loading overlays the stored entries on the current state, so it
 * restores a saved state only when it starts from the defaults. The key setters, the JSON reader
 * and the comparisons lower-case their characters, and 0 stands for "no key" in lookup, storage
 * and display.
 */
#include "settings/ShortcutManager.h"

namespace
{
// One row of the default set. configName is the property name in the saved JSON, so renaming it
// makes files written earlier lose their change to that command; name is the text that conflict
// results report.
struct DefaultBinding
{
    int id;
    const char* configName;
    const char* name;
    const char* category;
    char key;
    char altKey;
    // When true, matches() refuses the command while Ctrl is held, so Ctrl+C does not choose Cut.
    bool ignoreWithCtrl;
};

// Row order has no effect on lookups, because the rows go into a map sorted by id. Letters must be
// lower-case here: addBinding() stores them as given while matches() lower-cases the press, so a
// row with 'V' would not match.
constexpr DefaultBinding defaultBindings[] = {
    { ShortcutCommand::toolPencil,         "toolPencil",         "Pencil",       "Tools",   'v', 'm', false },
    { ShortcutCommand::toolPoint,          "toolPoint",          "Point",        "Tools",   'p', 0,   true },
    { ShortcutCommand::toolPerform,        "toolPerform",        "Perform",      "Tools",   't', 0,   true },
    { ShortcutCommand::toolSelect,         "toolSelect",         "Select",       "Tools",   'e', 'h', false },
    { ShortcutCommand::toolCut,            "toolCut",            "Cut",          "Tools",   'c', 0,   true },
    { ShortcutCommand::toolBrush,          "toolBrush",          "Brush",        "Tools",   'b', 0,   false },
    { ShortcutCommand::toolStamp,          "toolStamp",          "Stamp",        "Tools",   's', 0,   true },
    { ShortcutCommand::quickJoin,          "quickJoin",          "Join",         "Editing", 'j', 0,   true },
    { ShortcutCommand::quickLFO,           "quickLFO",           "LFO",          "Editing", 'l', 0,   true },
    { ShortcutCommand::quickRamp,          "quickRamp",          "Quick Ramp",   "Editing", 'r', 0,   true },
    { ShortcutCommand::strum,              "strum",              "Strum",        "Editing", 'g', 0,   true },
    { ShortcutCommand::chop,               "chop",               "Chop",         "Editing", 'k', 0,   true },
    { ShortcutCommand::unison,             "unison",             "Unison",       "Editing", 'u', 0,   true },
    { ShortcutCommand::zoomToFit,          "zoomToFit",          "Zoom to Fit",  "View",    'z', 0,   true },
    { ShortcutCommand::cycleFollow,        "cycleFollow",        "Cycle Follow", "View",    'f', 0,   false },
    { ShortcutCommand::toggleOscilloscope, "toggleOscilloscope", "Oscilloscope", "View",    'o', 0,   true },
    { ShortcutCommand::toggleReveal,       "toggleReveal",       "Reveal Mode",  "View",    'w', 0,   true },
    { ShortcutCommand::toggleHelp,         "toggleHelp",         "Help",         "View",    '/', '?', false },
};

// Keys from settings.json must be characters a key press can produce: control characters,
// the space bar (which drives the transport), surrogates and values outside Unicode are
// refused, and the binding keeps its current key.
bool isStorableKey (juce::juce_wchar c) noexcept
{
    if (c <= 0x20 || c == 0x7f)
        return false;
    if (c >= 0xd800 && c <= 0xdfff)
        return false;
    return c <= 0x10ffff;
}

// The text of a scalar JSON value; objects and arrays count as absent.
bool readKeyText (const juce::var& value, juce::String& text)
{
    // A JSON null arrives as a void value, just like a missing property, and is refused. Numbers
    // pass: 5 becomes the text "5" and can bind the 5 key.
    if (value.isVoid() || value.isUndefined() || value.isArray() || value.isObject()
        || value.isMethod() || value.isBinaryData())
        return false;

    text = value.toString();
    return true;
}

// Applies one "key" or "alt" text: an empty text clears, a valid first character is stored
// lower-cased, anything else leaves the key as it is.
void applyKeyText (const juce::String& text, int32_t& key)
{
    // Empty text is what keyToString() writes for 0, so a key that was cleared before saving is
    // still cleared after loading.
    if (text.isEmpty())
    {
        key = 0;
        return;
    }

    const auto c = text[0];
    if (isStorableKey (c))
        key = lowerCaseKey (c);
}

juce::String keyToString (int32_t key)
{
    return key == 0 ? juce::String() : juce::String::charToString ((juce::juce_wchar) key);
}

// Counterpart of the text comparisons in loadModifiersFromJson(); the texts must stay the same in
// both places. A number outside the four kinds is written as "ctrl".
juce::String modifierKindConfigText (int kind)
{
    switch (kind)
    {
        case ModifierKind::alt:     return "alt";
        case ModifierKind::shift:   return "shift";
        case ModifierKind::rawctrl: return "rawctrl";
        default:                    return "ctrl";
    }
}
} // namespace

// Plain ASCII arithmetic, independent of the locale: 'M' is 77, and 77 - 65 + 97 = 109 is 'm'.
// Accented letters pass through unchanged, so their upper and lower case count as two different
// keys.
int32_t lowerCaseKey (juce::juce_wchar c) noexcept
{
    if (c >= 'A' && c <= 'Z')
        return (int32_t) (c - 'A' + 'a');
    return (int32_t) c;
}

juce::String getShortcutConfigName (int commandId)
{
    for (const auto& d : defaultBindings)
        if (d.id == commandId)
            return d.configName;

    if (commandId == ShortcutCommand::openLFODialog)
        return "openLFODialog";

    return "unknown";
}

juce::String getModifierConfigName (int actionId)
{
    switch (actionId)
    {
        case ModifierAction::highlightSelect: return "highlightSelect";
        case ModifierAction::addPitchPoints:  return "addPitchPoints";
        default:                              return "unknown";
    }
}

juce::String getModifierKindName (int kind)
{
    switch (kind)
    {
        case ModifierKind::ctrl:
        case ModifierKind::rawctrl: return "Ctrl";
        case ModifierKind::alt:     return "Alt";
        case ModifierKind::shift:   return "Shift";
        default:                    return "?";
    }
}

juce::String ModifierBinding::getModifierName() const
{
    return getModifierKindName (modifier);
}

// Built once, on the first call, by counting through the ids. This relies on toolPencil to
// toggleHelp being consecutive (0 to 17); a new command has to fall inside that range to be
// listed, and openLFODialog (18) and none (19) lie beyond it.
const std::vector<int>& getShortcutCommandOrder()
{
    static const std::vector<int> order = [] {
        std::vector<int> ids;
        for (int id = ShortcutCommand::toolPencil; id <= ShortcutCommand::toggleHelp; ++id)
            ids.push_back (id);
        return ids;
    }();
    return order;
}

const std::vector<int>& getModifierActionOrder()
{
    static const std::vector<int> order { ModifierAction::highlightSelect, ModifierAction::addPitchPoints };
    return order;
}

//==============================================================================
ShortcutManager::ShortcutManager()
{
    addDefaultBindings();
    addDefaultModifierBindings();
    // The copy has to come last. Taken before the bindings were added, it would be empty,
    // isDefault() would return true for each command and no changed key would be written to the
    // JSON.
    defaults = bindings;
}

ShortcutManager& ShortcutManager::getInstance()
{
    static ShortcutManager instance;
    return instance;
}

// Replaces a binding with the same id as a whole. The characters are stored unchanged and are not
// taken away from other commands, unlike in assignKey(). `defaults` is left alone, so an id that
// exists only in `bindings` counts as default and is not saved.
void ShortcutManager::addBinding (int commandId, int key, int altKey, bool ignoreWithCtrl,
                                  const juce::String& name, const juce::String& category)
{
    bindings[commandId] = ShortcutBinding { commandId, key, altKey, ignoreWithCtrl, name, category };
}

void ShortcutManager::addDefaultBindings()
{
    for (const auto& d : defaultBindings)
        addBinding (d.id, d.key, d.altKey, d.ignoreWithCtrl, d.name, d.category);
}

void ShortcutManager::addDefaultModifierBindings()
{
    // Each modifier entry carries its own default kind, which plays the part that the `defaults`
    // map plays for key bindings.
    modifierBindings[ModifierAction::highlightSelect] =
        ModifierBinding { ModifierAction::highlightSelect, ModifierKind::ctrl, ModifierKind::ctrl,
                          "Highlight Select", "Click+drag to box-select notes" };
    modifierBindings[ModifierAction::addPitchPoints] =
        ModifierBinding { ModifierAction::addPitchPoints, ModifierKind::shift, ModifierKind::shift,
                          "Add Pitch Points", "Click on note to place pitch point" };
}

// Clearing first also removes ids added outside the default table, which refilling alone would
// leave behind. The modifier entries are simply overwritten. References obtained from getBinding()
// before this call must not be used after it, because the map nodes are gone.
void ShortcutManager::resetToDefaults()
{
    bindings.clear();
    addDefaultBindings();
    addDefaultModifierBindings();
}

// Compares the character that was typed, not the physical key, so '?' is found wherever the
// keyboard layout puts it. Shift+V types 'V', which is lower-cased to 'v' and matches Pencil.
bool ShortcutManager::matches (int commandId, const juce::KeyPress& key) const
{
    const auto it = bindings.find (commandId);
    if (it == bindings.end())
        return false;

    const auto& b = it->second;
    if (b.ignoreWithCtrl && key.getModifiers().isCtrlDown())
        return false;

    const auto c = lowerCaseKey (key.getTextCharacter());

    // A press that types no character gives 0, which is also the value of an unassigned key.
    // Without the test for 0, such a press would trigger a command whose key was cleared.
    if (b.key != 0 && b.key == c)
        return true;

    return b.altKey != 0 && b.altKey == c;
}

// An unknown id yields a shared blank binding instead of failing, so the name, key text and
// hasKey() queries built on it give empty or false results. The blank one has commandId 0, the
// same as toolPencil, so commandId cannot be used to tell whether the lookup succeeded.
const ShortcutBinding& ShortcutManager::getBinding (int commandId) const
{
    static const ShortcutBinding empty {};
    const auto it = bindings.find (commandId);
    return it != bindings.end() ? it->second : empty;
}

juce::String ShortcutManager::getCommandName (int commandId) const
{
    return getBinding (commandId).name;
}

juce::String ShortcutManager::getKeyText (int commandId) const
{
    return keyToString (getBinding (commandId).key).toUpperCase();
}

juce::String ShortcutManager::getAltKeyText (int commandId) const
{
    return keyToString (getBinding (commandId).altKey).toUpperCase();
}

// With the defaults, Pencil gives "V/M" and Point gives "P". A binding that has only an
// alternative key starts with the slash, as in "/M".
juce::String ShortcutManager::getKeyDisplayText (int commandId) const
{
    auto text = getKeyText (commandId);
    if (hasAltKey (commandId))
        text << "/" << getAltKeyText (commandId);
    return text;
}

bool ShortcutManager::hasKey (int commandId) const
{
    return getBinding (commandId).key != 0;
}

bool ShortcutManager::hasAltKey (int commandId) const
{
    return getBinding (commandId).altKey != 0;
}

// Only the two characters are compared; name, category and the Ctrl flag are ignored. An id
// missing from either map counts as default.
bool ShortcutManager::isDefault (int commandId) const
{
    const auto current = bindings.find (commandId);
    const auto original = defaults.find (commandId);

    if (current == bindings.end() || original == defaults.end())
        return true;

    return current->second.key == original->second.key
        && current->second.altKey == original->second.altKey;
}

// Reports who holds a character without changing anything. Asking for 'M' on behalf of toolPoint
// finds it as the alternative key of toolPencil and returns conflict with commandId 0 and
// "Pencil". The map runs in ascending id order, so the lowest id is named when several bindings
// hold the character.
ShortcutConflict ShortcutManager::findKeyConflict (int commandId, juce::juce_wchar character) const
{
    ShortcutConflict result;
    const auto c = lowerCaseKey (character);

    // These characters leave `valid` false, which tells the caller that the character is unusable,
    // as opposed to free.
    if (c == 0 || c == '\t' || c == '\n' || c == ' ')
        return result;

    result.valid = true;

    for (const auto& [id, b] : bindings)
    {
        if (id == commandId)
            continue;

        if (b.key == c || b.altKey == c)
        {
            result.conflict = true;
            result.commandId = id;
            result.commandName = b.name;
            break;
        }
    }

    return result;
}

// Shared by setKey() and setAltKey(). After setKey (toolPoint, 'M'), toolPoint has 'm' as its key,
// while toolPencil loses its alternative and keeps 'v'. An unknown id returns before the loop, so
// no other command loses a key to an assignment that cannot happen.
void ShortcutManager::assignKey (int commandId, juce::juce_wchar character, bool alternative)
{
    const auto c = lowerCaseKey (character);
    const auto it = bindings.find (commandId);
    if (it == bindings.end())
        return;

    // The character moves here: whichever other binding held it loses just that key.
    for (auto& [id, b] : bindings)
    {
        // The command's own other slot is not cleared, so giving toolPencil 'v' as its alternative
        // leaves 'v' in both slots.
        if (id == commandId)
            continue;
        if (b.key == c)
            b.key = 0;
        if (b.altKey == c)
            b.altKey = 0;
    }

    if (alternative)
        it->second.altKey = c;
    else
        it->second.key = c;
}

void ShortcutManager::setKey (int commandId, juce::juce_wchar character)
{
    assignKey (commandId, character, false);
}

void ShortcutManager::setAltKey (int commandId, juce::juce_wchar character)
{
    assignKey (commandId, character, true);
}

// The binding stays in the map with both characters 0. For a default command that differs from the
// stored default, so it is saved as two empty texts and remains cleared after loading.
void ShortcutManager::clearKeys (int commandId)
{
    const auto it = bindings.find (commandId);
    if (it != bindings.end())
    {
        it->second.key = 0;
        it->second.altKey = 0;
    }
}

void ShortcutManager::clearAltKey (int commandId)
{
    const auto it = bindings.find (commandId);
    if (it != bindings.end())
        it->second.altKey = 0;
}

//==============================================================================
const ModifierBinding& ShortcutManager::getModifierBinding (int actionId) const
{
    static const ModifierBinding empty {};
    const auto it = modifierBindings.find (actionId);
    return it != modifierBindings.end() ? it->second : empty;
}

// The kind is stored unchecked; a number outside ModifierKind makes isModifierDown() return false
// for this action.
void ShortcutManager::setModifier (int actionId, int kind)
{
    const auto it = modifierBindings.find (actionId);
    if (it != modifierBindings.end())
        it->second.modifier = kind;
}

bool ShortcutManager::isDefaultModifier (int actionId) const
{
    const auto it = modifierBindings.find (actionId);
    return it == modifierBindings.end() || it->second.modifier == it->second.defaultModifier;
}

// Other modifiers held at the same time do not prevent a match. With the defaults, Ctrl+Shift
// satisfies both highlightSelect and addPitchPoints, so a caller that tests both has to decide
// which goes first.
bool ShortcutManager::isModifierDown (int actionId, juce::ModifierKeys held) const
{
    const auto it = modifierBindings.find (actionId);
    if (it == modifierBindings.end())
        return false;

    switch (it->second.modifier)
    {
        case ModifierKind::ctrl:
        case ModifierKind::rawctrl: return held.isCtrlDown();
        case ModifierKind::alt:     return held.isAltDown();
        case ModifierKind::shift:   return held.isShiftDown();
        default:                    return false;
    }
}

// The defaults, ctrl and shift, do not conflict. Setting addPitchPoints to ctrl makes this true
// for both actions, since the check works the same from either side.
bool ShortcutManager::hasModifierConflict (int actionId) const
{
    const auto it = modifierBindings.find (actionId);
    if (it == modifierBindings.end())
        return false;

    for (const auto& [id, m] : modifierBindings)
        if (id != actionId && m.modifier == it->second.modifier)
            return true;

    return false;
}

bool ShortcutManager::hasAnyModifierConflict() const
{
    // The inner loop starts after the outer element, so each pair is compared once and no entry is
    // compared with itself.
    for (auto a = modifierBindings.begin(); a != modifierBindings.end(); ++a)
        for (auto b = std::next (a); b != modifierBindings.end(); ++b)
            if (a->second.modifier == b->second.modifier)
                return true;
    return false;
}

// Returns the empty string both when there is no conflict and when the action is unknown.
juce::String ShortcutManager::getConflictingModifierName (int actionId) const
{
    const auto it = modifierBindings.find (actionId);
    if (it == modifierBindings.end())
        return {};

    for (const auto& [id, m] : modifierBindings)
        if (id != actionId && m.modifier == it->second.modifier)
            return m.name;

    return {};
}

//==============================================================================
void ShortcutManager::loadFromJson (const juce::var& shortcuts)
{
    if (! shortcuts.isObject())
        return;

    // Walks the known bindings rather than the JSON properties, so unrecognised names are passed
    // over and commands without an object entry keep their current keys.
    for (auto& [id, b] : bindings)
    {
        const juce::Identifier name (getShortcutConfigName (id));
        const auto entry = shortcuts.getProperty (name, {});
        if (! entry.isObject())
            continue;

        // The two slots treat absence differently. Without a readable "key" the text stays empty
        // and the main key is cleared, while without a readable "alt" the alternative key is left
        // as it is.
        juce::String keyText;
        readKeyText (entry.getProperty ("key", {}), keyText);
        applyKeyText (keyText, b.key);

        juce::String altText;
        if (entry.hasProperty ("alt") && readKeyText (entry.getProperty ("alt", {}), altText))
            applyKeyText (altText, b.altKey);
    }
}

void ShortcutManager::loadModifiersFromJson (const juce::var& modifiers)
{
    if (! modifiers.isObject())
        return;

    for (auto& [id, m] : modifierBindings)
    {
        const juce::Identifier name (getModifierConfigName (id));
        if (! modifiers.hasProperty (name))
            continue;

        const auto value = modifiers.getProperty (name, {});
        // Once the property is present, a value that is not a string, or a text other than the
        // three below, selects ctrl. That holds for addPitchPoints too, although its default is
        // shift.
        const auto text = value.isString() ? value.toString() : juce::String();

        if (text == "alt")
            m.modifier = ModifierKind::alt;
        else if (text == "shift")
            m.modifier = ModifierKind::shift;
        else if (text == "rawctrl")
            m.modifier = ModifierKind::rawctrl;
        else
            m.modifier = ModifierKind::ctrl;
    }
}

juce::var ShortcutManager::createShortcutsJson() const
{
    auto* object = new juce::DynamicObject();
    // The var takes shared ownership of the reference-counted object, so the raw pointer stays
    // valid for as long as `result` lives.
    juce::var result (object);

    for (const auto& [id, b] : bindings)
    {
        if (defaults.find (id) == defaults.end() || isDefault (id))
            continue;

        auto* entry = new juce::DynamicObject();
        // Both slots are written even if only one changed, because loadFromJson() clears the main
        // key when "key" is missing. Changing Pencil from 'v' to 'x' writes "toolPencil" with key
        // "x" and alt "m".
        entry->setProperty ("key", keyToString (b.key));
        entry->setProperty ("alt", keyToString (b.altKey));
        object->setProperty (juce::Identifier (getShortcutConfigName (id)), juce::var (entry));
    }

    return result;
}

juce::var ShortcutManager::createModifiersJson() const
{
    auto* object = new juce::DynamicObject();
    juce::var result (object);

    // An action left out here is skipped by loadModifiersFromJson() and so keeps its default. With
    // addPitchPoints moved from shift to alt, the object holds just "addPitchPoints": "alt".
    for (const auto& [id, m] : modifierBindings)
        if (m.modifier != m.defaultModifier)
            object->setProperty (juce::Identifier (getModifierConfigName (id)),
                                 modifierKindConfigText (m.modifier));

    return result;
}
