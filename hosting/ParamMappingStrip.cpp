/*
 * Lets the user pick a parameter slot, map it to a parameter of the hosted synth by moving that
 * parameter, and clear it again. setProcessor supplies the slots and setSynthInfo the synth's
 * name, guide text and tier, which also decide what is visible and where it sits. Learn takes two
 * clicks: the first snapshots the hosted parameter values, the second compares them with the
 * current ones and maps the one that moved most. The timer in between drives just the pulsing
 * glow. Combo item ids are slot indices plus one throughout.
 */
#include "hosting/ParamMappingStrip.h"

#include "ui/Fonts.h"
#include "ui/ThemeManager.h"
#include "engine/Processor.h"
#include "hosting/SoundEngines.h"

#include <cmath>

namespace
{
constexpr int numSlots = KestreluneAudioProcessor::numParameterSlots;
constexpr float twoPi = 6.2831855f;
// A hosted parameter must move by more than this to count as touched during Learn.
constexpr float learnThreshold = 0.001f;

// Looked up again at each use instead of being kept; null without a processor or when nothing is
// hosted, so callers must check.
juce::AudioProcessor* hostedProcessorOf (KestreluneAudioProcessor* processor)
{
    return processor != nullptr ? soundEngines (*processor).pluginHost.getHostedProcessor() : nullptr;
}
} // namespace

ParamMappingStrip::ParamMappingStrip()
{
    paramBox.setTextWhenNothingSelected ("Select Parameter");
    // A ComboBox reserves id 0 for "nothing selected", so slot 0 gets id 1.
    for (int id = 1; id <= numSlots; ++id)
        paramBox.addItem (MappableParameter::defaultName (id - 1), id);
    paramBox.setSelectedId (1, juce::dontSendNotification);
    paramBox.setScrollWheelEnabled (true);
    // Safe from recursion because refreshParamNames changes the selection without sending
    // notifications.
    paramBox.onChange = [this] { refreshParamNames(); };
    paramBox.setLookAndFeel (&comboLook);
    {
        const auto& theme = ThemeManager::getInstance();
        paramBox.setColour (juce::ComboBox::backgroundColourId, theme.getPanelColour());
        paramBox.setColour (juce::ComboBox::textColourId, theme.getTextColour());
        paramBox.setColour (juce::ComboBox::outlineColourId, theme.getBorderColour());
        paramBox.setColour (juce::ComboBox::arrowColourId, theme.getSecondaryTextColour());
    }
    addAndMakeVisible (paramBox);

    // The button flips its own state before onClick runs, so learnClicked reads the new state, not
    // the old one.
    learnButton.setClickingTogglesState (true);
    learnButton.onClick = [this] { learnClicked(); };
    learnButton.setLookAndFeel (&learnIdleLook);
    addAndMakeVisible (learnButton);

    clearButton.onClick = [this] { clearSelectedSlot(); };
    clearButton.setLookAndFeel (&neutralLook);
    addAndMakeVisible (clearButton);

    helpButton.onClick = [this] { if (onShowHelp) onShowHelp(); };
    helpButton.setLookAndFeel (&neutralLook);
    addAndMakeVisible (helpButton);

    guideButton.onClick = [this]
    {
        if (onShowGuide)
            onShowGuide (synthName, synthNotes.isNotEmpty() ? synthNotes : defaultGuideText());
    };
    guideButton.setLookAndFeel (&guideGreenLook);
    // Added hidden; setSynthInfo shows it once there is a synth name.
    addChildComponent (guideButton);

    newSynthButton.onClick = [this] { if (onNewSynth) onNewSynth(); };
    newSynthButton.setLookAndFeel (&newSynthLook);
    addChildComponent (newSynthButton);
}

ParamMappingStrip::~ParamMappingStrip()
{
    stopTimer();

    // The looks go before the children that use them.
    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);
}

ParamMappingStrip::BevelLF& ParamMappingStrip::guideLookForTier (int tier)
{
    switch (tier)
    {
        case 0:  return guideGreenLook;
        case 1:  return guideAmberLook;
        case 2:  return guideRedLook;
        // Tiers outside 0..2, negative ones included, get the slate look.
        default: return guideSlateLook;
    }
}

juce::String ParamMappingStrip::defaultGuideText()
{
    return "No specific MPE guide available for this synth.\n\nGeneral tips:\n"
           "- Enable MPE mode in the synth's settings\n"
           "- Set MPE pitch bend range to 48 semitones\n"
           "- Ensure your DAW passes MPE data to the plugin";
}

//==============================================================================
void ParamMappingStrip::setProcessor (KestreluneAudioProcessor* newProcessor)
{
    // learnClicked does nothing without a processor, so a learn still running here could no longer
    // be ended by the button and would go on pulsing.
    if (newProcessor == nullptr && learning)
        stopLearning();

    processor = newProcessor;

    if (processor != nullptr)
        refreshParamNames();
}

void ParamMappingStrip::setSynthInfo (const juce::String& name, const juce::String& notes, int tier)
{
    synthName = name;
    synthNotes = notes;
    synthTier = tier;

    // An empty name means no synth is loaded, and the whole set of controls is hidden.
    const bool show = name.isNotEmpty();
    for (auto* child : { &guideButton, &newSynthButton, &learnButton, &clearButton, &helpButton })
        child->setVisible (show);
    paramBox.setVisible (show);

    // The guide button's colour tells the synth's MPE tier at a glance.
    guideButton.setLookAndFeel (&guideLookForTier (tier));

    // Called directly because the layout depends on the name, and a new name does not change the
    // strip's size, which is what normally triggers it.
    resized();
    repaint();
}

void ParamMappingStrip::refreshParamNames()
{
    if (processor == nullptr)
        return;

    // Noted before renaming: the box reports no selection once the shown text no longer
    // matches the selected item's text.
    const int selected = paramBox.getSelectedId();

    for (int i = 0; i < numSlots; ++i)
    {
        auto* slot = processor->getParameterSlot (i);
        if (slot == nullptr)
            continue;

        // The default name stays for an unmapped slot and for a mapped one whose hosted parameter
        // has no name.
        auto text = MappableParameter::defaultName (i);
        if (slot->isMapped() && slot->getHostedParameterName().isNotEmpty())
            text = slot->getHostedParameterName();

        paramBox.changeItemText (i + 1, text);
    }

    // Re-selecting the same item makes the box show the renamed text.
    paramBox.setSelectedId (0, juce::dontSendNotification);
    // Must stay silent: the box's onChange calls this method, so a notification would start it
    // again.
    paramBox.setSelectedId (selected, juce::dontSendNotification);
}

int ParamMappingStrip::getSelectedSlot() const
{
    const int id = paramBox.getSelectedId();
    // Turns id 0 into -1, which finishLearning takes as the cue to look for a free slot.
    return id > 0 ? id - 1 : -1;
}

void ParamMappingStrip::clearSelectedSlot()
{
    if (processor == nullptr)
        return;

    processor->unmapParameterSlot (getSelectedSlot());
    // Refreshing after the unmapping lets the box text follow the slot's new state.
    refreshParamNames();
}

//==============================================================================
void ParamMappingStrip::learnClicked()
{
    if (processor == nullptr)
        return;

    if (learnButton.getToggleState())
        startLearning();
    else
        finishLearning();
}

void ParamMappingStrip::startLearning()
{
    if (processor == nullptr)
        return;

    // Values are kept in the hosted parameter order, so an index here is a parameter index later.
    // With nothing hosted the snapshot stays empty and finishing maps nothing.
    paramSnapshot.clear();
    if (auto* hosted = hostedProcessorOf (processor))
        for (auto* parameter : hosted->getParameters())
            paramSnapshot.push_back (parameter->getValue());

    learning = true;
    learnButton.setToggleState (true, juce::dontSendNotification);
    learnButton.setButtonText ("Listening...");
    learnButton.setLookAndFeel (&learnListeningLook);
    pulsePhase = 0.0f;
    // About 30 ticks a second, for the glow; the parameters are not polled while listening.
    startTimer (33);
}

void ParamMappingStrip::finishLearning()
{
    // The hosted parameter that moved most since Learn started; the earlier one on a tie.
    int movedIndex = -1;
    juce::String movedName;

    if (auto* hosted = hostedProcessorOf (processor))
    {
        const auto& parameters = hosted->getParameters();
        // Starting at the threshold filters out jitter, and the strict comparison below keeps the
        // first of equals. Moves of 0.0005, 0.2 and 0.2 select index 1: the first is too small and
        // the last is not larger.
        float largest = learnThreshold;

        // Bounded by both lists, since the number of hosted parameters may differ from when the
        // snapshot was taken.
        for (int i = 0; i < parameters.size() && i < (int) paramSnapshot.size(); ++i)
        {
            // The absolute difference counts a move in either direction, but only its net effect:
            // a control brought back to its starting value does not register.
            const float moved = std::abs (parameters[i]->getValue() - paramSnapshot[(size_t) i]);
            if (moved > largest)
            {
                largest = moved;
                movedIndex = i;
                movedName = parameters[i]->getName (128);
            }
        }
    }

    if (movedIndex >= 0 && processor != nullptr)
    {
        // A selected slot is used even if it is already mapped. Without a selection the first
        // unmapped slot is taken, so with 0 and 1 mapped it is 2; if none is free, slot 0 is used.
        int slot = getSelectedSlot();

        if (slot < 0)
        {
            slot = 0;
            for (int i = 0; i < numSlots; ++i)
            {
                auto* candidate = processor->getParameterSlot (i);
                if (candidate != nullptr && ! candidate->isMapped())
                {
                    slot = i;
                    break;
                }
            }
        }

        processor->mapParameterSlot (slot, movedIndex, movedName);
        // Names are refreshed after the mapping and before the selection, so the box shows the
        // learned parameter's name when its item is selected.
        refreshParamNames();
        paramBox.setSelectedId (slot + 1, juce::dontSendNotification);
    }

    // From here a finished learn ends as a cancelled one does: timer, flag and snapshot go.
    stopLearning();
}

// Shared ending for a finished learn and for the processor being taken away. It touches no
// processor state, so a mapping just made stays. The final repaint removes the glow.
void ParamMappingStrip::stopLearning()
{
    stopTimer();
    learning = false;
    paramSnapshot.clear();
    learnButton.setToggleState (false, juce::dontSendNotification);
    if (learnButton.getButtonText() != "Learn")
        learnButton.setButtonText ("Learn");
    learnButton.setLookAndFeel (&learnIdleLook);
    repaint();
}

void ParamMappingStrip::timerCallback()
{
    // At 0.12 radians per 33 ms tick a full pulse takes about 52 ticks, or 1.7 seconds.
    // Subtracting a whole turn, not resetting to zero, keeps the pulse free of jumps.
    pulsePhase += 0.12f;
    if (pulsePhase > twoPi)
        pulsePhase -= twoPi;
    repaint();
}

//==============================================================================
void ParamMappingStrip::paint (juce::Graphics& g)
{
    const auto& theme = ThemeManager::getInstance();
    g.fillAll (theme.getRecessedColour());

    if (getWidth() > 0)
    {
        g.setColour (theme.getBorderColour());
        g.fillRect (0, 0, getWidth(), 1);
    }

    if (synthName.isNotEmpty())
    {
        const auto font = getBoldFont (15.0f);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        // The text width plus 10 is computed the same way in resized to place the guide button;
        // change both together or the name and the button may overlap.
        g.drawText (synthName, 6, 4, (int) font.getStringWidthFloat (synthName) + 10, juce::jmax (0, getHeight() - 8),
                    juce::Justification::centredLeft, true);
    }

    if (learning)
    {
        // Swings between 0.05 and 0.55, so the inner ring never vanishes completely; the outer
        // ring gets 40 percent of it.
        const float a = std::sin (pulsePhase) * 0.25f + 0.3f;
        const auto bounds = learnButton.getBounds().toFloat();
        g.setColour (juce::Colour (0xff22c55e).withAlpha (a));
        // Child components paint over their parent, so the rings are expanded beyond the button's
        // bounds to remain visible around it.
        g.drawRoundedRectangle (bounds.expanded (3.0f), 6.0f, 2.5f);
        g.setColour (juce::Colour (0xff22c55e).withAlpha (0.4f * a));
        g.drawRoundedRectangle (bounds.expanded (6.0f), 8.0f, 1.5f);
    }
}

void ParamMappingStrip::resized()
{
    const int h = juce::jmax (0, getHeight() - 8);
    // Leaves 6 pixels free on each side; the height above leaves 4 at top and bottom.
    int available = juce::jmax (0, getWidth() - 12);

    if (synthName.isNotEmpty())
    {
        const int newSynthWidth = juce::jmin (available, 72);
        // The new-synth button takes the right edge first, and the centred group below shares what
        // is left. The minimums keep the remaining width from going negative in a narrow strip.
        newSynthButton.setBounds (6 + available - newSynthWidth, 4, newSynthWidth, h);
        available -= newSynthWidth;
        available -= juce::jmin (available, 4);

        const int nameWidth = (int) getBoldFont (15.0f).getStringWidthFloat (synthName) + 10;
        // The name is drawn from x = 6, so this leaves a 4 pixel gap: a text 90 wide occupies 6 to
        // 106 and the button starts at 110.
        guideButton.setBounds (nameWidth + 10, 4, 24, h);
    }
    else
    {
        newSynthButton.setBounds ({});
        guideButton.setBounds ({});
    }

    const int comboWidth = juce::jmin (available / 3, 180);
    // 140 is the group's fixed part: buttons of 24, 80 and 24 plus three gaps of 4. For a strip
    // 600 wide with a synth name, 512 remains, the combo gets 170 and the offset is 101, putting
    // help at 137, the combo at 165, Learn at 339 and clear at 423.
    const int offset = (available - comboWidth - 140) / 2;

    helpButton.setBounds (offset + 36, 4, 24, h);
    paramBox.setBounds (offset + 64, 4, comboWidth, h);
    learnButton.setBounds (offset + comboWidth + 68, 4, 80, h);
    clearButton.setBounds (offset + comboWidth + 152, 4, 24, h);
}
