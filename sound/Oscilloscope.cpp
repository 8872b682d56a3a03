/*
 * Draws the processor's recent audio as a waveform in a small movable panel with its own buttons.
 * A timer refreshes the sample rate and note data and asks for a repaint; each paint copies the
 * shared ring, updates the pitch estimate in Auto mode, chooses the stretch to show and draws the
 * trace and readouts from that copy. The button rectangles are laid out during painting and tested
 * by mouseDown, so clicks match what was last drawn.
 */
#include "sound/Oscilloscope.h"

#include "ui/Fonts.h"
#include "ui/ThemeManager.h"
#include "engine/Processor.h"

#include <cmath>

namespace
{
// The index doubles as the triggerMode value in paintButtons and mouseDown, so the order has to
// match the mode constants.
const char* const modeLabels[] = { "Auto", "MIDI", "Snap", "Free" };
const char* const windowLabels[] = { "1/16", "1/8", "1/4", "1/2", "1 bar" };

float noteToFrequency (int note)
{
    return (float) (440.0 * std::pow (2.0, (note - 69) / 12.0));
}
} // namespace

Oscilloscope::Oscilloscope (KestreluneAudioProcessor& p) : processor (&p)
{
}

Oscilloscope::~Oscilloscope()
{
    // No callback may arrive once the members it uses are being destroyed.
    stopTimer();
}

//==============================================================================
void Oscilloscope::timerCallback()
{
    sampleRate = processor->getSampleRate();

    if (learning && getLearnNote)
    {
        const auto [id, note] = getLearnNote();
        // A negative id means no note has been picked yet, so the question is asked again at the
        // next tick. A picked note ends learning and brings back MIDI mode, even if another mode
        // was chosen while waiting.
        if (id >= 0)
        {
            midiNoteId = id;
            noteNumber = note;
            noteFrequency = noteToFrequency (note);
            learning = false;
            triggerMode = midiMode;
            repaint();
        }
    }

    // In MIDI mode a learned note's own frequency is preferred; without a note or a callback, the
    // processor's value is used.
    const float f = (triggerMode == midiMode && midiNoteId >= 0 && getNoteFrequency) ? getNoteFrequency (midiNoteId)
                                                                                       : processor->scopeFrequency.load();
    // Values of 20 Hz or less count as no reading, and the last usable frequency stays.
    if (f > 20.0f)
        liveFrequency = f;

    repaint();
}

void Oscilloscope::takeSnapshot()
{
    // The audio thread keeps writing while this copies: a snapshot may mix samples from before
    // and during the copy, which a moving waveform hides. Nothing here waits for it.
    historyWritePos = processor->scopeWriteIndex.load (std::memory_order_acquire) % ScopeAnalysis::ringSize;
    // Each sample is an atomic of its own, so a copied value is whole even when its neighbours
    // differ in age.
    for (size_t i = 0; i < history.size(); ++i)
        history[i] = processor->scopeBuffer[i].load (std::memory_order_relaxed);
}

// Relies on what paint has just refreshed: the snapshot must be taken and, in Auto mode, the
// frequency smoothed before this call, or the window would rest on the previous frame's data.
ScopeAnalysis::Window Oscilloscope::chooseWindow()
{
    const ScopeAnalysis::Snapshot ring { history.data(), historyWritePos };

    switch (triggerMode)
    {
        case snapMode: return ScopeAnalysis::snapWindow (ring, windowIndex, bpm, sampleRate);
        case freeMode: return ScopeAnalysis::freeWindow (ring);
        case midiMode: return ScopeAnalysis::triggeredWindow (ring, getMidiReferenceFrequency(), sampleRate, work);
        default:       return ScopeAnalysis::triggeredWindow (ring, smoothedFrequency, sampleRate, work);
    }
}

//==============================================================================
void Oscilloscope::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    const auto accent = ThemeManager::getInstance().getAccentColour();
    const bool snap = triggerMode == snapMode;
    // Snap mode has a second row of buttons down to y = 46, so its plot starts lower. Both layouts
    // end 28 pixels above the bottom: 50 + H - 78 equals 32 + H - 60.
    const float plotTop = snap ? 50.0f : 32.0f;
    const float plotHeight = snap ? H - 78.0f : H - 60.0f;
    const float plotWidth = W - 16.0f;
    const float mid = plotTop + plotHeight / 2.0f;
    // Samples at -1 and 1 span 90 % of the plot height. paintWaveform works out the same middle
    // and amplitude for itself; the two must agree, or the trace no longer fits the grid.
    const float amplitude = 0.45f * plotHeight;

    g.setColour (juce::Colour (0xf00a1520));
    g.fillRoundedRectangle (0.0f, 0.0f, W, H, 8.0f);
    g.setColour (juce::Colour (0x30ffffff));
    g.drawRoundedRectangle (0.0f, 0.0f, W, H, 8.0f, 1.0f);

    g.setColour (juce::Colours::white.withAlpha (0.9f));
    g.setFont (getBoldFont (12.0f));
    g.drawText ("Oscilloscope", juce::Rectangle<float> (12.0f, 6.0f, 120.0f, 20.0f), juce::Justification::centredLeft, false);

    paintButtons (g, W, accent);

    g.setColour (juce::Colour (0xff060e18));
    g.fillRoundedRectangle (8.0f, plotTop, plotWidth, plotHeight, 4.0f);
    g.setColour (juce::Colour (0x0cffffff));
    for (float fraction : { 0.25f, 0.5f, 0.75f, 1.0f })
    {
        // Cut to a whole pixel so that the thin line stays sharp instead of blurring over two
        // rows.
        g.fillRect (8.0f, (float) (int) (mid - amplitude * fraction), plotWidth, 1.0f);
        g.fillRect (8.0f, (float) (int) (mid + amplitude * fraction), plotWidth, 1.0f);
    }
    for (int i = 1; i <= 7; ++i)
        g.fillRect (8.0f + (float) i * plotWidth / 8.0f, plotTop, 1.0f, plotHeight);
    g.setColour (juce::Colour (0x1affffff));
    g.fillRect (8.0f, (float) (int) mid, plotWidth, 1.0f);

    takeSnapshot();

    // Without a sample rate there is no detection, and the smoothing below goes on with the
    // frequency already held.
    if (triggerMode == autoMode && sampleRate > 0.0)
        ScopeAnalysis::detectPitch ({ history.data(), historyWritePos }, sampleRate, work, detectedFrequency);

    // One smoothing step per paint, so the speed at which the value settles depends on how often
    // the scope is repainted.
    if (triggerMode == autoMode)
        smoothedFrequency = ScopeAnalysis::smoothFrequency (smoothedFrequency, detectedFrequency);

    const auto window = chooseWindow();
    paintWaveform (g, window, plotTop, plotHeight, plotWidth);
    paintReadouts (g, window, plotTop, plotHeight);
}

void Oscilloscope::paintButtons (juce::Graphics& g, float W, juce::Colour accent)
{
    for (int k = 0; k < 4; ++k)
    {
        auto& area = modeButtons[(size_t) k];
        // Counted from the right edge: buttons 40 wide with gaps of 3, the last ending at W - 53,
        // one pixel before the colour swatch.
        area = { W - 222.0f + 43.0f * (float) k, 8.0f, 40.0f, 16.0f };
        const bool current = triggerMode == k;
        g.setColour (current ? accent.withAlpha (0.3f) : juce::Colour (0x22ffffff));
        g.fillRoundedRectangle (area, 8.0f);
        if (current)
        {
            g.setColour (accent);
            g.drawRoundedRectangle (area, 8.0f, 1.0f);
        }
        g.setColour (current ? juce::Colours::white : juce::Colour (0x88ffffff));
        g.setFont (getBoldFont (8.5f));
        g.drawText (modeLabels[k], area, juce::Justification::centred, false);
    }

    learnButton = { W - 274.0f, 8.0f, 44.0f, 16.0f };
    g.setFont (getBoldFont (8.0f));
    if (learning)
    {
        // Swings between 0.4 and 0.8 about every 785 ms (2 pi / 0.008). It takes the clock rather
        // than a paint count, so an uneven repaint rate does not change its speed.
        const auto pulse = 0.4f + 0.4f * (0.5f + 0.5f * std::sin (0.008f * (float) juce::Time::getMillisecondCounter()));
        g.setColour (accent.withAlpha (0.3f));
        g.fillRoundedRectangle (learnButton, 8.0f);
        g.setColour (accent.withAlpha (pulse));
        g.drawRoundedRectangle (learnButton, 8.0f, 1.0f);
        g.drawText ("LEARN", learnButton, juce::Justification::centred, false);
    }
    else if (midiNoteId >= 0)
    {
        g.setColour (accent.withAlpha (0.2f));
        g.fillRoundedRectangle (learnButton, 8.0f);
        g.setColour (accent);
        g.drawRoundedRectangle (learnButton, 8.0f, 1.0f);
        g.drawText (ScopeAnalysis::learnButtonText (noteNumber, noteFrequency), learnButton, juce::Justification::centred, false);
    }
    else
    {
        g.setColour (juce::Colour (0x15ffffff));
        g.fillRoundedRectangle (learnButton, 8.0f);
        g.setColour (juce::Colour (0x88ffffff));
        g.drawText ("LEARN", learnButton, juce::Justification::centred, false);
    }

    swatch = { W - 52.0f, 8.0f, 16.0f, 16.0f };
    g.setColour (useCustomColour ? juce::Colour (customColour) : accent);
    g.fillRoundedRectangle (swatch, 3.0f);
    g.setColour (juce::Colour (0x66ffffff));
    g.drawRoundedRectangle (swatch, 3.0f, 1.0f);

    closeButton = { W - 28.0f, 6.0f, 20.0f, 20.0f };
    g.setColour (juce::Colour (0x66ffffff));
    g.setFont (getBoldFont (12.0f));
    g.drawText (juce::String::fromUTF8 ("\xe2\x9c\x95"), closeButton, juce::Justification::centred, false);

    // Emptied on each paint, so outside Snap mode no rectangle from an earlier paint is left.
    for (int k = 0; k < 5; ++k)
        windowButtons[(size_t) k] = {};

    if (triggerMode != snapMode)
        return;

    for (int k = 0; k < 5; ++k)
    {
        auto& area = windowButtons[(size_t) k];
        area = { 8.0f + 34.0f * (float) k, 32.0f, 32.0f, 14.0f };
        const bool current = windowIndex == k;
        // The cast selects the overload with alpha from 0 to 255, where 0x40 is about a quarter;
        // the float overload expects 0 to 1.
        g.setColour (current ? accent.withAlpha ((juce::uint8) 0x40) : juce::Colour (0x15ffffff));
        g.fillRoundedRectangle (area, 3.0f);
        g.setColour (current ? juce::Colours::white : juce::Colour (0x77ffffff));
        g.setFont (getBoldFont (7.5f));
        g.drawText (windowLabels[k], area, juce::Justification::centred, false);
    }
}

void Oscilloscope::paintWaveform (juce::Graphics& g, const ScopeAnalysis::Window& window, float plotTop,
                                  float plotHeight, float plotWidth)
{
    const ScopeAnalysis::Snapshot ring { history.data(), historyWritePos };
    const float mid = plotTop + plotHeight / 2.0f;
    const float amplitude = 0.45f * plotHeight;
    const int columns = (int) plotWidth;

    // A line needs two samples and two columns; leaving here also keeps the division by the column
    // count valid.
    if (window.length < 2.0 || columns < 2)
        return;

    // A custom colour stays fixed, while the accent colour is varied with the level of the stretch
    // shown.
    const auto colour = useCustomColour
                            ? juce::Colour (customColour)
                            : ScopeAnalysis::levelColour (ThemeManager::getInstance().getAccentColour(),
                                                          ScopeAnalysis::levelRms (ring, window.start, window.length));

    // Samples per pixel column, usually not a whole number; it decides between the two ways of
    // drawing below.
    const double step = window.length / columns;
    juce::Path path;
    bool started = false;
    const auto addPoint = [&] (float x, float y)
    {
        if (started)
            path.lineTo (x, y);
        else
            path.startNewSubPath (x, y);
        started = true;
    };

    for (int i = 0; i < columns; ++i)
    {
        const double p = window.start + i * step;
        const auto x = 8.0f + (float) i;

        // With several samples to a column, its highest and lowest are both drawn, so a short peak
        // between columns is not missed.
        if (step > 1.0)
        {
            const long from = (long) std::floor (p);
            // A column ends where the next begins, so no sample is skipped or read twice: from 0
            // with a step of 2.5, the columns take samples 0-1, 2-4 and 5-6. The maximum
            // guarantees at least one sample.
            const long to = std::max (from + 1, (long) std::floor (window.start + (i + 1) * step));
            // Set the wrong way round on purpose, so the first sample within -1..1 replaces both.
            float hi = -1.0f, lo = 1.0f;
            for (long k = from; k < to; ++k)
            {
                const float v = ring.at (k);
                hi = std::max (hi, v);
                lo = std::min (lo, v);
            }
            addPoint (x, mid - amplitude * hi);
            addPoint (x, mid - amplitude * lo);
        }
        else
        {
            // With at most one sample per column, values are interpolated: position 10.25 lies a
            // quarter of the way from sample 10 to sample 11.
            const double base = std::floor (p);
            const auto fraction = (float) (p - base);
            const float a = ring.at ((long) base), b = ring.at ((long) base + 1);
            addPoint (x, mid - amplitude * (a + (b - a) * fraction));
        }
    }

    // The wide stroke at about 15 % opacity goes first, so it forms a glow beneath the thin solid
    // line.
    g.setColour (colour.withAlpha ((juce::uint8) 0x26));
    g.strokePath (path, juce::PathStrokeType (4.0f));
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (1.8f));
}

void Oscilloscope::paintReadouts (juce::Graphics& g, const ScopeAnalysis::Window& window, float plotTop, float plotHeight)
{
    juce::String left;
    switch (triggerMode)
    {
        case autoMode:
            left = smoothedFrequency > 20.0f ? juce::String (smoothedFrequency, 1) + " Hz" : juce::String ("---");
            break;
        case midiMode:
        {
            const float k = getMidiReferenceFrequency();
            // The live frequency is shown only for a learned note and above 20 Hz. Failing that,
            // the readout falls back to the frequency computed from the note number when it was
            // learned.
            if (midiNoteId >= 0 && k > 20.0f)
                left = juce::String (k, 1) + " Hz (locked)";
            else if (noteFrequency > 20.0f)
                left = juce::String (noteFrequency, 1) + " Hz (MIDI)";
            else
                left = learning ? "Click a note..." : "No note";
            break;
        }
        case snapMode:
            // The limit keeps the index within the five labels.
            left = juce::String ("Snap: ") + windowLabels[juce::jlimit (0, 4, windowIndex)];
            break;
        default:
            left = "Free";
            break;
    }

    const float level = ScopeAnalysis::levelRms ({ history.data(), historyWritePos }, window.start, window.length);
    // A level of 0.1 reads -20 dB. The cut-off at 0.0001 corresponds to -80 dB, so the readout
    // reaches its floor without a jump, and silence never meets the logarithm.
    const double db = level > 0.0001f ? 20.0 * std::log10 (level) : -80.0;

    const juce::Rectangle<int> row (12, (int) (plotTop + plotHeight + 4.0f), (int) ((float) getWidth() - 24.0f), 16);
    g.setFont (getRegularFont (9.0f));
    g.setColour (juce::Colour (0xff94a3b8));
    g.drawText (left, row, juce::Justification::centredLeft, true);
    g.drawText (juce::String (db, 1) + " dB", row, juce::Justification::centredRight, true);
}

//==============================================================================
void Oscilloscope::cycleColour()
{
    if (! useCustomColour)
    {
        useCustomColour = true;
        customColour = palette[0];
        return;
    }

    // Stopping one short keeps palette[i + 1] in range; the last colour therefore finds no match
    // and falls through to the reset.
    for (size_t i = 0; i + 1 < std::size (palette); ++i)
    {
        if (palette[i] == customColour)
        {
            customColour = palette[i + 1];
            return;
        }
    }

    // After the last colour, or from a colour not in the palette: back to the level colour.
    useCustomColour = false;
    customColour = 0;
}

void Oscilloscope::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;

    // onClose is copied to a local before the call, because the member is destroyed with the scope
    // while the function is still running.
    if (closeButton.contains (p))
    {
        // The piano roll deletes this scope from inside the call: nothing may follow it.
        if (auto close = onClose)
            close();
        return;
    }

    if (learnButton.contains (p))
    {
        // A second click cancels learning but leaves the scope in MIDI mode, with any note learned
        // earlier.
        if (learning)
        {
            learning = false;
        }
        else
        {
            triggerMode = midiMode;
            learning = true;
        }
        repaint();
        return;
    }

    if (swatch.contains (p))
    {
        cycleColour();
        repaint();
        return;
    }

    for (int k = 0; k < 4; ++k)
    {
        if (modeButtons[(size_t) k].contains (p))
        {
            triggerMode = k;
            repaint();
            return;
        }
    }

    if (triggerMode == snapMode)
    {
        for (int k = 0; k < 5; ++k)
        {
            if (windowButtons[(size_t) k].contains (p))
            {
                windowIndex = k;
                repaint();
                return;
            }
        }
    }

    // Reached only when no control was hit, so the rest of the panel serves as the drag handle.
    // The point is relative to the scope, as mouseDrag expects.
    dragStart = e.getPosition();
    dragging = true;
}

void Oscilloscope::mouseDrag (const juce::MouseEvent& e)
{
    auto* parent = getParentComponent();
    if (! dragging || parent == nullptr)
        return;

    // Cut to the parent's size first, so a scope larger than its parent shrinks to fit and the
    // limits below can keep all of it inside.
    const int width = std::min (getWidth(), parent->getWidth());
    const int height = std::min (getHeight(), parent->getHeight());
    // The event position is relative to the scope, which itself moves, so only the offset from the
    // grab point is added. At (100, 50), grabbed at (20, 10) with the pointer now at (25, 10), it
    // moves to (105, 50).
    const auto moved = getPosition() + e.getPosition() - dragStart;
    const int x = juce::jlimit (0, std::max (0, parent->getWidth() - width), moved.x);
    const int y = juce::jlimit (0, std::max (0, parent->getHeight() - height), moved.y);
    setBounds (x, y, width, height);
}

void Oscilloscope::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}
