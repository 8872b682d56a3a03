#pragma once

#include "engine/Processor.h"

// Changes the processor's view state the way the editor does: read whole, change, hand back.
template <typename Change>
void editViewState (KestreluneAudioProcessor& processor, Change&& change)
{
    auto state = processor.getViewState();
    change (state);
    processor.setViewState (state);
}
