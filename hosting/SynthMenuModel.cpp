/*
 * Turns a snapshot of the sound sources and the catalogue into menu rows, draws them as a JUCE
 * popup and translates a chosen id back into an action. The id is checked against the model it was
 * chosen from, so that model has to live from building until the choice. A separate helper maps a
 * chosen file to its enclosing bundle.
 */
#include "hosting/SynthMenuModel.h"

#include <algorithm>

namespace
{
const juce::String checkMark = juce::String::charToString ((juce::juce_wchar) 0x2713) + " ";
}

SynthMenuModel buildSynthMenuModel (const SynthMenuState& state)
{
    using Kind = SynthMenuItem::Kind;
    SynthMenuModel model;
    auto add = [&] (Kind kind, int id, const juce::String& text) { model.items.push_back ({ kind, id, text }); };

    // A loaded plug-in takes the tick from the built-in synth even while builtInActive is true;
    // with both flags false neither built-in row is ticked.
    const bool synthSounds = state.builtInActive && ! state.samplerSelected && ! state.pluginLoaded;
    add (Kind::item, SynthMenuIds::builtInSynth, (synthSounds ? checkMark : juce::String()) + "Kestrelune Synth (WIP)");
    add (Kind::item, SynthMenuIds::sampler, (state.samplerSelected ? checkMark : juce::String()) + "Kestrelune Sampler (WIP)");
    add (Kind::separator, 0, {});
    add (Kind::item, SynthMenuIds::browse, "Browse for VST3...");

    if (! state.entries.empty())
    {
        add (Kind::separator, 0, {});
        add (Kind::header, 0, "Detected Synths");
        for (size_t i = 0; i < state.entries.size(); ++i)
        {
            // Id and path advance together: the third entry gets id 102 and pluginPaths[2].
            // Entries with an empty path are pushed too, since skipping one would shift later ids
            // onto wrong paths.
            add (Kind::item, SynthMenuIds::firstPlugin + (int) i, state.entries[i].name);
            model.pluginPaths.push_back (state.entries[i].path);
        }
    }

    add (Kind::separator, 0, {});
    add (Kind::item, SynthMenuIds::scan, state.hasFullScan ? "Re-scan for all VSTs..." : "Scan for all VSTs...");

    if (state.pluginLoaded)
    {
        add (Kind::separator, 0, {});
        add (Kind::item, SynthMenuIds::unload, "Unload: " + state.pluginName);
    }

    return model;
}

juce::PopupMenu SynthMenuModel::toPopupMenu() const
{
    juce::PopupMenu menu;
    for (const auto& item : items)
    {
        switch (item.kind)
        {
            case SynthMenuItem::Kind::item:      menu.addItem (item.id, item.text); break;
            case SynthMenuItem::Kind::separator: menu.addSeparator(); break;
            case SynthMenuItem::Kind::header:    menu.addSectionHeader (item.text); break;
        }
    }
    return menu;
}

SynthMenuAction synthMenuActionFor (const SynthMenuModel& model, int id)
{
    using Kind = SynthMenuAction::Kind;

    // The kind is tested because separators and headers carry id 0. The unload id counts only if
    // the menu was built with a plug-in loaded.
    const bool listed = std::any_of (model.items.begin(), model.items.end(), [id] (const SynthMenuItem& item)
                                     { return item.kind == SynthMenuItem::Kind::item && item.id == id; });
    if (id == 0 || ! listed)
        return {};

    switch (id)
    {
        case SynthMenuIds::builtInSynth: return { Kind::useBuiltInSynth, {} };
        case SynthMenuIds::sampler:      return { Kind::useSampler, {} };
        case SynthMenuIds::browse:       return { Kind::browse, {} };
        case SynthMenuIds::unload:       return { Kind::unload, {} };
        case SynthMenuIds::scan:         return { Kind::scan, {} };
        default: break;
    }

    const int index = id - SynthMenuIds::firstPlugin;
    if (index >= 0 && index < (int) model.pluginPaths.size() && model.pluginPaths[(size_t) index].isNotEmpty())
        return { Kind::loadPlugin, model.pluginPaths[(size_t) index] };

    return {};
}

juce::File vst3BundleFor (const juce::File& chosen)
{
    // Foo.vst3/Contents/x86_64-linux/Foo.so climbs three steps to Foo.vst3.
    for (auto folder = chosen; folder.getFullPathName().isNotEmpty(); folder = folder.getParentDirectory())
    {
        if (folder.getFileExtension().equalsIgnoreCase (".vst3"))
            return folder;
        // JUCE gives a root as its own parent, so without this a path outside any bundle would
        // loop forever.
        if (folder.getParentDirectory() == folder)
            break;
    }

    return chosen;
}
