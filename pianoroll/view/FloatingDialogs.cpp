/*
 * Opens, places and retires the roll's two floating windows and carries their edits back into the
 * roll. The keyboard window works through the pointers and callbacks held in keyboardBinding,
 * while the scale window edits its own copies, which copyBack writes to the settings. Closing goes
 * through retireDialog rather than a plain reset, because the call may come from inside the
 * window's own callback.
 */
#include "pianoroll/view/FloatingDialogs.h"

#include "generators/DialogRetire.h"

namespace
{
void copyBack (const ScaleHighlightDialog& d, ScaleSettings& s)
{
    s.scaleHighlight = d.enabled;
    s.scaleRoot = d.rootNote;
    s.scaleMode = d.scaleIndex;
    s.scalePredictor = d.predictor;
    s.scaleLock = d.lockToScale;
}
} // namespace

FloatingDialogs::~FloatingDialogs()
{
    // The windows go before the roll's members they point into.
    keyboardMidiDialog.reset();
    scaleHighlightDialog.reset();
}

// In a 1000 x 800 roll the window lands at x 610, y 340, which leaves 20 pixels on the right and
// 70 below. In a small roll the minimums 10 and 30 win.
juce::Rectangle<int> FloatingDialogs::keyboardMidiBounds (int rollWidth, int rollHeight)
{
    return { juce::jmax (10, rollWidth - 390), juce::jmax (30, rollHeight - 460), 370, 390 };
}

juce::Rectangle<int> FloatingDialogs::scaleHighlightBounds (int rollWidth, int rollHeight)
{
    return { juce::jmax (10, rollWidth - 360), juce::jmax (30, rollHeight - 450), 340, 380 };
}

void FloatingDialogs::showKeyboardMidiDialog (juce::Component& roll, KeyboardMidiBinding binding)
{
    // Stored before the early return, since the callbacks below read keyboardBinding when they
    // run: an already open window then calls through the new binding.
    keyboardBinding = std::move (binding);
    if (keyboardMidiDialog != nullptr)
    {
        keyboardMidiDialog->toFront (true);
        return;
    }

    keyboardMidiDialog = std::make_unique<KeyboardMidiDialog>();
    auto& d = *keyboardMidiDialog;
    d.setOpaque (false);
    d.enabledFlag = keyboardBinding.computerKeyboardEnabled;
    d.octave = keyboardBinding.keyboardOctave;
    d.heldKeys = keyboardBinding.heldKeys;

    d.onToggle = [this] (bool on) {
        auto& b = keyboardBinding;
        if (b.computerKeyboardEnabled == nullptr)
            return;
        // Held notes are released on a change from on to off, while the flag is still set.
        if (*b.computerKeyboardEnabled && ! on && b.releaseHeldNotes != nullptr)
            b.releaseHeldNotes();
        *b.computerKeyboardEnabled = on;
        if (keyboardMidiDialog != nullptr)
            keyboardMidiDialog->repaint();
        if (b.changed != nullptr)
            b.changed();
    };
    d.onOctaveChange = [this] (int value) {
        auto& b = keyboardBinding;
        if (b.keyboardOctave == nullptr)
            return;
        // Notes held in the old octave end before the octave moves; a value of 9 is then stored as
        // 8.
        if (b.releaseHeldNotes != nullptr)
            b.releaseHeldNotes();
        *b.keyboardOctave = juce::jlimit (0, 8, value);
        if (keyboardMidiDialog != nullptr)
            keyboardMidiDialog->repaint();
        if (b.changed != nullptr)
            b.changed();
    };
    d.onClose = [this] {
        auto changed = keyboardBinding.changed;
        closeKeyboardMidiDialog();
        if (changed != nullptr)
            changed();
    };

    d.setBounds (keyboardMidiBounds (roll.getWidth(), roll.getHeight()));
    roll.addAndMakeVisible (d);
    d.toFront (true);
}

void FloatingDialogs::showScaleHighlightDialog (juce::Component& roll, ScaleSettings& settings, std::function<void()> changed)
{
    retireDialog (scaleHighlightDialog);

    scaleHighlightDialog = std::make_unique<ScaleHighlightDialog>();
    auto& d = *scaleHighlightDialog;
    d.enabled = settings.scaleHighlight;
    d.rootNote = settings.scaleRoot;
    d.scaleIndex = settings.scaleMode;
    d.predictor = settings.scalePredictor;
    d.lockToScale = settings.scaleLock;

    ScaleSettings* target = &settings;
    d.onChange = [this, target, changed] {
        if (scaleHighlightDialog == nullptr)
            return;
        copyBack (*scaleHighlightDialog, *target);
        if (changed != nullptr)
            changed();
    };
    d.onDone = [this, target, changed] {
        if (scaleHighlightDialog == nullptr)
            return;
        // The values are read while the window is still in its slot. The captured callback stays
        // usable after the close because the retired window is destroyed once this press has
        // returned.
        copyBack (*scaleHighlightDialog, *target);
        closeScaleHighlightDialog();
        if (changed != nullptr)
            changed();
    };

    d.setBounds (scaleHighlightBounds (roll.getWidth(), roll.getHeight()));
    roll.addAndMakeVisible (d);
    d.toFront (false);
}

void FloatingDialogs::closeKeyboardMidiDialog()
{
    retireDialog (keyboardMidiDialog);
}

void FloatingDialogs::closeScaleHighlightDialog()
{
    retireDialog (scaleHighlightDialog);
}
