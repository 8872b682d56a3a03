#pragma once

#include "hosting/PluginCatalog.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Entries compare whole in the tests; the program never compares two.
inline bool operator== (const PluginEntry& a, const PluginEntry& b)
{
    return a.name == b.name && a.path == b.path && a.tier == b.tier && a.notes == b.notes;
}

// Temporary VST3 folder trees for the catalogue's tests: bundles are folders
// Name.vst3/Contents/x86_64-linux/Name.so, with a moduleinfo.json where a test gives one.
namespace catalog_test
{
struct TempTree
{
    TempTree() { root.createDirectory(); }
    ~TempTree() { root.deleteRecursively(); }

    // A bundle at a path relative to the root ("u-he/Diva.vst3"); returns its folder.
    juce::File addBundle (const juce::String& relativePath, const juce::String& moduleInfo = {}) const
    {
        const auto bundle = root.getChildFile (relativePath);
        const auto name = bundle.getFileNameWithoutExtension();
        const auto binary = bundle.getChildFile ("Contents").getChildFile ("x86_64-linux").getChildFile (name + ".so");
        binary.getParentDirectory().createDirectory();
        binary.replaceWithText ("not a library");

        if (moduleInfo.isNotEmpty())
        {
            const auto info = bundle.getChildFile ("Contents").getChildFile ("Resources").getChildFile ("moduleinfo.json");
            info.getParentDirectory().createDirectory();
            info.replaceWithText (moduleInfo);
        }

        return bundle;
    }

    juce::File folder (const juce::String& relativePath) const
    {
        const auto f = root.getChildFile (relativePath);
        f.createDirectory();
        return f;
    }

    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("kestrelune-vst3-tree", {}, false);
};

inline juce::String moduleInfoWithCategories (const juce::String& subCategories)
{
    return "{\n  \"Name\": \"x\",\n  \"Classes\": [ { \"Category\": \"Audio Module Class\", \"Sub Categories\": [ "
         + subCategories + " ] } ]\n}\n";
}

inline juce::StringArray namesOf (const std::vector<PluginEntry>& entries)
{
    juce::StringArray names;
    for (const auto& e : entries)
        names.add (e.name);
    return names;
}

inline juce::StringArray namesOf (const juce::Array<PluginEntry>& entries)
{
    juce::StringArray names;
    for (const auto& e : entries)
        names.add (e.name);
    return names;
}
} // namespace catalog_test
