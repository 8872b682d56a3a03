#pragma once

#include "ui/ThemeManager.h"

#include <memory>

// Puts the process-wide theme back after a test that changes it.
struct ThemeRestorer
{
    ThemeRestorer() : saved (ThemeManager::getInstance().createXml()) {}
    ~ThemeRestorer() { ThemeManager::getInstance().restoreFromXml (*saved); }

    std::unique_ptr<juce::XmlElement> saved;
};
