/*
 * Drives a tempo display with made-up mouse events and checks which tempo it holds, shows and
 * reports through its callback. The fixture collects the reported tempos in a list, so a test can
 * tell a changed value from a reported one. Prompt tests first open the "Set BPM" window and then
 * answer it, which also closes it before the next one opens. The parameterised tests at the end go
 * one step further: they set the tempo in a whole editor, run audio blocks through the processor
 * and compare the beats played with the tempo on show.
 */
#include "editor/BpmDisplay.h"
#include "EditorTestSupport.h"
#include "ui/ThemeManager.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ModalAlerts.h"
#include "tests/support/NeedsDisplay.h"

#include <gtest/gtest.h>


#include <vector>

namespace
{
const auto leftButton = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

// Builds a single, undragged click. The height is fixed at 14, half of the display's 28, because
// the zones depend on x alone. Press position and press time equal the current ones, so no
// movement can be read from the event.
juce::MouseEvent mouseAt (juce::Component& c, float x, juce::ModifierKeys mods = leftButton)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> pos (x, 14.0f);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, pos, now, 1, false);
}

// Ends the open prompt with a typed text and button result, and lets its callback run.
void answerPrompt (const juce::String& typed, int result)
{
    // A failed ASSERT leaves this helper but not the test that called it, so the caller goes on to
    // its own checks.
    auto* window = openAlert();
    ASSERT_NE (window, nullptr);
    if (auto* editor = window->getTextEditor ("bpm"))
        editor->setText (typed);
    // The text has to be in the field before the modal state ends. The prompt's callback is
    // delivered through the message loop, hence the pumping afterwards.
    window->exitModalState (result);
    pumpMessages (50);
    EXPECT_EQ (openAlert(), nullptr);
}

// An 80 x 28 display (the toolbar's size): "−" below x 22.5, "+" above x 57.5.
struct BpmDisplayFixture : ::testing::Test
{
    BpmDisplay display;
    // One entry per call of the callback, in order, including calls that repeat the same tempo.
    std::vector<double> reported;

    void SetUp() override
    {
        display.setSize (80, 28);
        display.onTempoChange = [this] (double bpm) { reported.push_back (bpm); };
    }

    void click (float x, juce::ModifierKeys mods = leftButton)
    {
        display.mouseDown (mouseAt (display, x, mods));
        display.mouseUp (mouseAt (display, x, mods));
    }

    void wheel (float deltaY)
    {
        // Braces clear the remaining fields, so the event carries vertical movement and nothing
        // else.
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        display.mouseWheelMove (mouseAt (display, 40.0f), details);
    }

    // Paints into a cleared image in memory, so tests that compare pixels need no window and no X
    // display.
    juce::Image paintDisplay()
    {
        juce::Image image (juce::Image::ARGB, 80, 28, true);
        juce::Graphics g (image);
        display.paint (g);
        return image;
    }
};
} // namespace

TEST_F (BpmDisplayFixture, StartsLinkedAtTheDefaults)
{
    EXPECT_TRUE (display.linked);
    EXPECT_EQ (display.hostBpm, 120.0);
    EXPECT_EQ (display.customBpm, 120.0);
    EXPECT_EQ (display.flashDirection, 0);
    EXPECT_EQ (display.getTooltip(), juce::String::fromUTF8 ("Tempo \xe2\x80\x94 click center to link/unlink DAW BPM"));
}

// The centre owns both of its edges: 22.5 and 57.5 give 0, while 22.4 gives -1 and 57.6 gives 1.
TEST_F (BpmDisplayFixture, ZonesSplitTheWidth)
{
    struct Row { float x; int zone; };
    for (auto row : { Row { 0.0f, -1 }, Row { 22.4f, -1 }, Row { 22.5f, 0 }, Row { 40.0f, 0 },
                      Row { 57.5f, 0 }, Row { 57.6f, 1 }, Row { 79.0f, 1 } })
        EXPECT_EQ (display.zoneAt (row.x), row.zone) << row.x;
}

// A step out of LINK counts from the host tempo and ignores the stored custom one: with host 130
// and custom 90, "+" gives 131, not 91. At a limit the value stays, 999 for "+" and 20 for "−",
// yet the callback and the flash still happen.
TEST_F (BpmDisplayFixture, StepsLeaveLinkFromTheHostTempoAndClamp)
{
    struct Row
    {
        const char* name;
        bool linked;
        double host, custom;
        float x;
        double expected;
        int flash;
    };
    const Row rows[] = {
        { "plus while linked starts from host", true, 130.0, 90.0, 70.0f, 131.0, 1 },
        { "minus while linked starts from host", true, 130.0, 90.0, 5.0f, 129.0, -1 },
        { "plus in custom", false, 130.0, 90.0, 70.0f, 91.0, 1 },
        { "plus at the top stays and still reports", false, 130.0, 999.0, 70.0f, 999.0, 1 },
        { "minus at the bottom stays", false, 130.0, 20.0, 5.0f, 20.0, -1 },
        { "fractional custom steps by one", false, 130.0, 90.5, 5.0f, 89.5, -1 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Sets the link and both tempos anew, because the click of the row before has left the
        // display unlinked with another custom tempo.
        display.linked = row.linked;
        display.hostBpm = row.host;
        display.customBpm = row.custom;
        reported.clear();

        click (row.x);
        EXPECT_FALSE (display.linked);
        EXPECT_EQ (display.customBpm, row.expected);
        EXPECT_EQ (reported, std::vector<double> { row.expected });
        EXPECT_EQ (display.flashDirection, row.flash);
    }
}

TEST_F (BpmDisplayFixture, CentreClickTogglesLink)
{
    display.hostBpm = 134.0;
    display.customBpm = 90.0;

    click (40.0f);
    EXPECT_FALSE (display.linked);
    EXPECT_EQ (display.customBpm, 134.0);
    EXPECT_EQ (display.flashDirection, 0);

    // Moves the custom tempo away from the host's 134, so the second report shows which one
    // relinking hands over: 134, not 100.
    display.customBpm = 100.0;
    click (40.0f);
    EXPECT_TRUE (display.linked);
    EXPECT_EQ (reported, (std::vector<double> { 134.0, 134.0 }));
    EXPECT_EQ (display.getShownBpm(), 134.0);
}

TEST_F (BpmDisplayFixture, LinkedDisplayFollowsTheHostTempo)
{
    display.hostBpm = 87.0;
    EXPECT_EQ (display.getShownBpm(), 87.0);

    // Leaving LINK starts from the host tempo last seen.
    wheel (0.5f);
    // Half a wheel unit is 2.5 BPM, added to the host's 87.
    EXPECT_EQ (display.customBpm, 89.5);
    display.hostBpm = 150.0;
    EXPECT_EQ (display.getShownBpm(), 89.5);
}

TEST_F (BpmDisplayFixture, WheelMovesFivePerUnitWithoutFlash)
{
    wheel (0.3f);
    EXPECT_FALSE (display.linked);
    // 0.3 units times 5 is 1.5 on top of the default 120. The tolerance allows for 0.3 being a
    // float. The text rounds to 122 while the stored tempo keeps its fraction.
    EXPECT_NEAR (display.customBpm, 121.5, 1.0e-6);
    EXPECT_EQ (display.getShownTempoText(), "122");
    EXPECT_EQ (display.flashDirection, 0);
    ASSERT_EQ (reported.size(), 1u);
    EXPECT_NEAR (reported[0], 121.5, 1.0e-6);

    // Far more than the whole range in either direction, so the result is the limit itself.
    wheel (-1000.0f);
    EXPECT_EQ (display.customBpm, 20.0);
    wheel (1000.0f);
    EXPECT_EQ (display.customBpm, 999.0);
}

TEST_F (BpmDisplayFixture, FlashEndsAfterItsPeriod)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    click (70.0f);
    EXPECT_EQ (display.flashDirection, 1);

    // Pumps until the timer clears the flash. The three-second bound turns a flash that never ends
    // into a failed check instead of a hang.
    while (display.flashDirection != 0 && juce::Time::getMillisecondCounterHiRes() - start < 3000.0)
        pumpMessages (5);

    // (The framework's timer may fire its first period a little early, so only the end is checked.)
    EXPECT_EQ (display.flashDirection, 0);
}

TEST_F (BpmDisplayFixture, FlashTintsItsZone)
{
    // The theme manager is shared by the whole process, so the skin is fixed before colours are
    // compared.
    ThemeManager::getInstance().setCurrentSkin (0);
    const auto idle = paintDisplay();
    // Set directly rather than by a click, so the tempo stays the same and the flash is the one
    // difference between the two pictures.
    display.flashDirection = -1;
    const auto flashing = paintDisplay();
    EXPECT_GT (flashing.getPixelAt (4, 22).getGreen(), idle.getPixelAt (4, 22).getGreen() + 40);
    EXPECT_EQ (flashing.getPixelAt (75, 22), idle.getPixelAt (75, 22)); // the other zone is untouched
}

// The whole text must be one number, with spaces allowed around it but not inside. Parsing knows
// no tempo range: ".5" is valid here, and the limits are applied when the prompt's result is.
TEST_F (BpmDisplayFixture, TypedTempoParsing)
{
    struct Row { const char* text; bool valid; double value; };
    const Row rows[] = {
        { "90.5", true, 90.5 }, { " 120 ", true, 120.0 }, { "1e2", true, 100.0 }, { ".5", true, 0.5 },
        { "", false, 0 }, { "abc", false, 0 }, { "90abc", false, 0 }, { "12 3", false, 0 },
        { "-", false, 0 }, { "1e", false, 0 }, { "90,5", false, 0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        const auto parsed = BpmDisplay::parseTypedTempo (row.text);
        // Must stop the test on a mismatch, since the value is read from the optional right after.
        ASSERT_EQ (parsed.has_value(), row.valid);
        if (row.valid)
        {
            EXPECT_EQ (*parsed, row.value);
        }
    }
}

// Accepts a result of 1 with a tempo from 20 to 999, both ends included. A refused result leaves
// link, custom tempo and callback untouched.
TEST_F (BpmDisplayFixture, PromptResultsWithinRangeOnly)
{
    struct Row { int result; const char* text; bool accepted; };
    const Row rows[] = {
        { 1, "90.5", true }, { 1, "20", true }, { 1, "999", true },
        { 1, "19.99", false }, { 1, "999.01", false }, { 1, "10", false }, { 1, "letters", false },
        { 0, "90", false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        display.linked = true;
        display.customBpm = 77.0;
        reported.clear();

        display.applyPromptResult (row.result, row.text);
        EXPECT_EQ (display.linked, ! row.accepted);
        if (row.accepted)
        {
            EXPECT_EQ (display.customBpm, BpmDisplay::parseTypedTempo (row.text).value());
            EXPECT_EQ (reported.size(), 1u);
        }
        else
        {
            EXPECT_EQ (display.customBpm, 77.0);
            EXPECT_TRUE (reported.empty());
        }
    }
}

// TestProgramsWithoutDisplayTest.cpp runs this test by name and expects it to be skipped when no
// display answers, so a new name has to be changed there too.
TEST_F (BpmDisplayFixture, RightClickOpensThePromptWithTheShownTempo)
{
    SKIP_WITHOUT_DISPLAY();

    display.hostBpm = 128.0;
    click (40.0f, rightButton);
    EXPECT_TRUE (display.linked); // a right click changes nothing by itself
    EXPECT_TRUE (reported.empty());

    auto* window = openAlert();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Set BPM");
    ASSERT_NE (window->getTextEditor ("bpm"), nullptr);
    EXPECT_EQ (window->getTextEditorContents ("bpm"), "128.0");

    answerPrompt ("90.5", 1);
    EXPECT_FALSE (display.linked);
    EXPECT_EQ (display.customBpm, 90.5);
    EXPECT_EQ (reported, std::vector<double> { 90.5 });
    // The label shows whole numbers, 90.5 as 91, whereas the prompt offers one decimal.
    EXPECT_EQ (display.getShownTempoText(), "91");
}

TEST_F (BpmDisplayFixture, PromptCancelOrBadTextChangesNothing)
{
    SKIP_WITHOUT_DISPLAY();

    display.linked = false;
    display.customBpm = 100.0;

    display.showTempoPrompt();
    // 150 would be a valid tempo, so it is the result 0 alone that refuses it. The next two are
    // confirmed but fail on range and on parsing.
    answerPrompt ("150", 0);
    display.showTempoPrompt();
    answerPrompt ("10", 1);
    display.showTempoPrompt();
    answerPrompt ("fast", 1);

    EXPECT_EQ (display.customBpm, 100.0);
    EXPECT_TRUE (reported.empty());
}

TEST_F (BpmDisplayFixture, DoubleClickOpensThePromptOnlyInTheCentre)
{
    SKIP_WITHOUT_DISPLAY();

    display.mouseDoubleClick (mouseAt (display, 5.0f));
    EXPECT_EQ (openAlert(), nullptr);

    display.linked = false;
    // Two decimals show that the prompt rounds to one: 99.26 is offered as 99.3.
    display.customBpm = 99.26;
    display.mouseDoubleClick (mouseAt (display, 40.0f));
    ASSERT_NE (openAlert(), nullptr);
    EXPECT_EQ (openAlert()->getTextEditorContents ("bpm"), "99.3");
    // Closes the prompt so that it does not stay open into the next test.
    answerPrompt ("", 0);
}

TEST_F (BpmDisplayFixture, APromptOutlivingItsDisplayClosesAndReportsNothing)
{
    SKIP_WITHOUT_DISPLAY();

    int reports = 0;
    {
        // Destroyed at the end of this block while its prompt is still open. The counter lives
        // outside, so a late report could still be counted.
        BpmDisplay shortLived;
        shortLived.onTempoChange = [&reports] (double) { ++reports; };
        shortLived.showTempoPrompt();
        ASSERT_NE (openAlert(), nullptr);
    }
    // Answered after the display went: the prompt closes and no tempo reaches anyone.
    answerPrompt ("100", 1);
    EXPECT_EQ (reports, 0);
    EXPECT_TRUE (reported.empty());
}

//==============================================================================
namespace
{
// What the audio device or the host hands the processor as its play head.
enum class PlayHeadKind
{
    none,                 // no play head at all
    positionWithoutTempo, // the standalone program's player: a position, no tempo
    hostTempo             // a host that gives a tempo
};

struct TestPlayHead : juce::AudioPlayHead
{
    explicit TestPlayHead (bool withTempo) : givesTempo (withTempo) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        // Gives a position even without a tempo, which sets this case apart from having no play
        // head.
        info.setTimeInSamples (0);
        if (givesTempo)
            info.setBpm (hostBpm);
        return info;
    }

    bool givesTempo;
    // Differs from the default 120 and the typed 110, so the beats played reveal which tempo was
    // used.
    double hostBpm = 140.0;
};

struct PlayedTempoCase
{
    const char* name;
    PlayHeadKind playHead;
    bool typed; // "Set BPM" with 110 typed, else one step of the "−" zone
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of its
// raw bytes.
void PrintTo (const PlayedTempoCase& c, std::ostream* os) { *os << c.name; }

class PlayedTempo : public editor_test::EditorFixture, public ::testing::WithParamInterface<PlayedTempoCase>
{
protected:
    // One block of local playback; returns the beats it advanced.
    double playOneBlock()
    {
        // Measured as a difference, so the result does not depend on where playback already
        // stands.
        const double before = processor->localPositionBeats.load();
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
        return processor->localPositionBeats.load() - before;
    }

    static constexpr int blockSize = 512;
    static constexpr double sampleRate = 44100.0;
};
} // namespace

// The tempo the display shows is the one played, wherever no host gives a tempo; a host's own
// tempo is played whatever the display shows.
TEST_P (PlayedTempo, TheDisplaysTempoIsPlayedUnlessTheHostGivesOne)
{
    const auto& c = GetParam();
    if (c.typed)
    {
        SKIP_WITHOUT_DISPLAY(); // the "Set BPM" prompt is a window
    }
    std::unique_ptr<TestPlayHead> playHead;
    if (c.playHead != PlayHeadKind::none)
        playHead = std::make_unique<TestPlayHead> (c.playHead == PlayHeadKind::hostTempo);
    // The processor keeps a plain pointer, so the play head has to outlive its use and is detached
    // at the end of the test.
    processor->setPlayHead (playHead.get());
    processor->prepareToPlay (sampleRate, blockSize);
    // The processor meets the play head in this block before the editor's tick and before the
    // display is touched.
    playOneBlock();
    tick();

    auto& display = editor->bpmDisplay;
    if (c.typed)
    {
        display.showTempoPrompt();
        answerPrompt ("110", 1);
    }
    else
    {
        display.mouseDown (mouseAt (display, 5.0f));
        display.mouseUp (mouseAt (display, 5.0f));
    }
    ASSERT_FALSE (display.linked);
    const double shown = display.customBpm;
    // If the shown tempo were the default, the beats below could not tell it from a processor that
    // ignored the display.
    ASSERT_NE (shown, 120.0);

    processor->togglePlayback (0.0);
    const double played = c.playHead == PlayHeadKind::hostTempo ? playHead->hostBpm : shown;
    // Block length in seconds times beats per second: 512 samples at 44100 Hz advance about 0.0213
    // beats at 110 BPM and about 0.0271 at 140.
    EXPECT_NEAR (playOneBlock(), blockSize / sampleRate * played / 60.0, 1.0e-9);
    EXPECT_EQ (processor->currentBpm.load(), played) << "what the metronome, exports and scans read";

    // The display keeps the tempo it shows.
    tick();
    EXPECT_FALSE (display.linked);
    EXPECT_EQ (display.customBpm, shown);
    EXPECT_NEAR (playOneBlock(), blockSize / sampleRate * played / 60.0, 1.0e-9);

    processor->releaseResources();
    processor->setPlayHead (nullptr);
}

// The names become part of the test names, so they must be unique and hold no spaces.
// TestProgramsWithoutDisplayTest.cpp selects "NoPlayHeadTyped" under this prefix.
INSTANTIATE_TEST_SUITE_P (
    EveryPlayHead, PlayedTempo,
    ::testing::Values (PlayedTempoCase { "NoPlayHeadStepDown", PlayHeadKind::none, false },
                       PlayedTempoCase { "NoPlayHeadTyped", PlayHeadKind::none, true },
                       PlayedTempoCase { "PositionWithoutTempoStepDown", PlayHeadKind::positionWithoutTempo, false },
                       PlayedTempoCase { "PositionWithoutTempoTyped", PlayHeadKind::positionWithoutTempo, true },
                       PlayedTempoCase { "HostTempoStepDown", PlayHeadKind::hostTempo, false }),
    [] (const ::testing::TestParamInfo<PlayedTempoCase>& row) { return std::string (row.param.name); });
