#pragma once

// A looping host reports its position and its loop points as rounded numbers (Ardour to the
// nearest 1/1920 of a quarter note), so where it really goes back to its loop start can lie a few
// samples from where its numbers put the loop end: a block can end a hair before the loop end
// the numbers give while the host has already gone back, or start a hair past it while the host
// has not. Whether the host went back between two blocks is therefore told by how close this
// block's start lies to where the last one ended, allowing for the rounding on both sides of the
// loop, and not by the jump threshold (a loop can be shorter than that).
//
// Pure arithmetic; audio thread safe.

// Where a block of a looping host stands, in the frame of the block before it.
struct HostLoopPlacement
{
    double position = 0.0;       // quarter notes; the host's position, or where it stands in the loop
    bool beginsWithWrap = false; // the host went back to its loop start at the block's first sample
    bool meetsLastBlock = false; // the block goes on from the last one (with or without the wrap)
};

// How far (in quarter notes) a host's reported start may lie from where the last block ended, on
// either side of its loop, and still go on from it: the rounding of the position and of both loop
// points, and a sample or two for where the host's wrap falls in its block. Each time the last
// block went back to the loop start, the loop's rounded length put it further off.
double hostLoopRoundingBeats (double beatsPerSample, int wrapsInLastBlock) noexcept;

// The block the host reports at `reported`, right after a block that ended at `lastEnd` inside
// the loop [loopStart, loopEnd) (lastEnd at most loopEnd), with `tolerance` from
// hostLoopRoundingBeats:
// - it starts where the last block ended, give or take the rounding: it goes on from there, and
//   when the host says it stands at or past the loop end, it goes back at its first sample;
// - it starts at the loop start where the last block ended at the loop end (the host went back at
//   or just before the last block's end): it begins with the wrap;
// - it starts at the loop end where the last block already went back to the loop start (the
//   rounding put the loop end a hair early): it goes on in the loop, with no second wrap;
// - anywhere else the host moved its play head: the reported position, unplaced.
HostLoopPlacement placeHostLoopBlock (double reported, double lastEnd, double loopStart, double loopEnd,
                                      double tolerance) noexcept;
