/*
 * Times two jobs of the plug-in catalog: a deep scan over a folder tree on disk, and the lookup of
 * plug-in names in two compatibility tables. Both take names from the built-in table, so their
 * input changes with it. The tree is built on first use, outside the timed loop, and deleted when
 * the program ends.
 */
#include "hosting/CompatTable.h"
#include "hosting/PluginCatalog.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// A VST3 tree of 2,000 bundles as a large collection looks: 100 maker folders of 20 bundles,
// every other bundle with a moduleinfo.json, a quarter of the names known to the built-in table.
struct GeneratedTree
{
    GeneratedTree()
    {
        root.createDirectory();
        program.createDirectory();

        const auto table = makeBuiltInCompatTable();
        // The names become folder names, so keys with a slash are left out: one would split into
        // nested folders. At least one key must remain, as the loop below takes an index modulo
        // the list's size.
        std::vector<juce::String> known;
        for (const auto& [key, row] : table)
            if (! key.containsChar ('/'))
                known.push_back (key);

        for (int i = 0; i < 2000; ++i)
        {
            const auto maker = root.getChildFile ("Maker " + juce::String (i / 20));
            // The index at the end keeps names distinct once the known keys repeat.
            const auto name = i % 4 == 0 ? known[(size_t) i % known.size()] + " " + juce::String (i)
                                         : "Plugin " + juce::String (i);
            const auto bundle = maker.getChildFile (name + ".vst3");
            const auto binary = bundle.getChildFile ("Contents/x86_64-linux/" + name + ".so");
            binary.getParentDirectory().createDirectory();
            binary.replaceWithText ("x");

            // Within the even bundles, every third is an effect: 0 and 6 get "Fx", while 2, 4 and
            // 8 get "Instrument".
            if (i % 2 == 0)
                bundle.getChildFile ("Contents/Resources/moduleinfo.json")
                    .replaceWithText (i % 6 == 0 ? "{\"Sub Categories\": [\"Fx\", \"Reverb\"]}"
                                                 : "{\"Sub Categories\": [\"Instrument\", \"Synth\"]}");
        }
    }

    ~GeneratedTree()
    {
        root.deleteRecursively();
        program.deleteRecursively();
    }

    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("kestrelune-bench-vst3", {}, false);
    juce::File program = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getNonexistentChildFile ("kestrelune-bench-program", {}, false);
};

GeneratedTree& tree()
{
    // Being a local static, the tree costs nothing in a run that leaves the scan out.
    static GeneratedTree generated;
    return generated;
}

void BM_DeepScan2000Bundles (benchmark::State& state)
{
    auto& t = tree();
    // One catalog serves every iteration, so scans after the first start from what the earlier
    // ones left in it.
    auto catalog = std::make_shared<PluginCatalog> (t.program, juce::String());

    for (auto _ : state)
    {
        catalog->deepScan ({ t.root }, catalog->askForDeepScan());
        benchmark::DoNotOptimize (catalog->getNumEntries());
    }

    state.counters["bundles"] = (double) catalog->getNumEntries();
}
// Wall-clock time counts here, so waiting for the disk is part of the figure.
BENCHMARK (BM_DeepScan2000Bundles)->Unit (benchmark::kMillisecond)->UseRealTime();

// 2,000 names of every kind (table keys, keys with versions after them, unknown names, a key's
// prefix) against a downloaded table of 150 rows and then the built-in one.
void BM_Classify2000Names (benchmark::State& state)
{
    const auto builtIn = makeBuiltInCompatTable();
    CompatTable downloaded;
    for (int i = 0; i < 150; ++i)
        downloaded["served synth " + juce::String (i)] = { i % 4, "Served notes" };

    std::vector<juce::String> keys;
    for (const auto& [key, row] : builtIn)
        keys.push_back (key);

    std::vector<juce::String> names;
    for (int i = 0; i < 2000; ++i)
    {
        const auto& key = keys[(size_t) i % keys.size()];
        switch (i % 5)
        {
            case 0:  names.push_back (key.toUpperCase()); break;
            case 1:  names.push_back (key + " " + juce::String (i % 9) + " Pro Edition"); break;
            case 2:  names.push_back ("Unknown Instrument " + juce::String (i)); break;
            // Here i is 3, 8, 13 and so on, so i % 150 reaches 30 of the 150 rows.
            case 3:  names.push_back ("Served Synth " + juce::String (i % 150)); break;
            // Drops the last two characters but keeps at least one, so a two-letter key gives its
            // first letter.
            default: names.push_back (key.substring (0, juce::jmax (1, key.length() - 2))); break;
        }
    }

    for (auto _ : state)
    {
        int matched = 0;
        for (const auto& name : names)
        {
            // The downloaded table goes first and wins; a name in neither table costs two lookups.
            const auto* row = findCompatRow (downloaded, name);
            if (row == nullptr)
                row = findCompatRow (builtIn, name);
            matched += row != nullptr ? 1 : 0;
        }
        benchmark::DoNotOptimize (matched);
    }
}
BENCHMARK (BM_Classify2000Names)->Unit (benchmark::kMicrosecond);
} // namespace
