#pragma once

#include "engine/NoteData.h"

#include <utility>
#include <vector>

// The notes the rhythm gate lets through of one source note: one per span (start, end) in beats,
// with the source's number, velocity and colours and otherwise a plain note (release velocity 64,
// audible, no LFO regions, not chopped, expression curves left for the store's defaults). A source
// with a pitch curve or pitch LFO regions gives each span longer than 0.001 of the note a
// resampled curve: max(4, trunc(64 x its share of the note)) + 1 points without handles, its
// LFO regions included. Ids are left for the store. Pure.
NoteList gatedNotes (const NoteData& source, const std::vector<std::pair<double, double>>& spans);
