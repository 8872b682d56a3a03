/*
 * Decides what a press of space does and runs the count-in that may follow. handleSpaceKey tries
 * the stamp tool first, then the output check, the count-in, the hand-over to the host and last
 * the roll's own playback; an early return ends the press. Hints, repaints and timer requests go
 * back in SpaceKeyResult for the caller to act on. A started count-in lives in CountInState, which
 * countInTick advances from the timer until it fires one of the hooks.
 */
#include "pianoroll/interaction/SpaceKey.h"

#include <algorithm>
#include <cmath>

namespace
{
// The piano roll's tool numbers.
constexpr int stampTool = 5, performTool = 6;
constexpr double repeatGuardMs = 200.0;
constexpr int countInBeatClicks = 3;

// Starts the held preview and leaves the transport alone. A repeat while the preview sounds does
// nothing, so holding the keys does not restart the chord.
SpaceKeyResult shiftSpacePreview (StampPreviewState& stamp, const StampPreviewSettings& settings,
                                  const StampPreviewView& view, PianoRollProcessorLink& link, double nowMs,
                                  juce::Random& random)
{
    SpaceKeyResult result;
    if (stamp.chordPreviewActive)
        return result;

    // startStampPreview appends to the note lists without clearing them, so a play-along must be
    // released first.
    if (stamp.playAlong || ! stamp.previewNotes.empty())
    {
        stopStampSound (stamp, link);
        stamp.playAlong = stamp.playAlongSounding = false;
    }

    result.startTimerMs = startStampPreview (stamp, settings, view, link, nowMs, random, true);
    return result;
}

// The stamp tap; false when the press ends here.
bool stampTap (StampPreviewState& stamp, PianoRollProcessorLink& link, double nowMs, SpaceKeyResult& result)
{
    // While space is held, repeats end here: the hold is pending at first, and later the preview
    // is active.
    if (stamp.chordPreviewActive || stamp.spaceHoldPending)
        return false;

    if (nowMs - stamp.lastStampSpaceMs < repeatGuardMs)
        return false; // key repeat: not even the transport
    stamp.lastStampSpaceMs = nowMs;

    // Arms the play-along without a sound; stampPreviewTick sounds the chord once the position
    // enters its range. spaceDownMs starts the clock that tells a hold from a tap.
    if (! stamp.playAlong && ! stamp.chordPreviewActive && stamp.previewNotes.empty())
    {
        stamp.playAlong = true;
        stamp.playAlongSounding = false;
        stamp.spaceHoldPending = true;
        stamp.spaceDownMs = nowMs;
        result.startTimerMs = 33;
    }
    else
    {
        stopStampTap (stamp, link);
    }
    return true;
}
} // namespace

double spaceKeyStartBeat (const SpaceKeyView& view) noexcept
{
    // A loop of 8 to 16 with a follow offset of 2 gives 6; a marker at 1 with the same offset
    // gives 0.
    double start = (view.loopRangeActive && view.loopRangeEnd > view.loopRangeStart) ? view.loopRangeStart
                                                                                       : view.playStartMarker;
    if (view.followMode != 0 && view.followOffsetBeats > 0.0)
        start = std::max (0.0, start - view.followOffsetBeats);
    return start;
}

SpaceKeyResult handleSpaceKey (const juce::KeyPress& key, const SpaceKeyView& view, CountInState& countIn,
                               StampPreviewState& stamp, const StampPreviewSettings& settings,
                               const StampPreviewView& stampView, PianoRollProcessorLink* link,
                               const SpaceKeyHooks& hooks, double nowMs, juce::Random& random)
{
    SpaceKeyResult result;
    const bool stampWithProcessor = view.currentTool == stampTool && link != nullptr;

    if (stampWithProcessor && key.getModifiers().isShiftDown())
        return shiftSpacePreview (stamp, settings, stampView, *link, nowMs, random);

    // A tap that goes on leaves its timer request in `result`, which the returns below pass on.
    if (stampWithProcessor && ! stampTap (stamp, *link, nowMs, result))
        return result;

    if (link != nullptr && ! link->isOutputEnabled())
    {
        result.hint = SpaceKeyResult::Hint::outputDisabled;
        return result;
    }

    const bool hostPlaying = link != nullptr && link->isHostPlaying();
    const bool wantsCountIn = view.currentTool == performTool || (link != nullptr && link->isRecordArmed());

    if (wantsCountIn && ! view.rollPlaying && link != nullptr)
    {
        result.repaint = true;
        // A second press during the count-in cancels it, and nothing plays.
        if (countIn.active)
        {
            countIn.active = false;
            countIn.remaining = 0;
            countIn.viaDaw = false;
            return result;
        }

        if (! view.spaceBarDAW && hostPlaying)
        {
            result.repaint = false;
            result.hint = SpaceKeyResult::Hint::pauseDaw;
            return result;
        }

        // A tempo of zero or less counts as 120, which gives 500 ms a beat.
        const double bpm = link->getBpm() > 0.0 ? link->getBpm() : 120.0;
        countIn.intervalMs = 60000.0 / bpm;
        countIn.active = true;
        countIn.viaDaw = view.spaceBarDAW;
        // Fixed at the press, so moving the marker during the count-in does not change where
        // playback starts.
        countIn.startBeat = spaceKeyStartBeat (view);
        link->playBarClick();
        countIn.nextTickMs = nowMs + std::floor (countIn.intervalMs);
        // At 120 bpm the clicks fall at about 0, 500, 1000 and 1500 ms, and playback starts near
        // 2000.
        countIn.remaining = countInBeatClicks;
        result.startTimerMs = 33;
        return result;
    }

    if (view.spaceBarDAW)
    {
        if (hooks.forwardToHost)
            hooks.forwardToHost();
        return result;
    }

    if (hostPlaying)
    {
        result.hint = SpaceKeyResult::Hint::pauseDaw;
        return result;
    }

    if (hooks.playFromBeat)
        hooks.playFromBeat (spaceKeyStartBeat (view));
    return result;
}

bool countInTick (CountInState& countIn, PianoRollProcessorLink* link, double nowMs, const SpaceKeyHooks& hooks)
{
    if (! countIn.active)
        return false;

    if (link == nullptr)
    {
        // Nothing can click: end rather than keep the timer waiting for ever.
        countIn.active = false;
        countIn.remaining = 0;
        countIn.viaDaw = false;
        return true;
    }

    if (nowMs < countIn.nextTickMs)
        return false;

    // With no clicks left, this due tick is the downbeat. The count-in is already marked ended
    // when a hook runs.
    if (countIn.remaining < 1)
    {
        countIn.active = false;
        if (countIn.viaDaw)
        {
            countIn.viaDaw = false;
            if (hooks.forwardToHost)
                hooks.forwardToHost();
        }
        else if (hooks.playFromBeat)
        {
            hooks.playFromBeat (countIn.startBeat);
        }
        return true;
    }

    link->playBeatClick();
    countIn.remaining -= 1;
    // Counted from this tick, not from the planned time, so a late timer delays the next click and
    // does not bunch them.
    countIn.nextTickMs = nowMs + std::floor (countIn.intervalMs);
    return true;
}
