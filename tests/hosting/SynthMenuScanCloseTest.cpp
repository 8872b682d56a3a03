#include "tests/editor/EditorTestSupport.h"
#include "tests/hosting/CatalogTestSupport.h"
#include "tests/hosting/HostedInstrument.h"

#include "hosting/SoundEngines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Bundles whose moduleinfo.json is a named pipe: the deep scan stops at each one, reading it,
// until a writer comes and goes. So the test decides when the scan may go on, and a scan that
// is not cancelled has to pass every one of them.
struct PipedBundles
{
    explicit PipedBundles (const catalog_test::TempTree& tree, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            const auto bundle = tree.addBundle ("piped/Piped Synth " + juce::String (i) + ".vst3");
            const auto info = bundle.getChildFile ("Contents").getChildFile ("Resources").getChildFile ("moduleinfo.json");
            info.getParentDirectory().createDirectory();
            if (::mkfifo (info.getFullPathName().toRawUTF8(), 0600) == 0)
                pipes.push_back (info.getFullPathName().toStdString());
        }
    }

    // Lets a scan that is reading one of the pipes go on (it reads an empty file); false when
    // nobody reads any of them.
    bool releaseAReader() const
    {
        for (const auto& pipe : pipes)
        {
            const int fd = ::open (pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
            {
                ::close (fd);
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> pipes;
};

class SynthMenuScanClose : public editor_test::EditorFixture
{
protected:
    void SetUp() override
    {
        scanPathsBefore = testSettings.settings.customScanPaths;
        testSettings.settings.customScanPaths = juce::StringArray (tree.root.getFullPathName());
        EditorFixture::SetUp();
    }

    void TearDown() override
    {
        EditorFixture::TearDown();
        testSettings.settings.customScanPaths = scanPathsBefore;
    }

    catalog_test::TempTree tree;
    juce::StringArray scanPathsBefore;
};

// Closing the window while the synth menu's "Scan for all VSTs..." walks the folders stops the
// scan instead of waiting for the whole walk: the window goes, the catalogue and its cache stay
// as they were.
TEST_F (SynthMenuScanClose, ClosingTheWindowCancelsTheScanInsteadOfWaitingForIt)
{
    constexpr int pipeCount = 200;
    const PipedBundles bundles (tree, pipeCount);
    ASSERT_EQ ((int) bundles.pipes.size(), pipeCount);

    auto& catalog = soundEngines (*processor).getPluginCatalog();
    catalog.getScanCacheFile().deleteFile();
    ASSERT_EQ (catalog.getNumEntries(), 0u);

    // What the menu's "Scan for all VSTs..." runs: a deep scan, then the menu again.
    int menusShown = 0;
    ASSERT_TRUE (editor->synthMenuScans->run (SynthMenuScans::Kind::deep, [&menusShown] { ++menusShown; }));

    // The scan has reached the pipes and waits at one of them.
    const auto end = juce::Time::getMillisecondCounter() + 20000;
    bool reading = false;
    while (! reading && juce::Time::getMillisecondCounter() < end)
    {
        reading = bundles.releaseAReader();
        if (! reading)
            std::this_thread::yield();
    }
    ASSERT_TRUE (reading);

    // Once the closing window has come to its scans (the update banner, the member before them,
    // is gone), every pipe the scan reads lets it go on.
    struct Departure : juce::ComponentListener
    {
        void componentBeingDeleted (juce::Component&) override { gone = true; }
        std::atomic<bool> gone { false };
    } banner;
    editor->updateBanner.addComponentListener (&banner);

    // Should the members ever be ordered otherwise, the pipes open after a while instead, and
    // the test still ends.
    std::atomic<bool> closed { false };
    std::atomic<int> released { 0 };
    const auto fallback = juce::Time::getMillisecondCounter() + 5000;
    std::thread releaser ([&]
    {
        while (! closed.load())
        {
            const bool mayGoOn = banner.gone.load() || juce::Time::getMillisecondCounter() > fallback;
            if (mayGoOn && bundles.releaseAReader())
                ++released;
            else
                std::this_thread::yield();
        }
    });

    editor.reset();
    closed = true;
    releaser.join();

    EXPECT_LT (released.load(), pipeCount - 1) << "the scan went on to the end";
    EXPECT_FALSE (catalog.hasFullScan.load());
    EXPECT_EQ (catalog.getNumEntries(), 0u);
    EXPECT_FALSE (catalog.getScanCacheFile().existsAsFile());

    pumpMessages (50);
    EXPECT_EQ (menusShown, 0) << "the closed window's menu came back";
}
} // namespace
