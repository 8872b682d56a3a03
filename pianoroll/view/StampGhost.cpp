/*
 * Works out the chord the stamp tool would place at the pointer and draws it as translucent notes
 * with a text label. ghostFor builds the ghost anew at each paint and nothing is kept in between:
 * root, start and length come from the held drag or else from the pointer, and stampPlacementOf
 * turns the panel's settings into what stampChordNotes takes. labelBounds measures the finished
 * texts, so it can only run once the ghost exists.
 */
#include "pianoroll/view/StampGhost.h"

#include "generators/JustTuning.h"
#include "generators/StampChords.h"

namespace
{
const juce::Colour green (0xff22c55e), amber (0xfff59e0b);

// Both fonts serve labelBounds, which measures the texts, and paint, which draws them, so a size
// changed here keeps the box and its text in step.
juce::Font hintFont()
{
    return juce::Font (10.0f);
}

juce::Font descriptionFont()
{
    return juce::Font (13.0f);
}

} // namespace

StampPlacementSettings stampPlacementOf (const StampPanelSettings& s)
{
    StampPlacementSettings p;
    p.intervals = stampChordAt (s.stampFamily, s.stampChordIndex).intervals;
    p.inversion = s.stampInversion;
    p.bass = s.stampBass;
    p.arpEnabled = s.stampArpEnabled;
    // The rate is the only index limited in this function, and its range of 0 to 6 is wider than
    // the 2 to 5 that the panel's boxes set.
    p.arpRateIndex = juce::jlimit (0, 6, s.stampArpRateIndex);
    p.arpTiming = s.stampArpTiming;
    p.arpPattern = s.stampArpPattern;
    p.arpGate = s.stampArpGate;
    p.includeBassInArp = s.stampIncludeBassInArp;
    return p;
}

namespace StampGhostPainter
{
std::optional<StampGhost> ghostFor (const StampGhostView& v)
{
    if (! v.stampToolCurrent || v.editingNote || v.hoverX < 40.0f || v.hoverY < 70.0f || ! v.snappedBeatAt || ! v.yToNote)
        return std::nullopt;

    StampGhost ghost;
    if (v.dragging)
    {
        ghost.root = v.dragRootNote;
        ghost.startBeat = v.dragStartBeat;
        // Only the end follows the pointer: a press at beat 4.0 with the pointer snapped to 6.5
        // gives 2.5 beats. A pointer at or left of the start gives zero or less, which the 0.2
        // limit below replaces with the stamp length.
        ghost.lengthBeats = std::max (0.0, v.snappedBeatAt (v.hoverX)) - ghost.startBeat;
        if (ghost.lengthBeats < 0.2)
            ghost.lengthBeats = v.stampLength;
    }
    else
    {
        ghost.root = v.yToNote (v.hoverY);
        ghost.startBeat = std::max (0.0, v.snappedBeatAt (v.hoverX));
        ghost.lengthBeats = v.stampLength;
    }

    const auto& s = v.settings;
    ghost.notes = stampChordNotes (stampPlacementOf (s), ghost.root, ghost.startBeat, ghost.lengthBeats, v.snapNoteToScale);

    ghost.hint = v.dragging ? "Release to place | drag to set length"
                            : "Scroll: Chord | Ctrl+Scroll: Family | Shift+Scroll: Inversion";
    ghost.prefix = juce::String (stampFamilyName (s.stampFamily)) + juce::String::fromUTF8 (" \xe2\x80\xba ");
    // The integer division gives the octave: note 60 is in octave 4 and note 59 in octave 3.
    ghost.description = pitchClassName (ghost.root) + juce::String (ghost.root / 12 - 1) + " "
                        + stampChordAt (s.stampFamily, s.stampChordIndex).name;
    if (s.stampInversion > 0)
        ghost.description << " (" << stampInversionName (s.stampInversion) << ")";
    ghost.description << " | " << juce::String (ghost.lengthBeats, 2) << "b";
    return ghost;
}

juce::Rectangle<float> labelBounds (const StampGhost& ghost, const StampGhostView& v)
{
    const float w = std::max ({ descriptionFont().getStringWidthFloat (ghost.description) + 16.0f,
                                hintFont().getStringWidthFloat (ghost.prefix + ghost.description) + 16.0f,
                                hintFont().getStringWidthFloat (ghost.hint) + 16.0f });
    float x = v.hoverX + 18.0f;
    // For a 200 px box in a view 1000 px wide, a pointer at 900 would put the right edge at 1118,
    // so the box starts at 692 instead.
    if (x + w > v.componentWidth)
        x = v.hoverX - w - 8.0f;
    // The box is 42 px high, so this leaves 4 px above the pointer. With the pointer at 100 the
    // top would be 54, which is above the limit of 70, so the box goes to 120.
    float y = v.hoverY - 46.0f;
    if (y < 70.0f)
        y = v.hoverY + 20.0f;
    return { x, y, w, 42.0f };
}

void paint (juce::Graphics& g, const StampGhostView& v)
{
    const auto ghost = ghostFor (v);
    if (! ghost)
        return;

    // The clip lasts until the function returns, so the label is cut at the note area's edge just
    // as the notes are.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (v.noteArea.getSmallestIntegerContainer());

    const float fillAlpha = v.dragging ? 0.35f : 0.25f;
    const auto left = v.noteArea.getX();
    for (const auto& n : ghost->notes)
    {
        const auto colour = n.role == StampNote::Role::arpeggio ? green : n.role == StampNote::Role::bass ? amber : v.accent;
        const juce::Rectangle<float> r (left + (float) ((n.startBeat - v.scrollBeat) * v.pixelsPerBeat),
                                        v.noteToY ? v.noteToY (n.noteNumber) : 0.0f,
                                        (float) (v.pixelsPerBeat * n.lengthBeats), v.rowHeight);
        g.setColour (colour.withAlpha (fillAlpha));
        g.fillRoundedRectangle (r, 2.0f);
        g.setColour (colour.withAlpha ((juce::uint8) 128));
        g.drawRoundedRectangle (r, 2.0f, 1.0f);
    }

    const auto box = labelBounds (*ghost, v);
    g.setColour (juce::Colour (0xee0f172a));
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (v.accent.withAlpha ((juce::uint8) 128));
    g.drawRoundedRectangle (box, 5.0f, 0.5f);

    g.setFont (hintFont());
    g.setColour (juce::Colour (0xff94a3b8));
    g.drawText (ghost->hint, juce::Rectangle<int> ((int) (box.getX() + 4.0f), (int) box.getY() + 2, (int) (box.getWidth() - 8.0f), 16),
                juce::Justification::centred, true);

    const float prefixWidth = hintFont().getStringWidthFloat (ghost->prefix);
    g.setColour (v.accent.withAlpha ((juce::uint8) 153));
    g.drawText (ghost->prefix, juce::Rectangle<int> ((int) (box.getX() + 7.0f), (int) (box.getY() + 20.0f), (int) prefixWidth, 18),
                juce::Justification::centredLeft, true);

    g.setFont (descriptionFont());
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 242));
    g.drawText (ghost->description,
                juce::Rectangle<int> ((int) (box.getX() + 7.0f + prefixWidth), (int) (box.getY() + 19.0f),
                                      (int) (box.getWidth() - 14.0f - prefixWidth), 18),
                juce::Justification::centredLeft, true);
}
} // namespace StampGhostPainter
