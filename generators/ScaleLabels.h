#pragma once

#include <array>

// The scale highlight's buttons, in the order of the piano roll's scale table: full name and
// the short label shown.
struct ScaleButtonLabel
{
    const char* name;
    const char* label;
};
extern const std::array<ScaleButtonLabel, 12> scaleButtonLabels;
