#include "hosting/SynthMenuScans.h"

#include "hosting/PluginCatalog.h"
#include "settings/AppSettings.h"

#include <juce_events/juce_events.h>

#include <utility>

namespace
{
// The catalogue runs one scan at a time and publishes under its own lock, so a menu scan on
// this worker never meets a browser scan half-way.
void scanCatalog (PluginCatalog& catalog, SynthMenuScans::Kind kind, const juce::Array<juce::File>& folders,
                  PluginCatalog::DeepScanTicket ticket)
{
    if (kind == SynthMenuScans::Kind::quick)
        catalog.quickScan (folders);
    else
        catalog.deepScan (folders, ticket);
}
} // namespace

SynthMenuScans::SynthMenuScans (PluginCatalog& c)
    : catalog (c)
{
    scanner = [this] (Kind kind, const juce::Array<juce::File>& folders) { scanCatalog (catalog, kind, folders, deepScanTicket); };
}

SynthMenuScans::~SynthMenuScans()
{
    alive.reset();

    // A deep scan walks every folder; the window closing does not wait for that. The cancel
    // also ends a browser's deep scan that the menu's would wait for.
    if (scanning && deepScanTicket != 0)
        catalog.cancelDeepScan();

    worker.shutdown();

    // No scan of the menu reads the folder list any more: the changes it held back are made.
    runWaitingChanges();
}

bool SynthMenuScans::run (Kind kind, std::function<void()> done)
{
    if (scanning)
        return false;

    deepScanTicket = kind == Kind::deep ? catalog.askForDeepScan() : PluginCatalog::DeepScanTicket {};
    std::weak_ptr<int> token = alive;
    auto scan = scanner;

    // The folder list is the settings', which another window's gear menu changes on this thread
    // at any time: the worker walks a copy taken here, as the list stands when the scan starts.
    auto folders = getScanFolders (AppSettings::getInstance());

    const auto started = worker.launch ([this, scan, kind, folders = std::move (folders), token, done = std::move (done)] (BackgroundTasks&)
    {
        try
        {
            if (scan)
                scan (kind, folders);
        }
        catch (...)
        {
            // A scan that fails (a file it could not take, no memory left) lists what the
            // catalogue holds; the menu still hears that it has ended.
        }

        juce::MessageManager::callAsync ([this, token, done]
        {
            if (token.expired())
                return;

            finished();
            if (done)
                done();
        });
    });

    if (! started)
        return false;

    scanning = true;
    runningKind = kind;

    if (onRunningChanged)
        onRunningChanged (true, kind);

    return true;
}

void SynthMenuScans::finished()
{
    scanning = false;
    runWaitingChanges();

    if (onRunningChanged)
        onRunningChanged (false, runningKind);
}

void SynthMenuScans::runWaitingChanges()
{
    auto changes = std::move (waiting);
    waiting.clear();
    for (auto& change : changes)
        if (change)
            change();
}

void SynthMenuScans::whenIdle (std::function<void()> change)
{
    if (scanning)
        waiting.push_back (std::move (change));
    else if (change)
        change();
}

std::vector<SynthMenuEntry> SynthMenuScans::entries() const
{
    std::vector<SynthMenuEntry> out;
    for (const auto& entry : catalog.getEntries())
        out.push_back ({ entry.name, entry.path });
    return out;
}

bool SynthMenuScans::hasFullScan() const
{
    return catalog.hasFullScan.load();
}
