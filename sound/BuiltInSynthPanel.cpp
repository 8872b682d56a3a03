#include "sound/BuiltInSynthPanel.h"

#include "ui/Fonts.h"
#include "ui/ThemeManager.h"
#include "sound/BuiltInSynthEngine.h"

namespace
{
constexpr int headerHeight = 40;
constexpr int knobWidth = 72;
constexpr int knobHeight = 86;
constexpr int knobsPerRow = 7;
} // namespace

BuiltInSynthPanel::BuiltInSynthPanel()
{
    waveformBox.addItemList ({ "Sine", "Saw", "Triangle", "Square", "Pulse" }, 1);
    waveformBox.onChange = [this]
    {
        if (engine != nullptr && waveformBox.getSelectedId() > 0)
            engine->setWaveform (waveformBox.getSelectedId() - 1);
    };
    addAndMakeVisible (waveformBox);

    filterToggle.onClick = [this]
    {
        if (engine != nullptr)
            engine->setFilterEnabled (filterToggle.getToggleState());
    };
    addAndMakeVisible (filterToggle);

    filterTypeBox.addItemList ({ "LP 12", "LP 24", "HP 12", "BP 12", "Notch" }, 1);
    filterTypeBox.onChange = [this]
    {
        if (engine != nullptr && filterTypeBox.getSelectedId() > 0)
            engine->setFilterType (filterTypeBox.getSelectedId() - 1);
    };
    addAndMakeVisible (filterTypeBox);

    using E = BuiltInSynthEngine;
    addKnob ("Octave", -3, 3, 1, [] (const E& e) { return (double) e.getOctave(); },
             [] (E& e, double v) { e.setOctave (juce::roundToInt (v)); });
    addKnob ("Semitones", -24, 24, 1, [] (const E& e) { return (double) e.getSemitones(); },
             [] (E& e, double v) { e.setSemitones (juce::roundToInt (v)); });
    addKnob ("Unison", 1, 7, 1, [] (const E& e) { return (double) e.getUnisonVoices(); },
             [] (E& e, double v) { e.setUnisonVoices (juce::roundToInt (v)); });
    addKnob ("Detune", 0, 100, 0.1, [] (const E& e) { return e.getDetune(); },
             [] (E& e, double v) { e.setDetune (v); });
    addKnob ("Level", -60, 6, 0.1, [] (const E& e) { return (double) e.getLevelDb(); },
             [] (E& e, double v) { e.setLevelDb ((float) v); });
    addKnob ("Attack", 0, 32, 0.001, [] (const E& e) { return e.getAttack(); },
             [] (E& e, double v) { e.setAttack (v); });
    addKnob ("Hold", 0, 32, 0.001, [] (const E& e) { return e.getHold(); },
             [] (E& e, double v) { e.setHold (v); });
    addKnob ("Decay", 0, 32, 0.001, [] (const E& e) { return e.getDecay(); },
             [] (E& e, double v) { e.setDecay (v); });
    addKnob ("Sustain", 0, 1, 0.001, [] (const E& e) { return e.getSustain(); },
             [] (E& e, double v) { e.setSustain (v); });
    addKnob ("Release", 0, 32, 0.001, [] (const E& e) { return e.getRelease(); },
             [] (E& e, double v) { e.setRelease (v); });
    addKnob ("Cutoff", 20, 20000, 1, [] (const E& e) { return e.getFilterCutoff(); },
             [] (E& e, double v) { e.setFilterCutoff (v); });
    addKnob ("Resonance", 0, 1, 0.001, [] (const E& e) { return e.getFilterResonance(); },
             [] (E& e, double v) { e.setFilterResonance (v); });
    addKnob ("Drive", 0, 1, 0.001, [] (const E& e) { return e.getFilterDrive(); },
             [] (E& e, double v) { e.setFilterDrive (v); });

    // Time knobs and the cutoff spend most of their travel on the short, musical settings.
    for (const char* name : { "Attack", "Hold", "Decay", "Release" })
        findKnob (name)->setSkewFactorFromMidPoint (1.0);
    findKnob ("Cutoff")->setSkewFactorFromMidPoint (1000.0);

    samplerTabButton.onClick = [this] { if (onSwitchToSampler) onSwitchToSampler(); };
    routingButton.onClick = [this] { if (onOpenRouting) onOpenRouting(); };
    closeButton.onClick = [this] { if (onClose) onClose(); };
    addAndMakeVisible (samplerTabButton);
    addAndMakeVisible (routingButton);
    addAndMakeVisible (closeButton);

    updateRoutingButton();
    setWantsKeyboardFocus (true);
    startTimer (33);
}

BuiltInSynthPanel::~BuiltInSynthPanel()
{
    stopTimer();
}

void BuiltInSynthPanel::addKnob (const juce::String& name, double min, double max, double step,
                                 std::function<double (const BuiltInSynthEngine&)> read,
                                 std::function<void (BuiltInSynthEngine&, double)> write)
{
    Knob knob;
    knob.name = name;
    knob.slider = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    knob.slider->setName (name);
    knob.slider->setRange (min, max, step);
    knob.slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, knobWidth - 8, 16);
    knob.label = std::make_unique<juce::Label> (name, name);
    knob.label->setJustificationType (juce::Justification::centred);
    knob.read = std::move (read);

    auto* slider = knob.slider.get();
    slider->onValueChange = [this, slider, write = std::move (write)]
    {
        if (engine != nullptr)
            write (*engine, slider->getValue());
    };

    addAndMakeVisible (*knob.slider);
    addAndMakeVisible (*knob.label);
    knobs.push_back (std::move (knob));
}

juce::Slider* BuiltInSynthPanel::findKnob (const juce::String& name) const
{
    for (const auto& knob : knobs)
        if (knob.name == name)
            return knob.slider.get();

    return nullptr;
}

void BuiltInSynthPanel::setEngine (BuiltInSynthEngine& newEngine)
{
    engine = &newEngine;
    refreshFromEngine();
}

void BuiltInSynthPanel::setMidiOutputEnabled (bool enabled)
{
    midiOutputEnabled = enabled;
    updateRoutingButton();
}

void BuiltInSynthPanel::updateRoutingButton()
{
    routingButton.setButtonText (midiOutputEnabled ? "MIDI Out: On" : "MIDI Out: Off");
    routingButton.setTooltip ("MIDI routing - where the rendered MPE goes");
}

void BuiltInSynthPanel::refreshFromEngine()
{
    const bool hasEngine = engine != nullptr;

    for (auto& knob : knobs)
    {
        knob.slider->setEnabled (hasEngine);
        if (hasEngine && ! knob.slider->isMouseButtonDown())
            knob.slider->setValue (knob.read (*engine), juce::dontSendNotification);
    }

    waveformBox.setEnabled (hasEngine);
    filterToggle.setEnabled (hasEngine);
    filterTypeBox.setEnabled (hasEngine);

    if (! hasEngine)
        return;

    // A stored waveform outside 0..4 plays the sine table; the box shows nothing selected then.
    const int waveform = engine->getWaveform();
    waveformBox.setSelectedId (waveform >= 0 && waveform <= 4 ? waveform + 1 : 0, juce::dontSendNotification);

    const int type = engine->getFilterType();
    filterTypeBox.setSelectedId (type >= 0 && type <= 4 ? type + 1 : 0, juce::dontSendNotification);
    filterToggle.setToggleState (engine->getFilterEnabled(), juce::dontSendNotification);
}

void BuiltInSynthPanel::timerCallback()
{
    // Automation and state restores change the engine behind the panel's back.
    if (isShowing())
        refreshFromEngine();
}

void BuiltInSynthPanel::paint (juce::Graphics& g)
{
    const auto& theme = ThemeManager::getInstance();
    g.fillAll (theme.getPanelColour());
    g.setColour (theme.getBorderColour());
    g.drawRect (getLocalBounds(), 1);

    if (engine == nullptr)
        return;

    g.setColour (theme.getTextColour());
    g.setFont (getBoldFont (16.0f));
    g.drawText ("Kestrelune Synth", 12, 8, 240, 24, juce::Justification::centredLeft, true);

    g.setColour (theme.getSecondaryTextColour());
    g.setFont (getBoldFont (11.0f));
    const int top = headerHeight + 8;
    g.drawText ("OSCILLATOR", 12, top, 200, 16, juce::Justification::centredLeft, true);
    g.drawText ("ENVELOPE", 12, top + 30 + knobHeight, 200, 16, juce::Justification::centredLeft, true);
}

void BuiltInSynthPanel::resized()
{
    const int w = getWidth();
    closeButton.setBounds (w - 8 - 60, 10, 60, 22);
    samplerTabButton.setBounds (w - 8 - 60 - 6 - 70, 10, 70, 22);
    routingButton.setBounds (w - 8 - 60 - 6 - 70 - 6 - 110, 10, 110, 22);

    const int top = headerHeight + 28;
    waveformBox.setBounds (120, headerHeight + 6, 120, 22);
    filterToggle.setBounds (260, headerHeight + 6, 80, 22);
    filterTypeBox.setBounds (344, headerHeight + 6, 90, 22);

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const int row = (int) i / knobsPerRow;
        const int column = (int) i % knobsPerRow;
        const int x = 12 + column * (knobWidth + 8);
        const int y = top + row * (knobHeight + 30);
        knobs[i].label->setBounds (x, y, knobWidth, 16);
        knobs[i].slider->setBounds (x, y + 16, knobWidth, knobHeight - 16);
    }
}
