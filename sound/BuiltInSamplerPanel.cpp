#include "sound/BuiltInSamplerPanel.h"

#include "ui/Fonts.h"
#include "ui/ThemeManager.h"
#include "sound/BuiltInSamplerEngine.h"

BuiltInSamplerPanel::BuiltInSamplerPanel()
{
    synthTabButton.onClick = [this] { if (onSwitchToSynth) onSwitchToSynth(); };
    closeButton.onClick = [this] { if (onClose) onClose(); };
    addAndMakeVisible (synthTabButton);
    addAndMakeVisible (closeButton);

    setWantsKeyboardFocus (true);
    startTimer (50);
}

BuiltInSamplerPanel::~BuiltInSamplerPanel()
{
    stopTimer();
}

void BuiltInSamplerPanel::setEngine (BuiltInSamplerEngine& newEngine)
{
    engine = &newEngine;
    shownSampleRate = engine->getSampleRate();
    repaint();
}

void BuiltInSamplerPanel::timerCallback()
{
    if (engine == nullptr || ! isShowing())
        return;

    const double rate = engine->getSampleRate();
    if (rate != shownSampleRate)
    {
        shownSampleRate = rate;
        repaint();
    }
}

void BuiltInSamplerPanel::paint (juce::Graphics& g)
{
    const auto& theme = ThemeManager::getInstance();
    g.fillAll (theme.getPanelColour());
    g.setColour (theme.getBorderColour());
    g.drawRect (getLocalBounds(), 1);

    if (engine == nullptr)
        return;

    g.setColour (theme.getTextColour());
    g.setFont (getBoldFont (16.0f));
    g.drawText ("Kestrelune Sampler", 12, 8, 240, 24, juce::Justification::centredLeft, true);

    // The sample area: what the engine will play once a sample is loaded.
    const auto area = getLocalBounds().reduced (12).withTrimmedTop (40).toFloat();
    g.setColour (theme.getRecessedColour());
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (theme.getDimTextColour());
    g.setFont (getRegularFont (13.0f));
    g.drawText ("No sample loaded", area, juce::Justification::centred, true);
    g.setFont (getRegularFont (10.0f));
    g.drawText (juce::String (shownSampleRate / 1000.0, 1) + " kHz", area.reduced (8.0f),
                juce::Justification::bottomRight, false);
}

void BuiltInSamplerPanel::resized()
{
    const int w = getWidth();
    closeButton.setBounds (w - 8 - 60, 10, 60, 22);
    synthTabButton.setBounds (w - 8 - 60 - 6 - 60, 10, 60, 22);
}
