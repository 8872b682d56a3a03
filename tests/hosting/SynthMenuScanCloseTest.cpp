#include "tests/editor/EditorTestSupport.h"
#include "tests/hosting/CatalogTestSupport.h"
#include "tests/hosting/HostedInstrument.h"
#include "tests/hosting/WindowFixtures.h"

#include "hosting/SoundEngines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
// A gate the menu's scan waits at before it walks the folders, so the test decides when the
// scan may begin.
struct Gate
{
    void open()
    {
        const std::lock_guard<std::mutex> guard (lock);
        isOpen = true;
        opened.notify_all();
    }

    void wait()
    {
        std::unique_lock<std::mutex> guard (lock);
        opened.wait (guard, [this] { return isOpen; });
    }

    std::mutex lock;
    std::condition_variable opened;
    bool isOpen = false;
};

class SynthMenuScanClose : public WindowOnAScanTree
{
};

// Closing the window while the synth menu's "Scan for all VSTs..." walks the folders stops the
// scan instead of waiting for the whole walk: the window goes, the catalogue and its cache stay
// as they were.
TEST_F (SynthMenuScanClose, ClosingTheWindowCancelsTheScanInsteadOfWaitingForIt)
{
    // Bundles as single files (a bundle may be one), cheap to make and to clear away.
    constexpr int bundleCount = 1000;
    const auto many = tree.folder ("many");
    for (int i = 0; i < bundleCount; ++i)
        ASSERT_TRUE (many.getChildFile ("Synth " + juce::String (i) + ".vst3").create());

    auto& catalog = soundEngines (*processor).getPluginCatalog();
    catalog.getScanCacheFile().deleteFile();
    ASSERT_EQ (catalog.getNumEntries(), 0u);

    // The menu's own scan, held at the gate until the closing window has come to its scans.
    Gate gate;
    auto& scans = *editor->synthMenuScans;
    scans.scanner = [scan = scans.scanner, &gate] (SynthMenuScans::Kind kind, const juce::Array<juce::File>& folders)
    {
        gate.wait();
        scan (kind, folders);
    };

    // What the menu's "Scan for all VSTs..." runs: a deep scan, then the menu again.
    int menusShown = 0;
    ASSERT_TRUE (scans.run (SynthMenuScans::Kind::deep, [&menusShown] { ++menusShown; }));

    // Once the closing window has come to its scans (the update banner, the member after them,
    // is gone), the scan may begin; a walk that has begun is stopped part-way.
    struct Departure : juce::ComponentListener
    {
        explicit Departure (Gate& g) : gate (g) {}
        void componentBeingDeleted (juce::Component&) override { gate.open(); }
        Gate& gate;
    } banner (gate);
    editor->updateBanner.addComponentListener (&banner);

    // Should the members ever be ordered otherwise, the gate opens after a while instead, and
    // the test still ends.
    std::atomic<bool> closed { false };
    std::thread fallback ([&]
    {
        const auto end = juce::Time::getMillisecondCounter() + 5000;
        while (! closed.load() && juce::Time::getMillisecondCounter() < end)
            std::this_thread::yield();
        gate.open();
    });

    editor.reset();
    closed = true;
    fallback.join();

    EXPECT_LT (catalog.getDeepScanProgress().bundlesFound, bundleCount) << "the scan went on to the end";
    EXPECT_FALSE (catalog.hasFullScan.load());
    EXPECT_EQ (catalog.getNumEntries(), 0u);
    EXPECT_FALSE (catalog.getScanCacheFile().existsAsFile());

    pumpMessages (50);
    EXPECT_EQ (menusShown, 0) << "the closed window's menu came back";
}
} // namespace
