/*
 * Builds the menu of scan folders and applies a choice from it to the settings. show takes a copy
 * of the custom folders and hands it to onResult together with the chosen id; the caller passes
 * both to handleResult, which looks the id up in that copy. Changes end in addScanPath or
 * removeScanPath, which save only when the list has really changed.
 */
#include "hosting/ScanPathsMenu.h"

#include "settings/AppSettings.h"
#include "hosting/PluginFolders.h"

#include <memory>

namespace ScanPathsMenu
{
juce::StringArray defaultFolders()
{
    juce::StringArray folders;
    for (const auto& folder : PluginFolders::allowedFolders ({}))
        folders.add (folder.getFullPathName());
    return folders;
}

juce::PopupMenu build (const juce::StringArray& custom)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("VST3 Scan Paths");

    // Disabled items cannot be chosen, so they can share the id -1.
    for (const auto& folder : defaultFolders())
        menu.addItem (-1, folder + "  (default)", false);

    // The third folder, i = 2, gets id 202. Remove ids count up from 200 and so never meet addId,
    // which is 100.
    for (int i = 0; i < custom.size(); ++i)
    {
        juce::PopupMenu sub;
        sub.addItem (firstRemoveId + i, "Remove this path");
        menu.addSubMenu (custom[i], sub);
    }

    menu.addSeparator();
    menu.addItem (addId, "Add scan path...");
    return menu;
}

void show (juce::Component* target, std::function<void (const juce::StringArray& listed, int id)> onResult)
{
    auto options = juce::PopupMenu::Options();
    if (target != nullptr)
        options = options.withTargetComponent (target);

    // The menu's ids stand for the folders as listed now; the choice is read against them.
    const auto listed = AppSettings::getInstance().customScanPaths;
    // The callback runs after show has returned, so it holds copies of the list and of onResult. A
    // menu dismissed without a choice reports 0, which handleResult ignores.
    build (listed).showMenuAsync (options, [listed, onResult] (int id)
    {
        if (onResult)
            onResult (listed, id);
    });
}

juce::File chooserStartFolder()
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto vst3 = home.getChildFile (".vst3");
    return vst3.isDirectory() ? vst3 : home;
}

void handleResult (int id, const juce::StringArray& listed, ChooserOwner& choosers,
                   std::function<void (std::function<void()>)> apply)
{
    // apply may keep the edit for later, so each edit carries its folder by value and fetches the
    // settings only when it runs.
    auto change = [apply] (std::function<void()> edit)
    {
        if (apply)
            apply (std::move (edit));
        else
            edit();
    };

    // An id outside both cases does nothing: 205 with three folders listed gives index 5, which is
    // not below 3.
    if (id == addId)
    {
        choosers.launch (std::make_unique<juce::FileChooser> ("Select VST3 scan directory", chooserStartFolder(), juce::String(), true),
                         juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                         [change] (const juce::File& folder)
                         {
                             change ([folder] { addScanPath (folder, AppSettings::getInstance()); });
                         });
        return;
    }

    // By path: a change held back meanwhile, or made from another menu, may have moved it.
    if (id >= firstRemoveId && id - firstRemoveId < listed.size())
        change ([folder = listed[id - firstRemoveId]] { removeScanPath (folder, AppSettings::getInstance()); });
}

bool addScanPath (const juce::File& folder, AppSettings& settings)
{
    if (folder == juce::File() || ! folder.isDirectory())
        return false;

    const auto path = folder.getFullPathName();
    if (settings.customScanPaths.contains (path)) // exact: letter case counts on this file system
        return false;

    settings.customScanPaths.add (path);
    settings.save();
    return true;
}

bool removeScanPath (const juce::String& folder, AppSettings& settings)
{
    // removeString does not report whether it found anything, so the size before and after tells.
    const auto before = settings.customScanPaths.size();
    settings.customScanPaths.removeString (folder); // exact, as addScanPath compares
    if (settings.customScanPaths.size() == before)
        return false;

    settings.save();
    return true;
}
} // namespace ScanPathsMenu
