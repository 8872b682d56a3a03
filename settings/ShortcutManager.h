#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <vector>

// Command ids of the piano roll's single-key shortcuts. The numbers are stable: they order
// the tables, decide which binding a conflict names and key the saved "shortcuts" object
// through their config names.
namespace ShortcutCommand
{
enum Id : int32_t
{
    toolPencil = 0,
    toolPoint = 1,
    toolPerform = 2,
    toolSelect = 3,
    toolCut = 4,
    toolBrush = 5,
    toolStamp = 6,
    quickJoin = 7,
    quickLFO = 8,
    quickRamp = 9,
    strum = 10,
    chop = 11,
    unison = 12,
    zoomToFit = 13,
    cycleFollow = 14,
    toggleOscilloscope = 15,
    toggleReveal = 16,
    toggleHelp = 17,
    openLFODialog = 18,   // has a config name but never a binding
    none = 19             // "no command" in conflict results
};
} // namespace ShortcutCommand

// Which held key a click modifier tests. ctrl and rawctrl both test the Ctrl key; they are
// kept apart because they are stored differently.
namespace ModifierKind
{
enum Id : int32_t
{
    ctrl = 0,
    alt = 1,
    shift = 2,
    rawctrl = 3
};
} // namespace ModifierKind

namespace ModifierAction
{
enum Id : int32_t
{
    highlightSelect = 0,
    addPitchPoints = 1
};
} // namespace ModifierAction

struct ShortcutBinding
{
    int32_t commandId = 0;
    int32_t key = 0;      // lower-case character code, 0 = none
    int32_t altKey = 0;   // 0 = none
    bool ignoreWithCtrl = false;
    juce::String name;
    juce::String category;
};

struct ModifierBinding
{
    int32_t actionId = 0;
    int32_t modifier = ModifierKind::ctrl;
    int32_t defaultModifier = ModifierKind::ctrl;
    juce::String name;
    juce::String description;

    juce::String getModifierName() const;
};

struct ShortcutConflict
{
    bool valid = false;
    bool conflict = false;
    int32_t commandId = ShortcutCommand::none;
    juce::String commandName;
};

// Config name of a command id as stored in the "shortcuts" object ("unknown" for ids
// outside the table).
juce::String getShortcutConfigName (int commandId);

// Config name of a modifier action as stored in the "modifiers" object.
juce::String getModifierConfigName (int actionId);

// Display name of a modifier kind: "Ctrl", "Alt", "Shift", or "?" for any other number.
juce::String getModifierKindName (int kind);

// The order in which the piano roll lists commands (0..17) and modifier actions (0, 1).
const std::vector<int>& getShortcutCommandOrder();
const std::vector<int>& getModifierActionOrder();

// Lower-cases A..Z and leaves every other character as it is.
int32_t lowerCaseKey (juce::juce_wchar c) noexcept;

// The registry of the piano roll's single-key shortcuts and click modifiers. One instance
// serves the whole process (getInstance); separate instances are for tests and tools that
// must not disturb it. Message thread only.
class ShortcutManager
{
public:
    // Starts with the default bindings and modifiers; `defaults` is a copy of them.
    ShortcutManager();

    static ShortcutManager& getInstance();

    void addBinding (int commandId, int key, int altKey, bool ignoreWithCtrl,
                     const juce::String& name, const juce::String& category);
    void addDefaultBindings();
    void addDefaultModifierBindings();

    // Drops every binding and puts the defaults back; the caller saves the settings.
    void resetToDefaults();

    bool matches (int commandId, const juce::KeyPress& key) const;

    const ShortcutBinding& getBinding (int commandId) const;
    juce::String getCommandName (int commandId) const;
    juce::String getKeyText (int commandId) const;
    juce::String getAltKeyText (int commandId) const;
    juce::String getKeyDisplayText (int commandId) const;
    bool hasKey (int commandId) const;
    bool hasAltKey (int commandId) const;
    bool isDefault (int commandId) const;

    ShortcutConflict findKeyConflict (int commandId, juce::juce_wchar character) const;
    void setKey (int commandId, juce::juce_wchar character);
    void setAltKey (int commandId, juce::juce_wchar character);
    void clearKeys (int commandId);
    void clearAltKey (int commandId);

    const ModifierBinding& getModifierBinding (int actionId) const;
    void setModifier (int actionId, int kind);
    bool isDefaultModifier (int actionId) const;
    bool isModifierDown (int actionId, juce::ModifierKeys held) const;
    bool hasModifierConflict (int actionId) const;
    bool hasAnyModifierConflict() const;
    juce::String getConflictingModifierName (int actionId) const;

    // The "shortcuts" and "modifiers" objects of settings.json. Reading ignores what it does
    // not recognise; writing holds only entries that differ from their defaults (the object
    // has no properties when everything is at its default).
    void loadFromJson (const juce::var& shortcuts);
    void loadModifiersFromJson (const juce::var& modifiers);
    juce::var createShortcutsJson() const;
    juce::var createModifiersJson() const;

private:
    void assignKey (int commandId, juce::juce_wchar character, bool alternative);

    std::map<int, ShortcutBinding> bindings;
    std::map<int, ShortcutBinding> defaults;
    std::map<int, ModifierBinding> modifierBindings;
};
