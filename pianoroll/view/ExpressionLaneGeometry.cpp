/*
 * Turns the lane state and a per-frame view into rectangles, and converts between pixels and
 * beats, note times, curve values and velocities. Vertical layout builds upward from the bottom
 * edge: strip height gives the strip top, from which the header, content and tab bar rectangles
 * follow. The value and velocity mappings then work inside the content rectangle, and the velocity
 * handle test uses the same mapping that places a stem head. Nothing here keeps state, so results
 * hold only for the view and lane state passed in.
 */
#include "pianoroll/view/ExpressionLaneGeometry.h"

#include "engine/NoteStore.h"
#include "pianoroll/view/PianoRollGeometry.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

//==============================================================================
float ExpressionLaneView::beatToX (double beat) const noexcept
{
    return beatToXFor (beat, pixelsPerBeat, scrollBeat);
}

// Pass a real note id: with no focused note selectedNoteId is -1, so -1 itself would count as
// selected.
bool ExpressionLaneView::isSelected (int id) const noexcept
{
    return id == selectedNoteId || (selectedNoteIds != nullptr && selectedNoteIds->count (id) > 0);
}

bool ExpressionLaneView::hasSelection() const noexcept
{
    return selectedNoteId >= 0 || (selectedNoteIds != nullptr && ! selectedNoteIds->empty());
}

SharedNote ExpressionLaneView::focusedNote() const
{
    return selectedNoteId >= 0 ? findNote (selectedNoteId) : nullptr;
}

SharedNote ExpressionLaneView::findNote (int id) const
{
    if (store != nullptr)
        return store->findNote (id);

    // The pointer made here owns nothing: it aliases an empty SharedNote, so it dangles once the
    // storage behind `notes` goes away.
    for (const auto& n : notes)
        if (n.id == id)
            return SharedNote (SharedNote(), &n);

    return nullptr;
}

double ExpressionLaneView::snapBeatToGrid (double beat) const noexcept
{
    return snapBeatToSteps (beat, gridStepsPerBeat (pixelsPerBeat, tripletGrid));
}

//==============================================================================
namespace ExpressionLane
{
// With laneHeight 200 the strip is 234 high, or 252 on a curve kind, whose header row is added on
// top of laneHeight instead of being taken from it.
int stripHeight (const ExpressionLaneState& s) noexcept
{
    if (! s.laneExpanded)
        return (int) tabBarHeight;

    return s.laneHeight + (int) tabBarHeight + (s.isCurveKind() ? (int) headerRowHeight : 0);
}

float stripTop (const ExpressionLaneState& s, int height) noexcept
{
    return (float) (height - stripHeight (s));
}

juce::Rectangle<float> headerBounds (const ExpressionLaneState& s, int width, int height) noexcept
{
    return { leftEdge, stripTop (s, height) + tabBarHeight, (float) width - leftEdge, headerRowHeight };
}

// In a roll 600 high with laneHeight 200 on a curve kind, the strip starts at 348, the header at
// 382 and the content at 400, ending exactly at the bottom. The collapsed state is not checked:
// the rectangle then starts at or below the bottom edge, so the hit tests look at laneExpanded
// first.
juce::Rectangle<float> contentBounds (const ExpressionLaneState& s, int width, int height) noexcept
{
    const float y = stripTop (s, height) + tabBarHeight + (s.isCurveKind() ? headerRowHeight : 0.0f);
    return { leftEdge, y, (float) width - leftEdge, (float) s.laneHeight };
}

double yToValue (float y, juce::Rectangle<float> r) noexcept
{
    const double h = r.getHeight();
    if (h <= 0.0)
        return 0.0;
    // In a content 110 px high, the bottom 10 px all clamp to 0, 10 px up is exactly 0 and the top
    // edge is 1. This leaves room to grab a point at value 0.
    const double v = (((double) r.getBottom() - (double) y) / h) * 1.1 - 0.1;
    return juce::jlimit (0.0, 1.0, v);
}

float valueToY (double value, juce::Rectangle<float> r) noexcept
{
    // Inverse of yToValue for values from 0 to 1, so both must keep the same 1.1 and 0.1. Value 0
    // lands 10 px above the bottom of a 110 px content.
    const double f = juce::jlimit (0.0, 1.0, (value + 0.1) / 1.1);
    return (float) ((double) r.getBottom() - f * (double) r.getHeight());
}

int yToVelocity (float y, juce::Rectangle<float> r) noexcept
{
    const double h = r.getHeight();
    if (h <= 0.0)
        return 1;
    // The bottom edge is 1 and the top 127, with 126 steps between; half height gives 0.5 * 126 +
    // 1 = 64. Positions outside the rectangle clamp to the nearer end.
    const double v = std::round ((((double) r.getBottom() - (double) y) / h) * 126.0 + 1.0);
    return (int) juce::jlimit (1.0, 127.0, v);
}

float velocityToY (double velocity, juce::Rectangle<float> r) noexcept
{
    return (float) ((double) r.getBottom() - ((velocity - 1.0) / 126.0) * (double) r.getHeight());
}

double valueSnapStep (float contentHeight) noexcept
{
    if (contentHeight >= 300.0f) return 0.05;
    if (contentHeight >= 180.0f) return 0.1;
    return 0.25;
}

TabBarLayout layoutTabBar (const ExpressionLaneState& s, int width, int height) noexcept
{
    TabBarLayout l;
    const float w = (float) width;
    l.top = stripTop (s, height);
    const float top = l.top;
    const float topInt = (float) (int) top;

    l.bar = { 0.0f, top, w, tabBarHeight };
    l.label = { 8.0f, topInt, 80.0f, tabBarHeight };
    l.arrow = { 80.0f, topInt, 20.0f, tabBarHeight };

    for (int i = 0; i < 4; ++i)
    {
        const float x = controlsStartX + 84.0f * (float) i;
        l.tabs[(size_t) i] = { x, top + 6.0f, 80.0f, 22.0f };
        l.tabHits[(size_t) i] = { x, top + 7.0f, 80.0f, 20.0f };
    }

    // The fourth tab ends at 436, so these two stay clear of it at fixed positions, while snap
    // follows the right edge.
    l.strike = { 448.0f, top + 7.0f, 52.0f, 20.0f };
    l.release = { 504.0f, top + 7.0f, 52.0f, 20.0f };
    l.snap = { w - 52.0f, top + 7.0f, 44.0f, 20.0f };
    l.strikeHit = l.strike;
    l.releaseHit = l.release;
    l.snapHit = l.snap;
    return l;
}

bool containsInclusive (juce::Rectangle<float> r, juce::Point<float> p) noexcept
{
    return p.x >= r.getX() && p.x <= r.getRight() && p.y >= r.getY() && p.y <= r.getBottom();
}

int laneVelocityOf (const ExpressionLaneState& s, const NoteData& n) noexcept
{
    return s.velocityLaneMode == ExpressionLaneState::release ? n.releaseVelocity : n.velocity;
}

int findLaneNoteAtX (const ExpressionLaneState& s, const ExpressionLaneView& v, float x)
{
    if (! s.laneExpanded || v.notes.empty())
        return -1;

    // Only a non-empty selection set turns the filter on; a focused note alone does not. Once on,
    // the focused note passes too, through isSelected.
    const bool filtered = v.selectedNoteIds != nullptr && ! v.selectedNoteIds->empty();

    for (const auto& n : v.notes)
    {
        if (n.ghosted)
            continue;
        if (filtered && ! v.isSelected (n.id))
            continue;
        // The first match wins, not the nearest: with starts at 100 and 108 px, x = 107 yields
        // whichever comes first in the store.
        if (std::abs (v.beatToX (n.startBeat) - x) < 10.0f)
            return n.id;
    }
    return -1;
}

int hitTestVelocityHandle (const ExpressionLaneState& s, const ExpressionLaneView& v, float x, float y)
{
    if (! s.laneExpanded || v.notes.empty())
        return -1;

    const auto r = contentBounds (s, v.width, v.height);
    if (x < leftEdge || x >= (float) v.width || y < r.getY() || y >= r.getY() + (float) s.laneHeight)
        return -1;

    auto visible = [&] (const NoteData& n, float& sx)
    {
        if (n.ghosted)
            return false;
        sx = v.beatToX (n.startBeat);
        return sx >= leftEdge && sx <= (float) v.width;
    };

    // Selected notes go first so that one hidden in a chord or beneath a neighbour's stem can
    // still be grabbed.
    for (const auto& n : v.notes)
    {
        float sx = 0.0f;
        if (! visible (n, sx) || ! v.isSelected (n.id))
            continue;
        const float hy = velocityToY (laneVelocityOf (s, n), r);
        if (std::abs (x - sx) < 12.0f && std::abs (y - hy) < 16.0f)
            return n.id;
    }

    std::unordered_set<double> startsMet;
    for (const auto& n : v.notes)
    {
        float sx = 0.0f;
        if (! visible (n, sx))
            continue;
        // Notes sharing a start beat share a stem position, so the first in store order stands for
        // them. Ghosted and off-screen notes are skipped before the insert and so never claim the
        // beat. Beats are compared exactly.
        const bool firstOnItsBeat = startsMet.insert (n.startBeat).second;
        if (! firstOnItsBeat && ! v.isSelected (n.id))
            continue;

        const float hy = velocityToY (laneVelocityOf (s, n), r);
        if (std::abs (x - sx) < 8.0f && std::abs (y - hy) < 12.0f)
            return n.id;
    }
    return -1;
}

NoteSpan noteSpan (const ExpressionLaneView& v, const NoteData& n) noexcept
{
    return { v.beatToX (n.startBeat), v.beatToX (n.startBeat + n.lengthBeats) };
}

juce::Point<float> pointCentre (const NoteSpan& span, const PitchPoint& p, juce::Rectangle<float> content) noexcept
{
    return { span.startX + span.width() * (float) p.time, valueToY (p.value, content) };
}

double noteTimeAtX (const NoteSpan& span, float x, float minWidth) noexcept
{
    const float w = span.width();
    // Written as a negated comparison so that a NaN width also returns here; with minWidth at 0 or
    // more it also rules out dividing by zero.
    if (! (w > minWidth))
        return 0.0;
    return juce::jlimit (0.0, 1.0, (double) (x - span.startX) / (double) w);
}

double snapNoteTime (const ExpressionLaneView& v, const NoteData& n, double t) noexcept
{
    if (! (n.lengthBeats > 0.0))
        return juce::jlimit (0.0, 1.0, t);
    // Snapping happens on the timeline's grid, not relative to the note's start. With quarter-beat
    // steps, a note at 1.25 lasting 2 beats and t = 0.3 gives beat 1.85, snapped to 1.75, so 0.25.
    // The clamp matters when the nearest grid line lies outside the note.
    const double beat = v.snapBeatToGrid (n.startBeat + t * n.lengthBeats);
    return juce::jlimit (0.0, 1.0, (beat - n.startBeat) / n.lengthBeats);
}
} // namespace ExpressionLane

double timelineLengthBeatsFor (NoteSequence notes, bool loopEndManual, double loopEndBeat,
                               bool transportPlaying, bool recording, double recordingLength) noexcept
{
    // Zero means no recording is running, so a leftover recordingLength has no effect once the
    // transport or the recording stops.
    const double recorded = (transportPlaying && recording) ? recordingLength : 0.0;
    return timelineLengthFor (loopEndManual, loopEndBeat, recorded, notes);
}
