/*
 * Checks what the editor's header band paints, what the space bar does, and how the synth quick
 * start card opens, takes clicks and stays away once dismissed. The tests call the editor's own
 * methods directly, then read its fields or the pixels of a painted image. For the key tests a
 * counter stands in for the host, so a forwarded press shows up as a number. For the card tests
 * the setting goes on before the synth tab opens, because opening that tab brings up the card.
 */
#include "EditorTestSupport.h"

#include "ui/ThemeManager.h"
#include "platform/HostKeyForwarder.h"

using editor_test::EditorFixture;

namespace
{
// Counts what would have gone to the host's window.
class FakeHostKeyForwarder : public HostKeyForwarder
{
public:
    // Holds a reference, not a copy: the editor owns this object, while the test reads the total
    // from its own fixture.
    explicit FakeHostKeyForwarder (int& countToUse) : count (countToUse) {}

    // Returns true as if the host had taken the key, so keyPressed follows its successful path.
    bool forwardSpaceBar (juce::Component&) override
    {
        ++count;
        return true;
    }

private:
    int& count;
};

const juce::KeyPress space (juce::KeyPress::spaceKey);

// Multiplies each channel by 20 before dividing by 21, in whole numbers, so the fraction is
// dropped: a channel of 100 gives 2000 / 21 = 95. Alpha stays as it is. The pixel tests compare
// exactly, so the rounding here has to match what the header paints.
juce::Colour expectedDarkBackground()
{
    const auto c = ThemeManager::getInstance().getBackgroundColour();
    return juce::Colour ((juce::uint8) (c.getRed() * 20 / 21), (juce::uint8) (c.getGreen() * 20 / 21),
                         (juce::uint8) (c.getBlue() * 20 / 21), c.getAlpha());
}

class EditorKeys : public EditorFixture
{
protected:
    void SetUp() override
    {
        // The base class makes the editor here, so the forwarder can only be replaced afterwards.
        EditorFixture::SetUp();
        editor->hostKeyForwarder = std::make_unique<FakeHostKeyForwarder> (forwarded);
    }

    // Outlives the forwarder that refers to it, because TearDown destroys the editor before the
    // fixture's members go.
    int forwarded = 0;
};

class QuickStartCard : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // Must be set before the tab changes: the card opens on the switch to the synth tab, and
        // only while this setting is on. ScopedTestSettings puts the user's value back afterwards.
        testSettings.settings.showSynthQuickStart = true;
        editor->setActiveTab (KestreluneAudioProcessorEditor::Tab::synth);
        ASSERT_TRUE (editor->quickStartVisible);
    }

    juce::Point<float> centreOf (juce::Rectangle<float> r) const { return r.getCentre(); }
};
} // namespace

TEST_F (EditorFixture, HeaderIsPaintedInTheDarkenedBackground)
{
    const auto image = paintEditor();
    const auto dark = expectedDarkBackground();

    // Between the REVEAL button and the export button, below the buttons: only the band.
    EXPECT_EQ (image.getPixelAt (850, 44).getARGB(), dark.getARGB());
    // Below the header, right of the piano roll.
    EXPECT_EQ (image.getPixelAt (1197, 400).getARGB(), dark.getARGB());

    // The pill behind the transport group takes the skin's header colour.
    const auto pill = editor->transportGroupBounds;
    const auto header = juce::Colour (ThemeManager::getInstance().getCurrentSkin().header);
    EXPECT_EQ (image.getPixelAt ((int) pill.getX() + 6, (int) pill.getY() + 3).getARGB(), header.getARGB());
}

TEST_F (EditorFixture, HeaderLogoIsTintedInTheAccentColour)
{
    // The paint comes first and its image is ignored; the test looks at the tinted picture the
    // editor keeps afterwards.
    paintEditor();
    const auto accent = ThemeManager::getInstance().getAccentColour();
    ASSERT_TRUE (editor->tintedLogo.isValid());
    EXPECT_EQ (editor->tintedLogo.getWidth(), 55);
    EXPECT_EQ (editor->tintedLogo.getHeight(), 15);
    EXPECT_EQ (editor->tintedLogoColour, accent.getARGB());

    // Every opaque pixel of the picture is the accent colour.
    bool sawOpaque = false;
    // The sawOpaque flag keeps this loop honest: a fully transparent picture would otherwise pass
    // without one colour being compared.
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 55; ++x)
        {
            const auto pixel = editor->tintedLogo.getPixelAt (x, y);
            if (pixel.getAlpha() == 255)
            {
                sawOpaque = true;
                // Scaling by 255 and shifting by 8 puts every non-zero channel one below the
                // accent: 200 gives 51000 >> 8 = 199, while 0 stays 0. Comparing with the plain
                // accent would therefore fail.
                EXPECT_EQ (pixel.getRed(), (accent.getRed() * 255) >> 8);
                EXPECT_EQ (pixel.getGreen(), (accent.getGreen() * 255) >> 8);
            }
        }
    EXPECT_TRUE (sawOpaque);
}

// The dot before the transport text takes the state's colour.
TEST_F (EditorFixture, HeaderShowsTheTransportState)
{
    // Looks for one exact match along the row at y 24, so the dot's blended edge pixels don't
    // matter as long as its inside has the pure colour.
    const auto rowHas = [] (const juce::Image& image, juce::uint32 argb)
    {
        for (int x = 0; x < 420; ++x)
            if (image.getPixelAt (x, 24).getARGB() == argb)
                return true;
        return false;
    };

    const juce::uint32 dawRed = 0xffef4444, stoppedGrey = 0xffb0bec5; // the default skin is dark

    auto image = paintEditor();
    EXPECT_TRUE (rowHas (image, stoppedGrey));
    EXPECT_FALSE (rowHas (image, dawRed));

    // No tick runs between this store and the paint, so the paint itself has to pick up the host's
    // state.
    processor->hostPlaying.store (true);
    image = paintEditor();
    EXPECT_TRUE (rowHas (image, dawRed));
    EXPECT_FALSE (rowHas (image, stoppedGrey));
}

TEST_F (EditorKeys, OtherKeysAreLeftToOthers)
{
    // Returning false tells JUCE the key was not used, which lets it offer the key to other
    // components.
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('a')));
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (processor->localPlaying.load());
}

TEST_F (EditorKeys, SpaceGoesToTheHostWhenAsked)
{
    // With this option on, the press goes to the forwarder and local playback must stay off, or
    // both would react to one key.
    roll().playback.spaceBarDAW = true;
    EXPECT_TRUE (editor->keyPressed (space));
    EXPECT_EQ (forwarded, 1);
    EXPECT_FALSE (processor->localPlaying.load());
}

TEST_F (EditorKeys, SpaceExplainsWhyItCannotPlay)
{
    // The two obstacles are set one after the other, so each hint title can be tied to its own
    // cause. In both cases the key counts as handled although nothing starts, and it is not passed
    // to the host either.
    processor->outputEnabled.store (false);
    EXPECT_TRUE (editor->keyPressed (space));
    EXPECT_FALSE (processor->localPlaying.load());
    EXPECT_TRUE (roll().hint.visible);
    EXPECT_EQ (roll().hint.title, "Output is disabled");

    processor->outputEnabled.store (true);
    processor->hostPlaying.store (true);
    EXPECT_TRUE (editor->keyPressed (space));
    EXPECT_FALSE (processor->localPlaying.load());
    EXPECT_EQ (roll().hint.title, "Pause the DAW to use plugin playback");
    EXPECT_EQ (forwarded, 0);
}

TEST_F (EditorKeys, SpaceStartsAtTheLoopRangeOrTheMarker)
{
    struct Case
    {
        bool rangeOn;
        double start, end;
        double expected;
    };

    // The marker stays at 3 for all the rows, so a start at 3 means the loop range was passed
    // over.
    roll().transport.playStartMarker = 3.0;

    // Only a range that is switched on and ends after it starts gives the position: 8 to 12 starts
    // at 8. The empty range 8 to 8, the reversed range 8 to 4 and the range that is switched off
    // all fall back to the marker at 3.
    for (const auto& c : { Case { true, 8.0, 12.0, 8.0 }, Case { true, 8.0, 8.0, 3.0 }, Case { true, 8.0, 4.0, 3.0 },
                           Case { false, 8.0, 12.0, 3.0 } })
    {
        roll().transport.loopRangeActive = c.rangeOn;
        roll().transport.loopRangeStart = c.start;
        roll().transport.loopRangeEnd = c.end;

        EXPECT_TRUE (editor->keyPressed (space));
        EXPECT_TRUE (processor->localPlaying.load());
        EXPECT_DOUBLE_EQ (processor->localPositionBeats.load(), c.expected);

        EXPECT_TRUE (editor->keyPressed (space)); // stops again
        EXPECT_FALSE (processor->localPlaying.load());
    }
}

TEST_F (QuickStartCard, ClicksInsideTheCardKeepItOpen)
{
    const auto card = editor->getQuickStartCardBounds();
    // The card is centred in the 1200 x 750 window: (1200 - 540) / 2 = 330 and (750 - 490) / 2 =
    // 130. The button's right and bottom edges, 834 and 584, lie 36 px inside the card's, 870 and
    // 620.
    EXPECT_EQ (card, juce::Rectangle<float> (330.0f, 130.0f, 540.0f, 490.0f));
    EXPECT_EQ (editor->getQuickStartButtonBounds(), juce::Rectangle<float> (724.0f, 550.0f, 110.0f, 34.0f));

    editor->handleQuickStartClick (card.getX() + 100.0f, card.getY() + 100.0f);
    EXPECT_TRUE (editor->quickStartVisible);
    EXPECT_FALSE (editor->quickStartDontShowAgain);

    // The box row toggles "Don't show again"; its right end is 220 px from its left.
    const auto row = editor->getQuickStartCheckboxRowBounds();
    // The two clicks land near opposite corners of the row, so together they test its width and
    // height as well as the toggling on and off.
    editor->handleQuickStartClick (row.getX() + 219.0f, row.getY());
    EXPECT_TRUE (editor->quickStartDontShowAgain);
    editor->handleQuickStartClick (row.getX() + 5.0f, row.getY() + 17.0f);
    EXPECT_FALSE (editor->quickStartDontShowAgain);
    EXPECT_TRUE (editor->quickStartVisible);

    paintEditor();
}

TEST_F (QuickStartCard, GotItClosesWithoutTouchingTheSettings)
{
    // Only whether the file exists is compared, before and after, to show that this way of closing
    // saves nothing.
    const auto fileBefore = testSettings.getFile().existsAsFile();
    const auto button = editor->getQuickStartButtonBounds();
    // The button's exact top left corner counts as inside it.
    editor->handleQuickStartClick (button.getX(), button.getY());

    EXPECT_FALSE (editor->quickStartVisible);
    EXPECT_EQ (editor->quickStartOverlay, nullptr);
    EXPECT_TRUE (testSettings.settings.showSynthQuickStart);
    EXPECT_EQ (testSettings.getFile().existsAsFile(), fileBefore);
}

TEST_F (QuickStartCard, DontShowAgainSwitchesTheCardOffForGood)
{
    const auto row = editor->getQuickStartCheckboxRowBounds();
    editor->handleQuickStartClick (row.getX() + 1.0f, row.getY() + 1.0f);
    ASSERT_TRUE (editor->quickStartDontShowAgain);

    // A click outside the card closes it too.
    editor->handleQuickStartClick (5.0f, 5.0f);
    EXPECT_FALSE (editor->quickStartVisible);
    EXPECT_FALSE (testSettings.settings.showSynthQuickStart);
    ASSERT_TRUE (testSettings.getFile().existsAsFile());
    // Reads the file back as JSON, because the value in memory alone would not show that the
    // choice was saved.
    const auto saved = juce::JSON::parse (testSettings.getFile());
    ASSERT_TRUE (saved.hasProperty ("showSynthQuickStart"));
    EXPECT_FALSE ((bool) saved["showSynthQuickStart"]);

    // The new editor shares the processor and the process-wide settings with the old one, so the
    // choice has to hold beyond the editor that made it.
    closeEditor();
    openEditor();
    editor->setActiveTab (KestreluneAudioProcessorEditor::Tab::synth);
    EXPECT_FALSE (editor->quickStartVisible);
}

// A press anywhere while the card shows lands on the overlay, never on the controls below.
TEST_F (QuickStartCard, OverlayCatchesPressesForTheCard)
{
    // The hit test below finds components only in a window that is showing, and the fixture leaves
    // the editor hidden.
    editor->addToDesktop (0);
    editor->setVisible (true);
    ASSERT_NE (editor->quickStartOverlay, nullptr);

    auto* hit = editor->getComponentAt (editor->fileButton.getBounds().getCentre());
    EXPECT_EQ (hit, editor->quickStartOverlay.get());

    const auto button = editor->getQuickStartButtonBounds().getCentre().roundToInt();
    // This press closes the card and destroys the overlay that received it, so the overlay must
    // not be used after the call.
    editor->quickStartOverlay->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                                                            button.toFloat(), {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                                            editor->quickStartOverlay.get(), editor->quickStartOverlay.get(),
                                                            juce::Time(), button.toFloat(), juce::Time(), 1, false));
    EXPECT_FALSE (editor->quickStartVisible);
    EXPECT_EQ (editor->quickStartOverlay, nullptr);
}
