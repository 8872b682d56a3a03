#pragma once

#include "hosting/CatalogTypes.h"

#include <vector>

// scan_results.cache: the last deep scan's list, one line per entry (tier, name, path and
// notes separated by "|", CR LF line ends), so that the synth browser can show the full list
// without walking the disk again. Fields are escaped ("\\" for a backslash, "\p" for "|",
// "\n" and "\r" for line breaks), so no text can shift a field or split a line; a line is
// trusted only when it reads back as a plausible entry of a scan folder.

// The program's folder ("Kestrelune" in the user's configuration folder); empty when the
// system names no such folder, and then nothing is cached.
juce::File getProgramFolder();

// scan_results.cache in the program's folder; empty with no program folder. Creates nothing.
juce::File getScanCacheFile (const juce::File& programFolder);

juce::String escapeCacheField (const juce::String& text);
juce::String unescapeCacheField (const juce::String& text);

// The whole file's text for a list of entries.
juce::String makeScanCacheText (const std::vector<PluginEntry>& entries);

// The entries of a cache file's text, in file order. A line is dropped unless it has three
// or four fields, a tier of one digit 0..3, a name, and a path that is absolute, ends in
// ".vst3" and lies inside one of scanFolders; notes are cleaned as downloaded notes are.
std::vector<PluginEntry> readScanCacheText (const juce::String& text, const juce::Array<juce::File>& scanFolders);

// Replaces the cache file as a whole (through a temporary file beside it), creating its folder
// when needed. False, with the old file untouched, when anything fails or there is no file.
bool writeScanCache (const juce::File& cacheFile, const std::vector<PluginEntry>& entries);
