#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

// Every test binary runs with JUCE's message manager and GUI subsystem initialised once,
// so processors, components and timers can be created freely in tests.
//
// The process-wide settings live in the user's application-data folder; tests get a home of
// their own so that they never read or rewrite the real user's settings.json.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    std::string home = "/tmp/kestrelune-test-home-XXXXXX";
    if (::mkdtemp (home.data()) != nullptr)
    {
        ::setenv ("HOME", home.c_str(), 1);
        ::setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    }

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        result = RUN_ALL_TESTS();
    }

    juce::File (juce::String (home)).deleteRecursively();
    return result;
}
