#pragma once

#include "generators/RampShapes.h"

// The strum timing curve's three shapes (even spread, late spread, early spread); the curve is
// read as a delay fraction of value + 1.
const std::vector<ShapePreset>& strumShapePresets();

// The strum amount chips ("1/32" .. "1") with their values in beats.
extern const std::array<TimeChip, 6> strumAmountChips;

// 0 Up, 1 Down, 2 Random; 0 Maintain (note ends stay), 1 Extend (note lengths stay).
enum StrumDirection { strumUp = 0, strumDown = 1, strumRandom = 2 };
enum StrumEndMode { strumMaintain = 0, strumExtend = 1 };
