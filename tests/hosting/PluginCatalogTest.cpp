#include "hosting/PluginCatalog.h"

#include "engine/BackgroundTasks.h"
#include "hosting/CompatDownload.h"
#include "hosting/CompatTable.h"
#include "hosting/ScanCache.h"
#include "tests/engine/LocalHttpServer.h"
#include "tests/hosting/CatalogTestSupport.h"
#include "tests/hosting/HostedInstrument.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace catalog_test;

std::shared_ptr<PluginCatalog> makeCatalog (const juce::File& programFolder = {})
{
    return std::make_shared<PluginCatalog> (programFolder, juce::String());
}

PluginEntry findEntry (const std::vector<PluginEntry>& entries, const juce::String& name)
{
    for (const auto& e : entries)
        if (e.name == name)
            return e;
    return { "<missing " + name + ">", {}, -1, {} };
}

//==============================================================================
TEST (CompatTable, BuiltInRowsByTier)
{
    const auto table = makeBuiltInCompatTable();
    int counts[4] = {};
    for (const auto& [key, row] : table)
    {
        ASSERT_TRUE (row.tier >= 0 && row.tier <= 3) << key;
        ++counts[row.tier];
        EXPECT_EQ (key, key.toLowerCase().trim());
        EXPECT_FALSE (key.containsChar ('|') || row.notes.containsChar ('|')) << key;
    }

    EXPECT_EQ (table.size(), 188u);
    EXPECT_EQ (counts[0], 69);
    EXPECT_EQ (counts[1], 85);
    EXPECT_EQ (counts[2], 31);
    EXPECT_EQ (counts[3], 3);

    // Rows that differ from their neighbours.
    EXPECT_EQ (table.at ("surge").tier, 1);
    EXPECT_EQ (table.at ("surge xt").tier, 0);
    EXPECT_EQ (table.at ("surge").notes, table.at ("surge xt").notes);
    EXPECT_EQ (table.at ("hive").tier, 1);
    EXPECT_EQ (table.at ("hive 2").tier, 0);
    EXPECT_EQ (table.at ("cthulhu").notes, juce::String ("MIDI chord/arp generator -- not a synth"));
    EXPECT_TRUE (table.at ("nexus 4").notes.isEmpty());
    EXPECT_EQ (table.at ("equator").notes, juce::String ("ROLI MPE synth  --  MPE presets ready"));
}

// Matching on word boundaries, longest key first.
TEST (CompatTable, MatchingTable)
{
    const auto table = makeBuiltInCompatTable();

    const struct
    {
        const char* name;
        const char* expectedKey; // nullptr: no row
    } cases[] = {
        { "Surge XT Effects", "surge xt effects" },
        { "  Vital ", "vital" },
        { "Chromaphone 2", "chromaphone" },   // not the effect "chroma"
        { "Serum 2 Beta", "serum 2" },         // the longer key wins
        { "Serum Beta", "serum" },
        { "Repro-1 Extra", "repro-1" },
        { "Vit", nullptr },                    // a short name takes no longer key's row
        { "Chromatic", nullptr },              // "chroma" is not a word of it
        { "Ozonator", nullptr },
        { "Massive X Pro", "massive x" },
        { "", nullptr },
        { "   ", nullptr },
    };

    for (const auto& c : cases)
    {
        const auto* row = findCompatRow (table, c.name);

        if (c.expectedKey == nullptr)
        {
            EXPECT_EQ (row, nullptr) << c.name;
            continue;
        }

        ASSERT_NE (row, nullptr) << c.name;
        EXPECT_EQ (row, &table.at (c.expectedKey)) << c.name;
    }
}

TEST (CompatTable, WordsInsideNames)
{
    EXPECT_TRUE (containsWord ("Foo Synth Pro", "foo"));
    EXPECT_TRUE (containsWord ("Foo Synth Pro", "synth pro"));
    EXPECT_FALSE (containsWord ("Foobar", "foo"));
    EXPECT_FALSE (containsWord ("Foo", ""));
    EXPECT_TRUE (containsWord ("The Drop (x64)", "drop"));
}

//==============================================================================
TEST (CompatList, ParsesRowsAsJsonSanitisesAndSkips)
{
    const juce::String body = R"({"synths":[
        {"name":"Vital","tier":"verified","notes":"Advanced Tab > MPE Enabled"},
        {"name":"Massive X","tier":"not_synth","notes":""},
        {"name":"  Padded  ","tier":"VERIFIED"},
        {"name":"Bare","tier":"compatible"},
        {"name":"Follower","tier":"compatible","notes":"Has \"quotes\"|pipes\u0007 and\r\nbreaks"},
        {"name":"dup","tier":"verified","notes":"first"},
        {"name":"DUP","tier":"compatible","notes":"second"},
        {"name":"../evil/path","tier":"verified","notes":"x"},
        {"name":"","tier":"verified","notes":"x"},
        {"name":42,"tier":"verified"}
    ]})";

    CompatTable rows;
    ASSERT_TRUE (parseCompatList (body, rows));

    EXPECT_EQ (rows.at ("vital").tier, 0);
    EXPECT_EQ (rows.at ("vital").notes, juce::String ("Advanced Tab > MPE Enabled"));
    EXPECT_EQ (rows.at ("massive x").tier, 2);
    EXPECT_TRUE (rows.at ("massive x").notes.isEmpty());
    EXPECT_EQ (rows.at ("padded").tier, 3);               // tier words are exact
    EXPECT_TRUE (rows.at ("bare").notes.isEmpty());        // no notes: none, not the next row's
    EXPECT_EQ (rows.at ("follower").notes, juce::String ("Has \"quotes\"pipes andbreaks"));
    EXPECT_EQ (rows.at ("dup").notes, juce::String ("second"));
    EXPECT_EQ (rows.count ("../evil/path"), 0u);
    EXPECT_EQ (rows.size(), 6u);

    CompatTable none;
    EXPECT_FALSE (parseCompatList ("\"name\":\"x\",\"tier\":\"verified\"", none));
    EXPECT_FALSE (parseCompatList (juce::String::repeatedString ("[", 5000), none));
    EXPECT_TRUE (none.empty());

    const auto longNotes = sanitiseCompatNotes (juce::String::repeatedString ("abc ", 1000));
    EXPECT_LE (longNotes.length(), maxCompatNotesLength);
}

TEST (CompatList, AddressRules)
{
    EXPECT_EQ (makeCompatListUrl ("https://example.test").toString (false),
               juce::String ("https://example.test/api/admin/synth-compat"));
    EXPECT_EQ (makeCompatListUrl ("http://127.0.0.1:8123/").toString (false),
               juce::String ("http://127.0.0.1:8123/api/admin/synth-compat"));
    EXPECT_FALSE (makeCompatListUrl ("http://localhost:99").isEmpty());
    EXPECT_TRUE (makeCompatListUrl ("http://example.test").isEmpty());
    EXPECT_TRUE (makeCompatListUrl ("http://127.0.0.1.example.test").isEmpty());
    EXPECT_TRUE (makeCompatListUrl ("ftp://127.0.0.1").isEmpty());
    EXPECT_TRUE (makeCompatListUrl ("").isEmpty());
}

TEST (CompatList, DownloadFromALocalServer)
{
    BackgroundTasks owner;
    LocalHttpServer server ({ 200, R"([{"name":"Vital","tier":"not_synth","notes":"Served|notes"}])" });
    ASSERT_TRUE (server.isListening());

    const auto rows = fetchSynthCompatList (server.getBaseUrl(), owner);
    ASSERT_TRUE (rows.has_value());
    EXPECT_EQ (rows->at ("vital").tier, 2);
    EXPECT_EQ (rows->at ("vital").notes, juce::String ("Servednotes"));
    ASSERT_FALSE (server.getRequests().empty());
    EXPECT_EQ (server.getRequests().front().path, juce::String ("/api/admin/synth-compat"));
    EXPECT_EQ (server.getRequests().front().method, juce::String ("GET"));
}

TEST (CompatList, RefusedAndFailedDownloadsGiveNothing)
{
    BackgroundTasks owner;

    LocalHttpServer notFound ({ 404, R"([{"name":"Vital","tier":"verified"}])" });
    EXPECT_FALSE (fetchSynthCompatList (notFound.getBaseUrl(), owner).has_value());

    LocalHttpServer tooLong ({ 200, "[" + juce::String::repeatedString (R"({"name":"x","tier":"verified"},)", 40000) + "{}]" });
    EXPECT_FALSE (fetchSynthCompatList (tooLong.getBaseUrl(), owner).has_value());

    LocalHttpServer notJson ({ 200, R"("name":"Vital","tier":"verified")" });
    EXPECT_FALSE (fetchSynthCompatList (notJson.getBaseUrl(), owner).has_value());

    EXPECT_FALSE (fetchSynthCompatList ("http://127.0.0.1:" + juce::String (LocalHttpServer::findClosedPort()), owner).has_value());

    // Plain HTTP to a host that is not this machine is never asked.
    EXPECT_FALSE (fetchSynthCompatList ("http://example.test", owner).has_value());
    EXPECT_FALSE (fetchSynthCompatList ("", owner).has_value());
}

TEST (CompatList, FirstScanFetchesOnceAndMergesOnTheMessageThread)
{
    LocalHttpServer server ({ 200, R"([{"name":"Vital","tier":"not_synth","notes":"Downloaded"}])" });
    auto catalog = std::make_shared<PluginCatalog> (juce::File(), server.getBaseUrl());

    int updates = 0;
    catalog->onCompatListUpdated = [&] { ++updates; };

    catalog->quickScan ({});
    catalog->quickScan ({});
    ASSERT_TRUE (hosted_test::pumpUntil ([&] { return updates > 0; }, 10000));
    hosted_test::pumpUntil ([] { return false; }, 200);

    EXPECT_EQ (updates, 1);
    EXPECT_EQ (server.getRequests().size(), 1u);
    PluginEntry vital { "Vital", "/nowhere/Vital.vst3", CompatTiers::unknown, {} };
    catalog->classifyEntry (vital);
    EXPECT_EQ (vital.tier, 2) << "the downloaded row rates the bundle";

    // The downloaded row rates bundles of the next deep scan, ahead of the built-in one.
    const TempTree tree;
    tree.addBundle ("Vital.vst3");
    ASSERT_TRUE (catalog->deepScan ({ tree.root }, catalog->askForDeepScan()));
    EXPECT_EQ (findEntry (catalog->getEntries(), "Vital").tier, 2);
    EXPECT_EQ (findEntry (catalog->getEntries(), "Vital").notes, juce::String ("Downloaded"));
}

// The download holds the catalogue only weakly: the catalogue goes at once, the download still
// asks, and its answer reaches no catalogue and calls no callback.
TEST (CompatList, MergeAfterTheCatalogueIsGoneDoesNothing)
{
    LocalHttpServer server ({ 200, R"([{"name":"Vital","tier":"verified"}])" });
    int updates = 0;
    std::weak_ptr<PluginCatalog> gone;
    {
        auto catalog = std::make_shared<PluginCatalog> (juce::File(), server.getBaseUrl());
        catalog->onCompatListUpdated = [&updates] { ++updates; };
        gone = catalog;
        catalog->startCompatFetch();
    }
    EXPECT_TRUE (gone.expired());

    ASSERT_TRUE (hosted_test::pumpUntil ([&] { return server.getRequests().size() == 1; }, 10000));
    hosted_test::pumpUntil ([] { return false; }, 500);
    EXPECT_EQ (updates, 0);
}

//==============================================================================
TEST (QuickScan, FindsTableBundlesInFoldersAndOneLevelDown)
{
    const TempTree tree;
    tree.addBundle ("first/serum 2.vst3");                    // the key itself, in lower case
    tree.addBundle ("first/Diva/DIVA.vst3");                   // a sub-folder named by the key
    tree.addBundle ("first/Arturia/Pigments.vst3");            // any sub-folder one level down
    tree.addBundle ("first/deep/er/Vital.vst3");               // two levels down: not found
    tree.addBundle ("first/Ozone.vst3");                       // an effect row: never probed
    tree.addBundle ("first/Unlisted.vst3");
    tree.addBundle ("second/Serum 2.vst3");                    // found in the first folder already
    tree.addBundle ("second/Kontakt 7.vst3");
    tree.addBundle ("first/Korg Mono/poly.vst3");              // a key with a slash is skipped

    auto catalog = makeCatalog();
    ASSERT_TRUE (catalog->quickScan ({ tree.root.getChildFile ("first"), tree.root.getChildFile ("second"),
                                       tree.root.getChildFile ("missing") }));

    const auto entries = catalog->getEntries();
    EXPECT_EQ (namesOf (entries), juce::StringArray ({ "DIVA", "Kontakt 7", "Pigments", "serum 2" }));

    const auto serum = findEntry (entries, "serum 2");
    EXPECT_EQ (serum.tier, 0);
    EXPECT_EQ (serum.notes, juce::String ("MPE ready out of the box"));
    EXPECT_EQ (serum.path, tree.root.getChildFile ("first/serum 2.vst3").getFullPathName());
    EXPECT_EQ (findEntry (entries, "Kontakt 7").tier, 1);

    // A second run adds nothing.
    ASSERT_TRUE (catalog->quickScan ({ tree.root.getChildFile ("first"), tree.root.getChildFile ("second") }));
    EXPECT_EQ (catalog->getEntries(), entries);
}

//==============================================================================
TEST (DeepScan, DepthLimitsOwnProductFirstOfANameSortAndCache)
{
    const TempTree tree;
    const auto program = tree.folder ("program");
    tree.addBundle ("a/Zeta.vst3");
    tree.addBundle ("a/alpha.vst3");
    tree.addBundle ("a/1/2/3/4/Five Deep.vst3");           // five levels below: listed
    tree.addBundle ("a/1/2/3/4/5/Six Deep.vst3");          // six: not
    tree.addBundle ("a/Outer.vst3/Contents/Inner.vst3");   // inside a bundle: not
    tree.addBundle ("a/KESTRELUNE.vst3");                  // our own plug-in: never
    tree.addBundle ("a/.hidden/Beta.vst3");                // hidden folders are walked
    tree.addBundle ("b/ZETA.vst3");                        // a name already seen
    tree.addBundle ("b/Reverbo.vst3", moduleInfoWithCategories ("\"Fx\", \"Reverb\""));
    tree.addBundle ("b/Both.vst3", moduleInfoWithCategories ("\"Fx\", \"Synth\""));
    tree.addBundle ("b/Keys.vst3", moduleInfoWithCategories ("\"Instrument\", \"Synth\""));
    tree.addBundle ("b/Listed.vst3");

    program.getChildFile ("fx_cache.txt").replaceWithText (
        tree.root.getChildFile ("b/Listed.vst3").getFullPathName().toLowerCase() + "|fx\n"
        + tree.root.getChildFile ("b/Keys.vst3").getFullPathName().toLowerCase() + "| instrument\n"
        + tree.root.getChildFile ("b/Keys.vst3").getFullPathName().toLowerCase() + "|fx\n");

    auto catalog = makeCatalog (program);
    const auto a = tree.root.getChildFile ("a");
    ASSERT_TRUE (catalog->deepScan ({ a, tree.root.getChildFile ("b"), a }, catalog->askForDeepScan()));

    const auto entries = catalog->getEntries();
    EXPECT_EQ (namesOf (entries), juce::StringArray ({ "alpha", "Beta", "Both", "Five Deep", "Keys", "Listed",
                                                       "Outer", "Reverbo", "Zeta" }));
    EXPECT_EQ (findEntry (entries, "Zeta").path, a.getChildFile ("Zeta.vst3").getFullPathName());
    EXPECT_EQ (findEntry (entries, "Reverbo").tier, 2);
    EXPECT_EQ (findEntry (entries, "Reverbo").notes, juce::String ("Effect plugin"));
    EXPECT_EQ (findEntry (entries, "Both").tier, 3);
    EXPECT_EQ (findEntry (entries, "Keys").tier, 3);     // the first listing line says instrument
    EXPECT_EQ (findEntry (entries, "Listed").tier, 2);
    EXPECT_TRUE (catalog->hasFullScan);

    // The cache holds the same list and reads back whole.
    auto reloaded = makeCatalog (program);
    ASSERT_TRUE (reloaded->loadScanCache ({ tree.root }));
    EXPECT_EQ (reloaded->getEntries(), entries);
    EXPECT_TRUE (reloaded->hasFullScan);
}

TEST (DeepScan, NothingFoundLeavesAnEmptyListAndCache)
{
    const TempTree tree;
    const auto program = tree.folder ("program");
    auto catalog = makeCatalog (program);
    catalog->setEntries ({ { "Old", "/x/Old.vst3", 0, {} } });

    ASSERT_TRUE (catalog->deepScan ({ tree.folder ("empty") }, catalog->askForDeepScan()));
    EXPECT_TRUE (catalog->getEntries().empty());
    EXPECT_TRUE (catalog->hasFullScan);
    EXPECT_TRUE (program.getChildFile ("scan_results.cache").existsAsFile());
    EXPECT_EQ (program.getChildFile ("scan_results.cache").getSize(), 0);
}

TEST (DeepScan, CancelledScanChangesNothing)
{
    const TempTree tree;
    for (int i = 0; i < 30; ++i)
        tree.addBundle ("many/Synth " + juce::String (i) + ".vst3");

    auto catalog = makeCatalog (tree.folder ("program"));

    // On a loaded machine the scan thread can finish its walk before the cancel arrives; such a
    // run is a completed scan and must say so. Tries until a cancel lands in time.
    bool cancelledOnce = false;
    for (int attempt = 0; attempt < 20 && ! cancelledOnce; ++attempt)
    {
        catalog->setEntries ({ { "Old", "/x/Old.vst3", 0, {} } });
        catalog->getScanCacheFile().deleteFile();

        std::atomic<bool> done { false }, completed { true };
        ASSERT_TRUE (catalog->startDeepScan ({ tree.root.getChildFile ("many") }, [&] (bool ok) { completed = ok; done = true; }));
        catalog->cancelDeepScan();
        hosted_test::pumpUntil ([&] { return done.load(); });

        if (completed.load())
        {
            EXPECT_EQ (catalog->getEntries().size(), 30u);
            continue;
        }

        cancelledOnce = true;
        EXPECT_EQ (namesOf (catalog->getEntries()), juce::StringArray ({ "Old" }));
        EXPECT_FALSE (catalog->getScanCacheFile().existsAsFile());
    }

    EXPECT_TRUE (cancelledOnce);
}

// A bundle's metadata and the effect list are read on the scan's thread for every bundle: in
// their place a file of many gigabytes (sparse: no disk is used) or a named pipe that nobody
// writes is not read. The scan ends, and the bundle is rated as if the file were not there.
// Both begin with words that would rate the bundle an effect, were they read.
TEST (DeepScan, HugeFilesAndPipesInPlaceOfTheRatingFilesAreNotRead)
{
    enum class Place { moduleInfo, effectList };
    enum class Kind { huge, pipe };
    const struct
    {
        const char* what;
        Place place;
        Kind kind;
    } cases[] = {
        { "moduleinfo.json of 6 GB", Place::moduleInfo, Kind::huge },
        { "moduleinfo.json a pipe", Place::moduleInfo, Kind::pipe },
        { "fx_cache.txt of 6 GB", Place::effectList, Kind::huge },
        { "fx_cache.txt a pipe", Place::effectList, Kind::pipe },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const TempTree tree;
        const auto program = tree.folder ("program");
        const auto bundle = tree.addBundle ("plugins/Qrx Unlisted.vst3");

        const auto file = c.place == Place::moduleInfo
                              ? bundle.getChildFile ("Contents").getChildFile ("Resources").getChildFile ("moduleinfo.json")
                              : program.getChildFile ("fx_cache.txt");
        const auto head = c.place == Place::moduleInfo ? moduleInfoWithCategories ("\"Fx\", \"Reverb\"")
                                                       : bundle.getFullPathName().toLowerCase() + "|fx\n";
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        const auto path = file.getFullPathName().toStdString();

        if (c.kind == Kind::huge)
        {
            ASSERT_TRUE (file.replaceWithText (head));
            ASSERT_EQ (::truncate (path.c_str(), (off_t) 6 << 30), 0);
        }
        else
        {
            ASSERT_EQ (::mkfifo (path.c_str(), 0600), 0);
        }

        // On a thread of its own, so that a scan stuck at the pipe fails the test instead of
        // hanging it; the pipe is then written to until the scan has gone past it.
        auto catalog = makeCatalog (program);
        auto scan = std::async (std::launch::async, [&catalog, &tree] { return catalog->deepScan ({ tree.root.getChildFile ("plugins") }, catalog->askForDeepScan()); });
        const auto ended = scan.wait_for (std::chrono::seconds (60)) == std::future_status::ready;
        EXPECT_TRUE (ended) << "the scan is stuck reading it";

        while (scan.wait_for (std::chrono::milliseconds (10)) != std::future_status::ready)
            if (const int fd = ::open (path.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
                ::close (fd);

        EXPECT_TRUE (scan.get());
        const auto entries = catalog->getEntries();
        ASSERT_EQ (namesOf (entries), juce::StringArray ("Qrx Unlisted"));
        EXPECT_EQ (entries.front().tier, 3);
        EXPECT_EQ (entries.front().notes, juce::String());
    }
}

//==============================================================================
TEST (ScanCache, EscapedRoundTripAndTamperedLines)
{
    const auto vst3 = juce::File ("/usr/lib/vst3");
    const std::vector<PluginEntry> entries {
        { "Pipe|Name", "/usr/lib/vst3/Pipe|Name.vst3", 1, "line one\nline two | more" },
        { "Back\\slash", "/usr/lib/vst3/sub/Back\\slash.vst3", 0, "" },
    };

    const auto text = makeScanCacheText (entries);
    EXPECT_TRUE (text.endsWith ("\r\n"));
    EXPECT_EQ (juce::StringArray::fromLines (text.trimEnd()).size(), 2);

    const auto back = readScanCacheText (text, { vst3 });
    ASSERT_EQ (back.size(), 2u);
    EXPECT_EQ (back[0].name, entries[0].name);
    EXPECT_EQ (back[0].path, entries[0].path);
    EXPECT_EQ (back[1], entries[1]);
    // Notes from the file are cleaned as downloaded notes are: no line breaks, no separator.
    EXPECT_EQ (back[0].notes, juce::String ("line oneline two  more"));

    const juce::String tampered =
        "1|Massive|/usr/lib/vst3/Massive.vst3|No MPE support -- basic MIDI only\r\n"
        "2|Ozone|/usr/lib/vst3/Ozone.vst3\r\n"
        "2|Short\r\n"
        "7|Badtier|/usr/lib/vst3/Bad.vst3|x\r\n"
        "x|Nan|/usr/lib/vst3/Nan.vst3|x\r\n"
        "0|Elsewhere|/tmp/evil/Elsewhere.vst3|x\r\n"
        "0|Escape|/usr/lib/vst3/../../../tmp/Escape.vst3|x\r\n"
        "0|Library|/usr/lib/vst3/Library.so|x\r\n"
        "0|Extra|/usr/lib/vst3/Extra.vst3|notes|more\r\n"
        "0||/usr/lib/vst3/Noname.vst3|x\r\n";

    const auto kept = readScanCacheText (tampered, { vst3 });
    EXPECT_EQ (namesOf (kept), juce::StringArray ({ "Massive", "Ozone" }));
    EXPECT_EQ (kept[0].tier, 1);
    EXPECT_EQ (kept[0].notes, juce::String ("No MPE support -- basic MIDI only"));
    EXPECT_TRUE (kept[1].notes.isEmpty());
}

TEST (ScanCache, NoProgramFolderCachesNothing)
{
    EXPECT_EQ (getScanCacheFile (juce::File()), juce::File());
    EXPECT_FALSE (writeScanCache (juce::File(), {}));

    auto catalog = makeCatalog();
    EXPECT_FALSE (catalog->loadScanCache ({}));
}

TEST (CatalogueOrder, SortAndDuplicates)
{
    std::vector<PluginEntry> list { { "Zeta", "", 0, "" }, { "alpha", "", 0, "" }, { "Beta", "", 0, "" },
                                    { "Pigments", "1", 0, "" }, { " pigments ", "2", 0, "" }, { "", "3", 0, "" },
                                    { "", "4", 0, "" } };
    sortEntryList (list);
    removeDuplicateEntries (list);

    juce::StringArray paths;
    for (const auto& e : list)
        paths.add (e.path);
    EXPECT_EQ (namesOf (list), juce::StringArray ({ "", " pigments ", "alpha", "Beta", "Zeta" }));
    EXPECT_EQ (paths[0], juce::String ("3"));
}

//==============================================================================
// Quick scans, deep scans and the synth menu's synchronous quick scan at once, with readers and
// a merge of downloaded rows: built to run under ThreadSanitizer too.
TEST (CatalogueThreads, ConcurrentScansReadersAndMerge)
{
    const TempTree tree;
    for (int i = 0; i < 40; ++i)
        tree.addBundle ("x/Synth " + juce::String (i) + ".vst3");
    tree.addBundle ("x/Vital.vst3");
    tree.addBundle ("x/Serum 2.vst3");

    auto catalog = makeCatalog (tree.folder ("program"));
    const juce::Array<juce::File> folders { tree.root.getChildFile ("x") };

    std::atomic<int> finished { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
    {
        threads.emplace_back ([&] { for (int i = 0; i < 5; ++i) catalog->deepScan (folders, catalog->askForDeepScan()); ++finished; });
        threads.emplace_back ([&] { for (int i = 0; i < 20; ++i) catalog->quickScan (folders); ++finished; });
    }

    // The "message thread": the menu's quick scan, list reads and downloaded rows.
    while (finished.load() < 4)
    {
        catalog->quickScan (folders);
        (void) catalog->getEntriesWithTier (0);
        (void) catalog->getNumEntries();
        catalog->mergeDownloadedCompat ({ { "synth 3", { 1, "Downloaded" } } });
    }

    for (auto& t : threads)
        t.join();

    ASSERT_TRUE (catalog->deepScan (folders, catalog->askForDeepScan()));
    const auto entries = catalog->getEntries();
    EXPECT_EQ (entries.size(), 42u);
    EXPECT_EQ (findEntry (entries, "Synth 3").notes, juce::String ("Downloaded"));
    EXPECT_EQ (findEntry (entries, "Vital").tier, 0);
}

TEST (CatalogueThreads, DestroyingTheCatalogueStopsItsScans)
{
    const TempTree tree;
    for (int i = 0; i < 200; ++i)
        tree.addBundle ("y/" + juce::String (i % 10) + "/Synth " + juce::String (i) + ".vst3");

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        int deepFinished = 0, quickFinished = 0;
        {
            auto catalog = makeCatalog();
            ASSERT_TRUE (catalog->startDeepScan ({ tree.root.getChildFile ("y") }, [&] (bool) { ++deepFinished; }));
            ASSERT_TRUE (catalog->startQuickScan ([&] { ++quickFinished; }));
            // Destroyed at once: the scans are cancelled and joined, none touches it afterwards.
        }

        // Each scan ended before the catalogue went and reported its end exactly once.
        ASSERT_TRUE (hosted_test::pumpUntil ([&] { return deepFinished == 1 && quickFinished == 1; }));
        hosted_test::pumpUntil ([] { return false; }, 50);
        EXPECT_EQ (deepFinished, 1);
        EXPECT_EQ (quickFinished, 1);
    }
}

// The browser's "Stop Scan" pressed just as a deep scan ends: the cancel is for that scan, and the
// next deep scan runs to its end. Another thread keeps cancelling while the first scan runs, so
// that, over many rounds, some cancel lands in the scan's last instants.
TEST (DeepScan, ACancelForAnEndingScanDoesNotStopTheNext)
{
    const TempTree tree;
    tree.addBundle ("z/Synth.vst3");
    auto catalog = makeCatalog();
    const juce::Array<juce::File> folders { tree.root.getChildFile ("z") };

    for (int round = 0; round < 3000; ++round)
    {
        std::atomic<bool> scanning { true };
        std::thread stopper ([&]
        {
            while (scanning.load())
                catalog->cancelDeepScan();
        });
        catalog->deepScan (folders, catalog->askForDeepScan());
        scanning = false;
        stopper.join();

        ASSERT_TRUE (catalog->deepScan (folders, catalog->askForDeepScan())) << "round " << round;
        ASSERT_EQ (namesOf (catalog->getEntries()), juce::StringArray ({ "Synth" }));
    }
}
} // namespace
