#pragma once

#include "engine/LfoGenerator.h"
#include "engine/NoteData.h"
#include "generators/DialogFrame.h"
#include "generators/StripDraggedDialog.h"
#include "generators/GlowButton.h"
#include "generators/PitchPointSliderLookAndFeel.h"
#include "generators/WaveformCanvas.h"
#include "generators/WaveformIconButton.h"
#include "ui/ChooserOwner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// The LFO generator: one cycle of a shape, how many cycles and how deep, a depth envelope and a
// speed curve over the stretch between two curve points. Every change builds a PitchLfoRegion,
// runs generateLfoPoints on it and hands the points to onPreview. Built-in presets, a random
// shape, user presets (.kqlfop) and waveform files (.kqwav) fill the controls.
//
// Works in the pitch curve's units (semitones); owners of expression curves map their values
// into -6..+6 before and back after. The sliders announce their start values asynchronously,
// so an owner that installs its callbacks before returning to the message loop receives the
// first preview without asking.
class LFODialog : public StripDraggedDialog
{
public:
    LFODialog();
    ~LFODialog() override;

    std::function<void (std::vector<PitchPoint>)> onPreview;
    std::function<void()> onApply;
    std::function<void()> onCancel;

    WaveformCanvas shapeCanvas, depthEnvCanvas, speedCanvas;
    juce::Label shapeCaption, depthEnvCaption, speedCaption, speedLabel;
    std::array<WaveformIconButton, 4> shapeIconButtons;
    WaveformIconButton importButton, exportButton, flipVButton, flipHButton;
    juce::Label flipLabel, cyclesCaption, cyclesValueLabel;
    juce::Slider cyclesSlider;
    juce::Label depthCaption, depthValueLabel;
    juce::Slider depthSlider;
    PitchPointSliderLookAndFeel sliderLook;
    GlowButton applyButton { "Apply", juce::Colour (0xff22c55e), GlowButton::checkMark };
    GlowButton cancelButton { "Cancel", juce::Colour (0xffef4444), GlowButton::cross };
    GlowButton saveButton { "Save", juce::Colour (0xfffbbf24), GlowButton::noIcon };
    juce::ComboBox presetBox;
    int nextUserPresetId = 100;
    int dividerY1 = 188, dividerY2 = 283, dividerY3 = 378;
    int selectedShapeIcon = 0;
    bool perp = false;
    // What a loaded region knows of its wave beyond its settings (a part's shares and bases, the
    // note it was laid on, whether it runs backwards): the dialog lays that region's wave, and its
    // speed is the whole wave's. A new LFO has none.
    PitchLfoRegion wave;
    // The settings of the region it opened on: a part laid with others plays its piece of the whole
    // those others lay, its cut ends moved as far as that whole moves there.
    PitchLfoRegion settingsAsLoaded;
    // How the owner's curve stands to the generator's units (a lane's wave is held to its range).
    WaveUnits units;
    // A region that runs backwards plays its shape's cycle and its envelopes mirrored in time, and
    // the canvases show them so. What each canvas (shape, depth, speed) was given from such a
    // region, and the region's own list it shows: a list still as given goes back as it was, not
    // through a second mirror that rounds its times.
    struct ShownList
    {
        PointList shown;
        PointList kept;
    };
    std::array<ShownList, 3> shownFromRegion;
    std::function<double (double)> baseCurve;
    double t0 = 0.0, p0 = 0.0, t1 = 1.0, p1 = 0.0;
    double bpm = 120.0;
    double noteLengthBeats = 4.0;

    // Files that cannot be read or written are reported here (title, message); without a
    // handler a warning box is shown.
    std::function<void (const juce::String&, const juce::String&)> onFileProblem;

    void setRange (double newT0, double newP0, double newT1, double newP1);
    void setBaseCurve (std::function<double (double)> curve);
    void loadRegion (const PitchLfoRegion& region);
    void generateAndPreview();
    void updateSpeedLabel (double speedFactor);
    void applyPreset (int itemId);
    void loadUserPreset (int itemId);
    void refreshPresetMenu();

    // What the file choosers do once a file is chosen.
    void savePresetTo (const juce::File& chosen);
    void exportWaveformTo (const juce::File& chosen);
    void importWaveformFrom (const juce::File& chosen);

    void selectShapeIcon (int index);

    // The region the controls describe now (generatedPoints empty). The canvases show what plays:
    // for a region that runs backwards, their lists are turned back into its forwards settings. A
    // part laid with settings other than those it opened with plays its piece of the whole wave
    // they lay, its cut ends moved as far as that whole moves there (withSettingsChangedFrom).
    PitchLfoRegion currentRegion() const;

    // Calls of generateAndPreview so far in this process (all dialogs together); the trace log
    // numbers its lines with it.
    static inline int traceCallCount = 0;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    // The region the controls describe, as they describe it.
    PitchLfoRegion regionOfTheControls() const;
    void installCanvasCallbacks();
    void cyclesChanged();
    void depthChanged();
    void flipVertically();
    void applyRandomShape();
    void resetEnvelopes();
    void reportFileProblem (const juce::String& title, const juce::String& message);
    void chooseFile (const juce::String& title, const juce::String& pattern, bool saving,
                     std::function<void (LFODialog&, const juce::File&)> onChosen);

    DialogFrameStyle frame = dialogFrameStyle (DialogKind::lfo);

    // The preset and waveform choosers; they close with the dialog. Last: they go first.
    ChooserOwner choosers;
};
