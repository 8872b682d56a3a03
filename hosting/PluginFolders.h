#pragma once

#include <juce_core/juce_core.h>

// The folders the program loads VST3 plug-ins from on its own: the standard ones and the
// user's scan paths. A saved document may name any path; only one inside these folders is
// loaded from it, so a document cannot make the program run code from elsewhere.
namespace PluginFolders
{
// ~/.vst3, /usr/lib/vst3 and /usr/local/lib/vst3, then each absolute scan path.
juce::Array<juce::File> allowedFolders (const juce::StringArray& scanPaths);

// Whether `path` lies inside one of `folders`, judged on the path's text: a relative path, one
// with "." or ".." parts, or an empty one never does.
bool isInside (const juce::String& path, const juce::Array<juce::File>& folders);
} // namespace PluginFolders
