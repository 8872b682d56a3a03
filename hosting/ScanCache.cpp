/*
 * Turns the list of found plug-ins into text and back, and finds and replaces the file that holds
 * it. writeScanCache saves what makeScanCacheText builds; readScanCacheText undoes the same format
 * and drops lines that do not fit. The two escape functions must stay exact inverses, or names and
 * paths change between scans. An empty juce::File stands for "no cache" and is passed along from
 * getProgramFolder to writeScanCache, which then returns false.
 */
#include "hosting/ScanCache.h"

#include "hosting/CompatTable.h"
#include "hosting/PluginFolders.h"

juce::File getProgramFolder()
{
    const auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

    // A configuration folder that does not exist counts as none, rather than being created later
    // along with the cache.
    if (base == juce::File() || ! base.isDirectory())
        return {};

    return base.getChildFile ("Kestrelune");
}

juce::File getScanCacheFile (const juce::File& programFolder)
{
    if (programFolder == juce::File())
        return {};

    return programFolder.getChildFile ("scan_results.cache");
}

juce::String escapeCacheField (const juce::String& text)
{
    juce::String escaped;
    escaped.preallocateBytes (text.getNumBytesAsUTF8() + 8);

    for (auto c : text)
    {
        // The backslash needs escaping as well: without it, a folder name holding a backslash
        // followed by p would read back as "|".
        switch (c)
        {
            case '\\': escaped << "\\\\"; break;
            case '|':  escaped << "\\p"; break;
            case '\n': escaped << "\\n"; break;
            case '\r': escaped << "\\r"; break;
            default:   escaped << juce::String::charToString (c); break;
        }
    }

    return escaped;
}

juce::String unescapeCacheField (const juce::String& text)
{
    juce::String plain;
    plain.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        // A backslash that ends the text has no code after it and is kept as it stands.
        if (c != '\\' || p.isEmpty())
        {
            plain << juce::String::charToString (c);
            continue;
        }

        // A code other than p, n or r yields the character itself, which is also how a doubled
        // backslash becomes one.
        const auto code = p.getAndAdvance();
        plain << (code == 'p' ? juce::String ("|") : code == 'n' ? juce::String ("\n")
                  : code == 'r' ? juce::String ("\r") : juce::String::charToString (code));
    }

    return plain;
}

juce::String makeScanCacheText (const std::vector<PluginEntry>& entries)
{
    // Built in a stream: appending to one string would copy it for every line.
    juce::MemoryOutputStream text;

    for (const auto& entry : entries)
        text << juce::String (entry.tier) << "|" << escapeCacheField (entry.name) << "|"
             << escapeCacheField (entry.path) << "|" << escapeCacheField (entry.notes) << "\r\n";

    return text.toUTF8();
}

std::vector<PluginEntry> readScanCacheText (const juce::String& text, const juce::Array<juce::File>& scanFolders)
{
    std::vector<PluginEntry> entries;

    for (const auto& line : juce::StringArray::fromLines (text))
    {
        if (line.isEmpty())
            continue;

        // Splitting comes before unescaping: a "|" inside a name is still "\p" here and cannot be
        // taken for a separator.
        const auto fields = juce::StringArray::fromTokens (line, "|", {});

        if (fields.size() < 3 || fields.size() > 4)
            continue;

        // The length test is needed as well, since containsOnly accepts an empty text and would
        // also let "12" through.
        const auto& tierField = fields[0];
        if (tierField.length() != 1 || ! tierField.containsOnly ("0123"))
            continue;

        PluginEntry entry;
        entry.tier = tierField.getIntValue();
        entry.name = unescapeCacheField (fields[1]);
        entry.path = unescapeCacheField (fields[2]);
        entry.notes = fields.size() > 3 ? sanitiseCompatNotes (unescapeCacheField (fields[3])) : juce::String();

        // Only a bundle in a folder the scans walk may come back from the file, so that an
        // edited cache cannot point the browser at a library elsewhere.
        const auto plausible = entry.name.trim().isNotEmpty() && entry.name.length() <= 256
                            && ! entry.name.containsAnyOf ("\r\n")
                            && entry.path.endsWithIgnoreCase (".vst3")
                            && PluginFolders::isInside (entry.path, scanFolders);

        if (plausible)
            entries.push_back (std::move (entry));
    }

    return entries;
}

bool writeScanCache (const juce::File& cacheFile, const std::vector<PluginEntry>& entries)
{
    if (cacheFile == juce::File())
        return false;

    // createDirectory also succeeds when the folder already exists.
    if (! cacheFile.getParentDirectory().createDirectory().wasOk())
        return false;

    // The framework writes a hidden temporary file beside the target and moves it over.
    return cacheFile.replaceWithText (makeScanCacheText (entries), false, false, nullptr);
}
