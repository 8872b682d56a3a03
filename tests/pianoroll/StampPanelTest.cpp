/*
 * Checks the stamp panel's layout, painting and mouse handling against one another. Settings go
 * into StampPanel::layout, which returns the boxes, and the tests press, sample or count those
 * boxes. StampPanel::mouseDown writes the chosen value back into the same settings, so a layout
 * taken earlier describes the old state and is built again before the next labelled press. Later
 * tests pin the starting position and selection, and run tables of choices and gate values.
 */
#include "generators/StampChords.h"
#include "pianoroll/view/StampPanel.h"
#include "tests/pianoroll/LaneTestSupport.h"
#include "tests/pianoroll/PanelTestSupport.h"

#include <functional>

namespace
{
// Left edge handed to the panel where a test does not derive it with leftFor. With the 380 px
// width checked further down, the right edge falls at 428, inside the 450 px wide image of the
// painting test.
constexpr float left = 48.0f;

// Flattens the layout into one list for the painting test. A row added to the layout is sampled
// there only once it is listed here too. The include-bass box is read only when its flag says it
// exists.
std::vector<StampPanelBox> allBoxes (const StampPanelLayout& l)
{
    std::vector<StampPanelBox> boxes;
    for (const auto* row : { &l.families, &l.chords, &l.inversions, &l.rates, &l.timings, &l.patterns })
        boxes.insert (boxes.end(), row->begin(), row->end());
    boxes.push_back (l.arp);
    boxes.push_back (l.bass);
    if (l.hasIncludeBass)
        boxes.push_back (l.includeBass);
    return boxes;
}

TEST (StampPanel, HitBoxesAreThePaintedBoxes)
{
    StampPanelSettings settings;
    // The include-bass box needs both switches and the rate row needs the arp, so turning both on
    // puts the optional boxes into the picture as well.
    settings.stampArpEnabled = settings.stampBass = true;
    settings.stampFamily = 4;
    const auto l = StampPanel::layout (settings, left);

    // Painted four times enlarged, so the 3-px gaps between buttons are many pixels wide.
    constexpr float zoom = 4.0f;
    // The image is 500 px high before zooming; a taller panel would put the samples below outside
    // it, so the test stops here instead.
    ASSERT_LT (l.panel.getBottom(), 500.0f);
    auto image = PanelTest::blankImage ((int) (450 * zoom), (int) (500 * zoom));
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (zoom));
    const auto palette = LaneTest::palette();
    EXPECT_EQ (StampPanel::paint (g, settings, left, palette), l.panel);
    // Takes unzoomed panel coordinates. The transform on the graphics context affects drawing
    // only, while pixel reads the raw image, so the zoom has to be applied again by hand.
    auto sample = [&] (float x, float y) { return PanelTest::pixel (image, { x * zoom, y * zoom }); };

    // The panel's own fill, away from every box.
    const auto background = sample (left + 6.0f, l.panel.getBottom() - 6.0f);
    for (const auto& box : allBoxes (l))
    {
        const auto& r = box.bounds;
        // The two samples straddle the left edge: 1 px inside is 4 image pixels, 1.25 px outside
        // is 5, both clear of the blended edge. In a 3 px gap the outer sample still stays 1.75 px
        // away from the neighbouring box.
        const auto inside = sample (r.getX() + 1.0f, r.getCentreY());
        const auto outside = sample (r.getX() - 1.25f, r.getCentreY());
        EXPECT_FALSE (PanelTest::near (inside, background, 2)) << box.label << " " << r.toString();
        EXPECT_TRUE (PanelTest::near (outside, background, 2)) << box.label << " " << r.toString();
    }
}

TEST (StampPanel, EachBoxSetsItsValueWherePainted)
{
    StampPanelSettings s;
    s.stampArpEnabled = true;
    bool changed = false;
    // Presses the centre of the first box with this label. mouseDown runs before changed is read,
    // so the result is true only if the press was taken and also altered a value. A missing label
    // is recorded as a failure and gives false.
    auto pressLabel = [&] (const std::vector<StampPanelBox>& row, const juce::String& label) {
        for (const auto& b : row)
            if (b.label == label)
                return StampPanel::mouseDown (PanelTest::at (b.bounds.getCentre()), s, left, changed) && changed;
        ADD_FAILURE() << "no box " << label;
        return false;
    };

    EXPECT_TRUE (pressLabel (StampPanel::layout (s, left).rates, "1/32"));
    // The rate row holds four boxes, so index 5 cannot be a position in the row: each box carries
    // its own value.
    EXPECT_EQ (s.stampArpRateIndex, 5);
    EXPECT_TRUE (pressLabel (StampPanel::layout (s, left).timings, "Trip"));
    EXPECT_EQ (s.stampArpTiming, 2);
    EXPECT_TRUE (pressLabel (StampPanel::layout (s, left).patterns, "Rnd"));
    EXPECT_EQ (s.stampArpPattern, 3);
    EXPECT_TRUE (pressLabel (StampPanel::layout (s, left).families, "7ths"));
    EXPECT_EQ (s.stampFamily, 3);

    // The gap between two boxes takes the press but changes nothing.
    const auto l = StampPanel::layout (s, left);
    // Half of the 3 px gap, so the point belongs to neither pattern button.
    const auto gap = juce::Point<float> (l.patterns[0].bounds.getRight() + 1.5f, l.patterns[0].bounds.getCentreY());
    EXPECT_TRUE (StampPanel::mouseDown (PanelTest::at (gap), s, left, changed));
    // changed is still true from the "7ths" press, so this holds only if mouseDown clears it when
    // no box is hit.
    EXPECT_FALSE (changed);
    // Left of the panel the press is not taken at all, unlike in the gap: the return value tells
    // panel from surroundings, and changed tells box from gap.
    EXPECT_FALSE (StampPanel::mouseDown (PanelTest::at ({ left - 5.0f, 100.0f }), s, left, changed));
}

TEST (StampPanel, FamilyChangeClampsTheChordAndInversion)
{
    StampPanelSettings s;
    s.stampFamily = 4;
    // Starts on the last chord of family 4 with a high inversion, so that both values may be too
    // large for the family chosen next.
    s.stampChordIndex = (int) stampChordsForFamily (4).size() - 1;
    s.stampInversion = 3;
    bool changed = false;
    const auto l = StampPanel::layout (s, left);
    StampPanel::mouseDown (PanelTest::at (l.families[1].bounds.getCentre()), s, left, changed); // Intervals
    EXPECT_EQ (s.stampFamily, 1);
    const int count = (int) stampChordsForFamily (1).size();
    // An index that still fits is kept, otherwise it drops to the new family's last chord. The
    // inversion is then limited by that chord: two intervals allow 0 and 1.
    EXPECT_EQ (s.stampChordIndex, std::min (count - 1, (int) stampChordsForFamily (4).size() - 1));
    EXPECT_LE (s.stampInversion, (int) stampChordAt (1, s.stampChordIndex).intervals.size() - 1);

    // A one-interval chord offers only "Root".
    s.stampFamily = 0;
    s.stampChordIndex = 0;
    EXPECT_EQ (StampPanel::layout (s, left).inversions.size(), 1u);
}

TEST (StampPanel, ArpControlsOnlyWhileTheArpIsOn)
{
    StampPanelSettings s;
    // Bass is on in both layouts, which leaves the arp as the only difference and shows that bass
    // alone does not bring up the include-bass box.
    s.stampBass = true;
    const auto off = StampPanel::layout (s, left);
    EXPECT_FALSE (off.hasIncludeBass);
    EXPECT_TRUE (off.rates.empty());
    EXPECT_FALSE (off.hasGate);

    s.stampArpEnabled = true;
    const auto on = StampPanel::layout (s, left);
    EXPECT_TRUE (on.hasIncludeBass);
    EXPECT_EQ (on.rates.size(), 4u);
    EXPECT_GT (on.panel.getHeight(), off.panel.getHeight());
}

TEST (StampPanel, SitsAtTheTopRightAndStartsOnAMajorTriadInRootPosition)
{
    StampPanelSettings s;
    const float componentWidth = 1200.0f;
    const auto l = StampPanel::layout (s, StampPanel::leftFor (componentWidth));
    // 1200 - 388 puts the left edge at 812; with a width of 380 the right edge is at 1192, 8 px
    // short of the component's.
    EXPECT_EQ (l.panel.getX(), componentWidth - 388.0f);
    EXPECT_EQ (l.panel.getY(), 76.0f);
    EXPECT_EQ (l.panel.getWidth(), 380.0f);

    // Joins all lit labels, so two lit boxes in one row would give "A,B" and fail the comparison.
    auto selectedLabels = [] (const std::vector<StampPanelBox>& row) {
        juce::StringArray out;
        for (const auto& b : row)
            if (b.selected)
                out.add (b.label);
        return out.joinIntoString (",");
    };
    EXPECT_EQ (selectedLabels (l.families), "Triads");
    EXPECT_EQ (selectedLabels (l.chords), "Major");
    EXPECT_EQ (selectedLabels (l.inversions), "Root");
    EXPECT_FALSE (l.arp.selected);
    EXPECT_FALSE (l.bass.selected);
    EXPECT_TRUE (l.rates.empty());
    // The rows start where the captions above them end.
    EXPECT_EQ (l.families.front().bounds.getY(), 126.0f);
    EXPECT_EQ (l.families.front().bounds.getX(), l.panel.getX() + 18.0f);
    EXPECT_EQ (l.chords.front().bounds.getY(), 126.0f + 30.0f + 18.0f);
}

struct StampRowCase
{
    // Becomes the suffix of the generated test name, so it must be unique and hold only characters
    // GoogleTest accepts there.
    const char* name;
    int family, chord, inversion;
    bool arp, bass;
    size_t inversionsOffered;
    const char* litInversion; // "" none
    bool includeBass;
};

class StampPanelRows : public ::testing::TestWithParam<StampRowCase> {};

TEST_P (StampPanelRows, ShowWhatTheChoiceOffers)
{
    const auto& c = GetParam();
    StampPanelSettings s;
    s.stampFamily = c.family;
    s.stampChordIndex = c.chord;
    s.stampInversion = c.inversion;
    s.stampArpEnabled = c.arp;
    s.stampBass = c.bass;
    const auto l = StampPanel::layout (s, left);
    EXPECT_EQ (l.inversions.size(), c.inversionsOffered);
    juce::String lit;
    for (const auto& b : l.inversions)
        if (b.selected)
            lit = b.label;
    EXPECT_EQ (lit, juce::String (c.litInversion));
    EXPECT_EQ (l.hasIncludeBass, c.includeBass);
    EXPECT_EQ (l.hasGate, c.arp);
}

// Inversion 3 in the last case lights the fourth box, while inversion 4 lies past the four boxes
// offered, so the row shows nothing lit. The two cases with a single switch on prove that the
// include-bass box needs both.
INSTANTIATE_TEST_SUITE_P (Cases, StampPanelRows,
                          ::testing::Values (StampRowCase { "Single", 0, 0, 0, false, false, 1, "Root", false },
                                             StampRowCase { "SoWhatFourthInversion", 5, 3, 4, false, false, 4, "", false },
                                             StampRowCase { "ArpAlone", 2, 0, 1, true, false, 3, "1st", false },
                                             StampRowCase { "BassAlone", 2, 0, 0, false, true, 3, "Root", false },
                                             StampRowCase { "ArpAndBass", 3, 0, 3, true, true, 4, "3rd", true }),
                          [] (const auto& row) { return std::string (row.param.name); });

TEST (StampPanel, GateAndRateReadOuts)
{
    // Only the arp is switched on, so the read-outs below are those of the default gate and rate.
    StampPanelSettings s;
    s.stampArpEnabled = true;
    const auto l = StampPanel::layout (s, left);
    EXPECT_EQ (l.gate.label, "80%");
    juce::String lit;
    for (const auto& b : l.rates)
        if (b.selected)
            lit = b.label;
    EXPECT_EQ (lit, "1/8");
}

TEST (StampPanel, GateSteps)
{
    // The stops are 0.25, 0.5, 0.75 and 1.0, and the last wraps to the first. A value between
    // stops goes up to the next one: 0.8 gives 1.0, not 1.05.
    const std::pair<double, double> rows[] = { { 0.5, 0.75 }, { 0.75, 1.0 }, { 1.0, 0.25 }, { 0.25, 0.5 }, { 0.8, 1.0 } };
    for (const auto& [from, to] : rows)
        EXPECT_DOUBLE_EQ (StampPanel::nextGate (from), to) << from;
}
} // namespace
