#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Shows a file chooser with the given juce::FileBrowserComponent flags and calls back once with
// the chosen file (an empty File when cancelled), however much later. An empty launcher shows
// the framework's asynchronous dialog; tests put one of their own in its place.
using FileChooserLauncher = std::function<void (juce::FileChooser& chooser, int flags,
                                                std::function<void (const juce::File&)> onResult)>;

// The file choosers one window (or dialog) has opened. Each chooser belongs to the window it was
// opened from and closes with it: destroying the owner destroys every chooser it holds, which
// takes an open dialog off the screen without an answer.
//
// A chooser kept alive only by its own completion would outlive its window; the framework then
// tears its dialog down at shutdown (when the program ends, or when a host unloads the plug-in)
// after everything that dialog belongs to, and the process aborts.
//
// A completion never runs once its owner has gone or has closed the chooser, whoever delivers
// it (the framework's dialog, or a test's launcher that kept it). Message thread only.
class ChooserOwner
{
public:
    ChooserOwner();
    ~ChooserOwner();

    // Keeps `chooser` and shows it with `flags` through `launcher` (the framework's dialog when
    // the launcher is empty). `onResult` gets the chosen file, empty when cancelled.
    void launch (std::unique_ptr<juce::FileChooser> chooser, int flags,
                 std::function<void (const juce::File&)> onResult, const FileChooserLauncher& launcher = {});

    // Closes every chooser held: none of them answers any more.
    void closeAll();

private:
    struct Held
    {
        std::unique_ptr<juce::FileChooser> chooser;
        uint64_t serial = 0; // its launch's number
        bool answered = false;
    };

    // Whether the chooser is still held here; it counts as answered from now on.
    bool takeAnswer (uint64_t serial);

    // Answered choosers go at the next launch.
    std::vector<Held> held;
    uint64_t launches = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ChooserOwner)
    JUCE_DECLARE_NON_COPYABLE (ChooserOwner)
};

// Shows a chooser whose window has already gone (an export's result window, a desktop window of
// its own, that outlived the editor). It stays until it answers, or until the framework shuts
// down, which closes it unanswered before the framework's own objects that its dialog needs.
void launchWithoutWindow (std::unique_ptr<juce::FileChooser> chooser, int flags,
                          std::function<void (const juce::File&)> onResult);
