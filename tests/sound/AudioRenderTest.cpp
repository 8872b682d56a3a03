#include "sound/AudioRender.h"

#include "engine/AudioThreadHandOver.h"
#include "sound/AudioExportWindow.h"

#include "engine/Processor.h"
#include "tests/support/MessagePump.h"
#include "hosting/SoundEngines.h"
#include "tests/support/NeedsDisplay.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>
#include <stdexcept>

namespace
{
// The id is the note number, so two notes of the same pitch in one list would share an id.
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
    // One slot per channel and key: channel 2, note 60 is slot 1 * 128 + 60 = 188.
    std::array<bool, 16 * 128> held {};
    // The number of true slots in held; the level depends on it alone, so it must change only when
    // a slot does.
    int heldCount = 0;
    int calls = 0;
    int noteOns = 0;
    int noteOffs = 0;
    // Starts far above a real block size so that the first call sets it. A source that is never
    // called keeps this value and fails a comparison with 512.
    int smallestBuffer = 1 << 30;
    std::vector<int> bends; // pitch-wheel values in arrival order

    // Writes the block in stretches between events. With a note-on at sample 100 of 512, samples 0
    // to 99 keep the old level and 100 to 511 get 0.5. The held state outlives the call, so a note
    // can span many blocks.
    void render (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
    {
        ++calls;
        smallestBuffer = juce::jmin (smallestBuffer, audio.getNumSamples());
        EXPECT_EQ (audio.getNumChannels(), 2);

        int position = 0;
        // Fills from the last position up to end with the level of the notes held at this moment,
        // then moves on. It has to run before an event changes heldCount, or the new level would
        // reach back over samples that came before the event.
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
            // The limit keeps an event placed outside the block from writing beyond the buffer.
            fillTo (juce::jlimit (0, audio.getNumSamples(), metadata.samplePosition));
            const auto message = metadata.getMessage();
            // Worked out for every message but used only for note-ons and note-offs; for other
            // messages the number is no key.
            const auto key = (size_t) ((message.getChannel() - 1) * 128 + message.getNoteNumber());

            if (message.isPitchWheel())
                bends.push_back (message.getPitchWheelValue());

            // By JUCE's defaults a note-on with velocity 0 is not a note-on here but counts as a
            // note-off below.
            if (message.isNoteOn())
            {
                ++noteOns;
                // A repeated note-on counts as a message but not as another held key, so a single
                // note-off still brings the level back to silence.
                if (! held[key]) { held[key] = true; ++heldCount; }
            }
            else if (message.isNoteOff())
            {
                ++noteOffs;
                // A note-off for a key that is not held leaves heldCount alone; otherwise it would
                // go below zero and hide the next note.
                if (held[key]) { held[key] = false; --heldCount; }
            }
        }
        // The stretch after the last event, or the whole block when there was none.
        fillTo (audio.getNumSamples());
    }

    AudioRenderCallback callback()
    {
        // The callback holds a pointer to this source, which therefore has to stay in place until
        // the render has returned.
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

// Reads the whole file into memory as floats. When no reader can be made, valid stays false and
// the counts stay zero, so tests assert valid before they look at samples.
WavInfo readWav (const juce::File& file)
{
    WavInfo info;
    juce::WavAudioFormat wav;
    // The reader takes over the stream, and the true argument has the stream deleted if no reader
    // can be made, so release() leaks nothing.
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
    // Picks a name of its own for each test and deletes the file when the fixture goes.
    juce::TemporaryFile temp { ".wav" };
    juce::File file() const { return temp.getFile(); }

    // Sets only the end and the tail. The rest stays at the defaults, which the tests below rely
    // on: 120 bpm, 44.1 kHz, 24 bits and blocks of 512 frames.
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

    // The note covers frames 0 to 22049, so 100 and 20000 lie inside it and 30000 lies after it.
    // The wider tolerance for the loud samples leaves room for rounding to 24 bits.
    EXPECT_NEAR (wav.audio.getSample (0, 100), 0.5f, 1.0e-4f);
    EXPECT_NEAR (wav.audio.getSample (1, 20000), 0.5f, 1.0e-4f);
    EXPECT_NEAR (wav.audio.getSample (0, 30000), 0.0f, 1.0e-6f);
    EXPECT_EQ (source.noteOns, 1);
    // Only a lower bound, because the render ends with a note-off call of its own on top of the
    // note's own end.
    EXPECT_GE (source.noteOffs, 1);
}

// Frames are the beats in seconds plus the tail, times the rate: 16 beats at 120 bpm are 8 s, with
// 2 s of tail 10 s, or 441000 frames. The 441-frame case is shorter than one block, and the last
// case has no frames yet must still give a readable file.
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
        // Blocks rounded up, plus the closing note-off call: 441 frames give 1 + 1 = 2 calls,
        // 88200 give 173 + 1 = 174, and no frames give just the 1.
        EXPECT_EQ (source.calls, (int) ((c.frames + 511) / 512) + 1);
    }
}

// The first render is 6 s long and the second half a second. A JUCE file stream starts at the end
// of an existing file, so without clearing the old one the shorter render would not come out as
// 22050 frames.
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
    // A block size of zero could never advance through the frames, so it has to be refused rather
    // than looped on.
    noBlocks.blockSize = 0;
    EXPECT_FALSE (renderNotesToWav (file(), source.callback(), {}, noBlocks));
}

// The exception has to be caught inside the render and turned into false, and the writer still has
// to finish the header, or the file would not open afterwards.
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
    // The third call throws before its block is written, so exactly the two blocks before it are
    // in the file.
    EXPECT_EQ (wav.frames, 2 * 512);
}

// The header as a reader other than the framework's sees it: Python's wave module.
struct IndependentWavHeader
{
    int channels = 0, bytesPerSample = 0, rate = 0;
    // Starts at -1 so that a script that did not run cannot be taken for a file with no frames.
    juce::int64 frames = -1;
};

IndependentWavHeader readWithPythonWave (const juce::File& file)
{
    IndependentWavHeader header;
    juce::ChildProcess python;
    const juce::StringArray command { "python3", "-c",
                                      "import sys, wave\n"
                                      "w = wave.open(sys.argv[1], 'rb')\n"
                                      "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes())\n",
                                      file.getFullPathName() };
    if (! python.start (command))
        return header;

    // Reads until the script closes its output, so the exit code asked for next is that of a
    // finished process.
    const auto fields = juce::StringArray::fromTokens (python.readAllProcessOutput().trim(), " ", {});
    // An error message from the script could also split into words, so both a zero exit code and
    // exactly four fields are needed before the numbers are taken.
    if (python.getExitCode() == 0 && fields.size() == 4)
        header = { fields[0].getIntValue(), fields[1].getIntValue(), fields[2].getIntValue(), fields[3].getLargeIntValue() };
    return header;
}

TEST_F (AudioRenderTest, TailAloneIsExactFramesAndReadsBackAs24BitStereoElsewhere)
{
    GateSource source;
    ASSERT_TRUE (renderNotesToWav (file(), source.callback(), {}, settings (0.0, 2.0)));

    const auto header = readWithPythonWave (file());
    EXPECT_EQ (header.channels, 2);
    EXPECT_EQ (header.bytesPerSample, 3);
    EXPECT_EQ (header.rate, 44100);
    EXPECT_EQ (header.frames, 88200); // 2 s at 44.1 kHz
    EXPECT_EQ (source.noteOns, 0);
}

TEST_F (AudioRenderTest, ChoppedNoteRendersAsItsSlices)
{
    GateSource source;
    auto note = makeNote (64, 0.0, 2.0);
    note.chopEnabled = true;
    note.chop.slices = 4;
    note.chop.gap = 0.25;
    note.chop.followCurve = false;
    // Four slices need five edges, given as fractions of the note from 0 to 1.
    note.chop.slicePositions = { 0.0, 0.25, 0.5, 0.75, 1.0 };

    // Two beats at 120 bpm = 1 s, then half a second of tail.
    ASSERT_TRUE (renderNotesToWav (file(), source.callback(), { note }, settings (2.0, 0.5)));
    EXPECT_EQ (source.noteOns, 4);

    // Each slice sounds for the first three quarters of its quarter of the note, so the middle of
    // each slice is loud and the end of each slice is silent.
    const auto wav = readWav (file());
    ASSERT_TRUE (wav.valid);
    // The note lasts 1 s, so a slice takes 0.25 s or 11025 frames and sounds for the first 0.1875
    // s, about 8268 frames. For slice 0, middle is frame 4134, inside the sound, and gap is frame
    // 9922, inside the silence.
    const double sliceSeconds = 1.0 / 4.0;
    for (int slice = 0; slice < 4; ++slice)
    {
        SCOPED_TRACE (slice);
        const auto middle = (int) ((slice + 0.375) * sliceSeconds * 44100.0);
        const auto gap = (int) ((slice + 0.9) * sliceSeconds * 44100.0);
        EXPECT_NEAR (wav.audio.getSample (0, middle), 0.5f, 1.0e-4f);
        EXPECT_NEAR (wav.audio.getSample (0, gap), 0.0f, 1.0e-6f);
    }
}

TEST_F (AudioRenderTest, BendsUseTheGivenRange)
{
    // A note held a semitone up for its whole length.
    auto note = makeNote (60, 0.0, 1.0);
    PitchPoint up;
    up.time = 0.0;
    up.value = 1.0;
    // Two equal points, the second then moved to the end, make a flat line, so the bend does not
    // change during the note.
    note.pitchPoints = { up, up };
    note.pitchPoints[1].time = 1.0;

    for (int range : { 12, 24, 48, 96 })
    {
        SCOPED_TRACE (range);
        GateSource source;
        auto s = settings (1.0, 0.1);
        s.pitchBendRange = range;
        ASSERT_TRUE (renderNotesToWav (file(), source.callback(), { note }, s));

        // The note's bend: +1 semitone of the range, in 14-bit steps around 8192.
        ASSERT_FALSE (source.bends.empty());
        // With a range of 12 the expected value is 8192 + 682.7 = 8874.7, with 96 it is 8277.3;
        // one step either way allows for rounding. The largest value is taken because centred
        // bends may be sent as well.
        EXPECT_NEAR (*std::max_element (source.bends.begin(), source.bends.end()), 8192.0 + 8192.0 / range, 1.0);
    }
}

TEST_F (AudioRenderTest, FailedWriteIsReported)
{
    // Every write to this device fails for want of space, as on a full disk.
    const juce::File full ("/dev/full");
    if (! full.exists())
        GTEST_SKIP() << "no /dev/full here";

    struct Case { const char* what; double endBeat, tail; };
    // The long case overruns the stream's buffer while blocks are being written. The short one has
    // 441 frames of 6 bytes, 2646 bytes, which can wait in the buffer until the last flush, so the
    // failure shows only if the stream is checked after that.
    const Case cases[] = { { "many blocks", 32.0, 2.0 }, { "less than the stream's buffer", 0.0, 0.01 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        GateSource source;
        EXPECT_FALSE (renderNotesToWav (full, source.callback(), {}, settings (c.endBeat, c.tail)));
    }
}

//==============================================================================
class AudioExportTest : public ::testing::Test
{
protected:
    // The live rate and block size differ from the export's 44100 and 512, so an engine that was
    // not put back shows up as a wrong rate. The folder has to be made here because createTempFile
    // only picks a name.
    void SetUp() override
    {
        // As a host does: the rate and block size first, then the preparation.
        folder.createDirectory();
        processor.setRateAndBufferSizeDetails (48000.0, 256);
        processor.prepareToPlay (48000.0, 256);
        processor.noteStore.addNote (makeNote (60, 0.0, 1.0));
    }

    void TearDown() override { folder.deleteRecursively(); }

    // Raises the flag first and waits second: in the other order a new block could begin between
    // the two. The flag is left up, so the caller has to lower it.
    bool waitForAudioThreadToLeaveAfterRaising()
    {
        processor.exporting.store (true);
        return waitForAudioThreadToLeave (processor.audioThreadInBlock, 5000);
    }

    AudioExportResult exportNow (double endBeat) { return exportNotesToAudio (processor, endBeat, 2000, folder); }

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

    // The export stops playback for good rather than resuming it, while the export flag and the
    // output switch go back to what they were.
    EXPECT_FALSE (processor.localPlaying.load());
    EXPECT_TRUE (processor.stopRequested.load());
    EXPECT_FALSE (processor.exporting.load());
    EXPECT_TRUE (processor.outputEnabled.load());
    EXPECT_EQ (soundEngines (processor).builtInSynth.shared.getSampleRate(), 48000.0);
}

TEST_F (AudioExportTest, SamplerIsTheSourceWhenSelectedAndOutputSwitchIsKept)
{
    processor.samplerSelected.store (true);
    // Off before the export, so this tells apart restoring the old value and simply switching the
    // output on again.
    processor.outputEnabled.store (false);

    result = exportNow (4.0);

    EXPECT_EQ (result.status, AudioExportResult::Status::rendered);
    EXPECT_FALSE (processor.outputEnabled.load());
    EXPECT_EQ (soundEngines (processor).builtInSampler.shared.getSampleRate(), 48000.0);
}

TEST_F (AudioExportTest, NoSourceTouchesNothing)
{
    // With no source the export has to give up before it changes anything, so playback keeps
    // running, unlike after a render.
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

TEST_F (AudioExportTest, SettingsFollowTheLiveProcessor)
{
    struct Case { const char* what; double bpm; int bendRange; double expectedBpm; };
    const Case cases[] = {
        { "tempo and range as they are", 96.0, 12, 96.0 },
        { "no tempo yet renders at 120", 0.0, 96, 120.0 },
        { "negative tempo renders at 120", -5.0, 24, 120.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor.currentBpm.store (c.bpm);
        processor.mpePitchBendRange.store (c.bendRange);

        // A tempo of zero or less gives no usable length for a beat, so 120 stands in for it; the
        // bend range is passed on unchanged.
        const auto s = makeExportRenderSettings (processor, 12.0);
        EXPECT_EQ (s.sampleRate, 44100.0);
        EXPECT_EQ (s.blockSize, 512);
        EXPECT_EQ (s.bitDepth, 24);
        EXPECT_EQ (s.startBeat, 0.0);
        EXPECT_EQ (s.endBeat, 12.0);
        EXPECT_EQ (s.tailSeconds, 2.0);
        EXPECT_EQ (s.bpm, c.expectedBpm);
        EXPECT_EQ (s.pitchBendRange, c.bendRange); // the export sounds like playback
    }
}

TEST_F (AudioExportTest, WaitsForTheAudioThreadToLeaveItsBlock)
{
    // A block that began before the flag went up: the export may not touch the engines until it
    // has left, and it learns that from the block itself, not from a guess.
    processor.audioThreadInBlock.store (true);
    std::atomic<bool> blockLeft { false };

    // Waits for the flag, so the order is fixed: the flag goes up, the block lasts another 30 ms,
    // and only then does it leave.
    std::thread audio ([this, &blockLeft]
    {
        while (! processor.exporting.load())
            std::this_thread::yield();
        std::this_thread::sleep_for (std::chrono::milliseconds (30));
        // Set before the block is marked as left, so whoever sees the block gone also sees this.
        // The other way round, the check after the wait could fail by chance.
        blockLeft.store (true);
        processor.audioThreadInBlock.store (false);
    });

    EXPECT_TRUE (waitForAudioThreadToLeaveAfterRaising());
    EXPECT_TRUE (blockLeft.load());
    audio.join();
    processor.exporting.store (false);
}

TEST_F (AudioExportTest, StuckAudioThreadFailsTheExportAndRestoresTheSwitches)
{
    processor.audioThreadInBlock.store (true); // never leaves
    processor.samplerSelected.store (true);

    // Nothing clears the in-block flag, so the wait runs into its limit of 50. The failure path
    // must lower the export flag too, or the processor would stay in its exporting state.
    result = exportNotesToAudio (processor, 4.0, 50, folder);

    EXPECT_EQ (result.status, AudioExportResult::Status::failed);
    EXPECT_FALSE (processor.exporting.load());
    EXPECT_TRUE (processor.outputEnabled.load());
    EXPECT_EQ (soundEngines (processor).builtInSampler.shared.getSampleRate(), 48000.0); // never taken over
    EXPECT_FALSE (result.file.exists());
    processor.audioThreadInBlock.store (false);
}

TEST_F (AudioExportTest, ExportWhileTheAudioThreadKeepsCallingIsClean)
{
    // The audio thread plays on while the export renders through the same engines; the
    // hand-over must keep them apart (a sanitizer build of this test checks the memory).
    processor.localPlaying.store (true);
    std::atomic<bool> stop { false };
    std::atomic<int> loudBlocksDuringExport { 0 }, blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        while (! stop.load())
        {
            buffer.clear();
            midi.clear();
            // One export raises the flag once: seen before and after, it was up the whole block.
            const bool before = processor.exporting.load();
            processor.processBlock (buffer, midi);
            // Counts a block only if the flag was up on both sides of it. A block during which the
            // flag rose or fell may rightly carry sound.
            if (before && processor.exporting.load() && (buffer.getMagnitude (0, 256) > 0.0f || ! midi.isEmpty()))
                ++loudBlocksDuringExport;
            ++blocks;
        }
    });

    // Makes sure the thread is really processing blocks before the export starts; otherwise the
    // export could finish before the two ever met.
    while (blocks.load() < 10)
        std::this_thread::yield();

    EXPECT_EQ (exportNow (16.0).status, AudioExportResult::Status::rendered);

    stop.store (true);
    // The thread uses this test's locals by reference, so it has to end before they do, and the
    // loud count is final only after this.
    audio.join();
    EXPECT_EQ (loudBlocksDuringExport.load(), 0);
    EXPECT_FALSE (processor.exporting.load());
}

TEST (AudioExportInstances, EachInstanceKeepsItsOwnRenders)
{
    KestreluneAudioProcessor first, second;
    const auto firstFolder = getInstanceAudioExportFolder (first);
    const auto secondFolder = getInstanceAudioExportFolder (second);
    ASSERT_TRUE (firstFolder.isDirectory());
    EXPECT_NE (firstFolder, secondFolder);
    EXPECT_EQ (firstFolder.getParentDirectory(), getAudioExportFolder());

    // No folder is passed, so each export uses its instance's own folder, which is what keeps the
    // two apart.
    const auto a1 = exportNotesToAudio (first, 1.0);
    const auto b1 = exportNotesToAudio (second, 1.0);
    // Gives the second render of the first instance a different name from a1; with the same name
    // the check that a1 is gone would fail.
    juce::Thread::sleep (2);
    const auto a2 = exportNotesToAudio (first, 1.0);

    for (const auto* r : { &a1, &b1, &a2 })
        ASSERT_EQ (r->status, AudioExportResult::Status::rendered);

    EXPECT_EQ (a2.file.getParentDirectory(), firstFolder);
    EXPECT_FALSE (a1.file.exists());     // its own earlier render goes
    EXPECT_TRUE (b1.file.existsAsFile()); // the other instance's stays
    EXPECT_TRUE (a2.file.existsAsFile());

    firstFolder.deleteRecursively();
    secondFolder.deleteRecursively();
}

class AudioSaveAsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.createDirectory();
        ASSERT_TRUE (rendered.replaceWithText ("the render"));
    }

    void TearDown() override
    {
        // A test that stopped early may leave its window open. It is closed, and its callback
        // given time to run, before the folder goes.
        if (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState (0);
        pumpMessages (50);
        folder.deleteRecursively();
    }

    // Runs the save and answers the window it opens, if any; returns what done was told
    // (-1: not called) and the window's title ("" when none opened).
    std::pair<int, juce::String> save (const juce::File& chosen, int answer)
    {
        // Stays -1 when the callback is not called, which differs from being told 0. The callback
        // writes to this local, so it has to run during the pumping below.
        int told = -1;
        saveRenderedAudioAs (rendered, chosen, [&told] (bool saved) { told = saved ? 1 : 0; });
        pumpMessages (20);

        juce::String title;
        if (auto* modal = juce::Component::getCurrentlyModalComponent())
        {
            // Read before the answer, because the window may be gone once the messages have been
            // pumped.
            title = modal->getName();
            modal->exitModalState (answer);
            pumpMessages (50);
        }
        return { told, title };
    }

    const juce::File folder = juce::File::createTempFile ("kestrelune_save_as");
    // Built from folder, so it has to be declared after it.
    const juce::File rendered = folder.getChildFile ("Kestrelune_render_1.wav");
};

TEST_F (AudioSaveAsTest, NewFileIsCopiedWithoutAsking)
{
    // No window is expected, so the answer of 1 goes unused. The name without an extension comes
    // out as take.wav.
    const auto [told, title] = save (folder.getChildFile ("take"), 1);
    EXPECT_EQ (told, 1);
    EXPECT_EQ (title, juce::String());
    EXPECT_EQ (folder.getChildFile ("take.wav").loadFileAsString(), juce::String ("the render"));
}

TEST_F (AudioSaveAsTest, ReplacingAFileAsksFirst)
{
    SKIP_WITHOUT_DISPLAY();

    // The name chosen is "take.mp3", but "take.wav" is what would be replaced.
    const auto existing = folder.getChildFile ("take.wav");

    struct Case { const char* what; int answer; int told; const char* content; };
    const Case cases[] = { { "cancelled", 0, 0, "older take" }, { "replaced", 1, 1, "the render" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Written again for each case, so that what is found afterwards comes from this answer
        // alone.
        ASSERT_TRUE (existing.replaceWithText ("older take"));
        const auto [told, title] = save (folder.getChildFile ("take.mp3"), c.answer);
        EXPECT_EQ (title, juce::String ("Export Audio"));
        EXPECT_EQ (told, c.told);
        EXPECT_EQ (existing.loadFileAsString(), juce::String (c.content));
    }
}

TEST_F (AudioSaveAsTest, FailedCopyIsReported)
{
    SKIP_WITHOUT_DISPLAY();

    // The parent folder does not exist, so the copy fails. The window here reports that, and 0
    // just closes it.
    const auto [told, title] = save (folder.getChildFile ("missing folder").getChildFile ("take.wav"), 0);
    EXPECT_EQ (told, 0);
    EXPECT_EQ (title, juce::String ("Export Audio"));
}

TEST_F (AudioSaveAsTest, CancelledChooserDoesNothing)
{
    // An empty file stands for a cancelled chooser: no window opens and the callback is not called
    // at all, not even with false.
    const auto [told, title] = save (juce::File(), 0);
    EXPECT_EQ (told, -1);
    EXPECT_EQ (title, juce::String());
}

TEST_F (AudioSaveAsTest, FailedCopyLeavesTheOldFileWhole)
{
    const auto existing = folder.getChildFile ("keep.wav");
    ASSERT_TRUE (existing.replaceWithText ("older take"));

    // The source does not exist. The old take must survive, so it may not be deleted before the
    // copy has succeeded; the second copy shows that the same target can be replaced.
    EXPECT_FALSE (copyRenderedAudio (folder.getChildFile ("gone.wav"), existing));
    EXPECT_EQ (existing.loadFileAsString(), juce::String ("older take"));
    EXPECT_TRUE (copyRenderedAudio (rendered, existing));
    EXPECT_EQ (existing.loadFileAsString(), juce::String ("the render"));
}

TEST (AudioExportSave, SaveTargetGetsTheWavExtension)
{
    struct Case { const char* chosen; const char* expected; };
    // Another extension is replaced, not added to, so "a.b" becomes "a.wav"; a WAV extension in
    // capitals is kept as it is.
    const Case cases[] = { { "take", "take.wav" }, { "take.mp3", "take.wav" }, { "TAKE.WAV", "TAKE.WAV" }, { "a.b", "a.wav" } };
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen);
        EXPECT_EQ (getAudioSaveTarget (folder.getChildFile (c.chosen)), folder.getChildFile (c.expected));
    }

    EXPECT_EQ (getAudioSaveTarget (juce::File()), juce::File());
}
} // namespace

namespace
{
// There is no earlier rate to return to, so the synth is left at the rate of the render.
TEST (AudioExportUnprepared, NeverPreparedProcessorEndsAt441)
{
    KestreluneAudioProcessor processor;
    const auto folder = juce::File::createTempFile ("kestrelune_export");
    auto result = exportNotesToAudio (processor, 1.0, 2000, folder);

    EXPECT_EQ (result.status, AudioExportResult::Status::rendered);
    EXPECT_EQ (soundEngines (processor).builtInSynth.shared.getSampleRate(), 44100.0);
    folder.deleteRecursively();
}
} // namespace

namespace
{
TEST (AudioExportResultWindow, SaveAsHandsOverTheRenderedFileAndCloseDoesNot)
{
    SKIP_WITHOUT_DISPLAY();

    AudioExportResult result;
    result.status = AudioExportResult::Status::rendered;
    result.file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Kestrelune_render_1.wav");
    result.durationText = "10.0s";
    result.sizeText = "2.5 MB";


    // The number serves twice: as the window's exit code, 0 for close and 1 for save, and as the
    // number of files that should have been handed over.
    for (int chosen : { 0, 1 })
    {
        SCOPED_TRACE (chosen);
        juce::Array<juce::File> saved;
        showAudioExportResultWindow (result, [&saved] (const juce::File& f) { saved.add (f); });

        auto* window = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getName(), juce::String ("Export Audio"));

        window->exitModalState (chosen);
        // The callback comes through the message loop after the window has ended, so saved is
        // complete only after this.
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
