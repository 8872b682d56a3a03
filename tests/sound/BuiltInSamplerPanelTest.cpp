/*
 * Drives a sampler panel without a window and checks what it records and what it changes in its
 * engine. Painting into an off-screen image refreshes the panel's hit areas (cells, knobs, marker
 * handles, tabs), and the tests turn those areas into pointer coordinates for later clicks, drags
 * and wheel moves. Results are read back from the engine, its current sample or the panel's own
 * view fields. A change made through the engine therefore needs a repaint before the next hit area
 * is read. Two plain tests cover text formatting and the min/max lookup against a brute-force
 * scan.
 */
#include "sound/BuiltInSamplerEngine.h"
#include "sound/BuiltInSamplerPanel.h"
#include "sound/SamplerSample.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ModalAlerts.h"
#include "tests/support/NeedsDisplay.h"
#include "tests/support/SamplerSamples.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace
{
// A square wave of period 200 samples: it changes sign at every multiple of 100.
juce::AudioBuffer<float> squareWave (int length)
{
    juce::AudioBuffer<float> audio (1, length);
    for (int i = 0; i < length; ++i)
        audio.setSample (0, i, (i / 100) % 2 == 0 ? 0.5f : -0.5f);
    return audio;
}

// Returns false when the stream or the writer cannot be made. The writer is destroyed on return,
// which completes the file, so callers can read it straight after the call.
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    // A JUCE output stream appends to an existing file, so old content has to go first or the new
    // header would land behind it.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 44100.0, (unsigned) audio.getNumChannels(), 16, {}, 0));
    if (writer == nullptr)
        return false;
    // A writer that was created owns the stream, so the unique_ptr must let go or it would be
    // deleted twice. This comes after the null check because a failed creation leaves ownership
    // here.
    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

// Google Test builds a fresh fixture for each TEST_F, so engine settings and zoom do not carry
// over between tests.
class SamplerPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The engine must be set before the first paint: without one, paint records no cells, as
        // the last test shows.
        panel.setEngine (engine);
        repaintPanel();
    }

    // Call this after changing the engine or the drag state. Painting at the same size is enough
    // to refresh the hit areas, and the image itself is thrown away.
    void repaintPanel (int w = 900, int h = 600)
    {
        panel.setSize (w, h);
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        panel.paint (g);
    }

    // A failed ASSERT leaves just this helper, not the calling test, and it compiles only because
    // the helper returns void.
    void loadSquare (int length)
    {
        ASSERT_TRUE (engine.replaceSample (makeSamplerSample (squareWave (length), 44100.0, "square")));
        repaintPanel();
    }

    // Needs a loaded sample, because the pointer is null before the first load and is dereferenced
    // unchecked.
    const SamplerSample& sample() const { return *engine.getCurrentSample(); }

    // The x inside the waveform box that maps to sample `position` in the current view.
    float xOf (int position) const
    {
        const auto& box = panel.waveformBounds;
        // A viewEnd of 0 stands for the whole sample, so the span then falls back to numSamples.
        // With 20000 samples in the 880 px box of a 900 px panel, position 10000 lies 440 px from
        // the left edge.
        const int span = (panel.viewEnd > 0 ? panel.viewEnd : sample().numSamples) - panel.viewStart;
        return box.getX() + (float) (position - panel.viewStart) / (float) span * box.getWidth();
    }

    // Gives null when the last paint drew no such knob. The pointer refers into panel.knobs, which
    // painting refills, so do not keep it across a repaint.
    const BuiltInSamplerPanel::KnobArea* knob (int id) const
    {
        for (const auto& k : panel.knobs)
            if (k.id == id)
                return &k;
        return nullptr;
    }

    // Nothing is repainted between the events, so coordinates refer to the last painted layout. An
    // empty `to` makes a plain click.
    void drag (juce::Point<float> from, std::initializer_list<juce::Point<float>> to, bool shift = false)
    {
        panel.pointerDown ({ from.x, from.y, shift });
        for (auto p : to)
            panel.pointerDrag ({ p.x, p.y, shift });
        panel.pointerUp ({});
    }

    // Supplies an unused path and creates nothing, so tests that write files call createDirectory
    // on it first.
    juce::TemporaryFile folder;
    BuiltInSamplerEngine engine;
    // Declared after the engine so that it is destroyed first, while the engine it was given still
    // exists.
    BuiltInSamplerPanel panel;
};
} // namespace

TEST (SamplerPanelTexts, TimesLevelsCutoffsAndNoteNames)
{
    // Milliseconds are rounded, but the unit is chosen from the unrounded time: 0.9996 s is 999.6
    // ms, still under 1 s, and so reads "1000ms" and not "1.00s".
    const struct { double s; const char* text; } times[] = { { 0.0004, "0ms" }, { 0.5, "500ms" }, { 0.9996, "1000ms" }, { 1.0, "1.00s" }, { 1.5, "1.50s" } };
    for (const auto& c : times)
        EXPECT_EQ (formatSamplerTime (c.s), c.text) << c.s;

    // The octave is note / 12 with no offset: 60 / 12 = 5 gives C5, and 127 = 10 * 12 + 7 gives
    // G10.
    const struct { int note; const char* name; } notes[] = { { 0, "C0" }, { 60, "C5" }, { 61, "C#5" }, { 127, "G10" } };
    for (const auto& c : notes)
        EXPECT_EQ (samplerNoteName (c.note), c.name);

    BuiltInSamplerEngine engine;
    const struct { float dB; const char* text; } levels[] = { { -60.0f, "-60.0dB" }, { 0.0f, "0.0dB" } };
    for (const auto& c : levels)
    {
        engine.setLevelDb (c.dB);
        EXPECT_EQ (samplerControlValueText (SamplerControl::level, engine), c.text);
    }
    // Unlike times, hertz are cut off and not rounded: 999.9 reads 999Hz. The k form starts at
    // exactly 1000.
    const struct { double hz; const char* text; } cutoffs[] = { { 999.9, "999Hz" }, { 1000.0, "1.0k" } };
    for (const auto& c : cutoffs)
    {
        engine.setFilterCutoff (c.hz);
        EXPECT_EQ (samplerControlValueText (SamplerControl::cutoff, engine), c.text);
    }
    engine.setOctave (-2);
    EXPECT_EQ (samplerControlValueText (SamplerControl::octave, engine), "-2");
    EXPECT_EQ (samplerControlValueText (SamplerControl::loopMode, engine), "1-Shot");
}

TEST_F (SamplerPanelTest, RecordsCellsKnobsAndMarkerHandles)
{
    std::vector<int> cellIds, knobIds;
    for (const auto& c : panel.cells)
        cellIds.push_back (c.id);
    for (const auto& k : panel.knobs)
        knobIds.push_back (k.id);

    using namespace SamplerControl;
    // Comparing whole vectors also pins the drawing order, which other tests rely on when they
    // take cells[0] as the loop mode cell.
    EXPECT_EQ (cellIds, (std::vector<int> { loopMode, interpolation, filterPower, filterType }));
    EXPECT_EQ (knobIds, (std::vector<int> { octave, semitones, level, attack, hold, decay, sustain, release, cutoff, resonance }));

    // The control row is 402 px wide and centred: the OCT knob's area around L + 175.
    const float L = (900 - 402) / 2.0f;
    // L is 249, so the left edge is 249 + 175 - 26 = 398. Whole numbers this small are exact in a
    // float, so plain equality holds.
    EXPECT_EQ (knob (octave)->bounds.getX(), L + 175 - 26);
    EXPECT_EQ (panel.cells[0].value, "1-Shot");
    EXPECT_TRUE (panel.startHandleBounds.isEmpty()); // no sample, no markers

    loadSquare (44100);
    sample();
    engine.setPlayRange (1000, 30000);
    engine.setLoopMode (1);
    engine.setLoopRange (5000, 20000);
    repaintPanel();
    EXPECT_NEAR (panel.startHandleBounds.getCentreX(), xOf (1000), 1e-3);
    EXPECT_NEAR (panel.endHandleBounds.getCentreX(), xOf (30000), 1e-3);
    EXPECT_NEAR (panel.loopStartHandleBounds.getCentreX(), xOf (5000), 1e-3);
    // No crossfade has been set, so its handle sits right at the loop end, 20000.
    EXPECT_NEAR (panel.crossfadeHandleBounds.getCentreX(), xOf (20000), 1e-3);
    EXPECT_EQ (panel.cells[0].value, "Loop");

    // Leaving loop mode must empty both loop handles at the next paint, or a click could still
    // grab a marker that is no longer drawn.
    engine.setLoopMode (0);
    repaintPanel();
    EXPECT_TRUE (panel.loopStartHandleBounds.isEmpty());
    EXPECT_TRUE (panel.crossfadeHandleBounds.isEmpty());
}

TEST_F (SamplerPanelTest, MarkerDragsAsTables)
{
    loadSquare (20000);
    const float y = panel.waveformBounds.getCentreY();

    // Overlapping handles: the start marker is grabbed.
    engine.setPlayRange (10000, 10001);
    repaintPanel();
    // One sample is about 0.04 px here, so both handles cover this point and the choice depends on
    // the panel's priority. The cast drops the fraction to give a whole pixel, as a mouse would.
    panel.pointerDown ({ (float) (int) xOf (10000), y });
    EXPECT_EQ (panel.dragMarker, SamplerMarker::playStart);
    panel.pointerUp ({});

    // Start dragged past the end pushes the end to start + 1; end dragged left of start stops there.
    engine.setPlayRange (2000, 8000);
    repaintPanel();
    drag ({ xOf (2000), y }, { { xOf (12000), y } });
    const int startNow = sample().playStart.load();
    // One pixel covers about 23 samples (20000 / 880), so 30 allows a little over a pixel. The end
    // is then compared with the start actually reached, which makes start + 1 an exact check.
    EXPECT_NEAR (startNow, 12000, 30);
    EXPECT_EQ (sample().playEnd.load(), startNow + 1);

    engine.setPlayRange (2000, 8000);
    repaintPanel();
    drag ({ xOf (8000), y }, { { xOf (1000), y } });
    // The two markers behave differently: the end stops at 2000 + 1 and does not push the start
    // along.
    EXPECT_EQ (sample().playEnd.load(), 2001);

    // Shift snaps to the square wave's nearest sign change (a multiple of 100).
    engine.setPlayRange (2000, 8000);
    repaintPanel();
    drag ({ xOf (2000), y }, { { xOf (3430), y } }, true);
    // Both 3400 and 3500 would pass, since the check asks for a crossing within 100 samples of the
    // pointer, not for one particular crossing.
    EXPECT_EQ (sample().playStart.load() % 100, 0);
    EXPECT_LE (std::abs (sample().playStart.load() - 3430), 100);
}

TEST_F (SamplerPanelTest, CrossfadeIsTheDistanceToTheLoopEndAtMostHalfTheLoop)
{
    loadSquare (20000);
    engine.setLoopMode (1);
    engine.setLoopRange (4000, 12000);
    repaintPanel();
    const float y = panel.crossfadeHandleBounds.getCentreY();

    // Pointer positions off the square wave's crossings, so a snap would show.
    const struct { int pointerAt; int expected; } cases[] = { { 11037, 963 }, { 5050, 4000 }, { 13000, 0 } };
    for (const auto& c : cases)
    {
        // The handle moves with the crossfade, so each case must repaint to grab it where the
        // previous case left it.
        repaintPanel();
        // Shift is held to show that it has no effect here: a snap from 11037 to 11000 would give
        // 1000, well outside the tolerance of 2.
        drag (panel.crossfadeHandleBounds.getCentre(), { { xOf (c.pointerAt), y } }, true);
        EXPECT_NEAR (sample().crossfadeLength.load(), c.expected, 2) << c.pointerAt;
    }
}

TEST_F (SamplerPanelTest, ZoomHasAFloorAndZoomingOutShowsTheWholeSample)
{
    loadSquare (100000);
    const auto centre = panel.waveformBounds.getCentre();
    // Far more steps than needed, so the view runs into the floor and must stay there.
    for (int i = 0; i < 60; ++i)
        panel.pointerWheel ({ centre.x, centre.y, false, 1.0f });
    EXPECT_EQ (panel.viewEnd - panel.viewStart, minimumViewSpan);

    for (int i = 0; i < 80; ++i)
        panel.pointerWheel ({ centre.x, centre.y, false, 0.0f }); // deltaY 0 zooms out
    // Zooming fully out has to restore the 0, 0 pair that means the whole sample, not 0 and
    // 100000.
    EXPECT_EQ (panel.viewStart, 0);
    EXPECT_EQ (panel.viewEnd, 0);

    // Panning keeps the span.
    panel.pointerWheel ({ centre.x, centre.y, false, 1.0f });
    const int span = panel.viewEnd - panel.viewStart;
    drag (centre, { { centre.x - 100, centre.y } });
    EXPECT_EQ (panel.viewEnd - panel.viewStart, span);
    EXPECT_GT (panel.viewStart, 0);
}

TEST_F (SamplerPanelTest, ANewSampleResetsTheView)
{
    loadSquare (100000);
    const auto centre = panel.waveformBounds.getCentre();
    panel.pointerWheel ({ centre.x, centre.y, false, 1.0f });
    // Proves the view was really zoomed; otherwise the zeros below would hold without a reset.
    ASSERT_GT (panel.viewEnd, 0);

    // A view kept from the longer sample could lie beyond these 5000 samples.
    loadSquare (5000);
    EXPECT_EQ (panel.viewStart, 0);
    EXPECT_EQ (panel.viewEnd, 0);
}

TEST_F (SamplerPanelTest, SlowKnobDragsAddUp)
{
    using namespace SamplerControl;
    // The three events add up to 9 px, which is one step of 8 px. If the remainder were dropped
    // after each event, the octave would stay at 0.
    const auto oct = knob (octave)->bounds.getCentre();
    // 3 px per event: each event alone is under one octave step (8 px) and under one semitone (4 px).
    drag (oct, { { oct.x, oct.y - 3 }, { oct.x, oct.y - 6 }, { oct.x, oct.y - 9 } });
    EXPECT_EQ (engine.getOctave(), 1);

    // Here 12 px at 4 px a step gives 3 semitones, again from events that are each too short
    // alone.
    const auto semi = knob (semitones)->bounds.getCentre();
    drag (semi, { { semi.x, semi.y - 3 }, { semi.x, semi.y - 6 }, { semi.x, semi.y - 9 }, { semi.x, semi.y - 12 } });
    EXPECT_EQ (engine.getSemitones(), 3);

    // Moves under 2 px are collected until they reach 2 px.
    const auto level = knob (SamplerControl::level)->bounds.getCentre();
    const float before = engine.getLevelDb();
    drag (level, { { level.x, level.y - 1 } });
    EXPECT_EQ (engine.getLevelDb(), before);
    // A drag this long runs into the top of the range, so the exact 12 dB also checks the upper
    // limit.
    drag (level, { { level.x, level.y - 200 } });
    EXPECT_EQ (engine.getLevelDb(), 12.0f);
}

TEST_F (SamplerPanelTest, CellsCycleAndTheFilterBoxToggles)
{
    loadSquare (20000);
    const auto loopCell = panel.cells[0].bounds.getCentre();
    // The cycle starts from 1-Shot, the mode of a new engine, so the third click has to wrap
    // around to it.
    const char* modes[] = { "Loop", "Ping-Pong", "1-Shot" };
    for (const char* mode : modes)
    {
        drag (loopCell, {});
        EXPECT_EQ (samplerControlValueText (SamplerControl::loopMode, engine), mode);
    }

    // Compared with the earlier state, so the test does not depend on whether the filter starts on
    // or off.
    const bool on = engine.getFilterEnabled();
    drag (panel.filterPowerBounds.getCentre(), {});
    EXPECT_NE (engine.getFilterEnabled(), on);
}

TEST_F (SamplerPanelTest, DroppingFilesLoadsTheFirstAudioFile)
{
    const auto dir = folder.getFile();
    ASSERT_TRUE (dir.createDirectory());
    const auto text = dir.getChildFile ("A.txt");
    // The upper-case extension checks that matching ignores case, and the text file placed ahead
    // of it in the list checks that the drop skips to the first usable file.
    const auto wav = dir.getChildFile ("B.WAV");
    ASSERT_TRUE (text.replaceWithText ("not audio"));
    ASSERT_TRUE (writeWav (wav, squareWave (4410)));

    const juce::StringArray files { text.getFullPathName(), wav.getFullPathName() };
    EXPECT_TRUE (panel.isInterestedInFileDrag (files));
    // One audio file in the list is enough for interest, but ".wav" inside a folder name must not
    // count as an extension.
    EXPECT_FALSE (panel.isInterestedInFileDrag ({ text.getFullPathName(), "/x/song.wav/notes" }));

    panel.fileDragEnter (files, 10, 10);
    repaintPanel();
    EXPECT_TRUE (panel.knobs.empty()); // only the drop prompt is drawn

    panel.filesDropped (files, 10, 10);
    EXPECT_FALSE (panel.fileDragOver);
    ASSERT_TRUE (engine.isSampleLoaded());
    EXPECT_EQ (engine.getSampleName(), "B");
    EXPECT_EQ (sample().numSamples, 4410);
}

// The panel offers MP3 files, and an MP3 file loads: half a second of a 440 Hz tone.
// A file that cannot be read as audio says so and leaves the sample that was there.
TEST_F (SamplerPanelTest, AnMp3FileLoadsAndAnUnreadableFileSaysSo)
{
    // The unreadable files below open alert windows, which need a display.
    SKIP_WITHOUT_DISPLAY();

    const auto mp3 = juce::File (KESTRELUNE_SOURCE_DIR).getChildFile ("tests/sound/data/a440.mp3");
    ASSERT_TRUE (mp3.existsAsFile());
    ASSERT_TRUE (panel.isInterestedInFileDrag ({ mp3.getFullPathName() }));

    panel.filesDropped ({ mp3.getFullPathName() }, 10, 10);
    ASSERT_TRUE (engine.isSampleLoaded());
    EXPECT_EQ (engine.getSampleName(), "a440");
    // Half a second at 44100 Hz is 22050 samples. MP3 coding can add padding, so a longer result
    // is accepted.
    EXPECT_GE (sample().numSamples, 22050);
    EXPECT_EQ (sample().fileSampleRate, 44100.0);
    EXPECT_GT (sample().samples.getMagnitude (0, 0, sample().numSamples), 0.4f) << "the tone, not silence";
    EXPECT_EQ (openAlert(), nullptr);

    const auto dir = folder.getFile();
    ASSERT_TRUE (dir.createDirectory());
    for (const char* name : { "broken.mp3", "broken.wav", "empty.flac" })
    {
        SCOPED_TRACE (name);
        const auto broken = dir.getChildFile (name);
        ASSERT_TRUE (broken.replaceWithText (juce::String (name) == "empty.flac" ? "" : "not audio at all"));
        panel.filesDropped ({ broken.getFullPathName() }, 10, 10);

        auto* alert = openAlert();
        // Has to be an ASSERT, because the lines below dereference the alert.
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getName(), juce::String ("Load Sample"));
        EXPECT_TRUE (alert->getDescription().endsWith ("Could not read this audio file: " + broken.getFullPathName()))
            << alert->getDescription();
        alert->exitModalState (0);
        // Lets the dismissal be processed before the next file, so that openAlert cannot find the
        // previous alert again.
        pumpMessages (20);

        EXPECT_EQ (engine.getSampleName(), "a440") << "the loaded sample stays";
    }
}

TEST_F (SamplerPanelTest, AZeroWidthWaveformBoxDrawsNoColumns)
{
    loadSquare (20000);
    repaintPanel (20, 300); // the box is W - 20 = 0 wide
    EXPECT_EQ (panel.waveformBounds.getWidth(), 0.0f);
    // Turning x into a sample position would divide by the zero width, so the wheel and the drag
    // must both leave the view at 0.
    panel.pointerWheel ({ 10.0f, 60.0f, false, 1.0f });
    drag ({ 10.0f, 60.0f }, { { 12.0f, 60.0f } });
    EXPECT_EQ (panel.viewEnd, 0);
}

TEST (WaveformOverview, RangesMatchAFullScan)
{
    // The fixed seed repeats the same data and ranges on each run with a given standard library.
    std::mt19937 random (17);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    std::vector<float> data (100003);
    for (auto& v : data)
        v = value (random);

    WaveformOverview overview;
    overview.build (data.data(), (int) data.size());

    // The upper bound is the size itself, not the last index, because ranges are half-open and b
    // may be one past the end.
    std::uniform_int_distribution<int> index (0, (int) data.size());
    for (int trial = 0; trial < 300; ++trial)
    {
        int a = index (random), b = index (random);
        if (a > b)
            std::swap (a, b);
        // Starting both at 0 mirrors the lookup's rule that zero belongs to the range: values from
        // 0.2 to 0.6 give 0 and 0.6.
        float lo = 0.0f, hi = 0.0f;
        for (int i = a; i < b; ++i)
        {
            lo = std::min (lo, data[(size_t) i]);
            hi = std::max (hi, data[(size_t) i]);
        }
        const auto r = overview.rangeIncludingZero (a, b);
        // Exact comparison is right because min and max pick stored values and compute nothing
        // new.
        ASSERT_EQ (r.min, lo) << a << ".." << b;
        ASSERT_EQ (r.max, hi) << a << ".." << b;
    }

    // An empty range must give 0 and 0, as the scan would with no steps taken.
    const auto empty = overview.rangeIncludingZero (50, 50);
    EXPECT_EQ (empty.min, 0.0f);
    EXPECT_EQ (empty.max, 0.0f);
}

TEST_F (SamplerPanelTest, RootMenuResultsAndTabs)
{
    panel.handleRootMenuResult (128); // no sample: nothing to re-root
    EXPECT_EQ (engine.getCurrentSample(), nullptr);

    loadSquare (4000);
    // A menu result is the root note plus 1, which leaves 0 for a dismissed menu. The order
    // matters: 1 sets root 0, then 0 must leave that root as it is.
    const struct { int result; int root; } cases[] = { { 128, 127 }, { 1, 0 }, { 0, 0 }, { 61, 60 } };
    for (const auto& c : cases)
    {
        panel.handleRootMenuResult (c.result);
        EXPECT_EQ (sample().rootNote.load(), c.root) << c.result;
    }

    int switched = 0;
    // The callback captures a local by reference, so it must not be called once this test body has
    // ended.
    panel.onSwitchToSynth = [&] { ++switched; };
    panel.pointerDown ({ panel.synthTabBounds.getCentreX(), panel.synthTabBounds.getCentreY() });
    // Pressing the tab of the panel already shown must not call the callback, so the count stays
    // at 1. Tabs act on the press, as no pointerUp follows.
    panel.pointerDown ({ panel.samplerTabBounds.getCentreX(), panel.samplerTabBounds.getCentreY() });
    EXPECT_EQ (switched, 1);

    // This panel is given no engine, so painting must cope with that and record nothing that could
    // be clicked.
    BuiltInSamplerPanel bare;
    bare.setSize (900, 600);
    juce::Image image (juce::Image::ARGB, 900, 600, true);
    juce::Graphics g (image);
    bare.paint (g);
    EXPECT_TRUE (bare.loadButtonBounds.isEmpty());
    EXPECT_TRUE (bare.cells.empty());
}
