#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Hands the space bar to the program that hosts the editor, so that the host's own transport
// answers it while the editor has the keyboard focus.
//
// The editor's native window is looked at: when it is embedded in another window, the key is
// delivered as a press and a release to the top-most window of that chain (the host's own
// window). A window with no parent (the standalone program's window) gets nothing.
class HostKeyForwarder
{
public:
    virtual ~HostKeyForwarder() = default;

    // Message thread. Returns true when a press and a release were sent, false when the
    // component has no native window or that window has no parent.
    virtual bool forwardSpaceBar (juce::Component& component) = 0;
};

// The forwarder of this platform. On X11 it walks up the window tree to the host's top-level
// client window and sends it a synthetic KeyPress and KeyRelease of the space key; where no X
// display is open it sends nothing.
std::unique_ptr<HostKeyForwarder> createHostKeyForwarder();
