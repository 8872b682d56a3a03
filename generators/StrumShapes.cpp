#include "generators/StrumShapes.h"

const std::vector<ShapePreset>& strumShapePresets()
{
    // The even spread and the two bent spreads share their curves with the ramp's rise shapes.
    static const std::vector<ShapePreset> presets { rampShapePresets()[0], rampShapePresets()[3],
                                                    rampShapePresets()[4] };
    return presets;
}

const std::array<TimeChip, 6> strumAmountChips { { { "1/32", 0.03125 },
                                                   { "1/16", 0.0625 },
                                                   { "1/8", 0.125 },
                                                   { "1/4", 0.25 },
                                                   { "1/2", 0.5 },
                                                   { "1", 1.0 } } };
