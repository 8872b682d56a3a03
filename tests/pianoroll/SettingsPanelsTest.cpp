/*
 * Presses, drags and paints the Preferences and camera panels at a fixed size, then checks the
 * settings in memory, their saved copy and the processor link. The panel functions keep no state
 * in the fixture's place: it owns the open flags, the drag flags and the settings and hands them
 * to the calls. Press points come from the layout functions, so a control that moves takes its
 * test point with it. A slider drag begins with a press and ends with a release, which is what
 * saves it.
 */
#include "pianoroll/view/SettingsPanels.h"
#include "tests/pianoroll/LaneTestSupport.h"
#include "tests/pianoroll/PanelTestSupport.h"
#include "tests/support/FakeProcessorLink.h"

#include <functional>

namespace
{
// Layout, press and paint have to be given this same size, or points taken from a layout would
// miss the controls.
constexpr float W = 1000.0f, H = 700.0f;

class SettingsPanelsTest : public ::testing::Test
{
protected:
    SettingsPanels::PressResult press (juce::Point<float> p)
    {
        return SettingsPanels::mouseDown (PanelTest::at (p), state, home.settings, &link, W, H);
    }

    juce::Image paint()
    {
        auto image = PanelTest::blankImage ((int) W, (int) H);
        juce::Graphics g (image);
        SettingsPanels::paint (g, state, home.settings, W, H, LaneTest::palette(), { -1, -1 });
        return image;
    }

    PanelTest::SettingsHome home;
    FakeProcessorLink link;
    SettingsPanelsState state;
};

TEST_F (SettingsPanelsTest, PreferencesPressesWriteAndSaveTheSettings)
{
    const auto l = SettingsPanels::preferencesLayout (W, H);
    struct Row
    {
        const char* name;
        juce::Point<float> at;
        const char* key;
        juce::var expected;
    };
    // The rows share one settings object, so their order matters. Quick Delete precedes Context
    // Menu so that the 0 has to replace a 1, and follow 3 precedes Off for the same reason. The
    // bend of 96 comes last because the checks after the loop expect it. The two switches are
    // pressed once, going from off to on.
    const Row rows[] = {
        { "Quick Delete", l.rightClickRows[1].getCentre(), "rightClickMode", 1 },
        { "Context Menu", l.rightClickRows[0].getCentre(), "rightClickMode", 0 },
        { "UI scale 150%", l.uiScaleButtons[1].getCentre(), "uiScale", 150 },
        { "UI scale 200%", l.uiScaleButtons[2].getCentre(), "uiScale", 200 },
        { "bend 12", l.bendButtons[0].getCentre(), "pitchBendRange", 12 },
        { "bend 96", l.bendButtons[3].getCentre(), "pitchBendRange", 96 },
        { "follow 3", l.followButtons[3].getCentre(), "followOffset", 3.0 },
        { "follow Off", l.followButtons[0].getCentre(), "followOffset", 0.0 },
        { "auto-expand on", l.autoExpandRow.getCentre(), "autoExpandTimeline", true },
        { "hide ghosts on", l.hideGhostsRow.getCentre(), "hideGhostsDuringPlayback", true },
    };

    for (const auto& row : rows)
    {
        // Opened again for each row, so a press that closes the panel fails its own row and not
        // the ones after it.
        state.preferencesPanelVisible = true;
        const auto r = press (row.at);
        EXPECT_TRUE (r.handled && r.repaint) << row.name;
        EXPECT_TRUE (state.preferencesPanelVisible) << row.name;
        const auto saved = home.saved()[row.key];
        // Both sides become doubles so that flags, whole numbers and beat offsets compare alike;
        // true counts as 1.
        EXPECT_EQ ((double) saved, (double) row.expected) << row.name;
    }
    // The bend buttons reach the processor as well.
    EXPECT_EQ (link.bendRange, 96);
    EXPECT_EQ (home.settings.pitchBendRange, 96);
}

TEST_F (SettingsPanelsTest, ButtonsAreHitWhereTheyAreDrawn)
{
    const auto l = SettingsPanels::preferencesLayout (W, H);
    // The top pixel row of the "24" button, and the row just above it.
    const auto button = l.bendButtons[1];
    state.preferencesPanelVisible = true;
    press ({ button.getCentreX(), button.getY() + 0.5f });
    EXPECT_EQ (link.bendRange, 24);

    // Set by hand to a value other than 24, so that a press wrongly taken as a hit would show.
    link.bendRange = 48;
    press ({ button.getCentreX(), button.getY() - 0.5f });
    EXPECT_EQ (link.bendRange, 48);
    EXPECT_TRUE (state.preferencesPanelVisible);

    // The painted button is where the press lands: selected after the press, plain before.
    home.settings.pitchBendRange = 24;
    const auto image = paint();
    const auto inside = [] (juce::Rectangle<float> r) { return juce::Point<float> (r.getX() + 4.0f, r.getY() + 4.0f); };
    EXPECT_TRUE (PanelTest::near (PanelTest::pixel (image, inside (l.bendButtons[0])), juce::Colour (0xff1e293bu), 1));
    const auto selected = PanelTest::pixel (image, inside (l.bendButtons[1]));
    // The plain fill 1e293b has red 30 and green 41 and so fails both limits; a selected button
    // has to be clearly redder.
    EXPECT_GT (selected.getRed(), 60) << selected.toDisplayString (true);
    EXPECT_LT (selected.getGreen(), 40) << selected.toDisplayString (true);
}

TEST_F (SettingsPanelsTest, AutoExpandOffAsksForTheTimelineToShrink)
{
    const auto l = SettingsPanels::preferencesLayout (W, H);
    state.preferencesPanelVisible = true;
    // The setting starts off, so it takes two presses to turn it off, and the request to shrink
    // comes with the second alone.
    EXPECT_FALSE (press (l.autoExpandRow.getCentre()).resetTimelineHighWater); // turned on
    EXPECT_TRUE (press (l.autoExpandRow.getCentre()).resetTimelineHighWater);  // turned off
}

TEST_F (SettingsPanelsTest, EmptyPressInsideKeepsThePanelAndOutsideClosesIt)
{
    const auto l = SettingsPanels::preferencesLayout (W, H);
    state.preferencesPanelVisible = true;
    // There is no control 4 px in from the corner: the press is used up, but nothing has changed,
    // so no repaint is asked for.
    const auto inside = press ({ l.panel.getRight() - 4.0f, l.panel.getBottom() - 4.0f });
    EXPECT_TRUE (inside.handled);
    EXPECT_FALSE (inside.repaint);
    EXPECT_TRUE (state.preferencesPanelVisible);

    const auto outside = press ({ 5.0f, 5.0f });
    EXPECT_TRUE (outside.handled && outside.repaint);
    EXPECT_FALSE (state.preferencesPanelVisible);
}

TEST_F (SettingsPanelsTest, CustomizeShortcutsClosesThePanelAndAsksForTheKeyBindings)
{
    const auto l = SettingsPanels::preferencesLayout (W, H);
    state.preferencesPanelVisible = true;
    // The panel just reports the wish in its result; opening the key bindings is left to the
    // caller.
    const auto r = press (l.customizeShortcuts.getCentre());
    EXPECT_TRUE (r.openShortcutCustomising);
    EXPECT_FALSE (state.preferencesPanelVisible);
}

TEST_F (SettingsPanelsTest, WithBothOpenTheCameraPanelOnTopTakesThePress)
{
    state.preferencesPanelVisible = state.cameraSettingsPanelVisible = true;
    const auto cam = SettingsPanels::cameraSettingsLayout (W, H);
    // Compared with its earlier value, so the test holds whichever way the setting starts.
    const bool before = home.settings.cameraRightClickFollow;
    press (cam.followRow.getCentre());
    EXPECT_NE (home.settings.cameraRightClickFollow, before);
    EXPECT_EQ ((bool) home.saved()["cameraRightClickFollow"], ! before);

    // A Preferences control outside the camera panel closes the camera panel only.
    const auto prefs = SettingsPanels::preferencesLayout (W, H);
    // The next press proves something only if the camera panel does not cover this row; a layout
    // that makes them overlap stops the test here.
    ASSERT_FALSE (cam.panel.contains (prefs.hideGhostsRow.getCentre()));
    press (prefs.hideGhostsRow.getCentre());
    EXPECT_FALSE (state.cameraSettingsPanelVisible);
    EXPECT_TRUE (state.preferencesPanelVisible);
    // The press was spent on closing the top panel, so the row underneath must not toggle.
    EXPECT_FALSE (home.settings.hideGhostsDuringPlayback);
}

TEST_F (SettingsPanelsTest, SliderDragsWriteTheFileOnlyWhenTheyEnd)
{
    const auto cam = SettingsPanels::cameraSettingsLayout (W, H);
    state.cameraSettingsPanelVisible = true;
    // Values are measured along the track, which lies 8 px inside the slider's rectangle at both
    // ends.
    const auto track = cam.smoothnessSlider.reduced (8.0f, 0.0f);

    // With the file gone, its mere existence later tells whether anything was written.
    ASSERT_TRUE (home.settingsFile.deleteFile());
    press ({ track.getX(), track.getCentreY() });
    EXPECT_FLOAT_EQ (home.settings.cameraFollowSmoothing, 0.0f);
    // The second position is 30 px past the end of the track and has to be held at 1.0.
    for (float x : { track.getX() + track.getWidth() * 0.25f, track.getRight() + 30.0f })
        EXPECT_TRUE (SettingsPanels::mouseDrag (PanelTest::at ({ x, track.getCentreY() }), state, home.settings));
    EXPECT_FLOAT_EQ (home.settings.cameraFollowSmoothing, 1.0f);
    EXPECT_FALSE (home.settingsFile.existsAsFile());

    EXPECT_TRUE (SettingsPanels::mouseUp (state, home.settings));
    EXPECT_DOUBLE_EQ ((double) home.saved()["cameraFollowSmoothing"], 1.0);
    // The first release ended the drag, so a second one has nothing to finish.
    EXPECT_FALSE (SettingsPanels::mouseUp (state, home.settings));
}

TEST_F (SettingsPanelsTest, SliderEndsMapOntoTheirRanges)
{
    const auto prefs = SettingsPanels::preferencesLayout (W, H);
    state.preferencesPanelVisible = true;
    const auto r = prefs.trackpadSlider;
    // The speed runs evenly from 1 to 5 along the track, so the middle gives 1 + 0.5 * 4 = 3.
    struct Row { float x; float speed; };
    // The track starts 8 px inside the stored rectangle: its left edge is already the minimum.
    const Row rows[] = { { r.getX(), 1.0f }, { r.getX() + 8.0f, 1.0f }, { r.getCentreX(), 3.0f }, { r.getRight() - 8.0f, 5.0f } };
    for (const auto& row : rows)
    {
        press ({ row.x, r.getCentreY() });
        EXPECT_NEAR (home.settings.trackpadScrollSpeed, row.speed, 1e-4f) << row.x;
        // Ends the drag that the press began, so the next row starts afresh.
        SettingsPanels::mouseUp (state, home.settings);
    }

    // The camera-shake slider moves only while the camera panel is open.
    state.cameraShakeDrag = true;
    // Flag and bounds are set by hand as if a drag were under way; with the camera panel closed
    // the call must still refuse it.
    state.cameraShakeSliderBounds = SettingsPanels::cameraSettingsLayout (W, H).shakeSlider;
    EXPECT_FALSE (SettingsPanels::mouseDrag (PanelTest::at (state.cameraShakeSliderBounds.getCentre()), state, home.settings));
}

TEST_F (SettingsPanelsTest, PaintStoresTheHitRectanglesAndShowsTheSliderValue)
{
    state.preferencesPanelVisible = state.cameraSettingsPanelVisible = true;
    home.settings.cameraFollowSmoothing = 1.0f;
    const auto image = paint();
    const auto cam = SettingsPanels::cameraSettingsLayout (W, H);
    EXPECT_EQ (state.followSmoothnessSliderBounds, cam.smoothnessSlider);
    EXPECT_EQ (state.trackpadSpeedSliderBounds, SettingsPanels::preferencesLayout (W, H).trackpadSlider);

    // At 100% the filled part of the track reaches its right end: accent, not the dark track.
    const juce::Point<float> filledEnd (cam.smoothnessSlider.getRight() - 8.0f - 10.0f, cam.smoothnessSlider.getCentreY() + 2.0f);
    EXPECT_GT (PanelTest::pixel (image, filledEnd).getRed(), 100);
}
} // namespace
