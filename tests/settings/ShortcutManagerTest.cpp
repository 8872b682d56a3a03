/*
 * Checks the ShortcutManager on its own: matching key presses, editing bindings, finding
 * conflicts, and turning bindings into JSON and back. Most tests build a manager, which starts
 * with the default bindings, change it or feed it JSON, and compare the keys it then holds. A
 * binding has a main and an alternative key, stored in lower case, with 0 for no key. The JSON
 * tests pass parsed values straight to the manager, so no settings file is involved.
 */
#include "settings/ShortcutManager.h"

#include <gtest/gtest.h>

namespace
{
// Builds the press of a printable key, with the character serving both as key code and as typed
// text. Case is kept, so 'V' and 'v' are different presses and the manager has to treat them
// alike.
juce::KeyPress textKey (juce::juce_wchar c, juce::ModifierKeys mods = {})
{
    return juce::KeyPress ((int) c, mods, c);
}

const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);

// The two keys of a binding, in the order in which the tables below write them; 0 stands for no
// key.
struct Key
{
    int key;
    int alt;
};

Key keysOf (const ShortcutManager& m, int id)
{
    const auto& b = m.getBinding (id);
    return { b.key, b.altKey };
}
} // namespace

TEST (ShortcutManager, KeyPressesMatchTheDefaultBindings)
{
    // The rows rest on the default bindings: toolPencil has V and M, toolPoint has P, toggleHelp
    // has / and ?. The zero-key row matters because toolCut has no alternative key, which is
    // stored as 0; a plain comparison would let a press with key code 0 match it.
    const struct
    {
        int command;
        juce::KeyPress press;
        bool expected;
    } cases[] = {
        { ShortcutCommand::toolPencil, textKey ('v'), true },
        { ShortcutCommand::toolPencil, textKey ('V'), true },
        { ShortcutCommand::toolPencil, textKey ('m'), true },
        { ShortcutCommand::toolPencil, textKey ('v', ctrl), true },    // Pencil does not ignore Ctrl
        { ShortcutCommand::toolPencil, textKey ('p'), false },
        { ShortcutCommand::toolPoint, textKey ('p'), true },
        { ShortcutCommand::toolPoint, textKey ('p', ctrl), false },
        { ShortcutCommand::toggleHelp, textKey ('/'), true },
        { ShortcutCommand::toggleHelp, textKey ('?'), true },
        { ShortcutCommand::toolCut, textKey (0), false },              // a zero key never matches
        { ShortcutCommand::openLFODialog, textKey ('l'), false },      // has no binding at all
        { 99, textKey ('v'), false },
    };

    const ShortcutManager m;
    for (const auto& c : cases)
        EXPECT_EQ (m.matches (c.command, c.press), c.expected)
            << getShortcutConfigName (c.command) << " with " << c.press.getTextDescription();
}

TEST (ShortcutManager, DisplayTextShowsKeyAndAlternative)
{
    const ShortcutManager m;
    EXPECT_EQ (m.getKeyDisplayText (ShortcutCommand::toolPencil), "V/M");
    EXPECT_EQ (m.getKeyDisplayText (ShortcutCommand::toolSelect), "E/H");
    // This is the key "/", the separator "/" and the alternative "?", not a doubled character.
    EXPECT_EQ (m.getKeyDisplayText (ShortcutCommand::toggleHelp), "//?");
    EXPECT_EQ (m.getKeyDisplayText (ShortcutCommand::zoomToFit), "Z");
    EXPECT_EQ (m.getKeyDisplayText (ShortcutCommand::openLFODialog), "");
}

TEST (ShortcutManager, ConfigNamesCoverTheTableAndNothingElse)
{
    EXPECT_EQ (getShortcutConfigName (ShortcutCommand::toolPencil), "toolPencil");
    EXPECT_EQ (getShortcutConfigName (ShortcutCommand::toggleHelp), "toggleHelp");
    // This command has a config name but no binding: its display text is empty and setKey on it
    // changes nothing.
    EXPECT_EQ (getShortcutConfigName (ShortcutCommand::openLFODialog), "openLFODialog");
    EXPECT_EQ (getShortcutConfigName (19), "unknown");
    EXPECT_EQ (getShortcutConfigName (-1), "unknown");
    EXPECT_EQ (getModifierConfigName (2), "unknown");

    const ShortcutManager m;
    // The count is fixed on purpose, so adding a command to the order list means changing this
    // number too.
    EXPECT_EQ (getShortcutCommandOrder().size(), 18u);
    // An unknown id gives an empty name, so this loop catches an id that is in the order list but
    // has no command behind it.
    for (int id : getShortcutCommandOrder())
        EXPECT_TRUE (m.getCommandName (id).isNotEmpty()) << id;
}

TEST (ShortcutManager, SettingAKeyTakesItFromItsOwner)
{
    ShortcutManager m;
    // The capital is stored as 'v', which is toolPencil's default key, so toolPencil loses it. Its
    // alternative does not move up: the main key stays 0 and the display text becomes "/M".
    m.setKey (ShortcutCommand::toolPoint, 'V');

    EXPECT_EQ (m.getBinding (ShortcutCommand::toolPoint).key, 'v');
    EXPECT_EQ (m.getBinding (ShortcutCommand::toolPencil).key, 0);
    EXPECT_EQ (m.getBinding (ShortcutCommand::toolPencil).altKey, 'm');
    EXPECT_EQ (m.getKeyDisplayText (ShortcutCommand::toolPencil), "/M");
    // Losing a key counts as a change, even though toolPencil itself was not edited. That is what
    // gets the loss written to the JSON.
    EXPECT_FALSE (m.isDefault (ShortcutCommand::toolPencil));
    EXPECT_FALSE (m.isDefault (ShortcutCommand::toolPoint));
    EXPECT_TRUE (m.matches (ShortcutCommand::toolPoint, textKey ('v')));
    EXPECT_FALSE (m.matches (ShortcutCommand::toolPencil, textKey ('v')));

    // An alternative key moves the same way; the binding's own other key is not compared.
    m.setAltKey (ShortcutCommand::toolSelect, 'M');
    // toolPencil now has no key left: V went to toolPoint above and M to toolSelect here.
    EXPECT_EQ (m.getBinding (ShortcutCommand::toolPencil).altKey, 0);
    m.setAltKey (ShortcutCommand::toolSelect, 'e');
    EXPECT_EQ (m.getBinding (ShortcutCommand::toolSelect).key, 'e');
    EXPECT_EQ (m.getBinding (ShortcutCommand::toolSelect).altKey, 'e');
}

TEST (ShortcutManager, EditsOfUnknownCommandsChangeNothing)
{
    ShortcutManager m;
    m.setKey (99, 'v');
    // P belongs to toolPoint. An edit that is refused must not take the key from its owner first,
    // and the loop below would notice if it did.
    m.setKey (ShortcutCommand::openLFODialog, 'p');
    m.clearKeys (99);

    for (int id : getShortcutCommandOrder())
        EXPECT_TRUE (m.isDefault (id)) << id;
    // An unknown id acts as an empty binding that is at its default, so callers get key 0 and an
    // empty name, not an error.
    EXPECT_TRUE (m.isDefault (99));
    EXPECT_EQ (m.getBinding (99).key, 0);
    EXPECT_TRUE (m.getCommandName (99).isEmpty());
}

TEST (ShortcutManager, ConflictQueries)
{
    // Whitespace and character 0 are not valid keys, and then no conflict is reported either. For
    // valid ones, case is ignored ('S' finds toolStamp), a command does not conflict with its own
    // key, and alternative keys count too ('h' finds toolSelect).
    const struct
    {
        int command;
        juce::juce_wchar character;
        bool valid;
        bool conflict;
        int conflictId;
        const char* conflictName;
    } cases[] = {
        { ShortcutCommand::toolCut, ' ', false, false, ShortcutCommand::none, "" },
        { ShortcutCommand::toolCut, '\t', false, false, ShortcutCommand::none, "" },
        { ShortcutCommand::toolCut, '\n', false, false, ShortcutCommand::none, "" },
        { ShortcutCommand::toolCut, 0, false, false, ShortcutCommand::none, "" },
        { ShortcutCommand::toolCut, 'S', true, true, ShortcutCommand::toolStamp, "Stamp" },
        { ShortcutCommand::toolStamp, 's', true, false, ShortcutCommand::none, "" },
        { ShortcutCommand::toolCut, 'q', true, false, ShortcutCommand::none, "" },
        { ShortcutCommand::toolCut, 'h', true, true, ShortcutCommand::toolSelect, "Select" },   // an alternative key
    };

    const ShortcutManager m;
    for (const auto& c : cases)
    {
        const auto r = m.findKeyConflict (c.command, c.character);
        SCOPED_TRACE (juce::String::charToString (c.character));
        EXPECT_EQ (r.valid, c.valid);
        EXPECT_EQ (r.conflict, c.conflict);
        EXPECT_EQ (r.commandId, c.conflictId);
        EXPECT_EQ (r.commandName, c.conflictName);
    }
}

TEST (ShortcutManager, ResetRestoresBindingsAndModifiers)
{
    ShortcutManager m;
    // One cleared binding, one changed key and one changed modifier, so that the reset is tested
    // on each kind of edit.
    m.clearKeys (ShortcutCommand::toolBrush);
    m.setKey (ShortcutCommand::chop, 'x');
    m.setModifier (ModifierAction::highlightSelect, ModifierKind::alt);

    m.resetToDefaults();

    for (int id : getShortcutCommandOrder())
        EXPECT_TRUE (m.isDefault (id)) << id;
    EXPECT_TRUE (m.isDefaultModifier (ModifierAction::highlightSelect));
    EXPECT_EQ (m.getKeyDisplayText (ShortcutCommand::toolBrush), "B");
}

//==============================================================================
TEST (ShortcutManagerModifiers, ConflictsCompareTheStoredKind)
{
    ShortcutManager m;
    EXPECT_FALSE (m.hasAnyModifierConflict());

    // addPitchPoints is on Shift by default, so this one change makes the two actions collide.
    m.setModifier (ModifierAction::highlightSelect, ModifierKind::shift);
    EXPECT_TRUE (m.hasModifierConflict (ModifierAction::highlightSelect));
    EXPECT_TRUE (m.hasModifierConflict (ModifierAction::addPitchPoints));
    EXPECT_TRUE (m.hasAnyModifierConflict());
    // The name returned is that of the other action, so each side of the conflict names its
    // counterpart.
    EXPECT_EQ (m.getConflictingModifierName (ModifierAction::highlightSelect), "Add Pitch Points");
    EXPECT_EQ (m.getConflictingModifierName (ModifierAction::addPitchPoints), "Highlight Select");

    // ctrl and rawctrl both test the Ctrl key but are different kinds.
    m.setModifier (ModifierAction::highlightSelect, ModifierKind::ctrl);
    m.setModifier (ModifierAction::addPitchPoints, ModifierKind::rawctrl);
    EXPECT_FALSE (m.hasAnyModifierConflict());
    EXPECT_EQ (m.getConflictingModifierName (ModifierAction::highlightSelect), "");
}

TEST (ShortcutManagerModifiers, HeldKeysAndNames)
{
    // The last row gives an unknown kind while all keyboard modifiers are held: it must still
    // count as not down, and its name is "?".
    const struct
    {
        int kind;
        juce::ModifierKeys held;
        bool down;
        const char* name;
    } cases[] = {
        { ModifierKind::ctrl, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), true, "Ctrl" },
        { ModifierKind::rawctrl, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), true, "Ctrl" },
        { ModifierKind::alt, juce::ModifierKeys (juce::ModifierKeys::altModifier), true, "Alt" },
        { ModifierKind::alt, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), false, "Alt" },
        { ModifierKind::shift, juce::ModifierKeys (juce::ModifierKeys::shiftModifier), true, "Shift" },
        { 9, juce::ModifierKeys (juce::ModifierKeys::allKeyboardModifiers), false, "?" },
    };

    for (const auto& c : cases)
    {
        ShortcutManager m;
        m.setModifier (ModifierAction::highlightSelect, c.kind);
        EXPECT_EQ (m.isModifierDown (ModifierAction::highlightSelect, c.held), c.down) << c.kind;
        EXPECT_EQ (m.getModifierBinding (ModifierAction::highlightSelect).getModifierName(), c.name);
    }

    const ShortcutManager m;
    // An unknown action behaves like an unknown kind: it is never down, whatever is held, and it
    // counts as unchanged.
    EXPECT_FALSE (m.isModifierDown (5, juce::ModifierKeys (juce::ModifierKeys::allKeyboardModifiers)));
    EXPECT_TRUE (m.isDefaultModifier (5));
}

//==============================================================================
TEST (ShortcutManagerJson, ReadingShortcuts)
{
    // An entry without "key" clears the main key, but one without "alt" keeps the default
    // alternative, so {} turns toolSelect from E/H into no key and H. A refused character is
    // different again: toolCut keeps its default C. Only the first character of a longer text
    // counts, in lower case ("Qwerty" gives 'q'), and the number 7 is read as the text "7".
    const struct
    {
        const char* json;
        int command;
        Key expected;
    } cases[] = {
        { R"({"toolCut": {"key": "X"}})", ShortcutCommand::toolCut, { 'x', 0 } },
        { R"({"toolSelect": {}})", ShortcutCommand::toolSelect, { 0, 'h' } },
        { R"({"toolSelect": {"key": "e", "alt": ""}})", ShortcutCommand::toolSelect, { 'e', 0 } },
        { R"({"toolSelect": {"key": "Qwerty", "alt": "Z"}})", ShortcutCommand::toolSelect, { 'q', 'z' } },
        { R"({"toolSelect": "x"})", ShortcutCommand::toolSelect, { 'e', 'h' } },       // not an object
        { R"({"toolselect": {"key": "x"}})", ShortcutCommand::toolSelect, { 'e', 'h' } },  // names are exact
        { R"({"openLFODialog": {"key": "x"}})", ShortcutCommand::toolSelect, { 'e', 'h' } },
        // Keys a key press cannot bind (space drives the transport) are refused.
        { R"({"toolCut": {"key": " "}})", ShortcutCommand::toolCut, { 'c', 0 } },
        { R"({"toolCut": {"key": "\n", "alt": "\t"}})", ShortcutCommand::toolCut, { 'c', 0 } },
        { R"({"toolCut": {"key": "\ud800"}})", ShortcutCommand::toolCut, { 'c', 0 } },
        // A structured value counts as an absent one.
        { R"({"toolPencil": {"key": [1], "alt": {"a": 1}}})", ShortcutCommand::toolPencil, { 0, 'm' } },
        { R"({"toolCut": {"key": 7}})", ShortcutCommand::toolCut, { '7', 0 } },
    };

    for (const auto& c : cases)
    {
        // Each row starts from the defaults, which is what the expected values of absent and
        // refused keys depend on.
        ShortcutManager m;
        m.loadFromJson (juce::JSON::parse (c.json));
        const auto k = keysOf (m, c.command);
        EXPECT_EQ (k.key, c.expected.key) << c.json;
        EXPECT_EQ (k.alt, c.expected.alt) << c.json;
    }
}

TEST (ShortcutManagerJson, ReadingModifiersIsCaseSensitive)
{
    const struct
    {
        const char* value;
        int expected;
    } cases[] = {
        { "\"alt\"", ModifierKind::alt },
        { "\"Alt\"", ModifierKind::ctrl },
        { "\"shift\"", ModifierKind::shift },
        { "\"rawctrl\"", ModifierKind::rawctrl },
        { "\"ctrl\"", ModifierKind::ctrl },
        { "2", ModifierKind::ctrl },
        { "[\"alt\"]", ModifierKind::ctrl },
    };

    for (const auto& c : cases)
    {
        ShortcutManager m;
        // Starting from Shift, which is not this action's default, makes a result of ctrl
        // meaningful: an unknown value such as "Alt" must set ctrl and not just leave the old kind
        // in place.
        m.setModifier (ModifierAction::highlightSelect, ModifierKind::shift);
        // The value is pasted in as raw JSON, which is why the text rows carry their own quotes
        // and the others can be a number or an array.
        m.loadModifiersFromJson (juce::JSON::parse (juce::String ("{\"highlightSelect\": ") + c.value + "}"));
        EXPECT_EQ (m.getModifierBinding (ModifierAction::highlightSelect).modifier, c.expected) << c.value;
        // This action is not in the JSON and must stay on its default, Shift.
        EXPECT_EQ (m.getModifierBinding (ModifierAction::addPitchPoints).modifier, ModifierKind::shift);
    }
}

TEST (ShortcutManagerJson, WritingRoundTrips)
{
    ShortcutManager m;
    m.clearAltKey (ShortcutCommand::toolPencil);
    m.setKey (ShortcutCommand::toggleReveal, 'Y');
    m.setModifier (ModifierAction::addPitchPoints, 7);   // unknown kinds are written as ctrl

    const auto shortcuts = m.createShortcutsJson();
    // Both fields are written even if only one changed. toolPencil lost just its alternative, yet
    // "key" has to be there, because reading an entry without it would clear V.
    EXPECT_EQ (juce::JSON::toString (shortcuts, true),
               R"({"toolPencil": {"key": "v", "alt": ""}, "toggleReveal": {"key": "y", "alt": ""}})");
    EXPECT_EQ (juce::JSON::toString (m.createModifiersJson(), true), R"({"addPitchPoints": "ctrl"})");

    ShortcutManager reloaded;
    reloaded.loadFromJson (shortcuts);
    // Comparing all the commands, not just the two edited ones, shows that those left out of the
    // JSON are still at their defaults after loading.
    for (int id : getShortcutCommandOrder())
    {
        EXPECT_EQ (keysOf (reloaded, id).key, keysOf (m, id).key) << id;
        EXPECT_EQ (keysOf (reloaded, id).alt, keysOf (m, id).alt) << id;
    }

    const ShortcutManager defaults;
    // With nothing changed the results are empty objects, not void values; getDynamicObject()
    // would return null for a void value.
    EXPECT_EQ (defaults.createShortcutsJson().getDynamicObject()->getProperties().size(), 0);
    EXPECT_EQ (defaults.createModifiersJson().getDynamicObject()->getProperties().size(), 0);
}
