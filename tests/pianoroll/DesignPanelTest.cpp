/*
 * Mouse presses and drags go to the design panel at points taken from its own layout, and the
 * tests then read back what changed in the panel state, view values, theme and note store. The
 * fixture holds these objects and passes the same ones to every press. The theme comes from a
 * shared instance, so tests that depend on a particular skin select it first. A layout must be
 * fetched again once a colour role is chosen, because the colour bars then push the rows below
 * them down.
 */
#include "pianoroll/view/DesignPanel.h"
#include "tests/pianoroll/PanelTestSupport.h"
#include "tests/support/Points.h"
#include "tests/support/ThemeRestorer.h"

namespace
{
constexpr float W = 1000.0f, H = 700.0f;

class DesignPanelTest : public ::testing::Test
{
protected:
    DesignPanelTest() { state.showDesignPanel = true; }

    DesignPanel::PressResult press (juce::Point<float> p)
    {
        // The size must match the one layout() uses, or points taken from the layout would miss
        // their controls.
        return DesignPanel::mouseDown (PanelTest::at (p), state, values, theme, store, W, H);
    }

    DesignPanelLayout layout() const { return DesignPanel::layout (W, H, theme.getNumSkins(), state.customColourRole); }

    // Declared first, so it is constructed before and destroyed after the other members, and its
    // lifetime spans each theme change a test makes.
    ThemeRestorer restorer;
    ThemeManager& theme = ThemeManager::getInstance();
    NoteStore store;
    DesignPanelState state;
    DesignViewValues values;
};

// A note whose first colour equals the old skin's note colour gives up its custom colour on a skin
// change, while a blue note keeps its own. One undo brings the flag and colour back.
TEST_F (DesignPanelTest, SkinChangeThatClearsNoteColoursIsOneUndoStep)
{
    theme.setCurrentSkin (0);
    auto following = makeNote (60, 0.0, 1.0);
    following.customColour = true;
    // Only colourA matches the skin; colourB differs on purpose, which shows that the first colour
    // alone decides.
    following.colourA = theme.getNoteColour().getARGB();
    following.colourB = 0xff123456u;
    auto own = makeNote (62, 1.0, 1.0);
    own.customColour = true;
    own.colourA = own.colourB = 0xff0000ffu;
    const int followingId = store.addNote (following);
    const int ownId = store.addNote (own);

    const auto r = press (layout().skinSwatches[1].getCentre());
    EXPECT_TRUE (r.notesChanged && r.repaintWindow);
    EXPECT_EQ (theme.getCurrentSkinIndex(), 1);
    EXPECT_FALSE (store.findNote (followingId)->customColour);
    EXPECT_TRUE (store.findNote (ownId)->customColour);

    ASSERT_TRUE (store.canUndo());
    store.undo();
    EXPECT_TRUE (store.findNote (followingId)->customColour);
    EXPECT_EQ (store.findNote (followingId)->colourA, following.colourA);

    // A change that touches no note leaves the history alone.
    NoteStore other;
    // The blue note matches no skin colour here, so the switch edits nothing. The check also
    // relies on addNote recording no undo step.
    other.addNote (own);
    DesignPanel::switchSkin (theme, other, 2);
    EXPECT_FALSE (other.canUndo());
}

// A press at a slider's left edge gives its lowest value, and a drag past the right edge gives its
// highest. The noteWidthFactor slider, for example, runs from 0.1 to 2.0.
TEST_F (DesignPanelTest, SliderEnds)
{
    const auto l = layout();
    struct Row
    {
        int slider;
        bool rightEnd;
        float DesignViewValues::*field;
        float expected;
    };
    const Row rows[] = { { 0, false, &DesignViewValues::gridOpacity, 0.0f },
                         { 1, false, &DesignViewValues::noteWidthFactor, 0.1f },
                         { 1, true, &DesignViewValues::noteWidthFactor, 2.0f },
                         { 2, false, &DesignViewValues::pitchPointSize, 0.0f },
                         { 2, true, &DesignViewValues::pitchPointSize, 24.0f },
                         { 3, true, &DesignViewValues::playheadOpacity, 1.0f } };
    for (const auto& row : rows)
    {
        const auto band = l.sliders[(size_t) row.slider];
        // The press must come first: mouseDrag receives no slider index and depends on what the
        // press left in the state.
        press ({ band.getX(), band.getCentreY() });
        // Going 40 px beyond the band shows that the value stops at the maximum.
        if (row.rightEnd)
            DesignPanel::mouseDrag (PanelTest::at ({ band.getRight() + 40.0f, band.getCentreY() }), state, values, theme, W, H);
        EXPECT_NEAR (values.*row.field, row.expected, 1e-5f) << row.slider << " " << row.rightEnd;
        EXPECT_TRUE (DesignPanel::mouseUp (state));
    }
}

// Choosing a role only opens the bars. The first press on a bar moves the theme to the custom
// skin, which keeps the preset's accent and changes the note colour.
TEST_F (DesignPanelTest, ColourBarTurnsAPresetIntoTheCustomSkin)
{
    theme.setCurrentSkin (0);
    const auto presetAccent = theme.getCurrentSkin().accent;
    EXPECT_TRUE (layout().hasBars == false);
    press (layout().customBoxes[ThemeManager::noteRole].getCentre());
    ASSERT_EQ (state.customColourRole, (int) ThemeManager::noteRole);

    const auto bars = layout();
    ASSERT_TRUE (bars.hasBars);
    press ({ bars.bars[2].getX(), bars.bars[2].getCentreY() }); // brightness 0
    // Indices start at 0, so the preset count is the index just after the last preset.
    EXPECT_EQ (theme.getCurrentSkinIndex(), theme.getNumPresetSkins());
    EXPECT_EQ (theme.getCurrentSkin().accent, presetAccent);
    EXPECT_EQ (juce::Colour (theme.getCurrentSkin().note).getBrightness(), 0.0f);
}

TEST_F (DesignPanelTest, EmptyPressStaysOutsideCloses)
{
    const auto l = layout();
    // This point is 4 px inside the lower left corner, away from the controls: the panel takes the
    // press but has nothing to redraw.
    const auto inside = press ({ l.panel.getX() + 4.0f, l.panel.getBottom() - 4.0f });
    EXPECT_TRUE (inside.handled);
    EXPECT_FALSE (inside.repaint);
    EXPECT_TRUE (state.showDesignPanel);

    press (l.playheadSwatches[2].getCentre());
    EXPECT_EQ (values.playheadColour, DesignPanel::playheadPalette[2]);
    press (l.switchHits[0].getCentre());
    EXPECT_TRUE (values.cleanUi);

    press ({ 2.0f, 2.0f });
    EXPECT_FALSE (state.showDesignPanel);
}
} // namespace

namespace
{
TEST_F (DesignPanelTest, PaintShowsTheSkinsAndTheBarsOnlyWhileARoleIsChosen)
{
    // The lambda reads the fixture's state at each call, so a second call paints the role chosen
    // in between.
    auto paintPanel = [this] {
        auto image = PanelTest::blankImage ((int) W, (int) H);
        juce::Graphics g (image);
        DesignPanel::paint (g, state, values, theme, W, H);
        return image;
    };
    const auto l = layout();
    auto image = paintPanel();
    const auto& skin = theme.getSkins()[3];
    const auto swatch = l.skinSwatches[3];
    EXPECT_TRUE (PanelTest::near (PanelTest::pixel (image, { swatch.getX() + 30.0f, swatch.getY() + 30.0f }), juce::Colour (skin.background), 2));

    state.customColourRole = 0;
    const auto withBars = layout();
    ASSERT_TRUE (withBars.hasBars);
    image = paintPanel();
    // The hue bar runs from red at its left end to red again at its right, through cyan in the middle.
    const auto hue = withBars.bars[0];
    // At 1.5 px from the end the hue has already moved slightly off red, hence a wider tolerance
    // than for the flat swatch.
    EXPECT_TRUE (PanelTest::near (PanelTest::pixel (image, { hue.getX() + 1.5f, hue.getCentreY() }), juce::Colour (0xffff0000u), 12));
    EXPECT_TRUE (PanelTest::near (PanelTest::pixel (image, { hue.getCentreX() + 0.5f, hue.getCentreY() }), juce::Colour (0xff00ffffu), 12));
    // The rows below move down by the three bars.
    EXPECT_FLOAT_EQ (withBars.sliders[0].getY() - l.sliders[0].getY(), 54.0f);
}
} // namespace
