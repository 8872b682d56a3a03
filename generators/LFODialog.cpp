/*
 * Edits one pitch LFO region: sliders set cycles and depth, and three canvases draw the wave
 * shape, the depth envelope and the speed curve. Changes to the controls lead to
 * generateAndPreview, which gathers them through currentRegion, lays the wave over the base curve
 * and hands the points to onPreview. loadRegion goes the other way, filling the controls from a
 * region and recording them in settingsAsLoaded for later comparison. Presets and waveform files
 * feed the same controls. A reversed region is shown mirrored in time and turned back when it is
 * read out.
 */
#include "generators/LFODialog.h"

#include "engine/Curves.h"
#include "engine/LfoGenerator.h"
#include "engine/NoteEquality.h"
#include "engine/WaveParts.h"
#include "generators/LfoFiles.h"
#include "generators/LfoPresets.h"
#include "generators/LfoReadouts.h"
#include "generators/WaveformShapes.h"
#include "ui/Fonts.h"

#include <algorithm>

namespace
{
// LFODialog::traceCallCount is shared by every dialog in the process and never reset: only the
// first calls are traced.
constexpr int tracedCalls = 20;

// Tracing must not disturb the dialog, so a folder or file that can't be opened just drops the
// line. An existing log is opened at its end, so lines from earlier runs stay.
void appendTraceLine (const juce::String& line)
{
    auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    if (base.getFullPathName().isEmpty())
        base = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto folder = base.getChildFile ("Kestrelune");
    if (! folder.createDirectory().wasOk())
        return;

    juce::FileOutputStream out (folder.getChildFile ("lfo_trace.log"), 16384);
    if (out.openedOk())
        out << line << "\r\n";
}

// Outlines for the four buttons, with x from 0 to 1 and y from -1 to 1. They are pictures alone:
// the shape a click loads comes from shapeForIcon, so both must keep the order sine, triangle,
// saw, square.
const std::array<std::vector<juce::Point<float>>, 4> shapeIcons {
    { { { 0, 0 }, { 0.08f, 0.5f }, { 0.17f, 0.87f }, { 0.25f, 1 }, { 0.33f, 0.87f }, { 0.42f, 0.5f }, { 0.5f, 0 },
        { 0.58f, -0.5f }, { 0.67f, -0.87f }, { 0.75f, -1 }, { 0.83f, -0.87f }, { 0.92f, -0.5f }, { 1, 0 } },
      { { 0, 0 }, { 0.25f, 1 }, { 0.5f, 0 }, { 0.75f, -1 }, { 1, 0 } },
      { { 0, 0 }, { 0.48f, 1 }, { 0.52f, -1 }, { 1, 0 } },
      { { 0, 1 }, { 0.245f, 1 }, { 0.255f, -1 }, { 0.745f, -1 }, { 0.755f, 1 }, { 1, 1 } } }
};

PointList shapeForIcon (int index)
{
    switch (index)
    {
        case 1: return makeTriangleShape();
        case 2: return makeSawShape();
        case 3: return makeSquareShape();
        default: return makeSineShape();
    }
}

void setUpLabel (juce::Label& label, const juce::String& text, float size, juce::Colour colour,
                 juce::Justification justification = juce::Justification::centredLeft)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (getRegularFont (size));
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (justification);
}

void setUpValueLabel (juce::Label& label)
{
    setUpLabel (label, {}, 11, juce::Colour (0xff4ade80), juce::Justification::centredRight);
    // A single or a double click starts editing, and the last argument keeps the typed text when
    // the label loses focus instead of discarding it.
    label.setEditable (true, true, false);
    label.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0xff1e293b));
    label.setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xff4ade80));
    label.setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0xff4ade80));
}

void setUpSlider (juce::Slider& slider, juce::LookAndFeel& look, double lo, double hi)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The step of 0.1 matches the one decimal shown in the value labels, and values set from code
    // snap to it too: 3.14 becomes 3.1.
    slider.setRange (lo, hi, 0.1);
    slider.setLookAndFeel (&look);
}

// A typed number: its leading number, 0 when the text starts with none.
double typedNumber (const juce::Label& label)
{
    return label.getText().getDoubleValue();
}

// What a canvas shows of one of a region's lists (its shape, depth or speed): as it plays, so
// mirrored in time where the region runs backwards.
PointList shownList (const PointList& kept, bool reversed)
{
    // Mirrored over 0 to 1, so a point kept at 0.2 is shown at 0.8 and the canvas reads in playing
    // order.
    return reversed ? mirroredWave (kept, 0.0, 1.0) : kept;
}

// The region's list for what a canvas shows: the list it was given the canvas from while the
// canvas still shows that, the shown list mirrored back otherwise.
PointList keptList (const PointList& shown, const LFODialog::ShownList& given, bool reversed)
{
    if (! reversed)
        return shown;
    // Mirroring there and back can leave rounding differences. An untouched canvas therefore
    // yields the very list it came from, so opening and applying a reversed region doesn't alter
    // its points. An empty kept list means that nothing was recorded for this canvas.
    if (! given.kept.empty() && Exactly::same (shown, given.shown))
        return given.kept;
    return mirroredWave (shown, 0.0, 1.0);
}
} // namespace

LFODialog::LFODialog() : StripDraggedDialog (dialogFrameStyle (DialogKind::lfo).dragStripHeight)
{
    shapeCanvas.gridColumns = 16;
    shapeCanvas.gridRows = 4;
    shapeCanvas.endsLocked = true;
    depthEnvCanvas.minValue = 0.0;
    depthEnvCanvas.maxValue = 1.0;
    depthEnvCanvas.curveColour = juce::Colour (0xff38bdf8);
    depthEnvCanvas.setPoints (makeFlatShape());
    speedCanvas.minValue = 0.0;
    speedCanvas.maxValue = 1.0;
    speedCanvas.curveColour = juce::Colour (0xffa78bfa);
    speedCanvas.setPoints (makeFlatShape());
    // Installed after the flat curves are in, so nothing announced by setPoints can run
    // generateAndPreview while the sliders still lack their ranges.
    installCanvasCallbacks();
    // Shows the speed at the dragged point while it moves. cyclesChanged covers the other cases,
    // from the selected point.
    speedCanvas.onPointDragged = [this] (int, double, double value) { updateSpeedLabel (value); };

    setUpLabel (shapeCaption, "Shape", 11, juce::Colours::white);
    setUpLabel (depthEnvCaption, "Depth Env", 11, juce::Colour (0xff38bdf8));
    setUpLabel (speedCaption, "Speed", 11, juce::Colour (0xffa78bfa));
    setUpLabel (speedLabel, {}, 10, juce::Colour (0xffa78bfa), juce::Justification::centredRight);

    for (int k = 0; k < 4; ++k)
    {
        shapeIconButtons[(size_t) k].setIconPoints (shapeIcons[(size_t) k]);
        shapeIconButtons[(size_t) k].onClick = [this, k] {
            shapeCanvas.setPoints (shapeForIcon (k));
            selectShapeIcon (k);
        };
    }
    importButton.letter = 'U';
    exportButton.letter = 'E';
    flipVButton.letter = 'V';
    flipHButton.letter = 'H';
    importButton.onClick = [this] {
        chooseFile ("Import Waveform", "*.kqwav", false,
                    [] (LFODialog& d, const juce::File& f) { d.importWaveformFrom (f); });
    };
    exportButton.onClick = [this] {
        chooseFile ("Export Waveform", "*.kqwav", true,
                    [] (LFODialog& d, const juce::File& f) { d.exportWaveformTo (f); });
    };
    flipHButton.onClick = [this] {
        shapeCanvas.flipHorizontally();
        selectShapeIcon (-1);
    };
    flipVButton.onClick = [this] { flipVertically(); };

    flipLabel.setName ("flipLabel");
    setUpLabel (flipLabel, "Flip:", 10, juce::Colour (0xff94a3b8), juce::Justification::centredRight);
    setUpLabel (cyclesCaption, "Cycles", 12, juce::Colours::white);
    setUpValueLabel (cyclesValueLabel);
    setUpLabel (depthCaption, "Depth (st)", 12, juce::Colours::white);
    setUpValueLabel (depthValueLabel);
    depthValueLabel.setText ("2.0", juce::dontSendNotification);

    setUpSlider (cyclesSlider, sliderLook, 0.1, 64.0);
    setUpSlider (depthSlider, sliderLook, 0.0, 12.0);
    // Announced from the message loop, once the owner has installed its callbacks.
    cyclesSlider.setValue (4.0, juce::sendNotificationAsync);
    depthSlider.setValue (2.0, juce::sendNotificationAsync);
    // Assigned after setValue yet in time for it: the notice is delivered by the message loop, by
    // when both handlers exist. It is what first fills the labels and the grid rows from the
    // starting values.
    cyclesSlider.onValueChange = [this] { cyclesChanged(); };
    depthSlider.onValueChange = [this] { depthChanged(); };

    cyclesValueLabel.onTextChange = [this] {
        // The label counts the cycles drawn (the slider's cycles at the speed curve's mean
        // speed), so a typed count is the count to draw: the slider takes it at full speed.
        const double v = typedNumber (cyclesValueLabel);
        const double meanSpeed = meanLfoSpeed (speedCanvas.points);
        // With a mean speed of 0.5, typing 8 sets the slider to 16, and the label then shows 16 *
        // 0.5 = 8.0 again. A mean of almost 0 would blow up the division, so the typed count is
        // then used as it is.
        const double atFullSpeed = meanSpeed > 1.0e-9 ? v / meanSpeed : v;
        // Both numbers must fit the slider: 40 at a mean speed of 0.5 would need 80 cycles and is
        // ignored. Text without a number reads as 0 and is ignored too.
        if (v >= 0.1 && v <= 64.0 && atFullSpeed >= 0.1 && atFullSpeed <= 64.0)
            cyclesSlider.setValue (atFullSpeed, juce::sendNotificationSync);
    };
    depthValueLabel.onTextChange = [this] {
        const double v = typedNumber (depthValueLabel);
        if (v >= 0.0 && v <= 12.0)
            depthSlider.setValue (v, juce::sendNotificationSync);
    };

    applyButton.onClick = [this] {
        if (onApply)
            onApply();
    };
    cancelButton.onClick = [this] {
        if (onCancel)
            onCancel();
    };
    saveButton.onClick = [this] {
        chooseFile ("Save LFO Preset", "*.kqlfop", true, [] (LFODialog& d, const juce::File& f) { d.savePresetTo (f); });
    };

    presetBox.setTextWhenNothingSelected ("Presets...");
    presetBox.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff1e293b));
    presetBox.setColour (juce::ComboBox::textColourId, juce::Colour (0xfffbbf24));
    presetBox.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xfffbbf24));
    presetBox.setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff334155));
    refreshPresetMenu();
    presetBox.onChange = [this] { applyPreset (presetBox.getSelectedId()); };

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &shapeCanvas, &depthEnvCanvas, &speedCanvas, &shapeCaption, &depthEnvCaption,
           &speedCaption, &speedLabel, &shapeIconButtons[0], &shapeIconButtons[1], &shapeIconButtons[2],
           &shapeIconButtons[3], &importButton, &exportButton, &flipVButton, &flipHButton, &flipLabel, &cyclesCaption,
           &cyclesValueLabel, &cyclesSlider, &depthCaption, &depthValueLabel, &depthSlider, &applyButton,
           &cancelButton, &saveButton, &presetBox })
        addAndMakeVisible (c);

    selectShapeIcon (0);
}

LFODialog::~LFODialog()
{
    // A slider refers to its look without owning it, so both are detached before sliderLook can be
    // destroyed.
    cyclesSlider.setLookAndFeel (nullptr);
    depthSlider.setLookAndFeel (nullptr);
}

void LFODialog::installCanvasCallbacks()
{
    shapeCanvas.onChange = [this] { generateAndPreview(); };
    depthEnvCanvas.onChange = [this] { generateAndPreview(); };
    // The speed curve goes through cyclesChanged rather than straight to the preview, because the
    // speed label depends on it as well.
    speedCanvas.onChange = [this] { cyclesChanged(); };
}

void LFODialog::setRange (double newT0, double newP0, double newT1, double newP1)
{
    // Moves the ends of the stretch and previews at once. The rest of the wave context stays as it
    // was loaded.
    t0 = newT0;
    p0 = newP0;
    t1 = newT1;
    p1 = newP1;
    generateAndPreview();
}

void LFODialog::setBaseCurve (std::function<double (double)> curve)
{
    // Stored without a new preview: the curve takes effect at the next generateAndPreview, so set
    // it before setRange or loadRegion if their preview should lie on it.
    baseCurve = std::move (curve);
}

PitchLfoRegion LFODialog::currentRegion() const
{
    // A part laid with other settings than it opened with moves at its cut ends as far as its whole
    // does; set back to them, it is the part it opened as.
    return withSettingsChangedFrom (regionOfTheControls(), settingsAsLoaded, baseCurve, units);
}

PitchLfoRegion LFODialog::regionOfTheControls() const
{
    PitchLfoRegion r;
    r.t0 = t0;
    r.t1 = t1;
    r.p0 = p0;
    r.p1 = p1;
    r.cycles = cyclesSlider.getValue();
    r.depth = depthSlider.getValue();
    r.tied = shapeCanvas.endsLocked;
    r.perp = perp;
    // Has to come before the three lists: keptList turns them back according to r.reversed, which
    // nothing else in this method fills in.
    copyWaveContext (wave, r);
    r.shapePoints = keptList (shapeCanvas.points, shownFromRegion[0], r.reversed);
    r.depthPoints = keptList (depthEnvCanvas.points, shownFromRegion[1], r.reversed);
    r.speedPoints = keptList (speedCanvas.points, shownFromRegion[2], r.reversed);
    return r;
}

void LFODialog::generateAndPreview()
{
    const double meanSpeed = meanLfoSpeed (speedCanvas.points);
    // The count shown is the one drawn, not the slider's: 4 cycles at a mean speed of 0.5 read
    // "2.0". It is set silently, or the label's own handler would move the slider in turn.
    cyclesValueLabel.setText (juce::String (cyclesSlider.getValue() * meanSpeed, 1), juce::dontSendNotification);

    const auto region = currentRegion();
    auto points = layLfoWave (region, baseCurve, units);

    // The counter goes up on every call, traced or not. The line takes the number of points here,
    // before they are moved into the callback.
    if (++traceCallCount <= tracedCalls)
        appendTraceLine (formatLfoTraceLine (traceCallCount, region, points.size(), (bool) onPreview));

    if (onPreview)
        onPreview (std::move (points));
}

void LFODialog::updateSpeedLabel (double speedFactor)
{
    // A part's speed is its whole wave's: its cycles run over the whole's stretch.
    const auto stretch = WaveStretch::over (t0, t1, wave.waveBefore, wave.waveAfter);
    speedLabel.setText (formatLfoSpeed (cyclesSlider.getValue(), stretch.start, stretch.timeAt (1.0), noteLengthBeats, bpm, speedFactor),
                        juce::dontSendNotification);
}

void LFODialog::cyclesChanged()
{
    const auto& speed = speedCanvas.points;
    const int i = speedCanvas.selectedIndex;
    // The label follows the selected speed point. With nothing selected, or an index past the end
    // after the list has shrunk, it shows full speed, 1.0.
    updateSpeedLabel (i >= 0 && i < (int) speed.size() ? speed[(size_t) i].value : 1.0);
    generateAndPreview();
}

void LFODialog::depthChanged()
{
    const double depth = depthSlider.getValue();
    // The grid follows the depth so that its rows keep matching the pitch range the shape spans.
    // loadRegion sets it the same way, since it moves the slider silently.
    shapeCanvas.gridRows = lfoShapeGridRows (depth);
    shapeCanvas.repaint();
    depthValueLabel.setText (juce::String (depth, 1), juce::dontSendNotification);
    generateAndPreview();
}

void LFODialog::selectShapeIcon (int index)
{
    selectedShapeIcon = index;
    for (int k = 0; k < 4; ++k)
    {
        // An index of -1 matches no button and clears the highlight, which is how flipped,
        // imported and random shapes are marked as none of the four.
        shapeIconButtons[(size_t) k].selected = k == index;
        shapeIconButtons[(size_t) k].repaint();
    }
}

void LFODialog::flipVertically()
{
    for (auto& p : shapeCanvas.points)
    {
        // Mirrored about 0, so 0.4 becomes -0.4, and limited to the canvas range. The handles
        // change sign with the value, or the curve between the points would keep bending the old
        // way.
        p.value = juce::jlimit (shapeCanvas.minValue, shapeCanvas.maxValue, -p.value);
        p.handleInY = -p.handleInY;
        p.handleOutY = -p.handleOutY;
    }
    shapeCanvas.repaint();
    // The points were edited in place, without a canvas method that could announce it, so the
    // repaint and the change callback are made by hand.
    if (shapeCanvas.onChange)
        shapeCanvas.onChange();
    selectShapeIcon (-1);
}

void LFODialog::resetEnvelopes()
{
    depthEnvCanvas.setPoints (makeFlatShape());
    speedCanvas.setPoints (makeFlatShape());
}

void LFODialog::applyPreset (int itemId)
{
    // An id of 0 is what the box reports when nothing is selected, so there is no preset to look
    // up.
    if (itemId <= 0)
        return;

    if (const auto* preset = findLfoBuiltInPreset (itemId))
    {
        shapeCanvas.setPoints (preset->shape);
        shapeCanvas.endsLocked = preset->tied;
        // Sending the change synchronously runs cyclesChanged or depthChanged right here, which
        // updates the labels and grid but also previews a half-loaded preset. The
        // generateAndPreview at the end replaces that with the finished one.
        cyclesSlider.setValue (preset->cycles, juce::sendNotificationSync);
        depthSlider.setValue (preset->depth, juce::sendNotificationSync);
        resetEnvelopes();
        // A preset with a negative icon leaves the highlighted button as it is.
        if (preset->icon >= 0)
            selectShapeIcon (preset->icon);
    }
    else if (itemId == lfoRandomPresetId)
    {
        applyRandomShape();
    }
    else
    {
        loadUserPreset (itemId);
    }
    generateAndPreview();
}

void LFODialog::applyRandomShape()
{
    auto random = makeRandomLfoShape (juce::Random::getSystemRandom());
    // The shape is moved out, and cycles is read from the same object afterwards, which is fine as
    // it is a separate member. The depth isn't random: it returns to 2.0 semitones.
    shapeCanvas.setPoints (std::move (random.shape));
    shapeCanvas.endsLocked = true;
    selectShapeIcon (-1);
    cyclesSlider.setValue (random.cycles, juce::sendNotificationSync);
    depthSlider.setValue (2.0, juce::sendNotificationSync);
    resetEnvelopes();
}

void LFODialog::reportFileProblem (const juce::String& title, const juce::String& message)
{
    // An owner that installs onFileProblem takes over the reporting entirely; the message box
    // appears when there is none.
    if (onFileProblem)
        onFileProblem (title, message);
    else
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}

void LFODialog::loadUserPreset (int itemId)
{
    // The menu text doubles as the file name without its extension, as refreshPresetMenu fills it.
    // A file removed since the menu was built ends the load quietly.
    const auto name = presetBox.getItemText (presetBox.indexOfItemId (itemId));
    const auto file = getLfoPresetFolder().getChildFile (name + lfoPresetExtension);
    if (name.isEmpty() || ! file.existsAsFile())
        return;

    const auto read = readLfoPresetFile (file);
    // The whole file is read before a control is touched, so the message can truthfully say that
    // nothing was changed.
    if (! read.wasOk())
    {
        reportFileProblem ("Load LFO Preset", "Couldn't load \"" + name + "\": " + read.error + ". Nothing was changed.");
        return;
    }

    cyclesSlider.setValue (read.cycles, juce::sendNotificationSync);
    depthSlider.setValue (read.depth, juce::sendNotificationSync);
    // A preset without a shape sets cycles and depth and leaves the drawn shape alone. The
    // envelopes and the icon highlight aren't touched in either case.
    if (! read.shape.empty())
        shapeCanvas.setPoints (read.shape);
}

void LFODialog::refreshPresetMenu()
{
    const int remembered = presetBox.getSelectedId();
    presetBox.clear (juce::dontSendNotification);

    for (const auto& preset : lfoBuiltInPresets())
    {
        presetBox.addItem (preset.name, preset.id);
        if (preset.id == 6 || preset.id == 10)
            presetBox.addSeparator();
    }
    presetBox.addItem (lfoRandomPresetName(), lfoRandomPresetId);

    // User presets are numbered afresh on each rebuild, in the order the files are found. An id is
    // therefore a place in this menu and not something to store. A file with an empty name uses up
    // its number but gets no entry.
    nextUserPresetId = firstUserLfoPresetId;
    for (const auto& file : findLfoPresetFiles (getLfoPresetFolder()))
    {
        const int id = nextUserPresetId++;
        const auto name = file.getFileNameWithoutExtension();
        if (name.isNotEmpty())
            presetBox.addItem (name, id);
    }

    // Set without a notification, since the box's onChange would otherwise run applyPreset and
    // overwrite what is being edited just because the menu was rebuilt.
    if (remembered > 0)
        presetBox.setSelectedId (remembered, juce::dontSendNotification);
}

void LFODialog::savePresetTo (const juce::File& chosen)
{
    const auto file = chosen.withFileExtension (lfoPresetExtension);
    // A preset file receives the cycles, the depth and the shape. The depth and speed envelopes
    // and the locked ends aren't passed on.
    const auto written = writeLfoPresetFile (file, cyclesSlider.getValue(), depthSlider.getValue(), shapeCanvas.points);
    if (written.failed())
        reportFileProblem ("Save LFO Preset", "The preset could not be saved. " + written.getErrorMessage());
    refreshPresetMenu();
}

void LFODialog::exportWaveformTo (const juce::File& chosen)
{
    // Writes the points as the canvas shows them, so for a reversed region the mirrored shape is
    // exported. importWaveformFrom puts points back into the canvas in that same sense.
    const auto written = writeWaveformFile (chosen.withFileExtension (waveformExtension), shapeCanvas.points);
    if (written.failed())
        reportFileProblem ("Export Waveform", "The waveform could not be saved. " + written.getErrorMessage());
}

void LFODialog::importWaveformFrom (const juce::File& chosen)
{
    if (! chosen.existsAsFile())
        return;

    const auto read = readWaveformFile (chosen);
    if (! read.wasOk())
    {
        reportFileProblem ("Import Waveform",
                           "Couldn't import \"" + chosen.getFileName() + "\": " + read.error + ". Nothing was changed.");
        return;
    }

    // Reached after a complete read, so a bad file leaves the old shape in place. The icon
    // highlight is dropped because the shape is now from a file.
    shapeCanvas.setPoints (read.points);
    selectShapeIcon (-1);
    generateAndPreview();
}

void LFODialog::chooseFile (const juce::String& title, const juce::String& pattern, bool saving,
                            std::function<void (LFODialog&, const juce::File&)> onChosen)
{
    const int chooserFlags = saving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                   | juce::FileBrowserComponent::warnAboutOverwriting
                             : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    // The dialog holds the chooser, so an answer only ever reaches the dialog while it is open.
    choosers.launch (std::make_unique<juce::FileChooser> (title, getLfoPresetFolder(), pattern), chooserFlags,
                     [this, onChosen = std::move (onChosen)] (const juce::File& file)
                     {
                         // Cancelling the chooser yields an empty File, which must not reach the
                         // load and save methods as if it were a choice.
                         if (file != juce::File())
                             onChosen (*this, file);
                     });
}

void LFODialog::loadRegion (const PitchLfoRegion& region)
{
    t0 = region.t0;
    t1 = region.t1;
    p0 = region.p0;
    p1 = region.p1;

    // Set silently, because a notification would preview the new cycles with the shape and
    // envelopes of the region shown before.
    cyclesSlider.setValue (region.cycles, juce::dontSendNotification);
    depthSlider.setValue (region.depth, juce::dontSendNotification);
    cyclesValueLabel.setText (juce::String (region.cycles, 1), juce::dontSendNotification);
    // What the slider holds: a depth beyond its range stands at its end.
    depthValueLabel.setText (juce::String (depthSlider.getValue(), 1), juce::dontSendNotification);
    shapeCanvas.gridRows = lfoShapeGridRows (depthSlider.getValue());

    // Loading is one change: the canvases stay quiet until everything is in.
    shapeCanvas.onChange = nullptr;
    depthEnvCanvas.onChange = nullptr;
    speedCanvas.onChange = nullptr;

    const bool reversed = region.reversed;
    // Cleared first, so that a list recorded for the previous region can't be handed back by
    // keptList for this one.
    shownFromRegion = {};
    const auto show = [reversed] (WaveformCanvas& canvas, const PointList& kept, LFODialog::ShownList& given)
    {
        canvas.setPoints (shownList (kept, reversed));
        // Records what the canvas holds after setPoints, since that is what keptList compares with
        // later. For a region that runs forwards no record is needed: keptList returns the canvas
        // points at once.
        if (reversed)
            given = { canvas.points, kept };
    };
    if (region.shapePoints.empty())
        shapeCanvas.setPoints (makeSineShape());
    else
        show (shapeCanvas, region.shapePoints, shownFromRegion[0]);
    shapeCanvas.endsLocked = region.tied;
    perp = region.perp;
    copyWaveContext (region, wave);
    if (! region.depthPoints.empty())
        show (depthEnvCanvas, region.depthPoints, shownFromRegion[1]);
    if (! region.speedPoints.empty())
        show (speedCanvas, region.speedPoints, shownFromRegion[2]);
    // Taken from the controls rather than from the region: any snapping or limiting by the sliders
    // is then in both sides of the comparison in currentRegion and doesn't count as a change. It
    // must follow the last control set above and come before the preview, which already uses it.
    settingsAsLoaded = regionOfTheControls();

    // Reconnects the canvases cleared above; without this, later edits would no longer reach the
    // preview. The single call after it previews the finished region.
    installCanvasCallbacks();
    generateAndPreview();
    repaint();
}

void LFODialog::paint (juce::Graphics& g)
{
    paintDialogFrame (g, frame, getWidth(), getHeight());
    drawDividerPair (g, 8, *this, dividerY1);
    drawDividerPair (g, 8, *this, dividerY2);
    drawDividerPair (g, 8, *this, dividerY3);
}

void LFODialog::resized()
{
    const int w = getWidth();
    presetBox.setBounds (8, 40, w - 76, 22);
    saveButton.setBounds (w - 64, 40, 56, 22);

    shapeCaption.setBounds (8, 65, 40, 22);
    // Six equal buttons with gaps of 3, starting at 50 and ending 8 from the right edge. A width
    // of 373 gives c = 50: the icons start at 50, 103, 156 and 209, import at 262 and export at
    // 315, which ends at 365.
    const int c = (w - 73) / 6;
    for (int k = 0; k < 4; ++k)
        shapeIconButtons[(size_t) k].setBounds (50 + k * (c + 3), 65, c, 22);
    importButton.setBounds (4 * c + 62, 65, c, 22);
    exportButton.setBounds (5 * c + 65, 65, c, 22);
    shapeCanvas.setBounds (8, 90, w - 16, 75);
    flipLabel.setBounds (w - 94, 168, 28, 18);
    flipHButton.setBounds (w - 64, 168, 26, 18);
    flipVButton.setBounds (w - 34, 168, 26, 18);

    cyclesCaption.setBounds (8, 194, 65, 22);
    // Starts where the caption ends, at 73, and stops at w - 62, which leaves 4 pixels before the
    // value label. The depth row below repeats these numbers so that the two sliders line up.
    cyclesSlider.setBounds (73, 194, w - 135, 22);
    cyclesValueLabel.setBounds (w - 58, 194, 50, 22);
    speedCaption.setBounds (8, 219, 45, 14);
    speedLabel.setBounds (53, 219, w - 63, 14);
    speedCanvas.setBounds (8, 234, w - 16, 45);

    depthCaption.setBounds (8, 289, 65, 22);
    depthSlider.setBounds (73, 289, w - 135, 22);
    depthValueLabel.setBounds (w - 58, 289, 50, 22);
    depthEnvCaption.setBounds (8, 314, 65, 14);
    depthEnvCanvas.setBounds (8, 329, w - 16, 45);

    applyButton.setBounds (w - 172, 384, 80, 28);
    cancelButton.setBounds (w - 84, 384, 80, 28);
}

