#include "hosting/PluginFolders.h"

namespace PluginFolders
{
juce::Array<juce::File> allowedFolders (const juce::StringArray& scanPaths)
{
    juce::Array<juce::File> folders {
        juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3"),
        juce::File ("/usr/lib/vst3"),
        juce::File ("/usr/local/lib/vst3"),
    };

    for (const auto& path : scanPaths)
        if (path.isNotEmpty() && juce::File::isAbsolutePath (path))
            folders.addIfNotAlreadyThere (juce::File (path));

    return folders;
}

bool isInside (const juce::String& path, const juce::Array<juce::File>& folders)
{
    if (! path.startsWithChar ('/'))
        return false;

    // The framework would fold ".." away on its own, but a path that needs it is not one a
    // scan of these folders would have written.
    juce::StringArray parts;
    parts.addTokens (path, "/", {});
    if (parts.contains (".") || parts.contains (".."))
        return false;

    const juce::File file (path);
    for (const auto& folder : folders)
        if (folder != juce::File() && file.isAChildOf (folder))
            return true;

    return false;
}
} // namespace PluginFolders
