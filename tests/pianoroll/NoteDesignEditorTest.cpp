/*
 * The note design editor is driven here as a user would drive it, by presses at the places its
 * current layout gives. A press goes through the fixture to the editor, which changes the pending
 * design in the state or the notes in the store, and the tests then read both. The layout is
 * worked out from the state and the context, so rectangles are asked for again after a press
 * instead of being kept across one. One test paints the editor into an image and reads single
 * pixels back.
 */
#include "pianoroll/view/NoteDesignEditor.h"
#include "pianoroll/interaction/KeyboardCommands.h"
#include "tests/pianoroll/PanelTestSupport.h"
#include "tests/support/Points.h"

namespace
{
// The editor is opened on the first note while only the second is selected. An edit that reaches
// both notes therefore shows that the targets are the opened note and the selection together.
class NoteDesignEditorTest : public ::testing::Test
{
protected:
    NoteDesignEditorTest()
    {
        const int a = store.addNote (makeNote (60, 0.0, 1.0));
        const int b = store.addNote (makeNote (64, 1.0, 1.0));
        noteId = a;
        selected = { b };
        // The context has to be filled before open(), which takes its starting colours from it:
        // the accent for a plain note, the note's own colours for a custom one.
        refresh();
        ctx.selectedNoteIds = &selected;
        ctx.accent = juce::Colour (0xff3366ccu);
        ctx.width = 1000;
        ctx.height = 800;
        NoteDesignEditor::open (state, noteId, ctx);
    }

    // Copies the store's notes into the member that the context points at. Without this after a
    // store edit, the layout and the next open() would still work from the notes as they were
    // before it.
    void refresh()
    {
        notes = store.getNotes();
        ctx.notes = &notes;
    }

    NoteDesignEditor::PressResult press (juce::Rectangle<float> r) { return pressAt (r.getCentre()); }
    NoteDesignEditor::PressResult pressAt (juce::Point<float> p)
    {
        // The layout and the press share one context, so a rectangle from layout() is in the same
        // coordinates as the press. The result is kept across the refresh for tests that check its
        // flags.
        const auto result = NoteDesignEditor::mouseDown (PanelTest::at (p), state, store, ctx);
        refresh();
        return result;
    }

    NoteDesignEditorLayout layout() const { return NoteDesignEditor::layout (state, ctx); }

    NoteStore store;
    NoteList notes;
    std::set<int> selected;
    int noteId = -1;
    NoteDesignContext ctx;
    NoteDesignEditorState state;
};

TEST_F (NoteDesignEditorTest, OpensOnTheSkinAccentForAPlainNote)
{
    EXPECT_TRUE (state.noteDesignEditorOpen);
    EXPECT_EQ (state.designColourA, 0xff3366ccu);
    // Each channel times 10/13, truncated: 0x33 -> 39, 0x66 -> 78, 0xcc -> 156.
    EXPECT_EQ (state.designColourB, juce::Colour ((juce::uint8) 39, (juce::uint8) 78, (juce::uint8) 156).getARGB());
    EXPECT_FALSE (state.designGradient);
}

TEST_F (NoteDesignEditorTest, OpensOnACustomNotesOwnColoursAndKeepsThemForAGoneNote)
{
    // The colours are written straight to the store, past the fixture's press helpers, so the
    // refresh has to be done by hand before the editor opens again.
    store.setNoteColours (noteId, 0xffff0000u, 0xff0000ffu);
    refresh();
    NoteDesignEditor::open (state, noteId, ctx);
    EXPECT_TRUE (state.designGradient);
    EXPECT_EQ (state.designColourA, 0xffff0000u);
    EXPECT_EQ (state.designColourB, 0xff0000ffu);
    EXPECT_FLOAT_EQ (state.designHue, juce::Colour (0xffff0000u).getHue());

    // A note that is gone keeps the colours of the previous opening.
    NoteDesignEditor::open (state, 9999, ctx);
    EXPECT_EQ (state.designNoteId, 9999);
    EXPECT_EQ (state.designColourA, 0xffff0000u);
}

TEST_F (NoteDesignEditorTest, SolidAfterBottomEditsColourAAgain)
{
    press (layout().gradientButton);
    press (layout().bottomButton);
    ASSERT_TRUE (state.designEditingBottom);
    press (layout().solidButton);
    EXPECT_FALSE (state.designEditingBottom);

    // A press one pixel inside the square's top right corner must change colour A and leave B
    // alone. If "solid" left the bottom end as the one being edited, the same press would change
    // B.
    const auto before = state.designColourB;
    const auto square = layout().square;
    pressAt ({ square.getRight() - 1.0f, square.getY() + 1.0f });
    EXPECT_EQ (state.designColourB, before);
    EXPECT_NE (state.designColourA, 0xff3366ccu);
}

TEST_F (NoteDesignEditorTest, ApplyIsOneUndoStepForEveryTarget)
{
    press (layout().presets[4]); // red pair
    press (layout().gradientButton);
    // The depth is read just before "Apply", so steps left by earlier presses would not count.
    // Both notes change, yet one undo must bring both back.
    const auto depth = store.undoDepth();
    const auto r = press (layout().applyButton);
    EXPECT_TRUE (r.notesChanged);
    EXPECT_FALSE (state.noteDesignEditorOpen);
    EXPECT_EQ (store.undoDepth(), depth + 1);
    for (const auto& n : store.getNotes())
    {
        EXPECT_TRUE (n.customColour);
        EXPECT_EQ (n.colourA, NoteDesignEditor::designPresets[4].colourA);
        EXPECT_EQ (n.colourB, NoteDesignEditor::designPresets[4].colourB);
    }
    store.undo();
    for (const auto& n : store.getNotes())
        EXPECT_FALSE (n.customColour);
}

TEST_F (NoteDesignEditorTest, SolidApplyWritesColourAToBothEnds)
{
    // The preset is applied in solid mode, so its colour B must not reach the note: both ends get
    // colour A.
    press (layout().presets[1]);
    press (layout().applyButton);
    const auto n = store.findNote (noteId);
    EXPECT_EQ (n->colourA, NoteDesignEditor::designPresets[1].colourA);
    EXPECT_EQ (n->colourB, NoteDesignEditor::designPresets[1].colourA);
}

TEST_F (NoteDesignEditorTest, ThicknessEndsAndTheGlobalSwitch)
{
    // The left end of the band gives 0.15 and the right end 2.0. The drag goes 20 px past the
    // right end, so it also shows that the value is held at 2.0. Both notes take the width, as
    // they do with colours.
    const auto band = layout().thicknessBand;
    pressAt ({ band.getX(), band.getCentreY() });
    EXPECT_FLOAT_EQ (store.findNote (noteId)->lineWidth, 0.15f);
    NoteDesignEditor::mouseDrag (PanelTest::at ({ band.getRight() + 20.0f, band.getCentreY() }), state, store, ctx);
    refresh();
    for (const auto& n : notes)
        EXPECT_FLOAT_EQ (n.lineWidth, 2.0f);
    EXPECT_TRUE (NoteDesignEditor::mouseUp (state));

    // A width of -1 marks a note that follows the global factor. Switching back to custom starts
    // from the factor in the context, so 0.6 set there becomes the note's own width.
    press (layout().modeButton); // custom back to global
    EXPECT_FLOAT_EQ (store.findNote (noteId)->lineWidth, -1.0f);
    ctx.noteWidthFactor = 0.6f;
    press (layout().modeButton); // global to custom at the global value
    EXPECT_FLOAT_EQ (store.findNote (noteId)->lineWidth, 0.6f);

    // Thickness survives "Cancel".
    press (layout().cancelButton);
    EXPECT_FLOAT_EQ (store.findNote (noteId)->lineWidth, 0.6f);
}

TEST_F (NoteDesignEditorTest, NamingAndSavedDesigns)
{
    press (layout().saveButton);
    ASSERT_TRUE (state.namingDesign);
    // 25 letters are typed but the name stops at 20.
    for (int i = 0; i < 25; ++i)
        designNamingKey (juce::KeyPress ('a', 0, 'a'), state);
    EXPECT_EQ (state.designNameInput.length(), 20);
    designNamingKey (juce::KeyPress (0x20ac, 0, (juce::juce_wchar) 0x20ac), state); // not ASCII
    EXPECT_EQ (state.designNameInput.length(), 20);
    state.designNameInput.clear();
    // Backspace with nothing left to delete still counts as used. Return on the empty name then
    // saves under a numbered name, "Design 1" for the first and "Design 2" for the second.
    EXPECT_TRUE (designNamingKey (juce::KeyPress (juce::KeyPress::backspaceKey), state).used);
    EXPECT_TRUE (designNamingKey (juce::KeyPress (juce::KeyPress::returnKey), state).used);
    ASSERT_EQ (state.savedDesigns.size(), 1u);
    EXPECT_EQ (state.savedDesigns[0].name, "Design 1");

    press (layout().presets[3]);
    press (layout().saveButton);
    press (layout().okButton);
    ASSERT_EQ (state.savedDesigns.size(), 2u);
    EXPECT_EQ (state.savedDesigns[1].name, "Design 2");

    // A saved row loads its colours; its delete box removes it and leaves the pending colours.
    press (layout().savedRows[0]);
    EXPECT_EQ (state.designColourA, state.savedDesigns[0].colourA);
    const auto pending = state.designColourA;
    // The delete box belongs to a saved row, but a press on it must not also load that row's
    // colours.
    press (layout().savedDeleteBoxes[0]);
    EXPECT_EQ (state.savedDesigns.size(), 1u);
    EXPECT_EQ (state.designColourA, pending);
}

TEST_F (NoteDesignEditorTest, PressOutsideClosesWithoutApplying)
{
    press (layout().presets[2]);
    // The first press is 3 px inside the box's top right corner and must do nothing. The second,
    // at (2, 2), is outside the box and closes the editor; the preset chosen before is dropped.
    const auto box = layout().box.toFloat();
    EXPECT_FALSE (pressAt ({ box.getRight() - 3.0f, box.getY() + 3.0f }).repaint);
    EXPECT_TRUE (state.noteDesignEditorOpen);
    pressAt ({ 2.0f, 2.0f });
    EXPECT_FALSE (state.noteDesignEditorOpen);
    EXPECT_FALSE (store.findNote (noteId)->customColour);
}
} // namespace

namespace
{
TEST_F (NoteDesignEditorTest, PreviewShowsThePendingColours)
{
    press (layout().presets[4]);
    auto paintEditor = [this] {
        // The image has the context's width and height, so layout rectangles can be used directly
        // as pixel positions.
        auto image = PanelTest::blankImage (ctx.width, ctx.height);
        juce::Graphics g (image);
        NoteDesignEditor::paint (g, state, ctx);
        return image;
    };
    auto solid = paintEditor();
    const auto preview = layout().preview;
    const juce::Point<float> bottomOfPreview (preview.getCentreX(), preview.getBottom() - 2.0f);
    EXPECT_TRUE (PanelTest::near (PanelTest::pixel (solid, bottomOfPreview), juce::Colour (NoteDesignEditor::designPresets[4].colourA), 3));

    press (layout().gradientButton);
    auto gradient = paintEditor();
    // The layout is read again because the switch to gradient changed the state. The pixel lies
    // 1.5 px above the bottom edge, where a little of colour A may still be mixed in, hence the
    // tolerance of 12 instead of 3.
    const auto previewNow = layout().preview;
    EXPECT_TRUE (PanelTest::near (PanelTest::pixel (gradient, { previewNow.getCentreX(), previewNow.getBottom() - 1.5f }),
                                  juce::Colour (NoteDesignEditor::designPresets[4].colourB), 12));
}
} // namespace
