#pragma once

#include "engine/NoteSequence.h"
#include "pianoroll/view/RollState.h"

// How the view moves on each paint while it follows the transport: the playhead centred, the
// camera path or a note's pitch followed vertically, and an optional shake about the row the
// follow gives (never adding up from paint to paint). Without following (or while stopped) the
// horizontal scroll is only kept inside the timeline.
struct FollowSettings
{
    float smoothing = 0.5f;  // note follow: 0 jumps, 1 moves 2 % of the way per paint
    float shakeAmount = 0.0f;
    double nowSeconds = 0.0; // the shake's time
};

void applyFollowMotion (RollView& view, const RollTransport& transport, NoteSequence notes,
                        const FollowSettings& settings);

// The shake offsets (rows, beats) at a time, for an amount 0..1.
std::pair<float, float> cameraShakeAt (float amount, double seconds) noexcept;
