/*
 * Checks the audio scan panel from its colour arithmetic up to its mouse handling, then the prompt
 * that starts a scan. The colour and threshold functions are compared with tables, and the heat
 * map is painted into an image and judged by single pixels. Presses go through the static mouse
 * functions, which keep the grabbed slider in AudioScanPanelState and write the values to
 * ReferenceAudio. The panel bounds in that state link painting to pressing: once painting empties
 * them, the panel takes no press.
 */
#include "pianoroll/view/AudioScanPanel.h"
#include "pianoroll/view/PianoRollGeometry.h"
#include "tests/pianoroll/PanelTestSupport.h"

namespace
{
const juce::Rectangle<float> noteArea (40.0f, 70.0f, 960.0f, 560.0f);

TEST (SpectrogramColours, RampTable)
{
    // The rows between the corner colours sit halfway along their segment. At 0.495 red is (0 +
    // 204) / 2 = 102 and green (128 + 255) / 2 = 191.5, so a tolerance of 1 leaves room for
    // rounding.
    struct Row
    {
        float intensity;
        int r, g, b;
    };
    // Dark blue at 0, azure at 0.33, pale yellow-green at 0.66, white at 1, straight lines between.
    const Row rows[] = { { 0.0f, 0, 0, 153 },      { 0.165f, 0, 64, 204 },   { 0.33f, 0, 128, 255 },
                         { 0.495f, 102, 191, 191 }, { 0.66f, 204, 255, 128 }, { 0.83f, 230, 255, 191 },
                         { 1.0f, 255, 255, 255 } };
    for (const auto& row : rows)
    {
        const auto c = AudioScanPanel::heatColour (row.intensity, 1.0f);
        EXPECT_NEAR (c.getRed(), row.r, 1) << row.intensity;
        EXPECT_NEAR (c.getGreen(), row.g, 1) << row.intensity;
        EXPECT_NEAR (c.getBlue(), row.b, 1) << row.intensity;
        EXPECT_NEAR (c.getFloatAlpha(), row.intensity, 0.005f) << row.intensity;
    }
    // Alpha is the intensity times the second argument: 1.0 x 0.5 = 0.5.
    EXPECT_NEAR (AudioScanPanel::heatColour (1.0f, 0.5f).getFloatAlpha(), 0.5f, 0.005f);
}

TEST (SpectrogramColours, ThresholdFloor)
{
    // The floor is (dB + 60) / 60, so -30 dB gives 0.5; values outside -60..0 dB are held at 0 or
    // 1.
    const std::pair<float, float> rows[] = { { -60.0f, 0.0f }, { -30.0f, 0.5f }, { 0.0f, 1.0f }, { -90.0f, 0.0f }, { 6.0f, 1.0f } };
    for (const auto& [db, floor] : rows)
        EXPECT_FLOAT_EQ (AudioScanPanel::thresholdFloor (db), floor) << db;
}

class HeatMapTest : public ::testing::Test
{
protected:
    HeatMapTest()
    {
        view.noteArea = noteArea;
        view.pixelsPerBeat = 40.0f;
        view.rowHeight = 10.0f;
        view.scrollRow = 55.0f;
        frames.resize (2);
        frames[0].time = 1.0; // x 80 .. 120
        // The second frame gives the first one its right edge: 40 + 2 x 40 = 120.
        frames[1].time = 2.0;
        for (int n : { 59, 60, 61 })
            frames[0].levels[(size_t) n] = 0.8f;
    }

    // Paints on a fresh image each time, so one look cannot show through another. The pixel read
    // is at x 100, the middle of the first frame, and 2 px into the note's 10 px row.
    juce::Colour cellColour (AudioScanPanel::HeatMapLook look, int note)
    {
        auto image = PanelTest::blankImage (1000, 700);
        juce::Graphics g (image);
        AudioScanPanel::paintHeatMap (g, frames, look, view);
        return PanelTest::pixel (image, { 100.0f, noteToYFor (note, view.rowHeight, view.scrollRow) + 2.0f });
    }

    SpectrogramView view;
    std::vector<SpectrogramFrame> frames;
};

// The two hidden cases fail different tests. With intensity 0.5 the level 0.8 clears the floor of
// 0.5 and only the gained 0.32 falls short. At 0 dB the gain of 4 lifts 0.64 to 2.56, past the
// floor of 1, so it is the level before the gain that stops the cell.
TEST_F (HeatMapTest, CellsPassBothFloorTestsBeforeTheyAreDrawn)
{
    // Floor 0.5: level 0.8 squares to 0.64. With intensity 0.5 the gained value 0.32 is below
    // the floor and nothing shows; with intensity 1 the cell shows at 0.64 on the ramp.
    EXPECT_EQ (cellColour ({ -30.0f, 1.0f, 0.5f }, 60), juce::Colour (0xff000000u));

    // The cell is blended over opaque black at alpha 0.64, so each channel ends at 0.64 of its
    // ramp value: red is about 192 on the ramp and 122 in the image.
    const auto expected = AudioScanPanel::heatColour (0.64f, 1.0f);
    const auto drawn = cellColour ({ -30.0f, 1.0f, 1.0f }, 60);
    EXPECT_TRUE (PanelTest::near (drawn, juce::Colour::fromRGB ((juce::uint8) (expected.getRed() * 0.64f), (juce::uint8) (expected.getGreen() * 0.64f),
                                                                 (juce::uint8) (expected.getBlue() * 0.64f)), 3))
        << drawn.toDisplayString (true);

    // At 0 dB only full levels could pass: nothing shows.
    EXPECT_EQ (cellColour ({ 0.0f, 1.0f, 4.0f }, 60), juce::Colour (0xff000000u));
}

TEST_F (HeatMapTest, FramesLeftOfTheNoteAreaAreClipped)
{
    frames[0].time = -3.0; // x -80 .. 120 after the second frame at beat 2
    auto image = PanelTest::blankImage (1000, 700);
    juce::Graphics g (image);
    AudioScanPanel::paintHeatMap (g, frames, { -30.0f, 1.0f, 1.0f }, view);
    const float y = noteToYFor (60, view.rowHeight, view.scrollRow) + 2.0f;
    // x 20 is inside the frame's span and inside the image but left of the note area at x 40, so
    // only clipping keeps it black; x 60 shows that the frame was drawn at all.
    EXPECT_EQ (PanelTest::pixel (image, { 20.0f, y }), juce::Colour (0xff000000u));
    EXPECT_NE (PanelTest::pixel (image, { 60.0f, y }), juce::Colour (0xff000000u));
}

class ScanPanelPressTest : public ::testing::Test
{
protected:
    // Stands in for a paint: without bounds in the state every press would go unhandled.
    ScanPanelPressTest() { state.scanPanelBounds = l.panel; }

    AudioScanPanel::PressResult press (juce::Point<float> p) { return AudioScanPanel::mouseDown (PanelTest::at (p), state, &audio); }

    AudioScanPanelLayout l = AudioScanPanel::layout (noteArea);
    AudioScanPanelState state;
    ReferenceAudio audio;
};

TEST_F (ScanPanelPressTest, SlidersToggleAndVolume)
{
    // The track is 128 px wide and starts 6 px into the panel. Its last pixel falls just short of
    // the full value, hence the tolerances at the right end, while 64 px is exactly half.
    const float left = l.panel.getX() + 6.0f, right = left + 127.99f; // the last pixel of the track
    const auto rowY = [this] (int i) { return l.sliderRows[(size_t) i].getY() + 16.0f; };

    press ({ left, rowY (0) });
    EXPECT_EQ (state.scanPanelSlider, 0);
    EXPECT_FLOAT_EQ (audio.thresholdDb.load(), -60.0f);
    press ({ right, rowY (1) });
    EXPECT_NEAR (audio.overlayOpacity.load(), 1.0f, 1e-3f);
    press ({ left + 64.0f, rowY (2) });
    EXPECT_FLOAT_EQ (audio.intensity.load(), 2.0f);

    // The label line of a row is part of the row: pressed where it is drawn.
    press ({ right, l.sliderRows[0].getY() + 2.0f });
    EXPECT_NEAR (audio.thresholdDb.load(), 0.0f, 0.01f);

    // Without playback the volume bar is neither drawn nor pressable.
    state.scanPanelSlider = -1;
    // The presses above had no mouseUp, so the slider index was reset by hand; otherwise the -1
    // expected after the toggle would fail on a leftover grab.
    const auto volume = l.volumeRow;
    EXPECT_FALSE (press (volume.getCentre()).repaint);
    EXPECT_FLOAT_EQ (audio.gain.load(), 0.5f);

    press (l.audioToggle.getCentre());
    EXPECT_TRUE (audio.playing.load());
    EXPECT_EQ (state.scanPanelSlider, -1);

    // The same bar can be pressed now that the toggle has started playback; its slider index is 4.
    press ({ volume.getRight() - 0.5f, volume.getCentreY() });
    EXPECT_EQ (state.scanPanelSlider, 4);
    EXPECT_NEAR (audio.gain.load(), 1.0f, 0.01f);
    EXPECT_TRUE (AudioScanPanel::mouseDrag (PanelTest::at ({ l.panel.getX() + 76.0f, volume.getCentreY() }), state, &audio));
    EXPECT_FLOAT_EQ (audio.gain.load(), 0.0f);
    AudioScanPanel::mouseUp (state);
    // The pointer is on the volume bar, so the drag is refused because mouseUp ended the grab, not
    // because of where it is.
    EXPECT_FALSE (AudioScanPanel::mouseDrag (PanelTest::at (volume.getCentre()), state, &audio));

    press (l.clearButton.getCentre());
    EXPECT_FALSE (audio.playing.load());
}

TEST_F (ScanPanelPressTest, WithoutReferenceAudioOrPanelThePressGoesOn)
{
    // An unhandled press is left for the caller to pass on.
    EXPECT_FALSE (AudioScanPanel::mouseDown (PanelTest::at (l.audioToggle.getCentre()), state, nullptr).handled);
    state.scanPanelBounds = {};
    EXPECT_FALSE (press (l.audioToggle.getCentre()).handled);
    EXPECT_FALSE (audio.playing.load());

    // Painting without a spectrogram empties the panel's bounds.
    state.scanPanelBounds = l.panel;
    auto image = PanelTest::blankImage (1000, 700);
    juce::Graphics g (image);
    SpectrogramView view;
    view.noteArea = noteArea;
    // This audio was never given a spectrogram, so the bounds set above must be cleared; left in
    // place, they would let a panel that is not drawn take presses.
    AudioScanPanel::paintOverlays (g, state, &audio, view);
    EXPECT_TRUE (state.scanPanelBounds.isEmpty());
}
} // namespace

#include "pianoroll/view/AudioScanPrompt.h"

namespace
{
TEST (AudioScanPrompt, ActsOnlyOnScanAndOnlyWhileTheRollLives)
{
    // asked counts how often the handler fetches the reference audio, and started how often it
    // reports a scan. The handler captures these locals by reference, so they must outlive it.
    ReferenceAudio audio;
    int asked = 0, started = 0;
    auto roll = std::make_unique<juce::Component>();
    auto handler = AudioScanPrompt::makeAnswerHandler (
        *roll, "/nonexistent/kestrelune_scan_test.wav", 120.0, [&] { ++asked; return &audio; }, [&] { ++started; });

    handler (0); // "Cancel"
    EXPECT_EQ (asked + started, 0);

    // The path names no real file, yet the start is still reported.
    handler (1);
    EXPECT_EQ (asked, 1);
    EXPECT_EQ (started, 1);

    // The handler does not keep the roll alive, and it notices that the roll is gone before it
    // even asks for the audio.
    roll.reset();
    handler (1);
    EXPECT_EQ (asked, 1);
    EXPECT_EQ (started, 1);
}

TEST (AudioScanPrompt, NoReferenceTrackNoScan)
{
    juce::Component roll;
    int started = 0;
    // The getter may return null at the time of the answer; the start callback must then stay
    // silent.
    auto handler = AudioScanPrompt::makeAnswerHandler (roll, "x.wav", 120.0, [] { return (ReferenceAudio*) nullptr; }, [&] { ++started; });
    handler (1);
    EXPECT_EQ (started, 0);
}

TEST (AudioScanPrompt, TempoAndMessage)
{
    // The tempo comes by pointer: null and zero both fall back to 120, and 90 is used as it is.
    const double zero = 0.0, ninety = 90.0;
    EXPECT_DOUBLE_EQ (AudioScanPrompt::scanTempo (nullptr), 120.0);
    EXPECT_DOUBLE_EQ (AudioScanPrompt::scanTempo (&zero), 120.0);
    EXPECT_DOUBLE_EQ (AudioScanPrompt::scanTempo (&ninety), 90.0);
    EXPECT_TRUE (AudioScanPrompt::messageFor (juce::File ("/tmp/a/song.wav")).endsWith ("\n\nFile: song.wav"));
}
} // namespace
