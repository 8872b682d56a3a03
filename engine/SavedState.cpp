#include "engine/SavedState.h"

#include "editor/ThemeManager.h"
#include "engine/NoteXml.h"
#include "engine/Processor.h"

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
    float readFloat (const juce::XmlElement& e, const char* key, float missing, float lo, float hi)
    {
        return (float) readClamped (e, key, missing, lo, hi);
    }

    void writeFloat (juce::XmlElement& e, const char* key, float v)
    {
        e.setAttribute (key, (double) v);
    }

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

    void writeBuiltInSynth (juce::XmlElement& root, const BuiltInSynthEngine& s)
    {
        root.setAttribute ("bisWave", s.getWaveform());
        root.setAttribute ("bisOct", s.getOctave());
        root.setAttribute ("bisSemi", s.getSemitones());
        root.setAttribute ("bisUnison", s.getUnisonVoices());
        root.setAttribute ("bisDetune", s.getDetune());
        writeFloat (root, "bisLevel", s.getLevelDb());
        root.setAttribute ("bisAtk", s.getAttack());
        root.setAttribute ("bisHold", s.getHold());
        root.setAttribute ("bisDec", s.getDecay());
        root.setAttribute ("bisSus", s.getSustain());
        root.setAttribute ("bisRel", s.getRelease());
        writeBool (root, "bisFiltOn", s.getFilterEnabled());
        root.setAttribute ("bisFiltType", s.getFilterType());
        root.setAttribute ("bisFiltCut", s.getFilterCutoff());
        root.setAttribute ("bisFiltRes", s.getFilterResonance());
        root.setAttribute ("bisFiltDrv", s.getFilterDrive());
    }

    void restoreBuiltInSynth (const juce::XmlElement& root, BuiltInSynthEngine& s)
    {
        // The setters clamp what they are given; only non-finite numbers need catching here.
        s.setWaveform (readInt (root, "bisWave", 1));
        s.setOctave (readInt (root, "bisOct", 0));
        s.setSemitones (readInt (root, "bisSemi", 0));
        s.setUnisonVoices (readInt (root, "bisUnison", 1));
        s.setDetune (readClamped (root, "bisDetune", 25.0, 0.0, 100.0));
        s.setLevelDb ((float) readClamped (root, "bisLevel", -6.0, -100.0, 24.0));
        s.setAttack (readClamped (root, "bisAtk", 0.005, 0.0, 600.0));
        s.setHold (readClamped (root, "bisHold", 0.0, 0.0, 600.0));
        s.setDecay (readClamped (root, "bisDec", 0.1, 0.0, 600.0));
        s.setSustain (readDouble (root, "bisSus", 0.7));
        s.setRelease (readClamped (root, "bisRel", 0.05, 0.0, 600.0));
        s.setFilterEnabled (readBool (root, "bisFiltOn", false));
        s.setFilterType (readClampedInt (root, "bisFiltType", 1, 0, 4));
        s.setFilterCutoff (readDouble (root, "bisFiltCut", 20000.0));
        s.setFilterResonance (readDouble (root, "bisFiltRes", 0.0));
        s.setFilterDrive (readDouble (root, "bisFiltDrv", 0.0));
    }

    void writeEditorSettings (juce::XmlElement& root, const KestreluneAudioProcessor& p)
    {
        root.setAttribute ("uiTool", p.uiTool);
        writeBool (root, "uiTriplet", p.uiTriplet);
        writeBool (root, "uiGridVis", p.uiGridVis);
        writeFloat (root, "uiGridOp", p.uiGridOp);
        writeBool (root, "uiClean", p.uiClean);
        writeBool (root, "uiReveal", p.uiReveal);
        root.setAttribute ("uiFollow", p.uiFollow);
        root.setAttribute ("uiMarker", p.uiMarker);
        root.setAttribute ("uiExprH", p.uiExprH);
        root.setAttribute ("uiRampD", p.uiRampD);
        root.setAttribute ("uiRampT", p.uiRampT);
        writeBool (root, "uiRampExt", p.uiRampExt);
        writeBool (root, "uiRampEnd", p.uiRampEnd);
        root.setAttribute ("uiStrumAmt", p.uiStrumAmt);
        root.setAttribute ("uiStrumDir", p.uiStrumDir);
        writeBool (root, "uiStrumKeep", p.uiStrumKeep);
        root.setAttribute ("uiNoteLen", p.uiNoteLen);
        root.setAttribute ("uiKbOctave", p.uiKbOctave);
    }

    void restoreEditorSettings (const juce::XmlElement& root, KestreluneAudioProcessor& p)
    {
        p.uiTool = readClampedInt (root, "uiTool", 0, 0, 7);          // pencil .. camera
        p.uiTriplet = readBool (root, "uiTriplet", false);
        p.uiGridVis = readBool (root, "uiGridVis", true);
        p.uiGridOp = readFloat (root, "uiGridOp", 0.5f, 0.0f, 1.0f);
        p.uiClean = readBool (root, "uiClean", false);
        p.uiReveal = readBool (root, "uiReveal", false);
        p.uiFollow = readClampedInt (root, "uiFollow", 0, 0, 3);      // off, playhead, camera, note
        p.uiMarker = readClamped (root, "uiMarker", 0.0, 0.0, 1.0e7);
        p.uiExprH = readClampedInt (root, "uiExprH", 120, 0, 2000);
        p.uiRampD = readClamped (root, "uiRampD", 7.0, -1000.0, 1000.0);
        p.uiRampT = readClamped (root, "uiRampT", 0.25, 0.0, 1.0e4);
        p.uiRampExt = readBool (root, "uiRampExt", false);
        p.uiRampEnd = readBool (root, "uiRampEnd", false);
        p.uiStrumAmt = readClamped (root, "uiStrumAmt", 0.125, 0.0, 1.0e4);
        p.uiStrumDir = readClampedInt (root, "uiStrumDir", 0, 0, 2); // up, down, random
        p.uiStrumKeep = readBool (root, "uiStrumKeep", true);
        p.uiNoteLen = readClamped (root, "uiNoteLen", 1.0, 1.0 / 64.0, 1.0e4);
        p.uiKbOctave = readClampedInt (root, "uiKbOctave", 3, 0, 8);
    }
} // namespace

std::unique_ptr<juce::XmlElement> createStateXml (KestreluneAudioProcessor& p)
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);
    root->setAttribute ("version", versionText);

    root->addChildElement (p.pluginHost.saveHostedPluginState().release());
    root->addChildElement (createParamMappings (p).release());

    auto notes = std::make_unique<juce::XmlElement> ("Notes");
    // Prepended from the last note back: appending walks the whole child list each time,
    // which costs seconds for a large document.
    const auto list = p.noteStore.getNotes();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        notes->prependChildElement (createNoteElement (*it).release());
    root->addChildElement (notes.release());

    root->setAttribute ("editorW", p.editorWidth);
    root->setAttribute ("editorH", p.editorHeight);
    root->setAttribute ("loopStartBar", p.loopStartBar.load());
    root->setAttribute ("loopEndBeat", p.loopEndBeat);
    writeBool (*root, "loopEndManual", p.loopEndManual);
    root->setAttribute ("loopCount", p.loopCount.load());
    writeBool (*root, "outputEnabled", p.outputEnabled.load());
    writeBool (*root, "midiOutputEnabled", p.midiOutputEnabled.load());
    writeBool (*root, "internalAudioEnabled", p.internalAudioEnabled.load());
    root->setAttribute ("mpePitchBendRange", p.mpePitchBendRange.load());
    root->setAttribute ("playbackMode", p.playbackMode.load());
    root->setAttribute ("triggerNote", p.triggerNote.load());

    root->addChildElement (ThemeManager::getInstance().createXml().release());

    writeBool (*root, "scaleHighlight", p.scaleHighlight);
    root->setAttribute ("scaleRoot", p.scaleRoot);
    root->setAttribute ("scaleMode", p.scaleMode);
    writeBool (*root, "scaleLock", p.scaleLock);
    writeBool (*root, "scalePredictor", p.scalePredictor);
    writeFloat (*root, "viewScrollX", p.viewScrollX);
    writeFloat (*root, "viewScrollY", p.viewScrollY);
    writeFloat (*root, "viewZoomX", p.viewZoomX);
    writeFloat (*root, "viewZoomY", p.viewZoomY);
    root->setAttribute ("joinLen", p.joinLen);
    writeBool (*root, "joinRand", p.joinRand);
    root->setAttribute ("joinRMin", p.joinRMin);
    root->setAttribute ("joinRMax", p.joinRMax);
    writeFloat (*root, "noteWidthFactor", p.noteWidthFactor);
    writeFloat (*root, "pitchPointSize", p.pitchPointSize);
    writeColour (*root, "playheadColor", p.playheadColor);
    writeFloat (*root, "playheadOpacity", p.playheadOpacity);
    writeBool (*root, "spaceBarDAW", p.spaceBarDAW);
    writeBuiltInSynth (*root, p.builtInSynth);
    writeEditorSettings (*root, p);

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

    // The framework's XML parser never returns from a processing instruction followed by text
    // inside an element. We write none but the leading declaration, so a block with any other
    // is damaged too.
    const std::string_view xmlText (text, ::strnlen (text, announced));
    size_t searchFrom = 0;
    if (const auto first = xmlText.find_first_not_of (" \t\r\n"); first != std::string_view::npos
                                                                   && xmlText.compare (first, 5, "<?xml") == 0)
        if (const auto declarationEnd = xmlText.find ("?>", first); declarationEnd != std::string_view::npos)
            searchFrom = declarationEnd + 2;
    if (xmlText.find ("<?", searchFrom) != std::string_view::npos)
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
        p.pluginHost.restoreHostedPluginState (*hosted);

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

    p.editorWidth = readClampedInt (root, "editorW", 1000, 600, 2000);
    p.editorHeight = readClampedInt (root, "editorH", 650, 400, 1200);
    p.loopStartBar = readClamped (root, "loopStartBar", 1.0, 1.0, 1.0e6);
    p.loopEndBeat = readClamped (root, "loopEndBeat", -1.0, -1.0, 1.0e7);
    p.loopEndManual = readBool (root, "loopEndManual", false);
    p.loopCount = readClamped (root, "loopCount", 1.0, 1.0, 1.0e6);
    p.outputEnabled = readBool (root, "outputEnabled", true);
    p.midiOutputEnabled = readBool (root, "midiOutputEnabled", true);
    p.internalAudioEnabled = readBool (root, "internalAudioEnabled", true);
    p.mpePitchBendRange = readClampedInt (root, "mpePitchBendRange", 48, 1, 96);
    // Trigger-note mode is never restored: nothing visible could switch it off again.
    p.playbackMode = 0;
    p.triggerNote = readClampedInt (root, "triggerNote", -1, -1, 127);

    if (auto* theme = root.getChildByName ("Theme"))
        if (theme->hasTagName ("Theme"))
            ThemeManager::getInstance().restoreFromXml (*theme);

    p.scaleHighlight = readBool (root, "scaleHighlight", false);
    p.scaleRoot = readClampedInt (root, "scaleRoot", 0, 0, 11);
    p.scaleMode = readClampedInt (root, "scaleMode", 0, 0, 11);
    p.scaleLock = readBool (root, "scaleLock", false);
    p.scalePredictor = readBool (root, "scalePredictor", false);
    p.viewScrollX = readFloat (root, "viewScrollX", 0.0f, 0.0f, 1.0e7f);
    p.viewScrollY = readFloat (root, "viewScrollY", 55.0f, 0.0f, 128.0f);
    p.viewZoomX = readFloat (root, "viewZoomX", 2.0f, 0.01f, 1000.0f);
    p.viewZoomY = readFloat (root, "viewZoomY", 5.12f, 0.01f, 1000.0f);
    p.joinLen = readClamped (root, "joinLen", 0.5, 0.0, 1.0e4);
    p.joinRand = readBool (root, "joinRand", false);
    p.joinRMin = readClamped (root, "joinRMin", 0.01, 0.0, 1.0e4);
    p.joinRMax = readClamped (root, "joinRMax", 1.0, 0.0, 1.0e4);
    p.noteWidthFactor = readFloat (root, "noteWidthFactor", 0.35f, 0.0f, 10.0f);
    p.pitchPointSize = readFloat (root, "pitchPointSize", 14.0f, 0.0f, 200.0f);
    p.playheadColor = readColour (root, "playheadColor", 0xfffbbf24u);
    p.playheadOpacity = readFloat (root, "playheadOpacity", 1.0f, 0.0f, 1.0f);
    p.spaceBarDAW = readBool (root, "spaceBarDAW", false);

    if (root.hasAttribute ("bisWave"))
        restoreBuiltInSynth (root, p.builtInSynth);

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

    restoreEditorSettings (root, p);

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
