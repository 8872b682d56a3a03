/*
 * Chooses the advice text for a plug-in from a list of entries, and derives a compatibility tier
 * from the wording of such a text.
 */
#include "hosting/SynthAdvice.h"

#include "hosting/CompatTable.h"

juce::String genericSynthNotes (const juce::String& name)
{
    return name + " may or may not be MPE compatible.\nPlease refer to " + name
         + "'s documentation for MPE setup instructions.";
}

CompatTier compatTierForNotes (const juce::String& notes)
{
    const auto lower = notes.toLowerCase();

    // Refusals are tested first, so "MPE not supported out of the box" counts as not compatible
    // despite its last words.
    if (lower.contains ("no mpe") || lower.contains ("not supported") || lower.contains ("basic midi only"))
        return CompatTiers::notCompatible;
    if (lower.contains ("ready") || lower.contains ("out of the box") || lower.contains ("mpe presets"))
        return CompatTiers::mpeCompatible;
    // Matches the wording of genericSynthNotes; change the two together.
    if (lower.contains ("may or may not"))
        return CompatTiers::unknown;
    return CompatTiers::basicMidiOnly;
}

juce::String findAdviceNotes (const std::vector<PluginEntry>& entries, const juce::String& pluginName)
{
    juce::String notes;

    for (const auto& entry : entries)
    {
        if (entry.name.equalsIgnoreCase (pluginName))
        {
            notes = entry.notes;
            break;
        }
    }

    // Also reached when the exact name was found without notes. The longest matching name wins, as
    // the most specific one, and the earlier entry wins a tie.
    if (notes.isEmpty())
    {
        const PluginEntry* best = nullptr;

        for (const auto& entry : entries)
            if (entry.notes.isNotEmpty() && containsWord (pluginName, entry.name.trim())
                && (best == nullptr || entry.name.trim().length() > best->name.trim().length()))
                best = &entry;

        if (best != nullptr)
            notes = best->notes;
    }

    return notes.isNotEmpty() ? notes : genericSynthNotes (pluginName);
}
