/*
 * Rates plug-in names by looking them up in a table keyed by normalised name. The rows come from
 * two sources: the groups written out here, which makeBuiltInCompatTable flattens, and a
 * downloaded JSON text, which parseCompatList checks for depth, parses and walks. Names and notes
 * from the download are filtered before they are stored, while the built-in ones are stored as
 * written. Lookup falls back from the whole name to shorter prefixes that end at a word boundary.
 */
#include "hosting/CompatTable.h"

#include "engine/JsonNesting.h"

#include <initializer_list>

namespace
{
struct RowGroup
{
    CompatTier tier;
    const char* notes;
    // Stored without passing through compatKeyOf, so they must already be lower case and trimmed,
    // or no lookup will find them.
    std::initializer_list<const char*> keys;
};

const char* const noMpe = "No MPE support -- basic MIDI only";
const char* const effectPlugin = "Effect plugin";
const char* const bevelNotes = "MPE button on main page, Pitch Bend Up/Down > MPE, right-click > Lock";
const char* const scenesNotes = "Menu > MIDI Settings > Enable MPE, uncheck scene channel override";

const std::initializer_list<RowGroup>& builtInGroups()
{
    // Static because the function returns a reference, and the list itself only refers to its
    // elements. Keep the texts plain ASCII: they become juce::String from const char*, which
    // expects that.
    static const std::initializer_list<RowGroup> groups {
        { 0, "MPE ready out of the box", { "serum 2", "serum2", "zebra 3", "zebra3" } },
        { 0, "Menu > MPE Enabled, Menu > MPE Pitch Bend: 48", { "serum" } },
        { 0, "ROLI MPE synth  --  MPE presets ready", { "equator" } },
        { 0, "ROLI MPE synth  --  MPE presets ready, Mod Panel > cog for pitch range", { "equator2" } },
        { 0, scenesNotes, { "surge xt" } },
        { 0, "Advanced Tab > MPE Enabled (bottom-left checkbox)", { "vital" } },
        { 0, "Settings (gear icon) > MPE: On, MPE Bend Range: 48", { "pigments", "pigments 5", "pigments 4" } },
        { 0, "Filter effect  --  self-oscillate for MPE pitch, Settings > MPE Bend Range", { "cytomic the drop" } },
        { 0, "Expressive E  --  built for MPE", { "noisy" } },
        { 0, "ROLI Studio Player  --  MPE presets ready", { "studio player" } },
        { 0, "Voice > Play Mode: Poly, Bend: 48, add MPE Pressure/Timbre modules for expression", { "phase plant", "phaseplant" } },
        { 0, bevelNotes, { "strobe2", "diva", "hive 2", "repro", "repro-1", "repro-5" } },
        { 0, "System > MPE: On, MPE Pitch Bend Range: 48", { "omnisphere 3", "omnisphere3" } },
        { 0, "Settings > MIDI > Enable MPE, MPE Pitch Bend: 48", { "dune 3", "dune3" } },
        { 0, "Settings (gear) > MPE Enabled  --  deep MPE routing built in", { "mariana" } },
        { 0, "MPE ready out of the box  --  X=pitch, Z=pressure, Y=mod", { "synplant", "synplant 2" } },
        { 0, "Keyboard Modulator panel > MPE On, drag Slide/Press sources to params", { "current" } },
        { 0, "Parts > MIDI Input: Omni, Tree View > Add MPE Modulators for X/Y/Z", { "falcon", "falcon 2" } },
        { 0, "Settings > MIDI Input Channel > MPE, set Global Pitch Bend Range to 48", { "synthmaster", "synthmaster one" } },
        { 0, "Options > MIDI > Listen to MPE, set Bend Range to 48", { "pianoteq", "pianoteq 8" } },
        { 0, "Settings (gear icon) > Enable MPE, MPE Bend Range: 48",
          { "analog lab", "analog lab v", "mini v", "mini v3", "prophet v", "jup-8 v", "op-xa v" } },
        { 0, "Settings (gear icon) > Enable MPE, great for poly-aftertouch", { "cs-80 v" } },
        { 0, "Params > MPE switch: On, set bend range to 48", { "dexed" } },
        { 0, "Settings > Interface > Enable MPE mode", { "cherry audio", "memorymode", "dco-106", "gx-80" } },
        { 0, "SYS Tab > MIDI > Enable MPE, set Pitch Bend: 48", { "avenger", "avenger 2" } },
        { 0, "MPE ready following software update; responds to PolyAT and per-note pitch", { "wavestate" } },
        { 0, "MPE ready following software update", { "wavestate native", "korg wavestate" } },
        { 0, "Ensure plugin is updated; set host routing to distribute notes across channels", { "opsix", "opsix native" } },
        { 0, "Settings > Enable MPE", { "lounge lizard", "lounge lizard ep-5", "generate" } },
        { 0, "Setup > Enable 'force MPE'", { "icarus 2", "icarus 3", "tone2 icarus" } },
        { 0, "Settings > MPE Enabled", { "biotek", "biotek 2" } },
        { 0, "Top Bar > MPE Button: On", { "atoms", "ba-1" } },
        { 0, "MIDI > Expression Mapping > Assign MPE / Polyphonic Aftertouch", { "eastwest opus", "opus" } },

        { 1, scenesNotes, { "surge" } },
        { 1, noMpe,
          { "massive x", "massive", "keyscape", "zenology", "zenology pro", "monark", "fm8", "absynth", "absynth 5",
            "wavestation", "sylenth1", "spire", "flex", "sytrus", "harmor", "harmless", "3x osc", "korg m1", "m1",
            "korg polysix", "polysix", "korg mono/poly", "monopoly", "syntronik 2", "syntronik2", "modo bass",
            "modo bass 2", "modo drum", "gladiator", "gladiator 3", "waldorf largo", "largo", "waldorf nave", "nave",
            "strum gs", "ultra analog", "europa", "thor", "spitfire", "labs", "bbc so", "splice astra", "astra" } },
        { 1, "No MPE support -- basic MIDI only (original)", { "omnisphere" } },
        { 1, "Requires v2.8+; System > MPE: On, MPE Pitch Bend Range: 48", { "omnisphere 2" } },
        { 1, "No MPE support -- monophonic sub-bass engine", { "subcraft" } },
        { 1, "No native MPE  --  requires multi-channel routing, library must support per-channel pitch bend",
          { "kontakt", "kontakt 7", "kontakt 8", "kontakt 7 portable" } },
        { 1, bevelNotes, { "hive", "bazille", "cypher2", "u-he ace", "ace" } },
        { 1, "No MPE support -- legacy voice structure", { "zebra2", "zebralette" } },
        { 1, "Enable MPE, set MPE pitch bend range to 48",
          { "alchemy", "chromaphone", "chromaphone 3", "plasmonic", "tal-u-no-lx", "tal-u-no-lx-v2", "tal-j-8", "purity" } },
        { 1, "No MPE support -- ZEN-Core engine", { "juno-x editor" } },
        { 1, "No MPE support -- FM algorithm limitations", { "dx7 v" } },
        { 1, "No MPE support -- legacy modular architecture", { "modular v" } },
        { 1, "Requires DAW VST3 Note Expression conversion", { "retrologue" } },
        { 1, "No native MPE toggle -- relies on DAW VST3 Note Expression", { "halion", "halion sonic" } },
        { 1, "Requires Cherry Audio MPE Interface module and poly cable patching", { "voltage modular" } },
        { 1, "Hardware MPE; VST is editor only -- configure on physical unit", { "hydrasynth" } },
        { 1, "No MPE support -- loop-based sampler engine", { "output arcade", "arcade" } },
        { 1, "No MPE support -- basic MIDI only (ZEN-Core)", { "jd-800", "sh-101", "jupiter-8", "juno-106" } },
        { 1, "Requires MPE-compatible Blocks or Ensembles from User Library", { "reaktor", "reaktor 6" } },
        { 1, "Requires RISE or MPE receiver modules for parsing", { "softube modular" } },
        { 1, "Configure 16 individual parts on channels 2-15", { "waldorf blofeld", "blofeld" } },

        { 2, effectPlugin,
          { "surge xt effects", "ozone", "ozone 11", "neutron", "neutron 4", "fabfilter pro-q", "fabfilter pro-l",
            "fabfilter pro-c", "fabfilter pro-r", "soundtoys", "valhalla", "rc-20", "soothe", "soothe2", "gullfoss",
            "limitless", "saturn", "saturn 2", "trash", "replika", "raum", "supercharger", "fruity", "fl studio",
            "chroma", "serumfx", "serum fx", "shaperbox", "cableguys shaperbox" } },
        { 2, "MIDI chord/arp generator -- not a synth", { "cthulhu", "xfer cthulhu" } },

        { 3, "", { "nexus", "nexus 3", "nexus 4" } },
    };

    return groups;
}

// Sets what a word boundary is for both findCompatRow and containsWord: a blank or a hyphen ends a
// word, a digit does not.
bool isWordCharacter (juce::juce_wchar c)
{
    return juce::CharacterFunctions::isLetterOrDigit (c);
}

bool isControlCharacter (juce::juce_wchar c)
{
    // The ASCII controls, DEL with the C1 controls, and the Unicode line and paragraph separators.
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

bool containsControlCharacter (const juce::String& text)
{
    for (auto c : text)
        if (isControlCharacter (c))
            return true;

    return false;
}

// Walks the parsed JSON depth first and stores rows as it meets them. An object is stored before
// its nested values are visited, so a nested row with the same key replaces its parent's. Plain
// values such as numbers and strings are passed over.
void collectRows (const juce::var& value, CompatTable& rows)
{
    if (auto* array = value.getArray())
    {
        for (const auto& item : *array)
            collectRows (item, rows);
        return;
    }

    auto* object = value.getDynamicObject();
    if (object == nullptr)
        return;

    // A missing property comes back as a void var, which fails isString below, so presence needs
    // no check of its own.
    const auto& name = object->getProperty ("name");
    const auto& tier = object->getProperty ("tier");

    if (name.isString() && tier.isString())
    {
        // The checks apply to the normalised key, so a name of blanks counts as empty and outer
        // blanks do not add to the length.
        const auto key = compatKeyOf (name.toString());
        const auto keyIsUsable = key.isNotEmpty() && key.length() <= maxCompatKeyLength
                              && ! key.containsAnyOf ("/\\")
                              && ! containsControlCharacter (key);

        if (keyIsUsable)
        {
            const auto& notes = object->getProperty ("notes");
            // A tier word that is not recognised still makes a row, with the unknown tier. Notes
            // of another type become empty text and do not cost the row.
            rows[key] = { tierFromServerWord (tier.toString()),
                          notes.isString() ? sanitiseCompatNotes (notes.toString()) : juce::String() };
        }
    }

    // A row may itself carry nested lists; every object is looked at.
    for (const auto& property : object->getProperties())
        if (property.value.isArray() || property.value.isObject())
            collectRows (property.value, rows);
}
} // namespace

// Gives each key a row of its own with its group's tier and notes. Assigning through operator[]
// means that a key listed in two groups would end up with the later one.
CompatTable makeBuiltInCompatTable()
{
    CompatTable table;

    for (const auto& group : builtInGroups())
        for (const auto* key : group.keys)
            table[juce::String (key)] = { group.tier, juce::String (group.notes) };

    return table;
}

// Used both when downloaded rows are stored and when a name is looked up, so the two sides agree.
// A change here must also suit the built-in keys, which do not pass through it.
juce::String compatKeyOf (const juce::String& name)
{
    return name.toLowerCase().trim();
}

// Tries the whole name, then ever shorter prefixes, so the first hit is the longest fitting key.
// The result points into the table and is valid only as long as that row exists there.
const SynthCompatInfo* findCompatRow (const CompatTable& table, const juce::String& name)
{
    const auto key = compatKeyOf (name);

    if (key.isEmpty())
        return nullptr;

    if (auto exact = table.find (key); exact != table.end())
        return &exact->second;

    // Every place where a word of the name ends, from the longest prefix down.
    for (auto end = key.length() - 1; end > 0; --end)
    {
        // For "serum 2 beta" the first cut is at 7, which finds "serum 2" before "serum" is ever
        // tried. "vitals" has no boundary inside it, so "vital" is not tried at all.
        if (isWordCharacter (key[end]))
            continue;

        if (auto row = table.find (key.substring (0, end)); row != table.end())
            return &row->second;
    }

    return nullptr;
}

// Goes through the occurrences one by one, moving on by a single character when a neighbour is
// part of a word. In "serumfx serum" the word "serum" fails at 0, where an f follows, and fits at
// 8.
bool containsWord (const juce::String& text, const juce::String& word)
{
    if (word.isEmpty())
        return false;

    for (auto start = text.indexOfIgnoreCase (word); start >= 0; start = text.indexOfIgnoreCase (start + 1, word))
    {
        const auto end = start + word.length();
        const auto startsWord = start == 0 || ! isWordCharacter (text[start - 1]);
        const auto endsWord = end >= text.length() || ! isWordCharacter (text[end]);

        if (startsWord && endsWord)
            return true;
    }

    return false;
}

CompatTier tierFromServerWord (const juce::String& word)
{
    // Case counts here: "Verified" falls through to unknown.
    if (word == "verified")   return CompatTiers::mpeCompatible;
    if (word == "compatible") return CompatTiers::basicMidiOnly;
    if (word == "not_synth")  return CompatTiers::notCompatible;
    return CompatTiers::unknown;
}

juce::String sanitiseCompatNotes (const juce::String& notes)
{
    juce::String clean;
    // Reserves room for the longest possible result only, 400 characters of up to 4 UTF-8 bytes or
    // 1600 bytes, however long the input is.
    clean.preallocateBytes ((size_t) juce::jmin (notes.getNumBytesAsUTF8(), (size_t) maxCompatNotesLength * 4));

    // Characters are dropped, not replaced by a blank: "a", a tab and "b" become "ab".
    for (auto c : notes)
        if (! isControlCharacter (c) && c != '|')
            clean += juce::String::charToString (c);

    // Trimmed before the cut so that leading blanks do not use up the limit, and again after it
    // because the cut may fall just behind a blank.
    return clean.trim().substring (0, maxCompatNotesLength).trim();
}

// Adds to rows without clearing them, and touches them only once the whole text has parsed, so a
// false result leaves them as they were. Valid JSON that holds no row still gives true.
bool parseCompatList (const juce::String& body, CompatTable& rows)
{
    // The parser recurses per level; a hostile body must not exhaust the stack.
    if (jsonNestsDeeperThan (body, 32))
        return false;

    juce::var parsed;
    if (juce::JSON::parse (body, parsed).failed())
        return false;

    // The depth limit above bounds this recursion too.
    collectRows (parsed, rows);
    return true;
}
