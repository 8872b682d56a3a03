#include "sound/AudioRender.h"

#include "engine/Processor.h"
#include "tests/support/MessagePump.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

namespace
{
NoteData makeNote (int noteNumber, double start, double length)
{
    NoteData note;
    note.noteNumber = noteNumber;
    note.startBeat = start;
    note.lengthBeats = length;
    note.id = noteNumber;
    return note;
}

// A sound source that plays a constant level while any note is held, so the file shows where
// the MIDI reached it.
struct GateSource
{
    std::array<bool, 16 * 128> held {};
    int heldCount = 0;
    int calls = 0;
    int noteOns = 0;
    int noteOffs = 0;
    int smallestBuffer = 1 << 30;

    void render (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
    {
        ++calls;
        smallestBuffer = juce::jmin (smallestBuffer, audio.getNumSamples());
        EXPECT_EQ (audio.getNumChannels(), 2);

        int position = 0;
        auto fillTo = [&] (int end)
        {
            const float level = heldCount > 0 ? 0.5f : 0.0f;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = position; i < end; ++i)
                    audio.setSample (ch, i, level);
            position = end;
        };

        for (const auto metadata : midi)
        {
            fillTo (juce::jlimit (0, audio.getNumSamples(), metadata.samplePosition));
            const auto message = metadata.getMessage();
            const auto key = (size_t) ((message.getChannel() - 1) * 128 + message.getNoteNumber());

            if (message.isNoteOn())
            {
                ++noteOns;
                if (! held[key]) { held[key] = true; ++heldCount; }
            }
            else if (message.isNoteOff())
            {
                ++noteOffs;
                if (held[key]) { held[key] = false; --heldCount; }
            }
        }
        fillTo (audio.getNumSamples());
    }

    AudioRenderCallback callback()
    {
        return [this] (juce::AudioBuffer<float>& a, juce::MidiBuffer& m) { render (a, m); };
    }
};

struct WavInfo
{
    bool valid = false;
    double sampleRate = 0.0;
    int bits = 0;
    int channels = 0;
    juce::int64 frames = 0;
    juce::AudioBuffer<float> audio;
};

WavInfo readWav (const juce::File& file)
{
    WavInfo info;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return info;

    info.valid = true;
    info.sampleRate = reader->sampleRate;
    info.bits = (int) reader->bitsPerSample;
    info.channels = (int) reader->numChannels;
    info.frames = reader->lengthInSamples;
    info.audio.setSize (info.channels, (int) info.frames);
    reader->read (&info.audio, 0, (int) info.frames, 0, true, true);
    return info;
}

class AudioRenderTest : public ::testing::Test
{
protected:
    juce::TemporaryFile temp { ".wav" };
    juce::File file() const { return temp.getFile(); }

    static AudioRenderSettings settings (double endBeat, double tail = 2.0)
    {
        AudioRenderSettings s;
        s.endBeat = endBeat;
        s.tailSeconds = tail;
        return s;
    }
};

TEST_F (AudioRenderTest, NoteSoundsWhileHeldAndFileIs24Bit441Stereo)
{
    GateSource source;
    // One beat at 120 bpm = 0.5 s = 22050 frames.
    const NoteList notes { makeNote (60, 0.0, 1.0) };

    ASSERT_TRUE (renderNotesToWav (file(), source.callback(), notes, settings (2.0, 1.0)));

    const auto wav = readWav (file());
    ASSERT_TRUE (wav.valid);
    EXPECT_EQ (wav.sampleRate, 44100.0);
    EXPECT_EQ (wav.bits, 24);
    EXPECT_EQ (wav.channels, 2);
    EXPECT_EQ (wav.frames, (juce::int64) (44100 * 2.0)); // 2 beats (1 s) + 1 s tail

    EXPECT_NEAR (wav.audio.getSample (0, 100), 0.5f, 1.0e-4f);
    EXPECT_NEAR (wav.audio.getSample (1, 20000), 0.5f, 1.0e-4f);
    EXPECT_NEAR (wav.audio.getSample (0, 30000), 0.0f, 1.0e-6f);
    EXPECT_EQ (source.noteOns, 1);
    EXPECT_GE (source.noteOffs, 1);
}

TEST_F (AudioRenderTest, FrameCountsFollowBeatsTempoAndTail)
{
    struct Case { const char* what; double bpm, start, end, tail; juce::int64 frames; };
    const Case cases[] = {
        { "no beats, 2 s tail", 120.0, 0.0, 0.0, 2.0, 88200 },
        { "16 beats at 120 plus tail", 120.0, 0.0, 16.0, 2.0, 441000 },
        { "not a block multiple", 120.0, 0.0, 0.0, 0.01, 441 },
        { "nothing at all", 120.0, 4.0, 4.0, 0.0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        GateSource source;
        auto s = settings (c.end, c.tail);
        s.bpm = c.bpm;
        s.startBeat = c.start;

        ASSERT_TRUE (renderNotesToWav (file(), source.callback(), {}, s));
        const auto wav = readWav (file());
        ASSERT_TRUE (wav.valid);
        EXPECT_EQ (wav.frames, c.frames);
        // Every block, the last shorter one too, gets a full block buffer; the final
        // note-off call reaches the source even when no block was rendered.
        EXPECT_EQ (source.smallestBuffer, 512);
        EXPECT_EQ (source.calls, (int) ((c.frames + 511) / 512) + 1);
    }
}

TEST_F (AudioRenderTest, RerenderingReplacesAnOlderFileInsteadOfAppending)
{
    GateSource source;
    ASSERT_TRUE (renderNotesToWav (file(), source.callback(), {}, settings (8.0)));
    ASSERT_TRUE (renderNotesToWav (file(), source.callback(), {}, settings (0.0, 0.5)));

    EXPECT_EQ (readWav (file()).frames, 22050);
}

TEST_F (AudioRenderTest, FailuresReportFalse)
{
    GateSource source;

    // A file whose parent is a regular file cannot be opened.
    const auto blocked = file().getChildFile ("render.wav");
    EXPECT_FALSE (renderNotesToWav (blocked, source.callback(), {}, settings (1.0)));
    EXPECT_FALSE (blocked.exists());

    // A bit depth the WAV writer does not offer.
    auto odd = settings (1.0);
    odd.bitDepth = 13;
    EXPECT_FALSE (renderNotesToWav (file(), source.callback(), {}, odd));

    auto noBlocks = settings (1.0);
    noBlocks.blockSize = 0;
    EXPECT_FALSE (renderNotesToWav (file(), source.callback(), {}, noBlocks));
}

TEST_F (AudioRenderTest, ThrowingSourceFailsButLeavesAReadableFile)
{
    int calls = 0;
    AudioRenderCallback throwing = [&calls] (juce::AudioBuffer<float>&, juce::MidiBuffer&)
    {
        if (++calls == 3)
            throw std::runtime_error ("source failed");
    };

    EXPECT_FALSE (renderNotesToWav (file(), throwing, {}, settings (4.0)));

    const auto wav = readWav (file());
    ASSERT_TRUE (wav.valid);
    EXPECT_EQ (wav.frames, 2 * 512);
}

//==============================================================================
class AudioExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // As a host does: the rate and block size first, then the preparation.
        folder.createDirectory();
        processor.setRateAndBufferSizeDetails (48000.0, 256);
        processor.prepareToPlay (48000.0, 256);
        processor.noteStore.addNote (makeNote (60, 0.0, 1.0));
    }

    void TearDown() override { folder.deleteRecursively(); }

    AudioExportResult exportNow (double endBeat) { return exportNotesToAudio (processor, endBeat, 0, folder); }

    // A folder of this test's own, so tests running side by side keep their renders.
    const juce::File folder = juce::File::createTempFile ("kestrelune_export");
    KestreluneAudioProcessor processor;
    AudioExportResult result;
};

TEST_F (AudioExportTest, BuiltInSynthRendersTheTimelineAndRestoresTheProcessor)
{
    processor.currentBpm.store (0.0); // no tempo yet: 120 is used
    processor.localPlaying.store (true);

    result = exportNow (16.0);

    ASSERT_EQ (result.status, AudioExportResult::Status::rendered);
    const auto wav = readWav (result.file);
    ASSERT_TRUE (wav.valid);
    EXPECT_EQ (wav.frames, 441000);
    EXPECT_EQ (wav.bits, 24);
    EXPECT_EQ (wav.sampleRate, 44100.0);
    EXPECT_EQ (result.durationText, juce::String ("10.0s"));
    EXPECT_TRUE (result.sizeText.endsWith (" MB"));

    EXPECT_FALSE (processor.localPlaying.load());
    EXPECT_TRUE (processor.stopRequested.load());
    EXPECT_FALSE (processor.exporting.load());
    EXPECT_TRUE (processor.outputEnabled.load());
    EXPECT_EQ (processor.builtInSynth.getSampleRate(), 48000.0);
}

TEST_F (AudioExportTest, SamplerIsTheSourceWhenSelectedAndOutputSwitchIsKept)
{
    processor.samplerSelected.store (true);
    processor.outputEnabled.store (false);

    result = exportNow (4.0);

    EXPECT_EQ (result.status, AudioExportResult::Status::rendered);
    EXPECT_FALSE (processor.outputEnabled.load());
    EXPECT_EQ (processor.builtInSampler.getSampleRate(), 48000.0);
}

TEST_F (AudioExportTest, NoSourceTouchesNothing)
{
    processor.builtInActive.store (false);
    processor.localPlaying.store (true);

    result = exportNow (16.0);

    EXPECT_EQ (result.status, AudioExportResult::Status::noSource);
    EXPECT_TRUE (processor.localPlaying.load());
    EXPECT_TRUE (processor.outputEnabled.load());
    EXPECT_EQ (result.file, juce::File());
}

TEST_F (AudioExportTest, AnotherExportRemovesTheEarlierRender)
{
    const auto other = folder.getChildFile ("keep_me.wav");
    ASSERT_TRUE (other.replaceWithText ("x"));
    const auto first = exportNow (1.0);
    ASSERT_EQ (first.status, AudioExportResult::Status::rendered);
    juce::Thread::sleep (2); // a new millisecond, a new name

    result = exportNow (1.0);
    ASSERT_EQ (result.status, AudioExportResult::Status::rendered);

    EXPECT_NE (first.file, result.file);
    EXPECT_EQ (result.file.getParentDirectory(), folder);
    EXPECT_FALSE (first.file.exists());
    EXPECT_TRUE (result.file.existsAsFile());
    EXPECT_TRUE (other.existsAsFile()); // only earlier renders go
}

TEST (AudioExportSave, SaveAsGivesTheWavExtension)
{
    juce::TemporaryFile rendered (".wav");
    ASSERT_TRUE (rendered.getFile().replaceWithText ("RIFF"));
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("kestrelune_save_as_test");
    folder.createDirectory();

    struct Case { const char* chosen; const char* expected; };
    const Case cases[] = { { "take", "take.wav" }, { "take.mp3", "take.wav" }, { "TAKE.WAV", "TAKE.WAV" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen);
        EXPECT_TRUE (saveRenderedAudioAs (rendered.getFile(), folder.getChildFile (c.chosen)));
        EXPECT_TRUE (folder.getChildFile (c.expected).existsAsFile());
    }

    EXPECT_FALSE (saveRenderedAudioAs (rendered.getFile(), juce::File()));
    folder.deleteRecursively();
}
} // namespace

namespace
{
TEST (AudioExportUnprepared, NeverPreparedProcessorEndsAt441)
{
    KestreluneAudioProcessor processor;
    const auto folder = juce::File::createTempFile ("kestrelune_export");
    auto result = exportNotesToAudio (processor, 1.0, 0, folder);

    EXPECT_EQ (result.status, AudioExportResult::Status::rendered);
    EXPECT_EQ (processor.builtInSynth.getSampleRate(), 44100.0);
    folder.deleteRecursively();
}
} // namespace

namespace
{
TEST (AudioExportResultWindow, SaveAsHandsOverTheRenderedFileAndCloseDoesNot)
{
    AudioExportResult result;
    result.status = AudioExportResult::Status::rendered;
    result.file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Kestrelune_render_1.wav");
    result.durationText = "10.0s";
    result.sizeText = "2.5 MB";


    for (int chosen : { 0, 1 })
    {
        SCOPED_TRACE (chosen);
        juce::Array<juce::File> saved;
        showAudioExportResultWindow (result, [&saved] (const juce::File& f) { saved.add (f); });

        auto* window = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getName(), juce::String ("Export Audio"));

        window->exitModalState (chosen);
        pumpMessages (100);

        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
        EXPECT_EQ (saved.size(), chosen);
        if (chosen == 1)
        {
            EXPECT_EQ (saved[0], result.file);
        }
    }
}
} // namespace
