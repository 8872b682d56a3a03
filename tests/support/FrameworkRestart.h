#pragma once

#include <juce_events/juce_events.h>

// The framework's end and a new start inside one process. A host that releases the plug-in's
// factory and asks for it again without unloading the module does both; the end alone is what
// every program and every host that unloads the plug-in goes through: the framework's objects
// that go at shutdown are deleted (the modal manager among them, with any modal dialog still
// open), then the message manager with its event loop.
//
// The test process's own start of the framework (in its main) counts as one user: ending it
// here and starting it again leaves that count as it was.
namespace framework_restart
{
inline void shutDown() { juce::shutdownJuce_GUI(); }
inline void startAgain() { juce::initialiseJuce_GUI(); }

inline void restart()
{
    shutDown();
    startAgain();
}
} // namespace framework_restart
