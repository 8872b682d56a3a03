#pragma once

#include "engine/BackgroundTasks.h"
#include "hosting/PluginCatalog.h"
#include "hosting/SynthMenuModel.h"

#include <functional>
#include <memory>
#include <vector>

// The synth menu's view of the plug-in catalogue: its entries (name and path, in display order)
// and whether a full scan filled it, and the quick and deep scans the menu asks for, run on a
// worker thread of their own so the interface never waits for a folder walk.
//
// One scan of the menu runs at a time. Its completion comes back on the message thread, and
// only while this object exists; the destructor cancels a running deep scan and then waits for
// the worker, so the worker never outlives the editor that owns this object (nor the catalogue,
// which the processor outlives the editor with), and closing the editor does not wait for a
// whole folder walk. A scan that fails still reports back, so the menu never stays blocked.
// Message thread only, apart from the worker.
class SynthMenuScans
{
public:
    explicit SynthMenuScans (PluginCatalog& catalog);
    ~SynthMenuScans();

    enum class Kind { quick, deep };

    // Starts a scan of the scan folders as the settings list them now and calls `done` on the
    // message thread once it has finished. False, doing nothing, while a scan of the menu still
    // runs or when no thread could be started.
    bool run (Kind kind, std::function<void()> done);
    // From a run that started a scan until the scan has finished, before its `done`.
    bool scanning = false;

    // Called on the message thread when a scan of the menu starts (true) and when it has
    // finished (false), before its `done`.
    std::function<void (bool running, Kind kind)> onRunningChanged;

    // Runs `change` at once when no scan of the menu runs, else right after it has finished
    // (so the list changes between this menu's scans), or when this object goes before that:
    // a change asked for is never dropped.
    void whenIdle (std::function<void()> change);

    // The catalogue as it is now; read only while no scan of the menu runs.
    std::vector<SynthMenuEntry> entries() const;
    bool hasFullScan() const;

    // Runs one scan on the worker over the folders taken when it started; the catalogue's own
    // scans by default, so tests can stand in for them.
    std::function<void (Kind, const juce::Array<juce::File>& folders)> scanner;

private:
    void finished();
    void runWaitingChanges();

    PluginCatalog& catalog;
    Kind runningKind = Kind::quick;
    // The running deep scan's number, asked for on the message thread before the worker starts,
    // so that the destructor's cancel reaches the scan even before the worker has begun it.
    PluginCatalog::DeepScanTicket deepScanTicket = 0;
    std::vector<std::function<void()>> waiting;
    std::shared_ptr<int> alive = std::make_shared<int> (0);
    BackgroundTasks worker; // last: joined before anything above goes
};
