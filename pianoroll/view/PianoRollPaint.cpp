#include "pianoroll/view/PianoRollEditor.h"

#include "ui/Fonts.h"
#include "ui/ThemeManager.h"
#include "engine/Curves.h"
#include "pianoroll/view/PianoRollGeometry.h"
#include "pianoroll/view/ScaleDefinitions.h"
#include "sound/Oscilloscope.h"

#include <cmath>

using namespace PianoRollLayout;

void PianoRollEditor::paint (juce::Graphics& g)
{
    // Re-read only after an edit: a repaint alone changes no note.
    if (noteStore.changeCount() != syncedChangeCount)
        syncNotesFromModel();
    totalBeats = computeTotalBeats();

    if (auto* scope = dynamic_cast<Oscilloscope*> (oscilloscope.get()))
        if (scope->getTriggerMode() == Oscilloscope::midiMode && selectedNoteId >= 0)
            scope->setMidiNoteId (selectedNoteId);

    const auto& theme = ThemeManager::getInstance();
    g.fillAll (theme.getBackgroundColour());

    const auto area = getNoteAreaBounds();
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (area.toNearestInt());
        paintGrid (g, area);
        paintNotes (g, area);
        paintPlayhead (g, area);
    }

    paintKeyboard (g, area);

    // Header band above the note area.
    g.setColour (theme.getRecessedColour());
    g.fillRect (0.0f, 0.0f, (float) getWidth(), (float) headerHeight);
    g.setColour (theme.getBorderColour());
    g.drawHorizontalLine (headerHeight - 1, 0.0f, (float) getWidth());

    // Playhead marker on the header: the beat local playback starts from.
    const float markerX = beatToX (playStartMarker);
    if (markerX >= area.getX() && markerX <= area.getRight())
    {
        juce::Path marker;
        marker.addTriangle (markerX - 5.0f, (float) headerHeight - 10.0f,
                            markerX + 5.0f, (float) headerHeight - 10.0f,
                            markerX, (float) headerHeight - 1.0f);
        g.setColour (juce::Colour (playheadColor).withMultipliedAlpha (playheadOpacity));
        g.fillPath (marker);
    }

    // Expression-lane strip at the bottom.
    const int strip = getLaneStripHeight();
    g.setColour (theme.getRecessedColour());
    g.fillRect (0, getHeight() - strip, getWidth(), strip);
    g.setColour (theme.getPanelColour());
    g.drawHorizontalLine (getHeight() - strip, 0.0f, (float) getWidth());

    // The computer keyboard's banner is not drawn while it plays no notes.
    keyboardWarningBounds = {};

    paintHint (g);
}

void PianoRollEditor::paintGrid (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto& theme = ThemeManager::getInstance();
    const auto background = theme.getBackgroundColour();
    const bool light = theme.isCurrentSkinLight();
    const auto lineColour = light ? background.darker (0.4f) : background.brighter (0.4f);
    const float rowHeight = getRowHeight();

    const int topNote = juce::jlimit (0, 127, yToNote (area.getY()));
    const int bottomNote = juce::jlimit (0, 127, yToNote (area.getBottom()));

    for (int note = bottomNote; note <= topNote; ++note)
    {
        const float y = noteToY (note);
        auto row = background;

        if (! flatBackground && isBlackKey (note))
            row = light ? background.darker (0.06f) : background.darker (0.25f);

        if (scaleHighlight && isNoteInScale (note, scaleRoot, scaleMode))
            row = row.interpolatedWith (theme.getAccentColour(), 0.12f);

        g.setColour (row);
        g.fillRect (area.getX(), y, area.getWidth(), rowHeight);

        if (gridVisible)
        {
            g.setColour (lineColour.withAlpha ((note % 12 == 0 ? 0.35f : 0.12f) * gridOpacity));
            g.drawHorizontalLine ((int) std::floor (y + rowHeight), area.getX(), area.getRight());
        }
    }

    if (! gridVisible)
        return;

    const int firstBeat = juce::jmax (0, (int) std::floor (xToBeat (area.getX())));
    const int lastBeat = (int) std::ceil (xToBeat (area.getRight()));

    for (int beat = firstBeat; beat <= lastBeat; ++beat)
    {
        const float x = beatToX (beat);
        const bool bar = beat % 4 == 0;
        g.setColour (lineColour.withAlpha ((bar ? 0.5f : 0.2f) * gridOpacity));
        g.drawVerticalLine ((int) std::floor (x), area.getY(), area.getBottom());
    }
}

void PianoRollEditor::paintKeyboard (juce::Graphics& g, juce::Rectangle<float> area)
{
    const float rowHeight = getRowHeight();
    const auto accent = ThemeManager::getInstance().getAccentColour();
    const auto labelFont = getRegularFont (juce::jmin (10.0f, rowHeight));

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (juce::Rectangle<float> (0.0f, area.getY(), (float) keyboardWidth, area.getHeight()).toNearestInt());

    for (int note = 0; note < numNoteRows; ++note)
    {
        const float y = noteToY (note);
        if (y > area.getBottom() || y + rowHeight < area.getY())
            continue;

        const bool sounding = ((soundingKeysMask[(size_t) (note / 64)] >> (note % 64)) & 1u) != 0;
        auto key = isBlackKey (note) ? juce::Colour (0xff1e293b) : juce::Colour (0xffe2e8f0);
        if (sounding)
            key = accent;

        g.setColour (key);
        g.fillRect (0.0f, y, (float) keyboardWidth, rowHeight);
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.drawHorizontalLine ((int) std::floor (y + rowHeight), 0.0f, (float) keyboardWidth);

        if (note % 12 == 0 && rowHeight >= 8.0f)
        {
            g.setColour (juce::Colour (0xff334155));
            g.setFont (labelFont);
            g.drawText (getNoteName (note), juce::Rectangle<float> (2.0f, y, (float) keyboardWidth - 4.0f, rowHeight),
                        juce::Justification::centredRight, false);
        }
    }
}

void PianoRollEditor::paintNotes (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto noteColour = ThemeManager::getInstance().getNoteColour();
    const float rowHeight = getRowHeight();

    for (const auto& note : notes)
    {
        const float x0 = beatToX (note.startBeat);
        const float x1 = beatToX (note.startBeat + note.lengthBeats);
        if (x1 < area.getX() || x0 > area.getRight())
            continue;

        const float centreY = noteToY (note.noteNumber) + rowHeight * 0.5f;
        const float factor = note.lineWidth >= 0.0f ? note.lineWidth : noteWidthFactor;
        const float thickness = juce::jmax (2.0f, rowHeight * factor);
        const juce::Rectangle<float> body (x0, centreY - thickness * 0.5f, juce::jmax (1.0f, x1 - x0), thickness);

        auto colourA = note.customColour ? juce::Colour (note.colourA) : noteColour;
        auto colourB = note.customColour ? juce::Colour (note.colourB) : noteColour.darker (0.3f);
        if (note.ghosted)
        {
            colourA = colourA.withMultipliedAlpha (0.3f);
            colourB = colourB.withMultipliedAlpha (0.3f);
        }

        g.setGradientFill (juce::ColourGradient::vertical (colourA, body.getY(), colourB, body.getBottom()));
        g.fillRoundedRectangle (body, juce::jmin (4.0f, thickness * 0.5f));

        const bool selected = note.id == selectedNoteId || selectedNoteIds.count (note.id) != 0;
        if (selected)
        {
            g.setColour (juce::Colours::white.withAlpha (0.8f));
            g.drawRoundedRectangle (body, juce::jmin (4.0f, thickness * 0.5f), 1.0f);
        }

        if (note.pitchPoints.empty() || x1 - x0 < 1.0f)
            continue;

        // The pitch curve, sampled every two pixels across the note.
        juce::Path curve;
        const float width = x1 - x0;
        const int steps = juce::jlimit (2, 2000, (int) (width / 2.0f));
        for (int i = 0; i <= steps; ++i)
        {
            const double t = (double) i / (double) steps;
            const float x = x0 + (float) t * width;
            const float y = centreY - (float) evaluatePitchCurve (note.pitchPoints, t) * rowHeight;
            if (i == 0)
                curve.startNewSubPath (x, y);
            else
                curve.lineTo (x, y);
        }

        g.setColour (colourA.brighter (0.4f));
        g.strokePath (curve, juce::PathStrokeType (juce::jmax (1.5f, thickness * 0.5f)));

        const auto pointColour = note.customPointColour ? juce::Colour (note.pointColour) : colourA.brighter (0.6f);
        const float d = pitchPointSize;
        g.setColour (pointColour.withMultipliedAlpha (note.ghosted ? 0.3f : 1.0f));
        for (const auto& p : note.pitchPoints)
        {
            const float px = x0 + (float) p.time * width;
            const float py = centreY - (float) p.value * rowHeight;
            g.drawEllipse (px - d * 0.5f, py - d * 0.5f, d, d, 1.5f);
        }
    }
}

void PianoRollEditor::paintPlayhead (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (! isPlaying.load())
        return;

    const float x = beatToX (playheadBeat.load());
    if (x < area.getX() || x > area.getRight())
        return;

    g.setColour (juce::Colour (playheadColor).withMultipliedAlpha (playheadOpacity));
    g.fillRect (x - 1.0f, area.getY(), 2.0f, area.getHeight());
}

void PianoRollEditor::paintHint (juce::Graphics& g)
{
    if (! hintVisible || hintAlpha <= 0.0f)
        return;

    const auto area = getNoteAreaBounds();
    const juce::Rectangle<float> box (area.getCentreX() - 200.0f, area.getY() + 16.0f, 400.0f, 52.0f);

    g.setColour (juce::Colour (0xe00f172a).withMultipliedAlpha (hintAlpha));
    g.fillRoundedRectangle (box, 8.0f);
    g.setColour (juce::Colour (0xfffbbf24).withMultipliedAlpha (hintAlpha * 0.6f));
    g.drawRoundedRectangle (box, 8.0f, 1.0f);

    g.setColour (juce::Colours::white.withMultipliedAlpha (hintAlpha));
    g.setFont (getBoldFont (13.0f));
    g.drawText (hintTitle, box.withHeight (30.0f).translated (0.0f, 4.0f), juce::Justification::centred, true);
    g.setColour (juce::Colour (0xff94a3b8).withMultipliedAlpha (hintAlpha));
    g.setFont (getRegularFont (11.0f));
    g.drawText (hintSubtitle, box.withTrimmedTop (28.0f).withHeight (20.0f), juce::Justification::centred, true);
}
