#include "engine/SavedState.h"

#include "engine/DocumentTheme.h"
#include "engine/NoteXml.h"
#include "engine/PlainXml.h"
#include "engine/Processor.h"
#include "engine/ViewStateTable.h"

#include <cstring>
#include <limits>
#include <string_view>

namespace SavedState
{
namespace
{
    using namespace NoteXml;

    // Every restored value is checked against what its readers can take: an index into a table
    // stays inside the table, a size stays positive and sane.
    std::unique_ptr<juce::XmlElement> createParamMappings (KestreluneAudioProcessor& p)
    {
        auto mappings = std::make_unique<juce::XmlElement> ("ParamMappings");
        for (int i = 0; i < KestreluneAudioProcessor::numParameterSlots; ++i)
        {
            auto* slot = p.parameterSlots[(size_t) i];
            if (slot == nullptr || ! slot->isMapped())
                continue;
            auto* e = mappings->createNewChildElement ("Slot");
            e->setAttribute ("index", i);
            e->setAttribute ("hostedParam", slot->hostedParamIndex.load());
            e->setAttribute ("name", slot->getHostedParameterName());
            e->setAttribute ("value", (double) slot->get());
        }
        return mappings;
    }

    void restoreParamMappings (KestreluneAudioProcessor& p, const juce::XmlElement& mappings)
    {
        for (auto* e : mappings.getChildIterator())
        {
            const auto index = readInt (*e, "index", -1);
            const auto hostedParam = readInt (*e, "hostedParam", -1);
            if (index < 0 || index >= KestreluneAudioProcessor::numParameterSlots || hostedParam < 0)
                continue;
            auto* slot = p.parameterSlots[(size_t) index];
            if (slot == nullptr)
                continue;

            slot->mapTo (hostedParam, e->getStringAttribute ("name"));
            const auto value = (float) readClamped (*e, "value", 0.0, 0.0, 1.0);
            // The host and the slot's listeners learn the value; the target is not driven.
            auto callback = std::move (slot->onValueChanged);
            slot->onValueChanged = nullptr;
            slot->setValueNotifyingHost (value);
            slot->onValueChanged = std::move (callback);
        }
    }

} // namespace

std::unique_ptr<juce::XmlElement> createStateXml (KestreluneAudioProcessor& p)
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);
    root->setAttribute ("version", versionText);

    root->addChildElement (p.getSoundBackend().saveHostedPluginState().release());
    root->addChildElement (createParamMappings (p).release());

    auto notes = std::make_unique<juce::XmlElement> ("Notes");
    // Prepended from the last note back: appending walks the whole child list each time,
    // which costs seconds for a large document.
    const auto list = p.noteStore.getNotes();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        notes->prependChildElement (createNoteElement (*it).release());
    root->addChildElement (notes.release());

    const auto view = p.getViewState();
    ViewStateTable::write (*root, view, ViewStateTable::Group::editorSize);
    root->setAttribute ("loopStartBar", p.loopStartBar.load());
    ViewStateTable::write (*root, view, ViewStateTable::Group::loopEnd);
    root->setAttribute ("loopCount", p.loopCount.load());
    writeBool (*root, "outputEnabled", p.outputEnabled.load());
    writeBool (*root, "midiOutputEnabled", p.midiOutputEnabled.load());
    writeBool (*root, "internalAudioEnabled", p.internalAudioEnabled.load());
    root->setAttribute ("mpePitchBendRange", p.mpePitchBendRange.load());
    root->setAttribute ("playbackMode", p.playbackMode.load());
    root->setAttribute ("triggerNote", p.triggerNote.load());

    if (auto theme = p.getThemeSnapshot())
        root->addChildElement (theme.release());

    ViewStateTable::write (*root, view, ViewStateTable::Group::view);
    p.getSoundBackend().writeBuiltInSynthState (*root);
    ViewStateTable::write (*root, view, ViewStateTable::Group::tools);

    const std::lock_guard<std::mutex> designsGuard (p.savedDesignsLock);
    if (! p.savedDesigns.empty())
    {
        auto* designs = root->createNewChildElement ("SavedDesigns");
        for (const auto& d : p.savedDesigns)
        {
            auto* e = designs->createNewChildElement ("Design");
            e->setAttribute ("name", d.name);
            writeColour (*e, "colA", d.colourA);
            writeColour (*e, "colB", d.colourB);
            writeBool (*e, "grad", d.gradient);
        }
    }
    return root;
}

std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, size_t sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || sizeInBytes > (size_t) std::numeric_limits<int>::max())
        return {};

    // The framework parses whatever part of a cut-short block is there, and its lenient parser
    // turns half a root element into an element with every value missing, which would reset the
    // whole state to defaults. A block must hold all the text its header announces.
    const auto announced = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if ((juce::int64) announced > (juce::int64) sizeInBytes - 8)
        return {};

    // The framework's UTF-8 reading trusts every lead byte, so damaged text would make the XML
    // parser step past the end of its buffer. Such a block is damaged like any other.
    const auto* text = static_cast<const char*> (data) + 8;
    if (! juce::CharPointer_UTF8::isValidString (text, (int) announced))
        return {};

    // What the framework's parser would make of anything but plain, shallow XML (endless loops,
    // a stack overflow on deep nesting, markup out of entities) is kept from it altogether.
    if (! isPlainXml (std::string_view (text, ::strnlen (text, announced)), maxNestingDepth))
        return {};

    auto xml = juce::AudioProcessor::getXmlFromBinary (data, (int) sizeInBytes);

    // The tag must match exactly: the framework's hasTagName ignores case.
    if (xml == nullptr || ! (xml->getTagName() == rootTag || xml->getTagName() == legacyRootTag))
        return {};

    return xml;
}

bool restoreStateXml (KestreluneAudioProcessor& p, const juce::XmlElement& root)
{
    // The tag must match exactly: the framework's hasTagName ignores case.
    if (! (root.getTagName() == rootTag || root.getTagName() == legacyRootTag))
        return false;

    if (auto* hosted = root.getChildByName ("HostedPlugin"))
        p.getSoundBackend().restoreHostedPluginState (*hosted);

    if (auto* mappings = root.getChildByName ("ParamMappings"))
        restoreParamMappings (p, *mappings);
    p.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withParameterInfoChanged (true));

    if (auto* notes = root.getChildByName ("Notes"))
    {
        NoteList loaded;
        for (auto* e : notes->getChildIterator())
            loaded.push_back (readNoteElement (*e));
        p.noteStore.replaceAll (std::move (loaded));
    }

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
    if (auto* theme = root.getChildByName ("Theme"); theme != nullptr && theme->getTagName() == "Theme")
    {
        p.setThemeSnapshot (std::make_unique<juce::XmlElement> (*theme));
        p.themeRestorePending = true;
        if (DocumentTheme::onThemeThread())
            p.applyRestoredTheme();
    }

    {
        // The edit mode is the session's own, not the document's.
        auto state = p.getViewState();
        ViewStateTable::read (root, state);
        p.setViewState (state);
    }

    if (root.hasAttribute ("bisWave"))
        p.getSoundBackend().restoreBuiltInSynthState (root);

    if (auto* designs = root.getChildByName ("SavedDesigns"))
    {
        const std::lock_guard<std::mutex> designsGuard (p.savedDesignsLock);
        p.savedDesigns.clear();
        for (auto* e : designs->getChildIterator())
        {
            SavedDesign d;
            d.name = e->getStringAttribute ("name", "Design");
            d.colourA = readColour (*e, "colA", 0xff22c55eu);
            d.colourB = readColour (*e, "colB", 0xff16a34au);
            d.gradient = readBool (*e, "grad", false);
            p.savedDesigns.push_back (d);
        }
    }

    p.stateRestored = true;
    if (auto* guard = p.undoGuardParameter)
    {
        const float target = guard->get() > 0.5f ? 0.49f : 0.51f;
        guard->beginChangeGesture();
        guard->setValueNotifyingHost (target);
        guard->endChangeGesture();
    }
    return true;
}
} // namespace SavedState
