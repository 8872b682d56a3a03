#pragma once

#include "engine/BackgroundTasks.h"
#include "hosting/CatalogTypes.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class AppSettings;

// The folders both scans walk: the standard VST3 folders, then the user's scan paths.
juce::Array<juce::File> getScanFolders (const AppSettings& settings);

// How far a deep scan has come; written by the scan, read by the browser's timer.
struct DeepScanProgress
{
    int foldersListed = 0;
    int bundlesFound = 0;
};

// The processor's catalogue of the VST3 plug-ins found on this machine, each rated for MPE.
// Created on first use and held by the processor through a shared pointer.
//
// Threads: scans run on whichever thread calls them, or on this catalogue's own scan thread
// (startQuickScan, startDeepScan), which the destructor cancels and joins. One scan runs at a
// time: a deep scan waits for a running scan, a quick scan is skipped while another scan runs
// (the running one gives as full a list). Scans walk the disk without holding the lock that
// guards the entries and the downloaded rows, and publish their result under it, so readers on
// the message thread never wait for a walk. Callbacks run on the message thread.
class PluginCatalog : public std::enable_shared_from_this<PluginCatalog>
{
public:
    // programFolder holds the scan cache and the effect list (empty: nothing cached);
    // serviceBaseUrl is where the compatibility list is downloaded from (empty: never).
    PluginCatalog();
    PluginCatalog (juce::File programFolder, juce::String serviceBaseUrl);
    ~PluginCatalog();

    // Called on the message thread after every merge of the downloaded list. Empty at creation.
    std::function<void()> onCompatListUpdated;

    // Set by the first deep scan or cache load; the synth menu then offers a re-scan.
    std::atomic<bool> hasFullScan { false };

    // The compatibility list is fetched at most once per catalogue.
    std::atomic<bool> compatFetchStarted { false };

    // The built-in table, filled at creation and never changed afterwards.
    CompatTable synthCompatTable;
    void loadBuiltInCompatibility();

    //==============================================================================
    // The list, in display order. Copies, taken under the catalogue's lock.
    std::vector<PluginEntry> getEntries() const;
    size_t getNumEntries() const;
    juce::Array<PluginEntry> getEntriesWithTier (CompatTier tier) const;
    // Replaces the list as it stands (sorted and de-duplicated by the caller if wanted).
    void setEntries (std::vector<PluginEntry> newEntries);

    //==============================================================================
    // Quick scan: adds the installed plug-ins that the built-in table names (a bundle named by
    // a row's key, in a scan folder, in a sub-folder named by the key or in any sub-folder one
    // level down), rated from the table. Each folder is listed once and names are compared in
    // lower case. False when skipped because another scan runs.
    bool quickScan (const juce::Array<juce::File>& folders);

    // Deep scan: every .vst3 bundle up to five levels below the scan folders, rated, sorted,
    // de-duplicated and written to the scan cache. Replaces the list only when it completes;
    // false when cancelled (the list and the cache stay as they were).
    //
    // Deep scans are numbered in the order they are asked for, and a cancel stops every deep
    // scan asked for before it, running or waiting, and none asked for after it. A caller asks
    // for its scan first, where a cancel can reach it, and passes the number to the scan.
    using DeepScanTicket = juce::uint64;
    DeepScanTicket askForDeepScan() noexcept { return ++deepScansAsked; }
    bool deepScan (const juce::Array<juce::File>& folders, DeepScanTicket ticket);

    // The scans on the catalogue's scan thread with the folders of the moment; onFinished is
    // posted to the message thread afterwards (for a deep scan with whether it completed).
    // False when no thread could be started (onFinished is then not called).
    bool startQuickScan (std::function<void()> onFinished);
    bool startDeepScan (std::function<void (bool completed)> onFinished);
    bool startQuickScan (juce::Array<juce::File> folders, std::function<void()> onFinished);
    bool startDeepScan (juce::Array<juce::File> folders, std::function<void (bool completed)> onFinished);
    // Stops every deep scan asked for so far; later ones are not affected.
    void cancelDeepScan();
    DeepScanProgress getDeepScanProgress() const noexcept;

    //==============================================================================
    // Rates one entry from its name, path and the bundle's files: the downloaded rows, then
    // the built-in table (findCompatRow), then the bundle's moduleinfo.json (an effect word and
    // no instrument word make it an effect), then fx_cache.txt, else unknown.
    void classifyEntry (PluginEntry& entry) const;

    // The merge of downloaded rows (message thread): rows replace rows of the same key.
    void mergeDownloadedCompat (const CompatTable& rows);
    // Starts the download once per catalogue (only while a shared pointer holds the catalogue;
    // the merge is posted with a weak one).
    void startCompatFetch();

    //==============================================================================
    juce::File getScanCacheFile() const;
    // The browser's refill of an empty catalogue: the cache's valid lines replace the list,
    // sorted and de-duplicated, and hasFullScan is set. False (nothing changed) without any.
    bool loadScanCache (const juce::Array<juce::File>& scanFolders);

private:
    void findBundles (const juce::File& folder, std::set<juce::String>& seen, int depth,
                      std::vector<PluginEntry>& found, DeepScanTicket ticket);
    bool shouldStopScan (DeepScanTicket ticket) const noexcept
    {
        return deepScansCancelled.load() >= ticket || shuttingDown.load();
    }

    const juce::File programFolder;
    const juce::String serviceBaseUrl;

    mutable std::mutex lock;              // guards entries and downloadedCompat
    std::vector<PluginEntry> entries;
    CompatTable downloadedCompat;

    std::mutex scanLock;                  // held for the whole of a scan
    std::atomic<DeepScanTicket> deepScansAsked { 0 };
    std::atomic<DeepScanTicket> deepScansCancelled { 0 }; // every scan numbered up to this stops
    std::atomic<bool> shuttingDown { false };
    std::atomic<int> foldersListed { 0 };
    std::atomic<int> bundlesFound { 0 };

    BackgroundTasks scanThreads;          // last: joined before anything above goes

    JUCE_DECLARE_NON_COPYABLE (PluginCatalog)
};

// Sorts entries by name ignoring case; drops every later entry whose compatKeyOf(name) was seen.
void sortEntryList (std::vector<PluginEntry>& entries);
void removeDuplicateEntries (std::vector<PluginEntry>& entries);
