/*
 * Checks toolbar buttons and their icons with hand-made mouse events and with pictures painted
 * into memory. A table of factories feeds the shared tests, which put every listed kind through
 * the same checks of click timing, empty callbacks, tooltip, cursor and focus. Clicks do no more
 * than call back, so the later tests set state such as armed, mode or iconOnly directly and paint
 * again to see the effect. Colours depend on the skin held by a singleton, so tests that paint a
 * button use a fixture that selects skin 0.
 */
#include "ui/ThemeManager.h"
#include "editor/ToolbarButtons.h"
#include "editor/ToolbarIcons.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace
{
const auto leftButton = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

// The press position is reported as equal to pos, even for a release elsewhere. A button therefore
// has to judge a release by its own position, not by the distance from the press.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods = leftButton)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, pos, now, 1, false);
}

// Calls paint directly, so child components are not drawn and no window is needed. The image
// starts transparent, which lets tests read alpha 0 as "nothing drawn here".
juce::Image paintToImage (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paint (g);
    return image;
}

// Channels within a small tolerance: translucent fills round through premultiplied pixels.
bool nearColour (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    // The channels are bytes, but the subtraction is done in int, so a negative difference does
    // not wrap before std::abs.
    return std::abs (a.getAlpha() - b.getAlpha()) <= tolerance && std::abs (a.getRed() - b.getRed()) <= tolerance
        && std::abs (a.getGreen() - b.getGreen()) <= tolerance && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

bool sameImages (const juce::Image& a, const juce::Image& b)
{
    // Without this check, images of different sizes could pass as equal, because getPixelAt
    // returns transparent outside an image.
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// One button under test, seen through what every kind has in common.
struct ButtonCase
{
    const char* name;
    // Builds a fresh button with the given click callback, so no state carries over from one test
    // to the next. An empty callback is allowed.
    std::function<std::unique_ptr<juce::Component> (std::function<void()>)> make;
    // True when the click fires in mouseDown, false when it waits for a mouseUp inside the button.
    bool actsOnPress;
    const char* tooltip; // nullptr: set by the editor
};

// onClick is set here, while the concrete type is known; callers get a plain juce::Component,
// which has no such member.
template <typename ButtonType>
std::unique_ptr<juce::Component> makeWithClick (std::function<void()> onClick)
{
    auto b = std::make_unique<ButtonType>();
    b->onClick = std::move (onClick);
    // The size the table tests rely on: x runs from 0 to 39 and y from 0 to 27, so x 40 and y -1
    // are the first positions outside.
    b->setSize (40, 28);
    return b;
}

// A button added here is covered by all the table tests. Tooltips are UTF-8 bytes, so they have to
// be converted with fromUTF8 before they are compared.
const ButtonCase buttonCases[] = {
    { "FileButton", makeWithClick<FileButton>, true, "File menu" },
    { "UndoRedoButton", makeWithClick<UndoRedoButton>, false, nullptr },
    { "SynthTabButton", makeWithClick<SynthTabButton>, false, "Switch between Piano Roll and Synth view" },
    { "RecordButton", makeWithClick<RecordButton>, false, "Enables MIDI in recording" },
    { "PlayButton", makeWithClick<PlayButton>, false, "Play / Pause" },
    { "SoundButton", makeWithClick<SoundButton>, false, "Toggle audio output" },
    { "FollowButton", makeWithClick<FollowButton>, true, "Follow playback" },
    { "RevealButton", makeWithClick<RevealButton>, true,
      "Reveal mode \xe2\x80\x94 highlights active notes during playback" },
    { "MetronomeButton", makeWithClick<MetronomeButton>, false,
      "Metronome \xe2\x80\x94 click to toggle click track during playback" },
};

struct DefaultSkin : ::testing::Test
{
    void SetUp() override { ThemeManager::getInstance().setCurrentSkin (0); }
    void TearDown() override { ThemeManager::getInstance().setCurrentSkin (0); }
};
} // namespace

TEST (ToolbarButtons, ClickFiresOnPressOrOnReleaseInsideOnly)
{
    for (const auto& row : buttonCases)
    {
        SCOPED_TRACE (row.name);
        int clicks = 0;
        auto button = row.make ([&clicks] { ++clicks; });

        button->mouseDown (mouseAt (*button, { 10, 10 }));
        EXPECT_EQ (clicks, row.actsOnPress ? 1 : 0);
        button->mouseUp (mouseAt (*button, { 10, 10 }));
        // One click in total for both kinds: a button that acted on the press must not act again
        // on the release.
        EXPECT_EQ (clicks, 1);

        // A press inside released outside: only the press-acting buttons have clicked.
        clicks = 0;
        button->mouseDown (mouseAt (*button, { 10, 10 }));
        // Just past the right edge, and then just above the top edge: one pixel outside is enough
        // to cancel.
        button->mouseUp (mouseAt (*button, { 40, 10 }));
        button->mouseUp (mouseAt (*button, { 10, -1 }));
        EXPECT_EQ (clicks, row.actsOnPress ? 1 : 0);
    }
}

TEST (ToolbarButtons, EmptyCallbacksAreNotCalled)
{
    for (const auto& row : buttonCases)
    {
        SCOPED_TRACE (row.name);
        auto button = row.make (nullptr);
        // Calling an empty std::function would throw.
        EXPECT_NO_THROW (button->mouseDown (mouseAt (*button, { 5, 5 })));
        EXPECT_NO_THROW (button->mouseUp (mouseAt (*button, { 5, 5 })));
    }
}

TEST (ToolbarButtons, TooltipsCursorAndFocus)
{
    for (const auto& row : buttonCases)
    {
        SCOPED_TRACE (row.name);
        auto button = row.make (nullptr);
        // The factory returns a juce::Component, so the tooltip interface is reached by a cast
        // across the class hierarchy. It gives null for a button without that interface.
        auto* tip = dynamic_cast<juce::SettableTooltipClient*> (button.get());
        ASSERT_NE (tip, nullptr);
        EXPECT_EQ (tip->getTooltip(), row.tooltip != nullptr ? juce::String::fromUTF8 (row.tooltip) : juce::String());
        EXPECT_TRUE (button->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
        // A button that wanted focus would take the keyboard away from the focused view when
        // clicked.
        EXPECT_FALSE (button->getWantsKeyboardFocus());
    }
}

TEST (ToolbarButtons, ClickNeverChangesTheButtonsOwnState)
{
    RecordButton record;
    PlayButton play;
    SoundButton sound;
    MetronomeButton metronome;
    FollowButton follow;
    RevealButton reveal;
    // The list type is spelled out because the addresses have six different types, from which no
    // common one can be deduced.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &record, &play, &sound, &metronome, &follow, &reveal })
    {
        c->setSize (28, 28);
        c->mouseDown (mouseAt (*c, { 5, 5 }));
        c->mouseUp (mouseAt (*c, { 5, 5 }));
    }
    EXPECT_FALSE (record.armed);
    EXPECT_FALSE (play.playing);
    // Sound starts on while the other states start off, so a button that toggled itself would show
    // up here in either direction.
    EXPECT_TRUE (sound.soundOn);
    EXPECT_FALSE (metronome.metronomeOn);
    EXPECT_EQ (follow.mode, 0);
    EXPECT_FALSE (reveal.active);
}

TEST (UndoRedoButton, DisabledIgnoresReleases)
{
    UndoRedoButton button;
    button.setSize (26, 28);
    int clicks = 0;
    button.onClick = [&clicks] { ++clicks; };
    // This is the button's own field; the test still delivers the events directly, so the button
    // itself has to ignore them.
    button.enabled = false;
    button.mouseDown (mouseAt (button, { 10, 10 }));
    button.mouseUp (mouseAt (button, { 10, 10 }));
    EXPECT_EQ (clicks, 0);

    button.enabled = true;
    // No new press is sent: the flag is looked at on release, so enabling the button is enough for
    // this one to count.
    button.mouseUp (mouseAt (button, { 10, 10 }));
    EXPECT_EQ (clicks, 1);
}

TEST (SynthTabButton, RightClickCallsOnlyOnRightClick)
{
    SynthTabButton button;
    button.setSize (100, 28);
    int clicks = 0, rightClicks = 0;
    button.onClick = [&clicks] { ++clicks; };
    button.onRightClick = [&rightClicks] (const juce::MouseEvent& e)
    {
        EXPECT_TRUE (e.mods.isRightButtonDown());
        ++rightClicks;
    };

    button.mouseDown (mouseAt (button, { 20, 10 }, rightButton));
    // The right button's release lands inside, where a left release would click. The counts show
    // that it neither clicks nor reports a second right-click.
    button.mouseUp (mouseAt (button, { 20, 10 }, rightButton));
    EXPECT_EQ (rightClicks, 1);
    EXPECT_EQ (clicks, 0);

    button.mouseDown (mouseAt (button, { 20, 10 }));
    button.mouseUp (mouseAt (button, { 20, 10 }));
    EXPECT_EQ (rightClicks, 1);
    EXPECT_EQ (clicks, 1);
}

TEST_F (DefaultSkin, SynthTabLabelAppearsOnlyWithRoom)
{
    SynthTabButton button;
    auto imageWith = [&button] (const juce::String& text)
    {
        button.setText (text);
        return paintToImage (button);
    };

    // 12 pixels leave no room for the label, so the text must make no difference to the picture.
    button.setSize (12, 28);
    // Stored before the next call because both pictures come from the same button, whose text is
    // replaced each time.
    const auto narrowLabelled = imageWith ("SYNTH");
    EXPECT_TRUE (sameImages (narrowLabelled, imageWith ("")));

    button.setSize (100, 28);
    const auto labelled = imageWith ("SYNTH");
    EXPECT_FALSE (sameImages (labelled, imageWith ("")));
}

TEST_F (DefaultSkin, FollowShowsAnyNonZeroModeAsActive)
{
    FollowButton button;
    button.setSize (72, 30);
    auto imageFor = [&button] (int mode)
    {
        button.mode = mode;
        return paintToImage (button);
    };

    // Mode 1 serves as the reference: 2 and 3 must match it pixel for pixel, and 0 must not.
    const auto active = imageFor (1);
    EXPECT_TRUE (sameImages (active, imageFor (2)));
    EXPECT_TRUE (sameImages (active, imageFor (3)));
    EXPECT_FALSE (sameImages (active, imageFor (0)));

    // Body fill of the active state, away from the label and the edges.
    EXPECT_EQ (active.getPixelAt (6, 5).getARGB(), 0xff26ae4cu);
    // Exact comparison works here because both body fills are opaque; translucent fills need
    // nearColour.
    EXPECT_EQ (imageFor (0).getPixelAt (6, 5).getARGB(), 0xff0a0f1au);
}

TEST_F (DefaultSkin, FollowAndRevealRoundOnlyTheirOuterCorners)
{
    FollowButton follow;
    RevealButton reveal;
    follow.setSize (72, 30);
    reveal.setSize (72, 30);
    // The two form a pair with follow on the left and reveal on the right, so the outer corners
    // are the left ones of the first and the right ones of the second.
    const auto left = paintToImage (follow);
    const auto right = paintToImage (reveal);

    // The rounded corner leaves the very corner pixel clear; a square corner covers it.
    EXPECT_LT (left.getPixelAt (0, 0).getAlpha(), 128);
    // Column 71 is the last of 72. This corner and the left one of reveal are the inner ones,
    // which stay covered.
    EXPECT_GT (left.getPixelAt (71, 0).getAlpha(), 100);
    EXPECT_GT (right.getPixelAt (0, 0).getAlpha(), 100);
    EXPECT_LT (right.getPixelAt (71, 0).getAlpha(), 128);
}

TEST_F (DefaultSkin, TransportPlatesFollowIconOnly)
{
    struct Row
    {
        const char* name;
        // Returns the shared transport base, which gives the loop access to iconOnly and
        // setGrouped whatever the button kind.
        std::function<std::unique_ptr<TransportButtonBase>()> make;
        juce::Colour plateFill; // pixel inside the plate, away from the icon
        int iconOnlyAlpha = 0;  // the same pixel without the plate
    };
    // Rows that leave out the last value get an iconOnlyAlpha of 0: without its plate, the button
    // leaves the probed pixel empty.
    const Row rows[] = {
        { "record armed", [] { auto b = std::make_unique<RecordButton>(); b->armed = true; return b; },
          juce::Colour (0xffdc2626).withAlpha (0.85f) },
        { "record idle", [] { return std::make_unique<RecordButton>(); }, juce::Colour (0xff1a2235) },
        { "record idle MPE", [] { auto b = std::make_unique<RecordButton>(); b->mpeMode = true; return b; }, juce::Colour (0xff2a1850) },
        { "play playing", [] { auto b = std::make_unique<PlayButton>(); b->playing = true; return b; },
          juce::Colour (0xff22c55e).withAlpha (0.85f) },
        { "play stopped", [] { return std::make_unique<PlayButton>(); }, juce::Colour (0xff1a2235) },
        { "sound on", [] { return std::make_unique<SoundButton>(); }, juce::Colour (0xff1a2235) },
        { "sound muted", [] { auto b = std::make_unique<SoundButton>(); b->soundOn = false; return b; },
          juce::Colour (0xffdc2626).withAlpha (0.85f), 102 /* its red tint at alpha 0.4 */ },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto button = row.make();
        button->setSize (56, 28);
        const auto plated = paintToImage (*button);
        // For the 56 x 28 button this is (48, 22), near the lower right corner and clear of the
        // icon.
        const auto probe = juce::Point<int> (button->getWidth() - 8, button->getHeight() - 6);
        // The armed, playing and muted plates have alpha 0.85, about 217 of 255, and come back
        // from the image slightly rounded, hence the tolerance.
        EXPECT_TRUE (nearColour (plated.getPixelAt (probe.x, probe.y), row.plateFill))
            << plated.getPixelAt (probe.x, probe.y).toDisplayString (true);

        button->iconOnly = true;
        EXPECT_EQ (paintToImage (*button).getPixelAt (probe.x, probe.y).getAlpha(), row.iconOnlyAlpha);

        // Leaving the group must also bring the plate back, even though iconOnly was set directly
        // above.
        button->setGrouped (false);
        EXPECT_FALSE (button->iconOnly);
    }
}

TEST_F (DefaultSkin, IconOnlyMutedSoundKeepsARedTint)
{
    SoundButton button;
    button.setSize (28, 28);
    button.iconOnly = true;
    button.soundOn = false;
    // A pixel near the corner, away from the icon. It is fully clear when sound is on, so whatever
    // shows here when muted is the tint.
    const auto pixel = paintToImage (button).getPixelAt (2, 2);
    EXPECT_TRUE (nearColour (pixel, juce::Colour (0xffdc2626).withAlpha (0.4f))) << pixel.toDisplayString (true);

    button.soundOn = true;
    EXPECT_EQ (paintToImage (button).getPixelAt (2, 2).getAlpha(), 0);
}

TEST_F (DefaultSkin, RecordMpeModeAddsTheWord)
{
    RecordButton button;
    button.setSize (56, 28);
    // Without the plate, a covered pixel to the right of the dot can belong to nothing but the
    // word.
    button.iconOnly = true;
    const auto plain = paintToImage (button);
    button.mpeMode = true;
    const auto mpe = paintToImage (button);

    // The word sits right of the dot (dot of 14 at x 6..20, text from x 22).
    int textPixels = 0;
    for (int y = 0; y < 28; ++y)
        for (int x = 23; x < 53; ++x)
            if (mpe.getPixelAt (x, y).getAlpha() > 0)
                ++textPixels;
    // A loose lower bound, so the test does not depend on the exact shapes of the letters.
    EXPECT_GT (textPixels, 10);
    EXPECT_FALSE (sameImages (plain, mpe));
}

TEST_F (DefaultSkin, MetronomeDrawsItsFaceUnlessIconOnly)
{
    MetronomeButton button;
    button.setSize (28, 28);
    // Checked first because the comparison below reads a row counted from the picture's height,
    // which would be negative for an invalid image.
    ASSERT_TRUE (button.onImage.isValid());
    ASSERT_TRUE (button.offImage.isValid());

    // The face stands on the button's lower left corner: its rim's left column is drawn.
    const auto withFace = paintToImage (button);
    // Both sides name the fourth row from the bottom: 27 - 3 = 24 of the button's 28 rows, and
    // height - 4 in the picture. Equal pixels also need the picture drawn unscaled.
    EXPECT_EQ (withFace.getPixelAt (0, 27 - 3).getARGB(), button.offImage.getPixelAt (0, button.offImage.getHeight() - 4).getARGB());

    button.iconOnly = true;
    EXPECT_EQ (paintToImage (button).getPixelAt (0, 27 - 3).getAlpha(), 0);

    // On and off glyphs differ.
    const auto off = paintToImage (button);
    button.metronomeOn = true;
    EXPECT_FALSE (sameImages (off, paintToImage (button)));
}

TEST (ToolbarIcons, RedoArrowMirrorsUndo)
{
    const float w = 26.0f, h = 28.0f;
    const auto undo = ToolbarIcons::makeUndoRedoArrow (w, h, false).getBounds();
    const auto redo = ToolbarIcons::makeUndoRedoArrow (w, h, true).getBounds();
    // (26 - 1) / 2 + 0.5 = 13, so mirroring maps x to 26 - x: the left edge of redo is 26 minus
    // the right edge of undo, and the other way round.
    const float axis = (w - 1.0f) / 2.0f + 0.5f;

    EXPECT_NEAR (redo.getX(), 2.0f * axis - undo.getRight(), 1.0e-4f);
    EXPECT_NEAR (redo.getRight(), 2.0f * axis - undo.getX(), 1.0e-4f);
    EXPECT_NEAR (redo.getY(), undo.getY(), 1.0e-4f);
    EXPECT_NEAR (redo.getHeight(), undo.getHeight(), 1.0e-4f);

    // The undo arc starts at angle 0 (right end at the full radius of 0.22 x 25) and passes
    // over the top, where the radius is squashed to 0.65.
    const float r = 0.22f * 25.0f;
    // (17 points: the polyline comes within a few hundredths of those extremes.)
    EXPECT_NEAR (undo.getRight(), axis + r, 0.05f);
    // With r = 5.5 the top lies at 27 / 2 + 0.5 - 0.65 x 5.5 = 14 - 3.575 = 10.425.
    EXPECT_NEAR (undo.getY(), (h - 1.0f) / 2.0f + 0.5f - 0.65f * r, 0.05f);
}

TEST (ToolbarIcons, MetronomeGlyphIsCentredOnItsNominalCentre)
{
    // Code that places the glyph by the two constants stays centred only while they match the
    // path, so a change to the shape has to update them too.
    const auto bounds = ToolbarIcons::makeMetronomeGlyph().getBounds();
    EXPECT_NEAR (bounds.getCentreX(), ToolbarIcons::metronomeGlyphCentreX, 0.01f);
    EXPECT_NEAR (bounds.getCentreY(), ToolbarIcons::metronomeGlyphCentreY, 0.01f);
}

TEST (ToolbarIcons, PicturesHaveTheirSizesAndAreCached)
{
    const auto on = ToolbarIcons::getMetronomeOnFace();
    const auto off = ToolbarIcons::getMetronomeOffFace();
    // The two faces differ in size, so code that places them cannot take the measures of one for
    // the other.
    EXPECT_EQ (on.getBounds(), juce::Rectangle<int> (0, 0, 27, 27));
    EXPECT_EQ (off.getBounds(), juce::Rectangle<int> (0, 0, 26, 29));
    // Equality of juce::Image means the same shared pixel data, so this fails if a second call
    // builds a new picture.
    EXPECT_TRUE (on == ToolbarIcons::getMetronomeOnFace());

    const auto logo = ToolbarIcons::getHeaderLogo();
    // The constants must agree with the real picture; the next two lines then pin their values, so
    // that both cannot change together unnoticed.
    EXPECT_EQ (logo.getBounds(), juce::Rectangle<int> (0, 0, ToolbarIcons::headerLogoWidth, ToolbarIcons::headerLogoHeight));
    EXPECT_EQ (ToolbarIcons::headerLogoWidth, 55);
    EXPECT_EQ (ToolbarIcons::headerLogoHeight, 15);

    // White on transparent: every covered pixel is white, and both kinds exist.
    int covered = 0, clear = 0;
    for (int y = 0; y < logo.getHeight(); ++y)
        for (int x = 0; x < logo.getWidth(); ++x)
        {
            const auto p = logo.getPixelAt (x, y);
            // A fully transparent pixel has no visible colour, so it is counted and left out of
            // the colour check.
            if (p.getAlpha() == 0)
            {
                ++clear;
                continue;
            }
            ++covered;
            // Alpha is forced to 255 so that the soft edges of the letters, which are partly
            // transparent, are judged by colour alone.
            EXPECT_EQ (p.withAlpha ((juce::uint8) 255).getARGB(), 0xffffffffu) << x << "," << y;
        }
    // Of 55 x 15 = 825 pixels, more than 100 must be of each kind, which rules out both an empty
    // picture and a solid block.
    EXPECT_GT (covered, 100);
    EXPECT_GT (clear, 100);
}
