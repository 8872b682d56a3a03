#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

// The toolbar's tempo control. LINK shows the host's tempo; any step ("−" and "+" zones, the
// mouse wheel, a typed value) or a centre click switches to CUSTOM, starting from the host
// tempo last seen; a centre click in CUSTOM links again. Every tempo the display wants used
// is reported through onTempoChange.
class BpmDisplay : public juce::Component,
                   public juce::SettableTooltipClient,
                   private juce::Timer
{
public:
    static constexpr double minBpm = 20.0;
    static constexpr double maxBpm = 999.0;
    // Width of each arrow zone at the ends.
    static constexpr float zoneWidth = 22.0f;
    static constexpr int flashMilliseconds = 120;

    BpmDisplay();
    ~BpmDisplay() override;

    bool linked = true;
    double hostBpm = 120.0;
    double customBpm = 120.0;
    std::function<void (double)> onTempoChange;
    // -1 or +1 while an arrow zone flashes after a step, else 0.
    int flashDirection = 0;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

    // The "Set BPM" prompt, modal and asynchronous; its result goes to applyPromptResult.
    void showTempoPrompt();

    // The prompt's outcome: result 1 (OK) with a typed number within 20..999 sets the custom
    // tempo; anything else changes nothing.
    void applyPromptResult (int result, const juce::String& typedText);

    // A typed tempo: the whole text (blanks around it allowed) must be a finite number.
    static std::optional<double> parseTypedTempo (const juce::String& text);

    // The tempo shown: hostBpm while linked, else customBpm.
    double getShownBpm() const { return linked ? hostBpm : customBpm; }

    // The shown tempo as the display writes it: rounded to a whole number, halves upward.
    juce::String getShownTempoText() const;

    // Zone of an x position: -1 the "−" zone, +1 the "+" zone, 0 the centre.
    int zoneAt (float x) const;

private:
    void timerCallback() override;
    void step (int direction);
    void leaveLink();
    void report (double bpm);
};
