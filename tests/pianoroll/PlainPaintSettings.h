#pragma once

#include "settings/AppSettings.h"

// For as long as it lives, the shared settings that change what a roll paints are plain: no
// quick-start card, ghosts shown while playing, a fixed timeline, no camera shake. What they were
// comes back when it goes.
class PlainPaintSettings
{
public:
    PlainPaintSettings()
    {
        auto& settings = AppSettings::getInstance();
        settings.showQuickStartOnOpen = false;
        settings.hideGhostsDuringPlayback = false;
        settings.autoExpandTimeline = false;
        settings.cameraShakeAmount = 0.0f;
    }

    ~PlainPaintSettings()
    {
        auto& settings = AppSettings::getInstance();
        settings.showQuickStartOnOpen = saved.quickStart;
        settings.hideGhostsDuringPlayback = saved.hideGhosts;
        settings.autoExpandTimeline = saved.autoExpand;
        settings.cameraShakeAmount = saved.shake;
    }

    PlainPaintSettings (const PlainPaintSettings&) = delete;
    PlainPaintSettings& operator= (const PlainPaintSettings&) = delete;

private:
    struct Saved
    {
        bool quickStart, hideGhosts, autoExpand;
        float shake;
    };
    const Saved saved { AppSettings::getInstance().showQuickStartOnOpen, AppSettings::getInstance().hideGhostsDuringPlayback,
                        AppSettings::getInstance().autoExpandTimeline, AppSettings::getInstance().cameraShakeAmount };
};
