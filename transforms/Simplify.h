#pragma once

#include "engine/NoteStore.h"

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

// The three simplify commands' side of a curve reduction: what each one saves when it opens,
// how many points its previews ask for, and writing a preview or the saved curves back. The
// reductions themselves are generators/CurveSimplify.h.

struct SimplifyScope
{
    enum class Kind { pitch, expression, points };
    Kind kind = Kind::pitch;
    std::map<int, PointList> originals; // the curves as they were at opening, by note id
    ExpressionKind lane = ExpressionKind::pressure;
    int noteCount = 0, totalPoints = 0, maxPoints = 0;
    // The point command: its note, the sorted selected indices and their ends.
    int noteId = -1;
    std::vector<int> indices;
    int firstIndex = -1, lastIndex = -1;
};

// The point count the first preview asks for at opening: half the largest curve, at least 2.
int firstSimplifyTarget (int maxPoints) noexcept;

// Whole pitch curves of the selected notes that have points; nothing when none has three or more.
std::optional<SimplifyScope> simplifyPitchScope (const NoteList& notes, const std::set<int>& selectedIds);

// One expression curve (`laneKind` 1 pressure, 2 slide, 3 pan) of the selected notes and of the
// focused note, each with three or more points; nothing for the velocity lane or no such curve.
std::optional<SimplifyScope> simplifyExpressionScope (const NoteList& notes, const std::set<int>& selectedIds,
                                                      int focusedNoteId, int laneKind);

// The stretch of `noteId`'s pitch curve between its first and last selected point; nothing for
// fewer than three selected points on it or a note without points.
std::optional<SimplifyScope> simplifyPointsScope (const NoteList& notes, int noteId,
                                                  const std::set<std::pair<int, int>>& points);

// The notes of the scope among `notes` with their curve reduced to `count` points, each from
// the curve the note has; a note the reduction leaves as it is, and the point command's note when
// its curve no longer has the selected points, are left out. Pure.
NoteList simplifiedNotes (const NoteList& notes, const SimplifyScope& scope, int count);
