#include "hosting/SynthMenuScans.h"

#include "hosting/PluginCatalog.h"

#include <juce_events/juce_events.h>

#include <type_traits>
#include <utility>

// The catalogue is read through the names its records give (`entries` with `name` and `path`,
// `hasFullScan`, `quickScan`, `deepScan`); a catalogue without one of them reads as empty,
// never filled, and scans as a no-op.
namespace
{
template <typename C, typename = void> struct HasEntries : std::false_type {};
template <typename C> struct HasEntries<C, std::void_t<decltype (std::declval<C&>().entries.begin())>> : std::true_type {};

template <typename C, typename = void> struct HasFullScanFlag : std::false_type {};
template <typename C> struct HasFullScanFlag<C, std::void_t<decltype (static_cast<bool> (std::declval<C&>().hasFullScan))>> : std::true_type {};

template <typename C, typename = void> struct HasQuickScan : std::false_type {};
template <typename C> struct HasQuickScan<C, std::void_t<decltype (std::declval<C&>().quickScan())>> : std::true_type {};

template <typename C, typename = void> struct HasDeepScan : std::false_type {};
template <typename C> struct HasDeepScan<C, std::void_t<decltype (std::declval<C&>().deepScan())>> : std::true_type {};

template <typename C>
std::vector<SynthMenuEntry> readEntries (C& catalog)
{
    std::vector<SynthMenuEntry> out;
    if constexpr (HasEntries<C>::value)
        for (const auto& entry : catalog.entries)
            out.push_back ({ entry.name, entry.path });
    return out;
}

template <typename C>
bool readFullScan (C& catalog)
{
    if constexpr (HasFullScanFlag<C>::value)
        return static_cast<bool> (catalog.hasFullScan);
    else
        return false;
}

template <typename C>
void scanCatalog (C& catalog, SynthMenuScans::Kind kind)
{
    if (kind == SynthMenuScans::Kind::quick)
    {
        if constexpr (HasQuickScan<C>::value)
            catalog.quickScan();
    }
    else
    {
        if constexpr (HasDeepScan<C>::value)
            catalog.deepScan();
    }
}
} // namespace

SynthMenuScans::SynthMenuScans (PluginCatalog& c)
    : catalog (c)
{
    scanner = [this] (Kind kind) { scanCatalog (catalog, kind); };
}

SynthMenuScans::~SynthMenuScans()
{
    alive.reset();
    if (worker.joinable())
        worker.join();
}

bool SynthMenuScans::run (Kind kind, std::function<void()> done)
{
    if (scanning)
        return false;

    if (worker.joinable())
        worker.join(); // the last scan has finished: its completion has run

    scanning = true;
    std::weak_ptr<int> token = alive;
    auto scan = scanner;

    worker = std::thread ([this, scan, kind, token, done = std::move (done)]
    {
        if (scan)
            scan (kind);

        juce::MessageManager::callAsync ([this, token, done]
        {
            if (token.expired())
                return;

            finished();
            if (done)
                done();
        });
    });

    return true;
}

void SynthMenuScans::finished()
{
    scanning = false;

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
    return readEntries (catalog);
}

bool SynthMenuScans::hasFullScan() const
{
    return readFullScan (catalog);
}
