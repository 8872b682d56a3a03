/*
 * Opens the generator dialogs one after another on the piano roll of a real editor window and
 * checks that they are visibly drawn. A table row holds a name, a size and a factory; the test
 * takes a picture of the covered area, adds the dialog, lets the message loop run and takes the
 * same area again. The later picture is saved under the row's name and compared with the earlier
 * one. The order matters, since the first picture is worth nothing once the dialog has been added.
 */
#include "generators/ChopDialog.h"
#include "generators/JoinSettingsDialog.h"
#include "generators/KeyboardMidiDialog.h"
#include "generators/RampDialog.h"
#include "generators/RhythmDialog.h"
#include "generators/ScaleHighlightDialog.h"
#include "generators/SimplifyDialog.h"
#include "generators/StrumDialog.h"
#include "generators/TuneDialog.h"
#include "generators/UnisonDialog.h"

#include "generators/DialogTestSupport.h"
#include "support/Points.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/ScreenshotReview.h"

#include <functional>
#include <memory>

namespace
{
struct DialogShot
{
    // Also becomes the last part of the test's name, so it has to be unique in the table and made
    // of letters, digits or underscores.
    const char* name;
    int width;
    int height;
    // A factory and not a finished component, because the table is built when tests are
    // registered, before the fixture has set anything up.
    std::function<std::unique_ptr<juce::Component>()> make;
};

// Takes the parameter through WithParamInterface because the editor fixture already brings the
// googletest base class, and TestWithParam would add it a second time.
class DialogScreenshots : public editor_test::EditorFixture,
                          public ::testing::WithParamInterface<DialogShot>
{
};

// Each dialog opened once over the program's editor, shown in a window on the display: the
// area it covers must show the dialog (many colours, and not what the piano roll shows there
// without it).
TEST_P (DialogScreenshots, DialogIsDrawnOverTheEditor)
{
    const auto& shot = GetParam();
    editor->setVisible (true);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    pumpMessages (50);

    auto& pianoRoll = roll();
    const juce::Rectangle<int> bounds (60, 90, shot.width, shot.height);
    // The dialog is placed in piano roll coordinates, but the pictures are taken of the editor, so
    // the area has to be converted. It must lie wholly inside the editor, or the snapshot would be
    // clipped.
    const auto inEditor = editor->getLocalArea (&pianoRoll, bounds);
    ASSERT_TRUE (editor->getLocalBounds().contains (inEditor)) << shot.name;

    const auto before = editor->createComponentSnapshot (inEditor);

    auto dialog = shot.make();
    dialog->setBounds (bounds);
    // The parent does not take ownership; the dialog still belongs to the local pointer and is
    // taken out again below.
    pianoRoll.addAndMakeVisible (*dialog);
    pumpMessages (80); // starting values and first previews arrive from the message loop

    const auto after = editor->createComponentSnapshot (inEditor);
    saveForReview (after, shot.name);
    EXPECT_GE (dialogtest::distinctColours (after), 16) << shot.name;

    // Samples every second pixel in both directions. For a 480 by 350 dialog that makes 240 * 175
    // = 42000 samples, of which more than 10500 must differ.
    int changed = 0;
    for (int y = 0; y < after.getHeight(); y += 2)
        for (int x = 0; x < after.getWidth(); x += 2)
            changed += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (changed, (after.getWidth() / 2) * (after.getHeight() / 2) / 4) << shot.name;

    pianoRoll.removeChildComponent (dialog.get());
    editor->removeFromDesktop();
}

std::unique_ptr<juce::Component> unison()
{
    auto d = std::make_unique<UnisonDialog>();
    d->sourceNote = makeNote (60, 0, 2);
    return d;
}

std::unique_ptr<juce::Component> join()
{
    // Static because the dialog keeps the address and is used after this function has returned.
    static double length = 0.5;
    auto d = std::make_unique<JoinSettingsDialog> (&length);
    d->joinEnabled = true;
    return d;
}

std::unique_ptr<juce::Component> tune()
{
    auto d = std::make_unique<TuneDialog>();
    d->setNotes ({ makeNote (60, 0, 1), makeNote (64, 0, 1), makeNote (67, 0, 1) });
    return d;
}

// The dialog reads this state through pointers while painting, so it has to outlive the function.
// Held keys light up while the flag is on, hence true.
std::unique_ptr<juce::Component> keyboard()
{
    static bool enabled = true;
    static int octave = 3;
    static std::map<int, int> held { { 'Q', 48 }, { 'E', 52 } };
    auto d = std::make_unique<KeyboardMidiDialog>();
    d->enabledFlag = &enabled;
    d->octave = &octave;
    d->heldKeys = &held;
    return d;
}

std::unique_ptr<juce::Component> scale()
{
    auto d = std::make_unique<ScaleHighlightDialog>();
    // While off, the root and scale grids are hidden and the picture would show little.
    d->enabled = true;
    d->scaleIndex = 1;
    return d;
}

std::unique_ptr<juce::Component> simplify()
{
    auto d = std::make_unique<SimplifyDialog>();
    d->setMaxPoints (24);
    // Notes come first, then points.
    d->setSummary (2, 24);
    return d;
}

INSTANTIATE_TEST_SUITE_P (
    EachDialog, DialogScreenshots,
    ::testing::Values (DialogShot { "Unison", 480, 350, unison },
                       DialogShot { "Ramp", 480, 475, [] { return std::make_unique<RampDialog>(); } },
                       DialogShot { "Strum", 480, 400, [] { return std::make_unique<StrumDialog>(); } },
                       DialogShot { "Chop", 480, 520, [] { return std::make_unique<ChopDialog>(); } },
                       DialogShot { "Rhythm", 380, 520, [] { return std::make_unique<RhythmDialog>(); } },
                       DialogShot { "ScaleHighlight", 340, 380, scale },
                       DialogShot { "JoinSettings", 420, 252, join },
                       DialogShot { "Tune", 320, 300, tune },
                       DialogShot { "KeyboardMidi", 370, 390, keyboard },
                       DialogShot { "Simplify", 280, 130, simplify }),
    [] (const ::testing::TestParamInfo<DialogShot>& param) { return std::string (param.param.name); });
} // namespace
