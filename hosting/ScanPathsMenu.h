#pragma once

#include "ui/ChooserOwner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class AppSettings;

// The synth browser's gear menu of VST3 scan folders: the standard folders (listed, not
// removable), one submenu per custom folder with "Remove this path", and "Add scan path...".
// The custom folders live in the settings (settings.json, "customScanPaths") and are saved at
// once; the next scan uses them. Message thread only.
namespace ScanPathsMenu
{
constexpr int addId = 100;
constexpr int firstRemoveId = 200;

// The folders every scan looks in, whether they exist or not.
juce::StringArray defaultFolders();

// The menu for these custom folders: the remove id of folder i is firstRemoveId + i.
juce::PopupMenu build (const juce::StringArray& customFolders);

// Shows the menu with the process-wide settings' folders at target; the id goes to onResult
// together with the folders the menu listed, which its remove ids name.
void show (juce::Component* target, std::function<void (const juce::StringArray& listed, int id)> onResult);

// Where the folder chooser starts: ~/.vst3 when it exists, else the home folder.
juce::File chooserStartFolder();

// Acts on an id of a menu that listed `listed`: addId opens the folder chooser ("Select VST3
// scan directory"), held by `choosers` (it closes with their window), whose choice is added;
// firstRemoveId + i removes the folder listed at i, by its path (whatever the list has become
// since the menu was built); anything else does nothing. Each change of the folder list goes
// through `apply` (which may hold it back while a scan runs), or happens at once when `apply`
// is empty.
void handleResult (int id, const juce::StringArray& listed, ChooserOwner& choosers,
                   std::function<void (std::function<void()>)> apply = {});

// Appends an existing folder that is not listed yet and saves; false otherwise. Folders are
// compared as the file system names them: two that differ only in letter case are two folders.
bool addScanPath (const juce::File& folder, AppSettings& settings);
// Removes the folder of this path, keeping the others in order, and saves; false when it is
// not listed.
bool removeScanPath (const juce::String& folder, AppSettings& settings);
} // namespace ScanPathsMenu
