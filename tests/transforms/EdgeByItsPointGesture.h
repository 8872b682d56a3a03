#pragma once

#include "tests/transforms/WhatPlays.h"

// The pencil's edge move by the pitch curve's first or last point, Alt and Ctrl held so the point
// goes where the pointer goes, for the tests of what a lane part's cut end keeps through it.
namespace edgegesture
{
using namespace entrypoints;

constexpr double laneTolerance = 1.0e-6;

// A piece of a cut whose edge is moved out past the part's cut end, then in through its other end.
struct OutThenIn
{
    const char* name;
    Curve curve;
    bool rightPiece; // its start moved out, then its end in; else the left piece's end out, then its start in
    double outTo, inTo;
};

inline double beatOf (const NoteData& n, double t) { return n.startBeat + t * n.lengthBeats; }

// The edge moved by the pitch curve's first (`start`) or last point to `toBeat`.
inline void moveEdgeByItsPoint (EntryWorld& w, int id, bool start, double toBeat)
{
    focus (w, id, ExpressionLaneState::pressure);
    const auto note = stored (w, id);
    const auto& point = start ? note.pitchPoints.front() : note.pitchPoints.back();
    const auto from = pitchPointPlace (w, note, point);
    leftDrag (w, from, { from.x + pixelsFor (w, toBeat - beatOf (note, point.time)), from.y }, altHeld | ctrlHeld, 3);
}
} // namespace edgegesture
