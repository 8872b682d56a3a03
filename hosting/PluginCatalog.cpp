/*
 * Turns scan folders into a rated, sorted list of VST3 bundles. A quick scan looks up the built-in
 * table's keys in an index of each folder and adds what it finds to the list; a deep scan walks
 * the folders, rates every bundle it meets and replaces the list. One mutex admits a single scan
 * at a time, while a second guards the entries and downloaded rows and is taken only briefly, so a
 * disk walk never blocks readers. Either scan also triggers the one download of compatibility
 * rows, which is merged later on the message thread.
 */
#include "hosting/PluginCatalog.h"

#include "settings/AppSettings.h"
#include "hosting/CompatDownload.h"
#include "hosting/CompatTable.h"
#include "hosting/PluginFolders.h"
#include "hosting/ScanCache.h"
#include "formats/CappedFileRead.h"

#include <algorithm>
#include <map>

namespace
{
// Depths 0 to 4 are listed, the scan folder itself being 0. The cap also bounds a walk through
// folder links that lead back up.
constexpr int maxBundleDepth = 4;

// A bundle's metadata and the user's effect list are small text files; anything larger is not
// one of them and is not read (a scan reads them again for every bundle).
constexpr size_t maxModuleInfoBytes = 4u << 20;
constexpr size_t maxEffectListBytes = 4u << 20;

// The quotes belong to each word, so only a whole JSON string matches: "eq" does, "sequencer" does
// not. The words are lower case because the text is lowered before the search.
const char* const effectWords[] = { "\"fx\"", "\"effect\"", "\"analyzer\"", "\"delay\"", "\"reverb\"", "\"eq\"",
                                    "\"dynamics\"", "\"distortion\"", "\"modulation\"", "\"pitch shift\"",
                                    "\"restoration\"", "\"mastering\"", "\"filter\"", "\"spatial\"" };
const char* const instrumentWords[] = { "\"instrument\"", "\"synth\"", "\"sampler\"", "\"drum\"", "\"piano\"",
                                        "\"generator\"" };

// Goes by the name alone, so a bundle folder and a single-file plug-in both pass. The length test
// rejects a file called just ".vst3", which would leave an empty plug-in name.
bool isBundleName (const juce::String& fileName)
{
    return fileName.endsWithIgnoreCase (".vst3") && fileName.length() > 5;
}

// The children of a folder, files and folders, hidden ones included.
juce::Array<juce::File> listChildren (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no);
}

// The text of a regular file of at most maxBytes, as the framework reads text files; empty when
// there is none (missing, larger, a pipe or a device in its place, unreadable).
juce::String readSmallTextFile (const juce::File& file, size_t maxBytes)
{
    juce::MemoryBlock data;
    if (! readCappedFile (file, maxBytes, data))
        return {};

    // The cast to int cannot overflow, since both callers cap the size at 4 MiB.
    return juce::String::createStringFromData (data.getData(), (int) data.getSize());
}

bool fileContainsAny (const juce::String& text, const char* const* words, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (text.contains (words[i]))
            return true;

    return false;
}

// What a bundle's own metadata says: true when it names an effect category and no instrument one.
bool moduleInfoSaysEffect (const juce::File& bundle)
{
    auto info = bundle.getChildFile ("Contents").getChildFile ("Resources").getChildFile ("moduleinfo.json");

    // Falls back to a copy in the bundle's top folder. If that is missing too, the text read below
    // is empty, no word matches and the bundle is not called an effect.
    if (! info.existsAsFile())
        info = bundle.getChildFile ("moduleinfo.json");

    const auto text = readSmallTextFile (info, maxModuleInfoBytes).toLowerCase();
    // A bundle that lists both "Fx" and "Instrument" counts as no effect, so a synth with an
    // effect mode is not ruled out.
    return fileContainsAny (text, effectWords, std::size (effectWords))
        && ! fileContainsAny (text, instrumentWords, std::size (instrumentWords));
}

// The user's own list of effects: lines of a lower-case bundle path, "|", and "fx" or
// "instrument". The first line for the bundle that says either decides.
bool effectListSaysEffect (const juce::File& list, const juce::String& bundlePath)
{
    if (list == juce::File() || ! list.existsAsFile())
        return false;

    // The "|" in the prefix makes the whole path match, not just its beginning. Only the bundle's
    // path is lowered here, so a list line with capitals in its path never matches.
    const auto prefix = bundlePath.toLowerCase() + "|";

    for (const auto& line : juce::StringArray::fromLines (readSmallTextFile (list, maxEffectListBytes)))
    {
        if (! line.startsWith (prefix))
            continue;

        // Blanks around the kind are dropped. A line with any other kind decides nothing, and the
        // search goes on to the next line.
        const auto kind = line.fromFirstOccurrenceOf ("|", false, false).trim();

        if (kind == "fx")
            return true;
        if (kind == "instrument")
            return false;
    }

    return false;
}

// One scan folder's bundles as the quick scan looks them up: its own .vst3 children, and those
// of each sub-folder one level down, by lower-case file name.
struct FolderIndex
{
    using Bundles = std::map<juce::String, juce::File>;

    Bundles bundles;
    std::vector<std::pair<juce::String, Bundles>> subFolders; // lower-case name, in name order

    explicit FolderIndex (const juce::File& folder)
    {
        // Sorted first because subFolders takes its order from this loop, and find() returns the
        // first hit; without it the chosen copy would depend on the order the file system lists
        // them in.
        auto children = listChildren (folder);
        children.sort();

        for (const auto& child : children)
        {
            // A name ending in .vst3 is indexed as a bundle and never opened as a sub-folder.
            // emplace keeps the first of two names that differ only in case.
            const auto name = child.getFileName();

            if (isBundleName (name))
                bundles.emplace (name.toLowerCase(), child);
            else if (child.isDirectory())
                subFolders.emplace_back (name.toLowerCase(), bundlesIn (child));
        }
    }

    static Bundles bundlesIn (const juce::File& folder)
    {
        Bundles found;
        for (const auto& child : listChildren (folder))
            if (isBundleName (child.getFileName()))
                found.emplace (child.getFileName().toLowerCase(), child);
        return found;
    }

    // The bundle named key + ".vst3": in the folder, in a sub-folder named by the key, then in
    // any sub-folder in name order.
    juce::File find (const juce::String& key) const
    {
        // The key is used as it stands while the indexed names are lower case, so only a
        // lower-case key can match. For "abc" the order is abc.vst3, then abc/abc.vst3, then for
        // instance vendor/abc.vst3.
        const auto target = key + ".vst3";

        if (auto hit = bundles.find (target); hit != bundles.end())
            return hit->second;

        // Does not stop at the first folder of that name, since two folders differing only in case
        // share one lower-case name.
        for (const auto& [name, inside] : subFolders)
            if (name == key)
                if (auto hit = inside.find (target); hit != inside.end())
                    return hit->second;

        for (const auto& [name, inside] : subFolders)
            if (auto hit = inside.find (target); hit != inside.end())
                return hit->second;

        return {};
    }
};
} // namespace

//==============================================================================
juce::Array<juce::File> getScanFolders (const AppSettings& settings)
{
    return PluginFolders::allowedFolders (settings.customScanPaths);
}

// Stable, so entries with equal names keep their order. removeDuplicateEntries() relies on that
// order, because it keeps the first entry of each key.
void sortEntryList (std::vector<PluginEntry>& list)
{
    std::stable_sort (list.begin(), list.end(), [] (const PluginEntry& a, const PluginEntry& b)
    {
        return a.name.compareIgnoreCase (b.name) < 0;
    });
}

void removeDuplicateEntries (std::vector<PluginEntry>& list)
{
    std::set<juce::String> keys;
    // insert() reports false for a key already in the set, which marks the entry for removal. The
    // set is captured by reference so that copies of the predicate made by the algorithm share it.
    list.erase (std::remove_if (list.begin(), list.end(),
                                [&keys] (const PluginEntry& entry) { return ! keys.insert (compatKeyOf (entry.name)).second; }),
                list.end());
}

//==============================================================================
PluginCatalog::PluginCatalog()
    : PluginCatalog (::getProgramFolder(), AppSettings::getInstance().serviceBaseUrl)
{
}

PluginCatalog::PluginCatalog (juce::File programFolderToUse, juce::String serviceBaseUrlToUse)
    : programFolder (std::move (programFolderToUse)), serviceBaseUrl (std::move (serviceBaseUrlToUse))
{
    loadBuiltInCompatibility();

    // Requests in flight are cancelled before the framework's network code goes.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && juce::MessageManager::getInstance()->isThisTheMessageThread())
        getCompatDownloadTasks().drainAtFrameworkShutdown();
}

PluginCatalog::~PluginCatalog()
{
    // Set before the join, so that a deep scan that is running or waiting for its turn gives up at
    // its next check instead of walking on while the destructor waits.
    shuttingDown = true;
    scanThreads.shutdown();
}

// Writes the table without a lock, and the scans read it without one, so this must not run again
// once a scan may be under way.
void PluginCatalog::loadBuiltInCompatibility()
{
    synthCompatTable = makeBuiltInCompatTable();
}

//==============================================================================
std::vector<PluginEntry> PluginCatalog::getEntries() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return entries;
}

size_t PluginCatalog::getNumEntries() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return entries.size();
}

juce::Array<PluginEntry> PluginCatalog::getEntriesWithTier (CompatTier tier) const
{
    const std::lock_guard<std::mutex> guard (lock);
    juce::Array<PluginEntry> result;

    for (const auto& entry : entries)
        if (entry.tier == tier)
            result.add (entry);

    return result;
}

void PluginCatalog::setEntries (std::vector<PluginEntry> newEntries)
{
    const std::lock_guard<std::mutex> guard (lock);
    entries = std::move (newEntries);
}

//==============================================================================
bool PluginCatalog::quickScan (const juce::Array<juce::File>& folders)
{
    // Tries the lock without waiting. A skipped scan returns before it touches the disk or starts
    // the download.
    const std::unique_lock<std::mutex> scanning (scanLock, std::try_to_lock);

    if (! scanning.owns_lock())
        return false;

    startCompatFetch();

    // Each folder is listed once up front; the lookups for all the table's rows then run in
    // memory.
    std::vector<FolderIndex> indexes;
    for (const auto& folder : folders)
        if (folder.isDirectory())
            indexes.emplace_back (folder);

    std::vector<PluginEntry> found;

    for (const auto& [key, row] : synthCompatTable)
    {
        // A key holding a path separator would name a file in another folder.
        if (row.tier == CompatTiers::notCompatible || key.containsAnyOf ("/\\"))
            continue;

        for (const auto& index : indexes)
        {
            const auto bundle = index.find (key);

            if (bundle == juce::File())
                continue;

            // The first scan folder that holds the bundle wins, hence the break. The name comes
            // from the file on disk and so keeps its capitals, unlike the key.
            found.push_back ({ bundle.getFileNameWithoutExtension(), bundle.getFullPathName(), row.tier, row.notes });
            break;
        }
    }

    // Taken only after the walk is over. The two list helpers called below do not lock, which
    // matters because this mutex cannot be taken twice by one thread.
    const std::lock_guard<std::mutex> guard (lock);

    // Names already listed stay as they are, whatever the scan found for them.
    std::set<juce::String> listed;
    // Compares by the file name in the path, not by the entry's name, since that is what the found
    // bundles are named after.
    for (const auto& entry : entries)
        listed.insert (juce::File (entry.path).getFileNameWithoutExtension().toLowerCase());

    for (auto& entry : found)
        if (listed.insert (entry.name.toLowerCase()).second)
            entries.push_back (std::move (entry));

    sortEntryList (entries);
    removeDuplicateEntries (entries);
    return true;
}

bool PluginCatalog::deepScan (const juce::Array<juce::File>& folders, DeepScanTicket ticket)
{
    // Waits here for a running scan. The counters are reset only once the lock is held, so a
    // waiting scan does not wipe the progress of the running one.
    const std::lock_guard<std::mutex> scanning (scanLock);

    foldersListed = 0;
    bundlesFound = 0;

    startCompatFetch();

    std::vector<PluginEntry> found;
    // Shared by all the folders, so a bundle name met again in a later folder is skipped and the
    // first copy found stays.
    std::set<juce::String> seen;

    for (const auto& folder : folders)
        if (! shouldStopScan (ticket) && folder.isDirectory())
            findBundles (folder, seen, 0, found, ticket);

    // Asked once and kept: a cancel arriving after this point no longer stops the result from
    // being published, and the return value agrees with what was done.
    const auto completed = ! shouldStopScan (ticket);

    if (completed)
    {
        sortEntryList (found);
        removeDuplicateEntries (found);
        // The cache is written before the list is moved into the catalogue, which leaves found
        // empty.
        writeScanCache (getScanCacheFile(), found);
        setEntries (std::move (found));
        hasFullScan = true;
    }

    return completed;
}

void PluginCatalog::findBundles (const juce::File& folder, std::set<juce::String>& seen, int depth,
                                 std::vector<PluginEntry>& found, DeepScanTicket ticket)
{
    if (depth > maxBundleDepth || shouldStopScan (ticket))
        return;

    ++foldersListed;

    for (const auto& child : listChildren (folder))
    {
        if (shouldStopScan (ticket))
            return;

        if (! isBundleName (child.getFileName()))
        {
            // Only folders that are not bundles are entered, so nothing inside a bundle is listed
            // as a plug-in of its own.
            if (child.isDirectory())
                findBundles (child, seen, depth + 1, found, ticket);
            continue;
        }

        const auto name = child.getFileNameWithoutExtension();

        // Our own plug-in is never offered as a synth to host.
        if (name.equalsIgnoreCase ("Kestrelune") || ! seen.insert (name.toLowerCase()).second)
            continue;

        PluginEntry entry { name, child.getFullPathName(), CompatTiers::unknown, {} };
        // Takes the entries lock for a moment and may read the bundle's files, so the walk must
        // not hold that lock.
        classifyEntry (entry);
        found.push_back (std::move (entry));
        ++bundlesFound;
    }
}

bool PluginCatalog::startQuickScan (std::function<void()> onFinished)
{
    // The settings are read here, on the caller's thread, and the scan thread gets its own copy of
    // the folders.
    return startQuickScan (getScanFolders (AppSettings::getInstance()), std::move (onFinished));
}

bool PluginCatalog::startDeepScan (std::function<void (bool)> onFinished)
{
    return startDeepScan (getScanFolders (AppSettings::getInstance()), std::move (onFinished));
}

bool PluginCatalog::startQuickScan (juce::Array<juce::File> folders, std::function<void()> onFinished)
{
    return scanThreads.launch ([this, folders = std::move (folders), onFinished = std::move (onFinished)] (BackgroundTasks&)
    {
        // The result is ignored: onFinished is posted even when the scan was skipped because
        // another was running.
        quickScan (folders);
        juce::MessageManager::callAsync ([onFinished] { if (onFinished) onFinished(); });
    });
}

bool PluginCatalog::startDeepScan (juce::Array<juce::File> folders, std::function<void (bool)> onFinished)
{
    // Asked for from here on, so that a cancel given at once is not lost.
    const auto ticket = askForDeepScan();

    const auto started = scanThreads.launch ([this, ticket, folders = std::move (folders), onFinished = std::move (onFinished)] (BackgroundTasks&)
    {
        const auto completed = deepScan (folders, ticket);
        // The posted call holds no pointer to the catalogue, so it may still arrive after the
        // catalogue has gone.
        juce::MessageManager::callAsync ([onFinished, completed] { if (onFinished) onFinished (completed); });
    });

    return started;
}

void PluginCatalog::cancelDeepScan()
{
    // Every scan asked for so far; a scan asked for later gets a higher number.
    const auto asked = deepScansAsked.load();
    // The mark only ever rises. With three scans asked for it becomes 3, which stops tickets 1 to
    // 3 and lets 4 run. A failed exchange reloads the value, and the loop ends if another cancel
    // has already raised it as far.
    auto cancelled = deepScansCancelled.load();
    while (cancelled < asked && ! deepScansCancelled.compare_exchange_weak (cancelled, asked))
    {
    }
}

DeepScanProgress PluginCatalog::getDeepScanProgress() const noexcept
{
    return { foldersListed.load(), bundlesFound.load() };
}

//==============================================================================
void PluginCatalog::classifyEntry (PluginEntry& entry) const
{
    {
        // The row points into a table that a merge may change on the message thread, so its values
        // are copied before the lock is released. The scope ends before any file is read.
        const std::lock_guard<std::mutex> guard (lock);

        if (const auto* row = findCompatRow (downloadedCompat, entry.name))
        {
            entry.tier = row->tier;
            entry.notes = row->notes;
            return;
        }
    }

    if (const auto* row = findCompatRow (synthCompatTable, entry.name))
    {
        entry.tier = row->tier;
        entry.notes = row->notes;
        return;
    }

    const juce::File bundle (entry.path);
    const auto effectList = programFolder == juce::File() ? juce::File() : programFolder.getChildFile ("fx_cache.txt");

    if (moduleInfoSaysEffect (bundle) || effectListSaysEffect (effectList, entry.path))
    {
        entry.tier = CompatTiers::notCompatible;
        entry.notes = "Effect plugin";
        return;
    }

    // Clears notes the entry may have brought along, so that an unknown plug-in does not keep an
    // old remark.
    entry.tier = CompatTiers::unknown;
    entry.notes.clear();
}

void PluginCatalog::mergeDownloadedCompat (const CompatTable& rows)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        for (const auto& [key, row] : rows)
            downloadedCompat[key] = row;
    }

    // Called after the lock is released, because a handler that reads the list through
    // getEntries() would otherwise lock up. The merge itself does not re-rate entries already
    // listed.
    if (onCompatListUpdated)
        onCompatListUpdated();
}

void PluginCatalog::startCompatFetch()
{
    // The exchange lets exactly one caller through, even if scans start on different threads. The
    // flag is never reset here, so a failed download is not tried again.
    if (compatFetchStarted.exchange (true))
        return;

    const auto weakSelf = weak_from_this();

    if (serviceBaseUrl.isEmpty() || weakSelf.expired())
        return;

    // The task holds a copy of the address and a weak pointer, so a slow download neither keeps
    // the catalogue alive nor touches it once it is gone.
    getCompatDownloadTasks().launch ([weakSelf, base = serviceBaseUrl] (BackgroundTasks& owner)
    {
        auto rows = fetchSynthCompatList (base, owner);

        if (! rows.has_value() || owner.shouldStop())
            return;

        juce::MessageManager::callAsync ([weakSelf, rows = std::move (*rows)]
        {
            if (auto catalog = weakSelf.lock())
                catalog->mergeDownloadedCompat (rows);
        });
    });
}

//==============================================================================
juce::File PluginCatalog::getScanCacheFile() const
{
    return ::getScanCacheFile (programFolder);
}

bool PluginCatalog::loadScanCache (const juce::Array<juce::File>& scanFolders)
{
    const auto file = getScanCacheFile();

    if (file == juce::File() || ! file.existsAsFile())
        return false;

    auto loaded = readScanCacheText (file.loadFileAsString(), scanFolders);

    // A cache without a usable line leaves both the current list and hasFullScan as they were.
    if (loaded.empty())
        return false;

    sortEntryList (loaded);
    removeDuplicateEntries (loaded);
    setEntries (std::move (loaded));
    hasFullScan = true;
    return true;
}
