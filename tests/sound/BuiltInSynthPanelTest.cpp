/*
 * Exercises the synth panel without a window: it paints into an in-memory image, feeds pointer
 * events straight to the panel and reads the results from the engine. Painting has to come first,
 * because it records the knob centres and clickable rectangles that the simulated presses then aim
 * at. The tests cover layout, value texts, dragging, resetting, switches and the voice the panel
 * follows. Two further groups check the graph arithmetic on its own and compare the painted
 * footer, pixel by pixel, with the bend range a real processor hands to its synth.
 */
#include "engine/Processor.h"
#include "hosting/SoundEngines.h"
#include "sound/BuiltInSynthEngine.h"
#include "sound/BuiltInSynthPanel.h"
#include "sound/PanelGraphs.h"
#include "sound/PanelLook.h"
#include "ui/Fonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int panelWidth = 900;
constexpr int panelHeight = 600;

// The image starts fully transparent, so a pixel with alpha 0 afterwards is one the panel left
// untouched. Calling this again refreshes the hit areas after a state change.
juce::Image paintPanel (BuiltInSynthPanel& panel, int w = panelWidth, int h = panelHeight)
{
    panel.setSize (w, h);
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    panel.paint (g);
    return image;
}

class SynthPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The engine must be set before painting: a panel painted without one registers no knobs,
        // and every simulated press would then have nothing to hit.
        panel.setEngine (engine);
        paintPanel (panel);
    }

    // A press on knob k, a drag by the given vertical offsets (each relative to the press), a release.
    void dragKnob (int k, std::initializer_list<float> offsets)
    {
        // The centre is copied before the press, so all the offsets share one origin. The offsets
        // are not cumulative: { -40, -10 } means 40 px above the press and then 10 px above it,
        // which is 30 px back down. Negative values move up.
        const auto p = panel.knobCentres[(size_t) k];
        panel.pointerDown ({ p.x, p.y });
        for (float dy : offsets)
            panel.pointerDrag ({ p.x, p.y + dy });
        panel.pointerUp ({ p.x, p.y });
    }

    void click (juce::Point<float> p)
    {
        panel.pointerDown ({ p.x, p.y });
        panel.pointerUp ({ p.x, p.y });
    }

    BuiltInSynthEngine engine;
    BuiltInSynthPanel panel;
};
} // namespace

// Where the layout grid puts the sixteen knobs of a 900 x 600 panel, from the section geometry.
TEST_F (SynthPanelTest, RegistersSixteenKnobHitPointsInDrawingOrder)
{
    const float W = panelWidth, H = panelHeight;
    // For 900 x 600 this gives colW 439, rowH 264 and graphH 144, and then filterH 100, right 453
    // and bottomTop 342. The 30 px minimums do not come into play at this size.
    const float colW = (W - 22) / 2, rowH = (H - 72) / 2, graphH = std::max (rowH - 120, 30.0f);
    const float filterH = std::max (graphH - 44, 30.0f);
    const float right = colW + 14, bottomTop = rowH + 50 + 28;

    std::vector<juce::Point<float>> expected;
    // Knobs spread with the column up to a maximum spacing. Here 425 / 6 is about 70.8, so 56
    // applies; the row is 280 wide and centred, which puts the first knob at x = 8 + (439 - 280) /
    // 2 = 87.5 and y = 256.
    const float oscSpacing = std::min ((colW - 14) / 6, 56.0f), oscTop = 72 + graphH + 4 + 10;
    for (int i = 0; i < 6; ++i)
        expected.push_back ({ 8 + (colW - 5 * oscSpacing) / 2 + i * oscSpacing, oscTop + 26 });
    const float uniSpacing = std::min ((colW - 10) / 2, 60.0f), uniTop = 72 + graphH + 18;
    for (int i = 0; i < 2; ++i)
        expected.push_back ({ right + (colW - uniSpacing) / 2 + i * uniSpacing, uniTop + 26 });
    const float envSpacing = std::min ((colW - 14) / 5, 54.0f), envTop = bottomTop + graphH + 18;
    for (int i = 0; i < 5; ++i)
        expected.push_back ({ 8 + (colW - 4 * envSpacing) / 2 + i * envSpacing, envTop + 26 });
    const float filterTop = bottomTop + filterH + 12 + 18 + 14, centre = right + colW / 2;
    // The order matters as much as the positions, since the index into knobCentres is the knob's
    // identity: the centre knob at x = 672.5 comes first, then 612.5, then 732.5.
    for (float dx : { 0.0f, -60.0f, 60.0f }) // CUTOFF, RES, DRIVE
        expected.push_back ({ centre + dx, filterTop + 26 });

    // A fatal assertion, so that a wrong count is reported by itself instead of as a series of
    // misplaced knobs.
    ASSERT_EQ (panel.knobCount, SynthKnob::count);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR (panel.knobCentres[i].x, expected[i].x, 0.01f) << synthKnobLabel ((int) i);
        EXPECT_NEAR (panel.knobCentres[i].y, expected[i].y, 0.01f) << synthKnobLabel ((int) i);
    }

    EXPECT_EQ (panel.samplerTabBounds, juce::Rectangle<float> (W - 74, 12, 60, 18));
    // Hidden tuning panel: its buttons are parked out of reach.
    EXPECT_EQ (panel.tuningFieldBounds, juce::Rectangle<float> (-100, -100, 1, 1));
}

TEST_F (SynthPanelTest, NarrowPanelDrawsNothingAndNoEngineDrawsOnlyTheFrame)
{
    // The engine is set here so that the empty result can only come from the width of 99. Sampling
    // every seventh pixel in both directions keeps the scan short.
    BuiltInSynthPanel narrow;
    narrow.setEngine (engine);
    const auto blank = paintPanel (narrow, 99, 300);
    for (int y = 0; y < blank.getHeight(); y += 7)
        for (int x = 0; x < blank.getWidth(); x += 7)
            ASSERT_EQ (blank.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
    EXPECT_EQ (narrow.knobCount, 0);

    BuiltInSynthPanel bare;
    const auto framed = paintPanel (bare, 400, 300);
    EXPECT_EQ (framed.getPixelAt (200, 150).getAlpha(), 255);
    EXPECT_EQ (bare.knobCount, 0);
    EXPECT_TRUE (bare.samplerTabBounds.isEmpty());

    // Without an engine nothing reacts.
    bare.pointerDown ({ 400 - 50.0f, 20.0f });
    // Nothing is asserted after these calls; the test only requires that they return. At width 400
    // the sampler tab would span x 326 to 386, so the press above, at x = 350, lands where the tab
    // would be.
    bare.pointerDoubleClick ({ 100.0f, 100.0f });
}

TEST (SynthPanelTexts, ValueTextsFormatAsTheKnobsShowThem)
{
    // The two values around the boundary matter most: -59.0 still reads as silence, while -58.9 is
    // the first to show a number.
    const struct { float dB; const char* text; } levels[] = { { -60.0f, "-inf" }, { -59.0f, "-inf" }, { -58.9f, "-58.9 dB" }, { -8.0f, "-8.0 dB" }, { 6.0f, "6.0 dB" } };
    for (const auto& c : levels)
        EXPECT_EQ (formatSynthLevel (c.dB), c.text) << c.dB;

    // Below 1000 the fraction is cut off, not rounded, so 999.9 stays "999 Hz" and never shows as
    // "1000 Hz".
    const struct { double hz; const char* text; } cutoffs[] = { { 20.0, "20 Hz" }, { 440.0, "440 Hz" }, { 999.9, "999 Hz" }, { 1000.0, "1.0 kHz" }, { 20000.0, "20.0 kHz" } };
    for (const auto& c : cutoffs)
        EXPECT_EQ (formatSynthCutoff (c.hz), c.text) << c.hz;

    // Milliseconds are truncated as well, which is why 0.0009 s reads "0 ms". From one second on
    // the text changes to seconds with two decimals.
    const struct { double s; const char* text; } times[] = { { 0.0, "0 ms" }, { 0.0009, "0 ms" }, { 0.005, "5 ms" }, { 0.1, "100 ms" }, { 1.0, "1.00 s" }, { 1.5, "1.50 s" } };
    for (const auto& c : times)
        EXPECT_EQ (formatEnvelopeTime (c.s), c.text) << c.s;

    // Zero carries a plus sign too.
    EXPECT_EQ (formatSignedWhole (0), "+0");
    EXPECT_EQ (formatSignedWhole (2), "+2");
    EXPECT_EQ (formatSignedWhole (-1), "-1");
}

TEST_F (SynthPanelTest, SteppedKnobsFollowTheTotalMovement)
{
    // One step takes 30 px, upwards counts as positive, and partial steps are dropped in both
    // directions. The five waveforms wrap around: from 4 one step up gives 0, and from 0 one step
    // down gives 4.
    const struct { int startWave; float drag; int expected; } waves[] = {
        { 0, -30.0f, 1 }, { 0, -29.0f, 0 }, { 4, -30.0f, 0 }, { 0, 30.0f, 4 }, { 2, -60.0f, 4 }, { 2, 29.0f, 2 }
    };
    for (const auto& c : waves)
    {
        engine.setWaveform (c.startWave);
        dragKnob (SynthKnob::wave, { c.drag });
        EXPECT_EQ (engine.getWaveform(), c.expected) << c.startWave << " dragged " << c.drag;
    }

    // OCT: 100 px up asks for +4 and the engine keeps +3; coming back it drops to +2 only when
    // the total falls under 75 px.
    engine.setOctave (0);
    // The events are sent by hand because the octave is read between moves of one unbroken drag. A
    // step takes 25 px: 76 px is 3.04 steps and gives 3, while 74 px is 2.96 and gives 2.
    const auto p = panel.knobCentres[SynthKnob::octave];
    panel.pointerDown ({ p.x, p.y });
    panel.pointerDrag ({ p.x, p.y - 100 });
    EXPECT_EQ (engine.getOctave(), 3);
    panel.pointerDrag ({ p.x, p.y - 76 });
    EXPECT_EQ (engine.getOctave(), 3);
    panel.pointerDrag ({ p.x, p.y - 74 });
    EXPECT_EQ (engine.getOctave(), 2);
    panel.pointerDrag ({ p.x, p.y });
    EXPECT_EQ (engine.getOctave(), 0);
    panel.pointerUp ({ p.x, p.y });
}

TEST_F (SynthPanelTest, ContinuousKnobsAccumulateAndClampAtEveryEvent)
{
    // From zero, one pixel adds 0.0001; from 1.0 it adds a further 2 % of the value. The constant
    // part is what lets the knob leave zero, where a purely proportional step would stay stuck.
    engine.setAttack (0.0);
    dragKnob (SynthKnob::attack, { -1.0f });
    EXPECT_NEAR (engine.getAttack(), 0.0001, 1e-12);

    engine.setAttack (1.0);
    dragKnob (SynthKnob::attack, { -1.0f });
    EXPECT_NEAR (engine.getAttack(), 1.0 + 0.02 + 0.0001, 1e-12);

    // The cutoff moves exponentially, by a factor of exp (0.03) per pixel: 100 px takes 440 Hz to
    // about 8838 Hz. The same drag again would pass 177 kHz, so it ends at the 20000 Hz limit.
    engine.setFilterCutoff (440.0);
    dragKnob (SynthKnob::cutoff, { -100.0f });
    EXPECT_NEAR (engine.getFilterCutoff(), 440.0 * std::exp (3.0), 1e-6);
    dragKnob (SynthKnob::cutoff, { -100.0f });
    EXPECT_DOUBLE_EQ (engine.getFilterCutoff(), 20000.0);

    // LEVEL: capped at +6 dB on the way up, so the way down starts from +6 at once.
    engine.setLevelDb (0.0f);
    // At 0.3 dB per pixel the first move asks for +12 and is held at +6. The second is 30 px lower
    // and takes off 9 dB, giving -3. Measuring from the press alone would give +3 instead.
    dragKnob (SynthKnob::level, { -40.0f, -10.0f });
    EXPECT_FLOAT_EQ (engine.getLevelDb(), 6.0f - 0.3f * 30.0f);
    dragKnob (SynthKnob::level, { -100.0f });
    EXPECT_FLOAT_EQ (engine.getLevelDb(), 6.0f);
}

TEST_F (SynthPanelTest, DoubleClicksResetToTheEngineDefaults)
{
    // An untouched engine supplies the expected defaults, so the test need not repeat them. Values
    // are compared as displayed text, which means differences smaller than the shown precision do
    // not count.
    const BuiltInSynthEngine fresh;
    for (int k = 0; k < SynthKnob::count; ++k)
    {
        dragKnob (k, { -37.0f });
        const auto p = panel.knobCentres[(size_t) k];
        panel.pointerDoubleClick ({ p.x, p.y });
        EXPECT_EQ (synthKnobValueText (k, engine), synthKnobValueText (k, fresh)) << synthKnobLabel (k);
    }
}

TEST_F (SynthPanelTest, ClicksFarFromEveryKnobStartNoDrag)
{
    const auto p = panel.knobCentres[SynthKnob::detune];
    // The reach of a knob ends just short of 30 px: a press at exactly 30 is ignored, and one at
    // 29 takes hold. An index of -1 means that no drag is running.
    panel.pointerDown ({ p.x + 30.0f, p.y });
    EXPECT_EQ (panel.dragKnob, -1);
    panel.pointerDown ({ p.x + 29.0f, p.y });
    EXPECT_EQ (panel.dragKnob, SynthKnob::detune);
    panel.pointerUp ({});
}

TEST_F (SynthPanelTest, SwitchesSelectorTuningAndTab)
{
    const auto selector = panel.filterTypeBounds;
    // A click near the left edge steps back and one at the centre steps forward. Both directions
    // wrap over the five types, so 0 goes back to 4 and 4 goes on to 0.
    const struct { int from; bool left; int to; } types[] = { { 0, true, 4 }, { 4, false, 0 }, { 1, false, 2 }, { 2, true, 1 } };
    for (const auto& c : types)
    {
        engine.setFilterType (c.from);
        click ({ c.left ? selector.getX() + 2 : selector.getCentreX(), selector.getCentreY() });
        EXPECT_EQ (engine.getFilterType(), c.to);
    }

    // Compared with the state before the click, so the test does not depend on the filter's
    // default.
    const bool filterOn = engine.getFilterEnabled();
    click (panel.filterToggleBounds.getCentre());
    EXPECT_NE (engine.getFilterEnabled(), filterOn);

    click (panel.tuningToggleBounds.getCentre());
    EXPECT_TRUE (panel.showTuning);
    // The toggle only sets the flag; the tuning controls get real positions with the next paint.
    // The assertion stops the test if they are still parked, as the clicks below would otherwise
    // go to off-panel points.
    paintPanel (panel);
    ASSERT_FALSE (panel.tuningFieldBounds.getX() < 0);

    const auto field = panel.tuningFieldBounds.getCentre();
    panel.pointerDown ({ field.x, field.y });
    panel.pointerDrag ({ field.x, field.y - 5 });
    // Five pixels up add 1 Hz, so 0.2 Hz per pixel. At 505 px the request would be 541 Hz, which
    // is held at 480.
    EXPECT_NEAR (engine.getTuningReference(), 441.0, 1e-9);
    panel.pointerDrag ({ field.x, field.y - 505 });
    EXPECT_DOUBLE_EQ (engine.getTuningReference(), 480.0);
    panel.pointerUp ({});
    panel.pointerDoubleClick ({ field.x, field.y });
    EXPECT_DOUBLE_EQ (engine.getTuningReference(), 440.0);

    click (panel.tuningPresetBounds[2].getCentre());
    // An exponent of -0.75 is nine semitones down, from A to the C below it. The preset therefore
    // has to set a reference of about 430.54 Hz for that C to be 256 Hz.
    EXPECT_NEAR (engine.getTuningReference() * std::pow (2.0, -0.75), 256.0, 0.01);

    int switched = 0;
    panel.onSwitchToSampler = [&] { ++switched; };
    click (panel.samplerTabBounds.getCentre());
    // This point is at x = 796, left of the sampler tab's edge at 826, so the count must stay at
    // 1.
    click ({ panelWidth - 134 + 30.0f, 20.0f }); // the "Synth" tab does nothing
    EXPECT_EQ (switched, 1);
}

TEST_F (SynthPanelTest, FollowsTheHighestActiveVoiceThroughTheEnginesPublishedState)
{
    engine.setSampleRate (44100.0);
    juce::AudioBuffer<float> buffer (2, 256);
    // Each call renders one block of 256 samples with all its messages at the first sample. The
    // panel sees voices only through what the engine publishes while rendering, so notes must be
    // rendered before followedVoice is asked.
    auto render = [&] (std::initializer_list<juce::MidiMessage> messages)
    {
        juce::MidiBuffer midi;
        for (const auto& m : messages)
            midi.addEvent (m, 0);
        engine.renderBlock (buffer, midi);
    };

    render ({});
    EXPECT_FALSE (panel.followedVoice().has_value());

    render ({ juce::MidiMessage::noteOn (16, 72, (juce::uint8) 100) });
    ASSERT_TRUE (panel.followedVoice().has_value());
    EXPECT_EQ (panel.followedVoice()->note, 72);

    // Note 72 has received no note-off, yet the panel moves on to 67, so the highest pitch does
    // not decide. Of the two new notes, the one on channel 5 wins over the one on channel 2.
    render ({ juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100), juce::MidiMessage::noteOn (5, 67, (juce::uint8) 100) });
    ASSERT_TRUE (panel.followedVoice().has_value());
    EXPECT_EQ (panel.followedVoice()->note, 67);
    EXPECT_NE (panel.followedVoice()->envelopeState, 0);
}

TEST (PanelGraphs, EnvelopeSegmentsFillTheBoxAndTheMarkerWalksThem)
{
    // Zero times still get a visible 4 px each for attack, decay and release, whereas hold may
    // vanish. The raw total of 212 is scaled to 200, leaving the attack about 3.77 px wide.
    const auto s = envelopeSegments (0.0, 0.0, 0.0, 0.0, 200.0f);
    EXPECT_FLOAT_EQ (s.hold, 0.0f);
    EXPECT_FLOAT_EQ (s.total(), 200.0f);
    // Before scaling: 4 + 0 + 4 + 200 + 4.
    EXPECT_NEAR (s.attack, 4.0f * 200.0f / 212.0f, 1e-4);

    const auto t = envelopeSegments (1.0, 0.5, 1.0, 1.0, 370.0f);
    EXPECT_NEAR (t.total(), 370.0f, 1e-3);
    EXPECT_NEAR (t.hold / t.attack, 0.5f, 1e-5);
    // The marker sits halfway along the attack in state 1, in the middle of the sustain segment in
    // state 4, and at the left edge in state 0, whatever the level passed with it.
    EXPECT_FLOAT_EQ (envelopeMarkerOffset (t, 1, 0.5, 0.7), 0.5f * t.attack);
    EXPECT_FLOAT_EQ (envelopeMarkerOffset (t, 4, 0.7, 0.7), t.sustainStart() + t.sustain / 2);
    EXPECT_FLOAT_EQ (envelopeMarkerOffset (t, 0, 0.3, 0.7), 0.0f);

    // A low-pass at its cutoff with no resonance sits at 20 log10 (1 / (1 / 0.5)) = -6 dB.
    EXPECT_NEAR (filterResponseDb (0, 1.0, 0.0), 20.0 * std::log10 (0.5), 1e-9);
    // Type 9 lies outside the selector's 0 to 4 and yields a flat -24 dB.
    EXPECT_DOUBLE_EQ (filterResponseDb (9, 1.0, 0.0), -24.0);
}

//==============================================================================
// The footer names the bend range the synth reads bends at, which the processor gives it with
// every block: the range the user chose in the preferences.
TEST (SynthPanelFooter, SaysTheBendRangeInUse)
{
    KestreluneAudioProcessor processor;
    processor.setPlayConfigDetails (0, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);

    BuiltInSynthPanel panel;
    // The panel shows the processor's own synth, and being declared later it is destroyed before
    // it.
    panel.setEngine (soundEngines (processor).builtInSynth);

    // The footer row as the panel paints it, and as its text alone would paint it over the
    // panel's background.
    const auto footerRow = [] (const juce::Image& image) { return image.getClippedImage ({ 0, panelHeight - 18, panelWidth, 18 }); };
    const auto expectedFooter = [&] (int range)
    {
        // Opaque, as the panel's fixed layer is.
        juce::Image image (juce::Image::RGB, panelWidth, panelHeight, true);
        juce::Graphics g (image);
        PanelLook::drawBackground (g, (float) panelWidth, (float) panelHeight);
        PanelLook::text (g, "Pitch bend: +/-" + juce::String (range) + "st  |  Drag knobs  |  Fully MPE compatible",
                         { 0.0f, panelHeight - 18.0f, (float) panelWidth, 18.0f }, getRegularFont (9.0f), juce::Colour (0xff475569));
        return image;
    };
    // Counts exact colour mismatches instead of stopping at the first, so a failure shows how far
    // apart the rows are. The loops follow the size of a; both rows are 900 x 18 here.
    const auto differingPixels = [] (const juce::Image& a, const juce::Image& b)
    {
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    ++count;
        return count;
    };

    // The list goes up, down and back to 12, so a footer kept from an earlier paint would be
    // noticed.
    for (const int range : { 12, 96, 48, 12 })
    {
        SCOPED_TRACE ("range " + juce::String (range));
        processor.mpePitchBendRange = range;
        juce::AudioBuffer<float> audio (2, 512);
        juce::MidiBuffer midi;
        // The new range reaches the synth only with a processed block, so this has to run between
        // setting it and painting.
        processor.processBlock (audio, midi);

        const auto painted = paintPanel (panel);
        EXPECT_EQ (differingPixels (footerRow (painted), footerRow (expectedFooter (range))), 0);
    }

    processor.releaseResources();
}
