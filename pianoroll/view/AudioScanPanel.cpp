/*
 * Draws the reference audio's heat map, the progress card and the scan panel, and turns presses
 * and drags on them into changes of the audio's settings. Painting stores the rectangles of the
 * panel and the cancel box in the state, and the mouse functions work from these, so a press is
 * tested against what was last painted. A press on a slider records its number in scanPanelSlider,
 * later drags move that slider, and the release disarms it. The settings live in the reference
 * audio, where the next paint reads them again.
 */
#include "pianoroll/view/AudioScanPanel.h"

#include "pianoroll/view/PanelDrawing.h"
#include "pianoroll/view/PianoRollGeometry.h"
#include "ui/Fonts.h"

#include <cmath>

using PanelDrawing::text;

namespace
{
const juce::Colour white (0xffffffffu);
const juce::Colour labelColour (0xff94a3b8u);
const juce::Colour scanBlue (0xff7dd3fcu);
const juce::Colour cyan (0xff22d3eeu);

// `value` is expected in 0..1: it sets the fill's width, the knob's centre and the percentage,
// which is cut rather than rounded (0.459 shows 45%).
void paintSliderRow (juce::Graphics& g, float x, float y, float width, const juce::String& label, float value, juce::Colour fill)
{
    const juce::Rectangle<float> line ((float) (int) x, (float) (int) y, (float) (int) width, 12.0f);
    text (g, label, line, getRegularFont (8.0f), labelColour, juce::Justification::centredLeft);
    text (g, juce::String ((int) (value * 100.0f)) + "%", line, getRegularFont (8.0f), labelColour, juce::Justification::centredRight);
    g.setColour (juce::Colour (0x33ffffffu));
    g.fillRoundedRectangle ({ x, y + 14.0f, width, 6.0f }, 3.0f);
    g.setColour (fill);
    g.fillRoundedRectangle ({ x, y + 14.0f, value * width, 6.0f }, 3.0f);
    g.setColour (white);
    g.fillEllipse (x + value * width - 4.0f, y + 13.0f, 8.0f, 8.0f);
}

// The limits keep a drag past either end of the track at 0 or 1, and an empty track gives 0
// instead of a division by zero.
float fractionOver (float x, float left, float width)
{
    return width > 0.0f ? juce::jlimit (0.0f, 1.0f, (x - left) / width) : 0.0f;
}

// Sets the value of scan slider `row` from the fraction t of its track.
void applySlider (ReferenceAudio& audio, int row, float t)
{
    // Number 4 is the volume, which is not one of the three rows; there is no 3. A quarter of the
    // track gives -45 dB, an opacity of 0.25 or an intensity of 1.
    switch (row)
    {
        case 0: audio.thresholdDb.store (-60.0f + 60.0f * t); break;
        case 1: audio.overlayOpacity.store (t); break;
        case 2: audio.intensity.store (4.0f * t); break;
        case 4: audio.gain.store (t); break;
        default: break;
    }
}

void paintCard (juce::Graphics& g, AudioScanPanelState& state, const ReferenceAudio& audio, const SpectrogramView& view)
{
    const float cx = view.noteArea.getCentreX(), cy = view.noteArea.getCentreY();
    const juce::Rectangle<float> card (cx - 120.0f, cy - 22.0f, 240.0f, 44.0f);
    g.setColour (juce::Colour (0xee0a1520u));
    g.fillRoundedRectangle (card, 8.0f);
    g.setColour (juce::Colour (0x44ffffffu));
    g.drawRoundedRectangle (card, 8.0f, 1.0f);

    // Read once, so that the text and the bar of one frame agree.
    const float progress = audio.getAnalysisProgress();
    text (g, "Analyzing... " + juce::String ((int) (progress * 100.0f)) + "%", { (float) (int) (cx - 120.0f), (float) (int) (cy - 22.0f), 240.0f, 16.0f },
          getBoldFont (10.0f), scanBlue, juce::Justification::centred);

    g.setColour (juce::Colour (0x33ffffffu));
    g.fillRoundedRectangle ({ cx - 110.0f, cy - 12.0f, 220.0f, 24.0f }, 4.0f);
    const float f = progress * 220.0f;
    // Bars up to 2 px are left out, so nothing shows until progress passes about 0.9%.
    if (f > 2.0f)
    {
        g.setColour (cyan);
        g.fillRoundedRectangle ({ cx - 110.0f, cy - 12.0f, f, 24.0f }, 4.0f);
        // The highlight covers the upper left quarter of the filled part; its alpha swings between
        // 0 and 0.3 with a period of about 1.57 s.
        const float pulse = (float) (std::sin (view.nowMs * 0.004) * 0.5 + 0.5) * 0.3f;
        g.setColour (white.withAlpha (pulse));
        g.fillRoundedRectangle ({ cx - 110.0f, cy - 12.0f, f / 2.0f, 12.0f }, 4.0f);
    }

    // The box lies 4 px to the right of the card. It is not cleared when the analysis ends, so
    // mouseDown also asks isAnalyzing.
    state.analysisCancelBounds = { cx + 124.0f, cy - 8.0f, 16.0f, 16.0f };
    g.setColour (juce::Colour (0x66ffffffu));
    g.fillRoundedRectangle (state.analysisCancelBounds, 3.0f);
    text (g, "X", state.analysisCancelBounds, getBoldFont (10.0f), white, juce::Justification::centred);
}

void paintPanel (juce::Graphics& g, AudioScanPanelState& state, const ReferenceAudio& audio, const SpectrogramView& view)
{
    const auto l = AudioScanPanel::layout (view.noteArea);
    const float x0 = l.panel.getX(), y0 = l.panel.getY();
    g.setColour (juce::Colour (0xdd0a1520u));
    g.fillRoundedRectangle (l.panel, 6.0f);
    g.setColour (juce::Colour (0x44ffffffu));
    g.drawRoundedRectangle (l.panel, 6.0f, 1.0f);
    text (g, "SCAN", { (float) (int) (x0 + 6.0f), (float) (int) (y0 + 4.0f), 128.0f, 12.0f }, getBoldFont (9.0f), scanBlue,
          juce::Justification::centredLeft);

    const float x = x0 + 6.0f;
    // The rows are drawn with the inverse of applySlider: -45 dB lies at 0.25 and an intensity of
    // 1.5 at 0.375.
    paintSliderRow (g, x, l.sliderRows[0].getY(), 128.0f, "Threshold", juce::jmap (audio.thresholdDb.load(), -60.0f, 0.0f, 0.0f, 1.0f),
                    juce::Colour (0xff38bdf8u));
    paintSliderRow (g, x, l.sliderRows[1].getY(), 128.0f, "Opacity", audio.overlayOpacity.load(), juce::Colour (0xff22c55eu));
    paintSliderRow (g, x, l.sliderRows[2].getY(), 128.0f, "Brightness", juce::jlimit (0.0f, 1.0f, audio.intensity.load() * 0.25f),
                    juce::Colour (0xfff59e0bu));

    const bool on = audio.playing.load();
    const auto& toggle = l.audioToggle;
    g.setColour (on ? cyan.withAlpha (0.4f) : juce::Colour (0x33ffffffu));
    g.fillRoundedRectangle (toggle, 7.0f);
    const juce::Colour knob = on ? cyan : labelColour;
    g.setColour (knob);
    g.fillEllipse (toggle.getX() + (on ? 15.0f : 1.0f), toggle.getY() + 1.0f, 12.0f, 12.0f);
    text (g, "Audio", { (float) (int) (x + 32.0f), (float) (int) (y0 + 108.0f), 40.0f, 14.0f }, getRegularFont (8.0f), knob,
          juce::Justification::centredLeft);
    // The volume is shown only while the audio plays; mouseDown applies the same condition.
    if (on)
    {
        const float gain = audio.gain.load();
        const auto& bar = l.volumeBar;
        g.setColour (juce::Colour (0x33ffffffu));
        g.fillRoundedRectangle (bar, 3.0f);
        g.setColour (cyan);
        g.fillRoundedRectangle (bar.withWidth (bar.getWidth() * gain), 3.0f);
        g.setColour (white);
        g.fillEllipse (bar.getX() + bar.getWidth() * gain - 4.0f, bar.getY() - 1.0f, 8.0f, 8.0f);
    }

    g.setColour (juce::Colour (0x33ff6666u));
    g.fillRoundedRectangle (l.clearButton, 3.0f);
    g.setColour (juce::Colour (0xffff6666u));
    g.drawRoundedRectangle (l.clearButton, 3.0f, 0.5f);
    text (g, "Clear Scan", l.clearButton, getBoldFont (8.0f), juce::Colour (0xffff9999u), juce::Justification::centred);

    state.scanPanelBounds = l.panel;
}
} // namespace

namespace AudioScanPanel
{
juce::Colour heatColour (float intensity, float opacity)
{
    const float I = juce::jlimit (0.0f, 1.0f, intensity);
    float r, g, b;
    // Neighbouring ranges meet in the same colour, so the map has no steps: at 0.33 both give (0,
    // 0.5, 1) and at 0.66 both give (0.8, 1, 0.5).
    if (I < 0.33f)
    {
        const float t = I / 0.33f;
        r = 0.0f, g = 0.5f * t, b = 0.6f + 0.4f * t;
    }
    else if (I < 0.66f)
    {
        const float a = (I - 0.33f) / 0.33f;
        r = 0.8f * a, g = 0.5f + 0.5f * a, b = 1.0f - 0.5f * a;
    }
    else
    {
        const float s = (I - 0.66f) / 0.34f;
        r = 0.8f + 0.2f * s, g = 1.0f, b = 0.5f + 0.5f * s;
    }
    return juce::Colour::fromFloatRGBA (r, g, b, juce::jlimit (0.0f, 1.0f, I * opacity));
}

float thresholdFloor (float thresholdDb)
{
    // Linear in dB, with no conversion to amplitude: -45 dB gives 0.25.
    return juce::jlimit (0.0f, 1.0f, juce::jmap (thresholdDb, -60.0f, 0.0f, 0.0f, 1.0f));
}

AudioScanPanelLayout layout (juce::Rectangle<float> noteArea)
{
    return layoutAt ({ noteArea.getRight() - 148.0f, noteArea.getY() + 40.0f });
}

AudioScanPanelLayout layoutAt (juce::Point<float> origin)
{
    AudioScanPanelLayout l;
    const float x0 = origin.x, y0 = origin.y;
    l.panel = { x0, y0, 140.0f, 160.0f };
    // The rows start 20, 48 and 76 px below the origin, with 4 px between them.
    for (size_t i = 0; i < l.sliderRows.size(); ++i)
        l.sliderRows[i] = { x0 + 6.0f, y0 + 20.0f + 28.0f * (float) i, 128.0f, 24.0f };
    l.audioToggle = { x0 + 6.0f, y0 + 109.0f, 28.0f, 14.0f };
    l.volumeBar = { x0 + 76.0f, y0 + 112.0f, 58.0f, 6.0f };
    // The press area is taller than the drawn bar but has the same left edge and width, so a press
    // maps to the gain drawn there.
    l.volumeRow = { x0 + 76.0f, y0 + 108.0f, 58.0f, 14.0f };
    l.clearButton = { x0 + 6.0f, y0 + 138.0f, 128.0f, 16.0f };
    return l;
}

void paintSpectrogram (juce::Graphics& g, const ReferenceAudio* audio, const SpectrogramView& view)
{
    if (audio == nullptr || ! audio->hasSpectrogram())
        return;
    // The settings are read once here, so one picture uses one set even if they change while it is
    // painted.
    paintHeatMap (g, audio->getSpectrogramFrames(), { audio->thresholdDb.load(), audio->overlayOpacity.load(), audio->intensity.load() },
                  view);
}

void paintHeatMap (juce::Graphics& g, const std::vector<SpectrogramFrame>& frames, HeatMapLook look, const SpectrogramView& view)
{
    const float rowH = view.rowHeight, half = rowH / 2.0f;
    const float floor = thresholdFloor (look.thresholdDb);
    const float opacity = look.opacity;
    const float gain = look.intensity;
    const auto area = view.noteArea;

    // The bottom edge gives the lowest note. The extra row on each side covers rows cut by an
    // edge, and the limits keep the notes within 0..127.
    int lo = juce::jlimit (0, 127, yToNoteFor (area.getBottom(), rowH, view.scrollRow) - 1);
    int hi = juce::jlimit (0, 127, yToNoteFor (area.getY(), rowH, view.scrollRow) + 1);
    if (lo > hi)
        std::swap (lo, hi);

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area.toType<int>());
    for (size_t i = 0; i < frames.size(); ++i)
    {
        const float x = beatToXFor (frames[i].time, view.pixelsPerBeat, view.scrollBeat);
        // A frame reaches to the next one but is at least 1.5 px wide, so closely packed frames
        // overlap rather than vanish. The last has no successor and takes half a row's height, at
        // least 2 px.
        const float w = i + 1 < frames.size()
                          ? juce::jmax (1.5f, beatToXFor (frames[i + 1].time, view.pixelsPerBeat, view.scrollBeat) - x)
                          : juce::jmax (2.0f, half);
        if (area.getX() > x + w || x > area.getRight())
            continue;

        const auto& level = frames[i].levels;
        for (int j = lo; j <= hi; ++j)
        {
            const float G = level[(size_t) j];
            // Both the raw level and its brightened square must reach the floor. With floor 0.25
            // and gain 1.5, a level of 0.4 gives 0.24 and is skipped.
            if (floor > G || floor > juce::jlimit (0.0f, 1.0f, G * G * gain))
                continue;
            // The outermost notes have no neighbour on one side and use their own level instead.
            const float up = j == 127 ? G : level[(size_t) (j + 1)];
            const float down = j == 0 ? G : level[(size_t) (j - 1)];
            const float rowTop = noteToYFor (j, rowH, view.scrollRow);
            for (int k = 0; k < 2; ++k)
            {
                const float d = 0.9f * G + 0.1f * (k == 0 ? up : down);
                // This test leaves the gain out: with floor 0.25 the blend must reach 0.5, however
                // high the brightness is set.
                if (floor > d * d)
                    continue;
                g.setColour (heatColour (juce::jlimit (0.0f, 1.0f, d * d * gain), opacity));
                g.fillRect (juce::Rectangle<float> (x, rowTop + (float) k * half, w, half));
            }
        }
    }
}

void paintOverlays (juce::Graphics& g, AudioScanPanelState& state, const ReferenceAudio* audio, const SpectrogramView& view)
{
    if (audio != nullptr && audio->isAnalyzing())
        paintCard (g, state, *audio, view);

    // An empty rectangle contains no point, so after the else branch mouseDown ignores the place
    // where the panel was.
    if (audio != nullptr && audio->hasSpectrogram())
        paintPanel (g, state, *audio, view);
    else
        state.scanPanelBounds = {};
}

PressResult mouseDown (const PointerEvent& e, AudioScanPanelState& state, ReferenceAudio* audio)
{
    if (audio == nullptr)
        return {};
    const auto p = e.position;

    if (audio->isAnalyzing() && state.analysisCancelBounds.contains (p))
    {
        audio->cancelAnalysis();
        return { true, true };
    }
    if (! state.scanPanelBounds.contains (p))
        return {};

    // Built from the stored position, not from the current note area, so the controls match the
    // last painting.
    const auto l = layoutAt (state.scanPanelBounds.getPosition());
    const float lx = l.panel.getX() + 6.0f, lw = l.panel.getWidth() - 12.0f;
    if (const int i = PanelDrawing::hitIndex (l.sliderRows, p); i >= 0)
    {
        state.scanPanelSlider = i;
        applySlider (*audio, i, fractionOver (p.x, lx, lw));
        return { true, true };
    }
    if (l.audioToggle.contains (p))
    {
        audio->playing.store (! audio->playing.load());
        return { true, true };
    }
    if (audio->playing.load() && l.volumeRow.contains (p))
    {
        state.scanPanelSlider = 4;
        applySlider (*audio, 4, fractionOver (p.x, l.volumeRow.getX(), l.volumeRow.getWidth()));
        return { true, true };
    }
    if (l.clearButton.contains (p))
    {
        audio->cancelAnalysis();
        audio->clear();
        audio->playing.store (false);
        return { true, true };
    }
    // The panel's empty parts report the press as handled, so the caller can keep it from the
    // notes beneath.
    return { true, false };
}

bool mouseDrag (const PointerEvent& e, AudioScanPanelState& state, ReferenceAudio* audio)
{
    if (state.scanPanelSlider < 0 || audio == nullptr)
        return false;
    const auto& r = state.scanPanelBounds;
    // The same tracks as in the layout: 140 - 82 = 58 px for the volume and 140 - 12 = 128 px for
    // the rows. Only x counts, so the pointer may leave the row while dragging.
    const float t = state.scanPanelSlider == 4 ? fractionOver (e.position.x, r.getX() + 76.0f, r.getWidth() - 82.0f)
                                               : fractionOver (e.position.x, r.getX() + 6.0f, r.getWidth() - 12.0f);
    applySlider (*audio, state.scanPanelSlider, t);
    return true;
}

void mouseUp (AudioScanPanelState& state)
{
    state.scanPanelSlider = -1;
}
} // namespace AudioScanPanel
