#include "sound/AudioRender.h"

#include "engine/AudioThreadHandOver.h"
#include "engine/ChopExpansion.h"
#include "engine/MpeRenderer.h"
#include "engine/PlaybackIndex.h"
#include "engine/Processor.h"
#include "platform/PrivateTempFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>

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
   #if JUCE_WINDOWS
    const auto base = juce::File::getSpecialLocation (juce::File::tempDirectory);
   #else
    // A fixed name in a temporary folder that every user shares would let another user plant
    // a link there, or read the renders.
    juce::File base;
    if (getPrivateTempFolder (base).failed())
        return {};
   #endif

    auto folder = base.getChildFile (exportFolderName);
    folder.createDirectory();
    return folder;
}

juce::File getInstanceAudioExportFolder (const KestreluneAudioProcessor& processor)
{
    const auto root = getAudioExportFolder();
    if (root == juce::File())
        return {};

    auto folder = root.getChildFile (processor.audioExportFolderName);
    folder.createDirectory();
    return folder;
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
    mpe->setPitchBendRange (settings.pitchBendRange);

    // Chopped notes sound as their slices, as in live playback.
    const bool hasChops = std::any_of (notes.begin(), notes.end(), [] (const NoteData& n) { return n.chopEnabled; });
    const NoteList expanded = hasChops ? expandChoppedNotes (notes) : NoteList();
    const NoteList& played = hasChops ? expanded : notes;

    // Each block then looks only at the notes near its position, not at the whole list.
    const PlaybackIndex index { NoteSequence (played) };
    const NoteSequence sequence (played, &index);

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

    auto* const output = stream.release(); // the writer owns it now; kept to check the last writes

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
            mpe->renderBlock (midi, sequence, beat, nextBeat, n, settings.endBeat > beat);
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

    // The stream buffers its writes, so a full disk may only show when the rest goes out.
    if (ok)
    {
        writer->flush();
        output->flush();
        ok = output->getStatus().wasOk();
    }

    writer.reset(); // completes the header and closes the file

    return ok && file.existsAsFile();
}

//==============================================================================
AudioRenderSettings makeExportRenderSettings (const KestreluneAudioProcessor& processor, double endBeat)
{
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
    settings.pitchBendRange = processor.mpePitchBendRange.load();
    return settings;
}

juce::String getAudioExportTitle()           { return "Export Audio"; }
juce::String getAudioExportNoSourceMessage() { return "No synth loaded. Load a synth, built-in synth, or sampler first to render audio."; }
juce::String getAudioExportFailedMessage()   { return "Failed to render audio. Make sure a synth is loaded and try again."; }

AudioExportResult exportNotesToAudio (KestreluneAudioProcessor& processor, double endBeat, int handOverTimeoutMs,
                                      const juce::File& exportFolder)
{
    AudioExportResult result;

    auto& engines = processor.getSoundBackend();
    const bool pluginWasLoaded = engines.isHostedPluginLoaded();
    if (! pluginWasLoaded && ! processor.builtInActive.load())
        return result; // noSource: nothing touched

    processor.requestStop();
    processor.exporting.store (true);
    const bool outputWas = processor.outputEnabled.exchange (false);

    const auto finish = [&processor, outputWas]
    {
        processor.outputEnabled.exchange (outputWas);
        processor.exporting.store (false);
    };

    // A block that began before the flag went up must be over before the engines are ours.
    if (! waitForAudioThreadToLeave (processor.audioThreadInBlock, handOverTimeoutMs))
    {
        finish();
        result.status = AudioExportResult::Status::failed;
        return result;
    }

    // The rate the host runs the processor at; before a host has told one, the rate the
    // processor last prepared for (44.1 kHz when never prepared).
    double liveRate = processor.getSampleRate();
    if (liveRate <= 0.0)
        liveRate = processor.currentSampleRate > 0.0 ? processor.currentSampleRate : exportSampleRate;
    int liveBlock = processor.getBlockSize();
    if (liveBlock <= 0)
        liveBlock = exportBlockSize;

    const auto settings = makeExportRenderSettings (processor, endBeat);
    const double bpm = settings.bpm;

    const auto notes = processor.noteStore.getNotes();

    auto folder = exportFolder;
    if (folder == juce::File())
        folder = getInstanceAudioExportFolder (processor);
    else
        folder.createDirectory();

    if (folder == juce::File())
    {
        finish(); // no folder of our own to render into
        result.status = AudioExportResult::Status::failed;
        return result;
    }

    result.file = createAudioExportFile (folder);
    deleteEarlierRenders (folder);

    bool rendered = false;

    if (pluginWasLoaded)
    {
        constexpr auto hosted = SoundEngine::hostedPlugin;
        if (engines.isHostedPluginLoaded())
        {
            engines.prepareEngine (hosted, exportSampleRate, exportBlockSize);
            rendered = renderNotesToWav (result.file,
                                         [&engines] (juce::AudioBuffer<float>& b, juce::MidiBuffer& m) { engines.render (hosted, b, m); },
                                         notes, settings);
        }
        engines.prepareEngine (hosted, liveRate, liveBlock);
    }
    else
    {
        // The sampler and the built-in synth render at the export rate and go back to the live one.
        const auto engine = processor.samplerSelected.load() ? SoundEngine::builtInSampler : SoundEngine::builtInSynth;
        engines.prepareEngine (engine, exportSampleRate, exportBlockSize);
        rendered = renderNotesToWav (result.file,
                                     [&engines, engine] (juce::AudioBuffer<float>& b, juce::MidiBuffer& m) { engines.render (engine, b, m); },
                                     notes, settings);
        engines.prepareEngine (engine, liveRate, liveBlock);
    }

    finish();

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

juce::File getAudioSaveTarget (const juce::File& chosen)
{
    if (chosen == juce::File())
        return {};

    return chosen.hasFileExtension ("wav") ? chosen : chosen.withFileExtension ("wav");
}

bool copyRenderedAudio (const juce::File& rendered, const juce::File& target)
{
    if (target == juce::File() || ! rendered.existsAsFile() || target.isDirectory())
        return false;

    // The copy goes to a temporary file beside the target first: a failed copy leaves a file
    // that was there untouched.
    juce::TemporaryFile temporary (target);
    return rendered.copyFileTo (temporary.getFile()) && temporary.overwriteTargetFileWithTemporary();
}
