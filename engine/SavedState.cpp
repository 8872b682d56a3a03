#include "engine/SavedState.h"

#include "engine/DocumentTheme.h"
#include "engine/NoteXml.h"
#include "engine/PlainXml.h"
#include "engine/Processor.h"
#include "engine/ViewStateTable.h"
#include "engine/XmlStreamWriter.h"

#include <cstring>
#include <limits>
#include <string_view>
#include <thread>
#include <vector>

namespace SavedState
{
namespace
{
    using namespace NoteXml;

    // Every restored value is checked against what its readers can take: an index into a table
    // stays inside the table, a size stays positive and sane.
    void writeParamMappings (XmlStreamWriter& w, KestreluneAudioProcessor& p)
    {
        w.startElement ("ParamMappings");
        for (int i = 0; i < KestreluneAudioProcessor::numParameterSlots; ++i)
        {
            auto* slot = p.parameterSlots[(size_t) i];
            if (slot == nullptr || ! slot->isMapped())
                continue;
            w.startElement ("Slot");
            w.attribute ("index", i);
            w.attribute ("hostedParam", slot->hostedParamIndex.load());
            w.attribute ("name", slot->getHostedParameterName());
            w.attribute ("value", (double) slot->get());
            w.endElement();
        }
        w.endElement();
    }

    // A restored slot and the value it was given, for telling the host once the document is in.
    struct RestoredSlot
    {
        MappableParameter* slot;
        float value;
    };

    // Maps the slots the document names and gives them their values without driving their
    // targets and without telling the host yet: the host may answer a notification by asking for
    // the state, which waits for the lock this runs under.
    std::vector<RestoredSlot> restoreParamMappings (KestreluneAudioProcessor& p, pugi::xml_node mappings)
    {
        std::vector<RestoredSlot> restored;

        // Every child counts, whatever its tag, as it always has.
        for (auto e = mappings.first_child(); e; e = e.next_sibling())
        {
            const auto index = readInt (e, "index", -1);
            const auto hostedParam = readInt (e, "hostedParam", -1);
            if (index < 0 || index >= KestreluneAudioProcessor::numParameterSlots || hostedParam < 0)
                continue;
            auto* slot = p.parameterSlots[(size_t) index];
            if (slot == nullptr)
                continue;

            const auto* name = XmlValues::find (e, "name");
            slot->mapTo (hostedParam, XmlValues::toString (name != nullptr ? name : ""));
            const auto value = (float) readClamped (e, "value", 0.0, 0.0, 1.0);
            // The slot takes the value; the target is not driven.
            auto callback = std::move (slot->onValueChanged);
            slot->onValueChanged = nullptr;
            static_cast<juce::AudioProcessorParameter&> (*slot).setValue (value);
            slot->onValueChanged = std::move (callback);
            restored.push_back ({ slot, value });
        }
        return restored;
    }

    // The host and the slots' listeners learn the restored values.
    void announceParamValues (const std::vector<RestoredSlot>& restored)
    {
        for (const auto& [slot, value] : restored)
            slot->sendValueChangedMessageToListeners (value);
    }

    // The hosted plug-in's state is a tree of the hosting side's own making.
    void restoreHostedPlugin (KestreluneAudioProcessor& p, const juce::XmlElement& hosted)
    {
        p.getSoundBackend().restoreHostedPluginState (hosted);
    }

    // Somewhat more than the text usually takes: a point with handles takes about 130 bytes.
    size_t expectedBlockSize (const NoteSnapshot& snapshot)
    {
        size_t points = 0;
        for (const auto& note : snapshot.notes)
            points += note->pitchPoints.size() + note->pressurePoints.size() + note->slidePoints.size()
                      + note->panPoints.size();
        return 64 * 1024 + snapshot.notes.size() * 256 + points * 144;
    }

    constexpr const char* notesTag = "Notes";

    bool isOurRoot (const char* tag) noexcept
    {
        // Exactly: the framework's tag test would ignore letter case.
        return std::strcmp (tag, rootTag) == 0 || std::strcmp (tag, legacyRootTag) == 0;
    }

    // Writes the document; `handOver` holds the processor's hand-over lock and is let go once
    // everything a restore replaces has been read.
    void writeDocument (KestreluneAudioProcessor& p, juce::MemoryBlock& destination, const juce::XmlElement* hosted,
                        std::unique_lock<std::mutex>& handOver)
    {
        // The document as kept: an open dialog's preview is not saved. The store's snapshot is
        // shared, not copied.
        const auto snapshot = p.noteStore.documentSnapshot();

        XmlStreamWriter w (destination, expectedBlockSize (*snapshot));
        w.startElement (rootTag);
        w.attribute ("version", versionText);

        // Every attribute of the root comes before its first child in the text: the root's values
        // first, in the order files have always had them, then the elements.
        const auto view = p.getViewState();
        ViewStateTable::write (w, view, ViewStateTable::Group::editorSize);
        w.attribute ("loopStartBar", p.loopStartBar.load());
        ViewStateTable::write (w, view, ViewStateTable::Group::loopEnd);
        w.attribute ("loopCount", p.loopCount.load());
        writeBool (w, "outputEnabled", p.outputEnabled.load());
        writeBool (w, "midiOutputEnabled", p.midiOutputEnabled.load());
        writeBool (w, "internalAudioEnabled", p.internalAudioEnabled.load());
        w.attribute ("mpePitchBendRange", p.mpePitchBendRange.load());
        w.attribute ("playbackMode", p.playbackMode.load());
        w.attribute ("triggerNote", p.triggerNote.load());
        ViewStateTable::write (w, view, ViewStateTable::Group::view);
        p.getSoundBackend().writeBuiltInSynthState (w);
        ViewStateTable::write (w, view, ViewStateTable::Group::tools);

        if (hosted != nullptr)
            w.element (*hosted);
        writeParamMappings (w, p);

        const auto theme = p.getThemeSnapshot();
        std::vector<SavedDesign> designs;
        {
            const std::lock_guard<std::mutex> designsGuard (p.savedDesignsLock);
            designs = p.savedDesigns;
        }

        // The rest is written from what was taken: the notes, most of a document, without
        // keeping the editor's tick or a restore waiting.
        handOver.unlock();

        w.startElement (notesTag);
        for (const auto& note : snapshot->notes)
            writeNoteElement (w, *note);
        w.endElement();

        if (theme != nullptr)
            w.element (*theme);

        if (! designs.empty())
        {
            w.startElement ("SavedDesigns");
            for (const auto& d : designs)
            {
                w.startElement ("Design");
                w.attribute ("name", d.name);
                writeColour (w, "colA", d.colourA);
                writeColour (w, "colB", d.colourB);
                writeBool (w, "grad", d.gradient);
                w.endElement();
            }
            w.endElement();
        }

        w.endElement();
        w.finish();
    }
} // namespace

void writeStateBlock (KestreluneAudioProcessor& p, juce::MemoryBlock& destination)
{
    for (;;)
    {
        // The hosted plug-in's part may wait for the message thread, whose tick takes the
        // hand-over lock: it is read before the lock, and read again should a restore have run
        // in the meantime, so that it belongs to the same document as the rest.
        const auto before = p.documentRestores.mark();
        const auto hosted = p.getSoundBackend().saveHostedPluginState();

        std::unique_lock<std::mutex> handOver (p.stateHandOverLock);
        if (p.documentRestores.noneSince (before))
        {
            writeDocument (p, destination, hosted.get(), handOver);
            return;
        }

        handOver.unlock();
        std::this_thread::yield();
    }
}

std::unique_ptr<ParsedState> parseStateBlock (const void* data, size_t sizeInBytes)
{
    // The notes are most of a document: they are read note by note rather than as one tree,
    // so a large document never needs memory for the tree of all its notes at once.
    auto xml = ParsedXmlBlock::parse (data, sizeInBytes, maxNestingDepth, notesTag);
    if (xml == nullptr || ! isOurRoot (xml->root().name()))
        return {};

    std::unique_ptr<ParsedState> state (new ParsedState());
    const auto root = xml->root();

    // Every child counts as a note, whatever its tag, as it always has. The list is sized once
    // (a run of text between notes, which also counts, is rare).
    state->notes.reserve (xml->setAsideElementCount() + 1);
    if (! xml->readChildren (data, [&] (auto note) { state->notes.push_back (readNoteElement (note)); }))
        return {};

    // The hosted plug-in's state and the theme go to readers that take the framework's trees;
    // they are read from the block's own text by the framework's parser, as they always were.
    if (auto hosted = XmlValues::child (root, "HostedPlugin"))
        state->hostedPlugin = xml->frameworkTree (data, hosted);
    if (auto theme = XmlValues::child (root, "Theme"); theme && std::strcmp (theme.name(), "Theme") == 0)
        state->theme = xml->frameworkTree (data, theme);

    state->xml = std::move (xml);
    return state;
}

bool restoreState (KestreluneAudioProcessor& p, ParsedState& state)
{
    const auto root = state.root();
    if (! isOurRoot (root.name()))
        return false;

    p.documentRestores.begin();

    // On the message thread this unloads and loads plug-ins, which must not happen under the
    // hand-over lock; a save that read this part meanwhile sees the restore begun and reads it
    // again.
    if (state.hostedPlugin != nullptr)
        restoreHostedPlugin (p, *state.hostedPlugin);

    std::vector<RestoredSlot> restoredSlots;
    {
        // The document goes in whole, in one turn of the lock a save reads it under: a save
        // holds either the document before or this one. The values an open editor hands back
        // every tick are written, and the editor told, in the same turn: a tick in between
        // would copy the window's old values over them.
        const std::lock_guard<std::mutex> handOver (p.stateHandOverLock);

        if (auto mappings = XmlValues::child (root, "ParamMappings"))
            restoredSlots = restoreParamMappings (p, mappings);

        if (XmlValues::child (root, notesTag))
            p.noteStore.replaceAll (std::move (state.notes));

        p.loopStartBar = readClamped (root, "loopStartBar", 1.0, 1.0, 1.0e6);
        p.loopCount = readClamped (root, "loopCount", 1.0, 1.0, 1.0e6);
        p.outputEnabled = readBool (root, "outputEnabled", true);
        p.midiOutputEnabled = readBool (root, "midiOutputEnabled", true);
        p.internalAudioEnabled = readBool (root, "internalAudioEnabled", true);
        p.mpePitchBendRange = readClampedInt (root, "mpePitchBendRange", 48, 1, 96);
        // Trigger-note mode is never restored: nothing visible could switch it off again.
        p.playbackMode = 0;
        p.triggerNote = readClampedInt (root, "triggerNote", -1, -1, 127);

        // The theme is the message thread's: the editor applies the document's theme from here.
        if (state.theme != nullptr)
        {
            p.setThemeSnapshot (std::make_unique<juce::XmlElement> (*state.theme));
            p.themeRestorePending = true;
            if (DocumentTheme::onThemeThread())
                p.applyRestoredTheme();
        }

        {
            // The edit mode is the session's own, not the document's.
            auto view = p.getViewState();
            ViewStateTable::read (root, view);
            p.setViewState (view);
        }

        if (XmlValues::find (root, "bisWave") != nullptr)
            p.getSoundBackend().restoreBuiltInSynthState (root);

        if (auto designs = XmlValues::child (root, "SavedDesigns"))
        {
            const std::lock_guard<std::mutex> designsGuard (p.savedDesignsLock);
            p.savedDesigns.clear();
            for (auto e = designs.first_child(); e; e = e.next_sibling())
            {
                SavedDesign d;
                const auto* name = XmlValues::find (e, "name");
                d.name = name != nullptr ? XmlValues::toString (name) : juce::String ("Design");
                d.colourA = readColour (e, "colA", 0xff22c55eu);
                d.colourB = readColour (e, "colB", 0xff16a34au);
                d.gradient = readBool (e, "grad", false);
                p.savedDesigns.push_back (d);
            }
        }

        p.stateRestored = true;
        p.documentRestores.end();
    }

    // The host hears of the change once the document is in: it may ask for the state in answer.
    announceParamValues (restoredSlots);
    p.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withParameterInfoChanged (true));

    p.markHostUndoPoint();
    return true;
}
} // namespace SavedState
