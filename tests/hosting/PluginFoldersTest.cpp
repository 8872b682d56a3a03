/*
 * Checks how the list of plug-in folders is built and which paths count as lying in it. The first
 * test feeds allowedFolders a mixed list of scan paths and compares the whole result, order
 * included. The second passes such a list to isInside with a table of paths. A path must be
 * absolute and lie below a folder, at any depth.
 */
#include "hosting/PluginFolders.h"

#include <gtest/gtest.h>

namespace
{
TEST (PluginFolders, StandardFoldersComeFirstThenAbsoluteScanPaths)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // The empty and the relative entry are dropped, and the second "/opt/synths" adds nothing, so
    // five inputs leave two folders after the three standard ones.
    const auto folders = PluginFolders::allowedFolders ({ "/opt/synths", "", "relative/path", "/opt/synths", "/srv/vst" });

    const juce::Array<juce::File> expected { home.getChildFile (".vst3"), juce::File ("/usr/lib/vst3"),
                                             juce::File ("/usr/local/lib/vst3"), juce::File ("/opt/synths"),
                                             juce::File ("/srv/vst") };
    EXPECT_EQ (folders, expected);
}

TEST (PluginFolders, OnlyPathsInsideAFolderCount)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
    const auto folders = PluginFolders::allowedFolders ({ "/opt/synths" });

    struct Case
    {
        juce::String path;
        bool inside;
    };

    // Paths with "." or ".." steps are refused even where they would resolve to a place inside,
    // and "~" is not expanded.
    const Case cases[] = {
        { home + "/.vst3/Synth.vst3", true },
        { home + "/.vst3/Vendor/Deep/Synth.vst3", true },
        { "/usr/lib/vst3/Synth.vst3", true },
        { "/usr/local/lib/vst3/Synth.vst3", true },
        { "/opt/synths/Synth.vst3", true },
        { "/usr/lib/vst3", false },                      // the folder itself holds no plug-in
        { "/usr/lib/vst3x/Synth.vst3", false },          // a sibling whose name starts alike
        { "/usr/lib/Synth.vst3", false },
        { "/tmp/Synth.vst3", false },
        { "/usr/lib/vst3/../../../tmp/Synth.vst3", false },
        { "/usr/lib/vst3/./Synth.vst3", false },
        { "usr/lib/vst3/Synth.vst3", false },
        { "~/.vst3/Synth.vst3", false },
        { "", false },
        { "/opt/synthsx/Synth.vst3", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PluginFolders::isInside (c.path, folders), c.inside) << c.path;
}
} // namespace
