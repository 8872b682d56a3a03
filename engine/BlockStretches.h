#pragma once

#include <array>
#include <optional>

// A host that loops goes back to its loop start at its loop end, and it may do so inside a block:
// such a host hands over one block that runs past the loop end and places the next one at the
// loop start plus that overshoot. The part of the block past the loop end is then the loop's
// start. A block so falls into stretches that each play the pattern on without a break, each
// after the first beginning where the host went back.
//
// Pure arithmetic on the block's place; audio thread safe (nothing allocates).

// The host's loop as a block sees it.
struct HostLoopInBlock
{
    double toEnd = 0.0;       // beats from the block's start to the loop end
    double restartBeat = 0.0; // the pattern beat of the loop start
    double length = 0.0;      // the loop's length in beats
    // The pattern beat of the loop end, as the notes there have it: a stretch that ends where the
    // host goes back ends exactly there, so a note at the loop end never falls inside it.
    double endBeat = 0.0;
};

// One stretch of a block: the pattern from startBeat on, over samples
// [firstSample, firstSample + samples) of the block.
struct BlockStretch
{
    double startBeat = 0.0;
    double beats = 0.0;
    double endBeat = 0.0;   // startBeat + beats; the loop end itself where the host goes back
    int firstSample = 0;
    int samples = 0;
    bool afterWrap = false; // begins where the host went back to its loop start
};

struct BlockStretches
{
    // A loop so short that a block holds more passes than this plays only these; the rest of the
    // block is left out.
    static constexpr int capacity = 16;

    std::array<BlockStretch, capacity> items {};
    int count = 0;

    const BlockStretch* begin() const noexcept { return items.data(); }
    const BlockStretch* end() const noexcept { return items.data() + count; }

    // Whether any sample of the block plays the pattern.
    bool anyPlayed() const noexcept;
};

// The stretches of a block that starts at startBeat and lasts blockBeats over numSamples samples,
// with the host's loop when it loops and the block began before its loop end. Without one, or
// when the loop end lies at or past the block's end, the block is one stretch. The host goes back
// at the first sample that lies at or past the loop end.
BlockStretches stretchesOfBlock (double startBeat, double blockBeats, int numSamples,
                                 const std::optional<HostLoopInBlock>& loop) noexcept;
