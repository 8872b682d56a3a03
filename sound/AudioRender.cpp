#include "sound/AudioRender.h"

#include "engine/MpeRenderer.h"
#include "engine/Processor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <thread>

namespace
{
constexpr double exportSampleRate = 44100.0;
constexpr int exportBlockSize = 512;
constexpr double exportTailSeconds = 2.0;
constexpr int exportBitDepth = 24;
const char* const exportFolderName = "Kestrelune_AudioExport";
const char* const renderFilePattern = "Kestrelune_render_*.wav";

// Deletes the earlier renders directly inside the export folder; failures are ignored (a file
// still open elsewhere simply stays).
void deleteEarlierRenders (const juce::File& folder)
{
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, renderFilePattern))
        file.deleteFile();
}
} // namespace

juce::File getAudioExportFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (exportFolderName);
    folder.createDirectory();
    return folder;
}

juce::File createAudioExportFile()
{
    return createAudioExportFile (getAudioExportFolder());
}

juce::File createAudioExportFile (const juce::File& folder)
{
    const auto millis = juce::Time::currentTimeMillis();
    return folder.getChildFile ("Kestrelune_render_" + juce::String (millis) + ".wav");
}

bool renderNotesToWav (const juce::File& file, AudioRenderCallback renderer, const NoteList& notes,
                       const AudioRenderSettings& settings)
{
    if (settings.blockSize <= 0 || settings.bpm <= 0.0 || settings.sampleRate <= 0.0 || ! renderer)
        return false;

    // The renderer is large (its started-note set), so it lives on the heap.
    auto mpe = std::make_unique<MpeRenderer>();
    mpe->prepare (settings.sampleRate);

    auto stream = std::make_unique<juce::FileOutputStream> (file, 32768);
    if (stream->failedToOpen())
        return false;

    // An existing file would otherwise be appended to.
    stream->setPosition (0);
    stream->truncate();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), settings.sampleRate, juce::AudioChannelSet::stereo(),
                             settings.bitDepth, juce::StringPairArray(), 0));
    if (writer == nullptr)
        return false; // the stream is still ours and is deleted here

    stream.release(); // the writer owns it now

    const double seconds = settings.tailSeconds + (settings.endBeat - settings.startBeat) * 60.0 / settings.bpm;
    const juce::int64 total = (juce::int64) (seconds * settings.sampleRate);

    juce::AudioBuffer<float> audio (2, settings.blockSize);
    juce::MidiBuffer midi;
    bool ok = true;

    try
    {
        double beat = settings.startBeat;
        juce::int64 done = 0;

        while (done < total)
        {
            const int n = (int) juce::jmin ((juce::int64) settings.blockSize, total - done);
            const double nextBeat = beat + n / settings.sampleRate * settings.bpm / 60.0;

            audio.clear();
            midi.clear();
            mpe->renderBlock (midi, notes, beat, nextBeat, n, settings.endBeat > beat);
            renderer (audio, midi);

            if (! writer->writeFromFloatArrays (audio.getArrayOfReadPointers(), 2, n))
            {
                ok = false; // disk full or the file went away: the file is not complete
                break;
            }

            done += n;
            beat = nextBeat;
        }
    }
    catch (...)
    {
        ok = false;
    }

    // The source gets the note-offs of every voice still held; this block is not written.
    try
    {
        midi.clear();
        mpe->reset (midi);
        audio.clear();
        renderer (audio, midi);
    }
    catch (...) {}

    writer.reset(); // completes the header and closes the file

    return ok && file.existsAsFile();
}

//==============================================================================
juce::String getAudioExportTitle()           { return "Export Audio"; }
juce::String getAudioExportNoSourceMessage() { return "No synth loaded. Load a synth, built-in synth, or sampler first to render audio."; }
juce::String getAudioExportFailedMessage()   { return "Failed to render audio. Make sure a synth is loaded and try again."; }

AudioExportResult exportNotesToAudio (KestreluneAudioProcessor& processor, double endBeat, int settleMs,
                                      const juce::File& exportFolder)
{
    AudioExportResult result;

    const bool pluginWasLoaded = processor.pluginHost.isPluginLoaded();
    if (! pluginWasLoaded && ! processor.builtInActive.load())
        return result; // noSource: nothing touched

    processor.requestStop();
    processor.exporting.store (true);
    const bool outputWas = processor.outputEnabled.exchange (false);

    // A block that began before the flag was raised finishes first.
    if (settleMs > 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (settleMs));

    // The rate the host runs the processor at; before a host has told one, the rate the
    // processor last prepared for (44.1 kHz when never prepared).
    double liveRate = processor.getSampleRate();
    if (liveRate <= 0.0)
        liveRate = processor.currentSampleRate > 0.0 ? processor.currentSampleRate : exportSampleRate;
    int liveBlock = processor.getBlockSize();
    if (liveBlock <= 0)
        liveBlock = exportBlockSize;

    double bpm = processor.currentBpm.load();
    if (bpm <= 0.0)
        bpm = 120.0;

    AudioRenderSettings settings;
    settings.sampleRate = exportSampleRate;
    settings.blockSize = exportBlockSize;
    settings.bpm = bpm;
    settings.startBeat = 0.0;
    settings.endBeat = endBeat;
    settings.tailSeconds = exportTailSeconds;
    settings.bitDepth = exportBitDepth;

    const auto notes = processor.noteStore.getNotes();

    auto folder = exportFolder;
    if (folder == juce::File())
        folder = getAudioExportFolder();
    else
        folder.createDirectory();

    result.file = createAudioExportFile (folder);
    deleteEarlierRenders (folder);

    bool rendered = false;

    if (pluginWasLoaded)
    {
        auto& host = processor.pluginHost;
        if (host.isPluginLoaded())
        {
            host.prepareToPlay (exportSampleRate, exportBlockSize);
            rendered = renderNotesToWav (result.file,
                                         [&host] (juce::AudioBuffer<float>& b, juce::MidiBuffer& m) { host.processBlock (b, m); },
                                         notes, settings);
        }
        host.prepareToPlay (liveRate, liveBlock);
    }
    else
    {
        // The sampler and the built-in synth render at the export rate and go back to the live one.
        const auto renderThrough = [&] (auto& engine)
        {
            engine.setSampleRate (exportSampleRate);
            const bool ok = renderNotesToWav (result.file,
                                              [&engine] (juce::AudioBuffer<float>& b, juce::MidiBuffer& m) { engine.renderBlock (b, m); },
                                              notes, settings);
            engine.setSampleRate (liveRate);
            return ok;
        };

        rendered = processor.samplerSelected.load() ? renderThrough (processor.builtInSampler)
                                                    : renderThrough (processor.builtInSynth);
    }

    processor.outputEnabled.exchange (outputWas);
    processor.exporting.store (false);

    result.bpm = bpm;
    result.seconds = endBeat / (bpm / 60.0) + exportTailSeconds;
    result.durationText = juce::String (result.seconds, 1) + "s";

    if (! rendered || ! result.file.existsAsFile())
    {
        result.status = AudioExportResult::Status::failed;
        return result;
    }

    const auto size = juce::jmax ((juce::int64) 0, result.file.getSize());
    result.sizeText = juce::String ((double) size / 1048576.0, 1) + " MB";
    result.status = AudioExportResult::Status::rendered;
    return result;
}

bool saveRenderedAudioAs (const juce::File& rendered, const juce::File& chosen)
{
    if (chosen == juce::File() || ! rendered.existsAsFile())
        return false;

    const auto target = chosen.hasFileExtension ("wav") ? chosen : chosen.withFileExtension ("wav");
    return rendered.copyFileTo (target);
}

//==============================================================================
namespace
{
// The result card: the rendered file to drag straight into a DAW.
class AudioExportResultComp : public juce::Component
{
public:
    AudioExportResultComp (const juce::File& file, const juce::String& duration, const juce::String& size)
        : renderedFile (file), durationText (duration), sizeText (size)
    {
        setSize (380, 170);
    }

    juce::Rectangle<int> getDragArea() const { return { 12, 38, getWidth() - 24, 70 }; }

    void mouseMove (const juce::MouseEvent& e) override { updateHover (e); }
    void mouseEnter (const juce::MouseEvent& e) override { updateHover (e); }

    void mouseExit (const juce::MouseEvent&) override
    {
        if (hovering)
        {
            hovering = false;
            repaint();
        }
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (dragStarted)
            return;

        if (getDragArea().contains (e.getPosition()) && e.getDistanceFromDragStart() > 4)
        {
            dragStarted = true;
            if (renderedFile.existsAsFile())
                juce::DragAndDropContainer::performExternalDragDropOfFiles ({ renderedFile.getFullPathName() }, false, this);
        }
    }

    void mouseUp (const juce::MouseEvent&) override { dragStarted = false; }

    void paint (juce::Graphics& g) override
    {
        const float w = (float) getWidth();
        g.setColour (juce::Colour (0xff111827));
        g.fillRect (0.0f, 0.0f, w, 32.0f);
        g.setColour (juce::Colour (0xff22c55e).withAlpha ((juce::uint8) 0x26));
        g.fillEllipse (10.0f, 6.0f, 20.0f, 20.0f);
        g.setColour (juce::Colour (0xff22c55e));
        g.setFont (juce::Font (11.0f, juce::Font::bold));
        g.drawText ("OK", juce::Rectangle<float> (10, 6, 20, 20), juce::Justification::centred, false);

        g.setColour (juce::Colour (0xffe2e8f0));
        g.setFont (juce::Font (12.0f, juce::Font::bold));
        g.drawText ("Audio Rendered", juce::Rectangle<float> (36, 4, w - 40, 14), juce::Justification::centredLeft, true);
        g.setColour (juce::Colour (0xff64748b));
        g.setFont (juce::Font (10.5f));
        g.drawText (durationText + "  |  " + sizeText + "  |  24-bit 44.1kHz WAV",
                    juce::Rectangle<float> (36, 18, w - 40, 12), juce::Justification::centredLeft, true);

        g.setColour (juce::Colour (0xff1e293b));
        g.fillRect (0.0f, 32.0f, w, 1.0f);

        if (hovering)
        {
            g.setColour (juce::Colour (0xff22c55e).withAlpha (0.08f));
            g.fillRoundedRectangle (12.0f, 38.0f, w - 24.0f, 92.0f, 8.0f);
        }

        g.setColour (hovering ? juce::Colour (0xff0c2018) : juce::Colour (0xff0d1520));
        g.fillRoundedRectangle (14.0f, 40.0f, w - 28.0f, 88.0f, 7.0f);
        g.setColour (hovering ? juce::Colour (0xff22c55e) : juce::Colour (0xff2d4a6a));
        g.drawRoundedRectangle (14.5f, 40.5f, w - 29.0f, 87.0f, 7.0f, hovering ? 1.5f : 1.0f);

        const auto arrowColour = hovering ? juce::Colour (0xff22c55e) : juce::Colour (0xff38bdf8);
        juce::Path arrow;
        arrow.addTriangle (w / 2, 56.0f, w / 2 - 10, 68.0f, w / 2 + 10, 68.0f);
        arrow.addRectangle (w / 2 - 3, 67.0f, 6.0f, 8.0f);
        g.setColour (arrowColour);
        g.fillPath (arrow);

        g.setColour (hovering ? juce::Colour (0xff22c55e) : juce::Colour (0xffe2e8f0));
        g.setFont (juce::Font (13.0f, juce::Font::bold));
        g.drawText ("Drag to DAW", juce::Rectangle<float> (0, 78, w, 18), juce::Justification::centred, true);
        g.setColour (juce::Colour (0xff475569));
        g.setFont (juce::Font (10.0f));
        g.drawText ("Drop into your DAW's arrangement or sample browser",
                    juce::Rectangle<float> (22, 100, w - 44, 14), juce::Justification::centred, true);
        g.setColour (juce::Colour (0xff334155));
        g.setFont (juce::Font (9.5f));
        g.drawText ("or Save As a file using the button below", juce::Rectangle<float> (0, 136, w, 14),
                    juce::Justification::centred, true);
    }

private:
    void updateHover (const juce::MouseEvent& e)
    {
        const bool now = getDragArea().contains (e.getPosition());
        if (now != hovering)
        {
            hovering = now;
            repaint();
        }
    }

    juce::File renderedFile;
    juce::String durationText, sizeText;
    bool hovering = false;
    bool dragStarted = false;
};
} // namespace

void showAudioExportResultWindow (const AudioExportResult& result,
                                  std::function<void (const juce::File& rendered)> onSaveAs)
{
    auto* window = new juce::AlertWindow (getAudioExportTitle(), {}, juce::MessageBoxIconType::NoIcon, nullptr);
    auto card = std::make_unique<AudioExportResultComp> (result.file, result.durationText, result.sizeText);
    window->addCustomComponent (card.get());
    window->addButton ("Save As...", 1);
    window->addButton ("Close", 0);

    // The window does not own custom components: the callback, which runs before the window
    // is deleted, takes the card out and deletes it.
    auto* cardPtr = card.release();
    const auto rendered = result.file;

    window->enterModalState (true, juce::ModalCallbackFunction::create ([cardPtr, rendered, onSaveAs] (int chosen)
                                                                         {
                                                                             std::unique_ptr<juce::Component> ownedCard (cardPtr);
                                                                             if (auto* parent = ownedCard->getParentComponent())
                                                                                 parent->removeChildComponent (ownedCard.get());

                                                                             if (chosen == 1 && onSaveAs)
                                                                                 onSaveAs (rendered);
                                                                         }),
                             true);
}
