// Opens the arpeggio and LFO dialogs over the editor window the standalone program shows, on
// the test's X display, and photographs them.
#include "generators/ArpDialog.h"
#include "generators/LFODialog.h"
#include "tests/editor/EditorTestSupport.h"

#include "generators/DialogTestSupport.h"
#include "support/Points.h"

using editor_test::EditorFixture;
using namespace dialogtest;

namespace
{
class DialogsOverEditor : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        editor->setOpaque (true);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        pumpMessages (100);
    }

    void TearDown() override
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
        EditorFixture::TearDown();
    }

    // Adds the dialog to the piano roll as its opener does, shows it for a while and returns
    // the editor's picture over the dialog's area.
    juce::Image photograph (juce::Component& dialog, juce::Rectangle<int> boundsInRoll)
    {
        roll().addAndMakeVisible (dialog);
        dialog.setBounds (boundsInRoll);
        pumpMessages (150);
        const auto area = editor->getLocalArea (&roll(), boundsInRoll);
        return editor->createComponentSnapshot (area, true);
    }

    juce::Image editorOnly (juce::Rectangle<int> boundsInRoll)
    {
        return editor->createComponentSnapshot (editor->getLocalArea (&roll(), boundsInRoll), true);
    }

    static void expectDrawnDialog (const juce::Image& shot, const juce::Image& before, int minColours)
    {
        ASSERT_TRUE (shot.isValid());
        EXPECT_GT (distinctColours (shot, 256), minColours) << "not blank";
        int changed = 0;
        for (int y = 0; y < shot.getHeight(); ++y)
            for (int x = 0; x < shot.getWidth(); ++x)
                if (shot.getPixelAt (x, y) != before.getPixelAt (x, y))
                    ++changed;
        EXPECT_GT (changed, shot.getWidth() * shot.getHeight() / 2) << "the dialog covers its area";
    }
};

TEST_F (DialogsOverEditor, ArpeggioDialogIsDrawn)
{
    ASSERT_TRUE (editor->isOnDesktop());
    const juce::Rectangle<int> bounds (200, 120, 420, 340);
    const auto before = editorOnly (bounds);

    ArpDialog dialog;
    dialog.sourceNotes = { makeNote (60, 0, 4), makeNote (64, 0, 4), makeNote (67, 0, 4) };
    dialog.generateAndPreview();
    int previews = 0;
    dialog.onPreview = [&previews] (NoteList) { ++previews; };
    const auto shot = photograph (dialog, bounds);
    EXPECT_EQ (previews, 2);
    expectDrawnDialog (shot, before, 30);
    // The title sits on the translucent slate panel.
    EXPECT_GT (countPixels (shot, { 14, 8, 120, 24 }, juce::Colours::white, 60), 20);
    roll().removeChildComponent (&dialog);
}

TEST_F (DialogsOverEditor, LfoDialogIsDrawn)
{
    ASSERT_TRUE (editor->isOnDesktop());
    const juce::Rectangle<int> bounds (roll().getWidth() - 360, 80, 340, 440);
    const auto before = editorOnly (bounds);

    LFODialog dialog;
    dialog.setRange (0.0, 0.0, 1.0, 0.0);
    int previews = 0;
    dialog.onPreview = [&previews] (PointList) { ++previews; };
    dialog.onFileProblem = [] (const juce::String&, const juce::String&) {};
    const auto shot = photograph (dialog, bounds);
    EXPECT_GE (previews, 1);
    expectDrawnDialog (shot, before, 40);
    // The shape canvas's green sine runs through its middle.
    EXPECT_GT (countPixels (shot, { 8, 90, 324, 75 }, juce::Colour (0xff22c55e), 40), 100);
    roll().removeChildComponent (&dialog);
}
} // namespace
