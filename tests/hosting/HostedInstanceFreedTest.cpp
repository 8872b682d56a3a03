#include "tests/hosting/HostedInstrument.h"
#include "tests/support/FrameworkRestart.h"

#include "hosting/PluginHost.h"

#include <gtest/gtest.h>

#include <string>

using namespace hosted_test;

namespace
{
// A host may release the plug-in's factory and ask for it again without unloading the module:
// the framework ends and starts again in the same process, with a new message manager and a new
// event loop. An instance the host takes away (an unload, another load) is freed a moment later
// on the message thread, after every such new start as after the first one.
TEST (HostedInstanceFreed, ARemovedInstanceIsFreedAfterEveryNewStartOfTheFramework)
{
    ASSERT_TRUE (testInstrumentBundle().isDirectory()) << testInstrumentBundle().getFullPathName();

    const struct
    {
        const char* what;
        void (*remove) (PluginHost&);
    } removals[] = {
        { "unloaded", [] (PluginHost& host) { host.unloadPlugin(); } },
        { "replaced by another load", [] (PluginHost& host)
          {
              const auto again = loadAndWait (host, testInstrumentBundle());
              EXPECT_TRUE (again.success) << again.message;
          } },
    };

    for (int start = 1; start <= 3; ++start)
    {
        if (start > 1)
            framework_restart::restart();

        for (const auto& removal : removals)
        {
            SCOPED_TRACE ("framework start " + std::to_string (start) + ", instance " + removal.what);
            PluginHost host;
            host.prepareToPlay (44100.0, 512);

            const auto loaded = loadAndWait (host, testInstrumentBundle());
            ASSERT_TRUE (loaded.success) << loaded.message;
            ASSERT_EQ (liveTestInstruments(), 1);

            removal.remove (host);
            const int expected = host.isPluginLoaded() ? 1 : 0;
            EXPECT_TRUE (pumpUntil ([expected] { return liveTestInstruments() == expected; }, 5000))
                << liveTestInstruments() << " instances alive while the host holds " << expected;
        }
    }
}
} // namespace
