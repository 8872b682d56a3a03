// The link panel as a user works it: opened by its button, rows pressed, a merge dragged from an
// instance's mini preview onto the notes, and presses outside it.

#include "pianoroll/view/PianoRollEditor.h"

#include "engine/InstanceRegistry.h"
#include "tests/pianoroll/RollMouseFixture.h"
#include "support/SharedNotes.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace
{
class RollLinkPanel : public RollMouseFixture
{
protected:
    void SetUp() override
    {
        auto& registry = InstanceRegistry::getInstance();
        registry.registerProcessor (self);
        registry.registerProcessor (other);
        registry.publishNotes (other, sharedNotesOf ({ makeLinked (67, 4.0, 2.0) }));
        roll->attachProcessor (link, self, nullptr);
        roll->syncNotesFromModel();
    }

    void TearDown() override
    {
        roll.reset();
        auto& registry = InstanceRegistry::getInstance();
        registry.unregisterProcessor (self);
        registry.unregisterProcessor (other);
    }

    static NoteData makeLinked (int number, double start, double length)
    {
        NoteData n;
        n.noteNumber = number;
        n.startBeat = start;
        n.lengthBeats = length;
        n.id = 1;
        return n;
    }

    // Paints (which places the corner buttons), closes the help card the roll shows at start
    // with its button (the link button hides behind it), and presses the link button.
    void openPanel()
    {
        juce::ignoreUnused (paintedPixel (*roll, {}));
        if (roll->helpCard.showHelpOverlay)
            click (roll->hitBoxes.helpButton.getCentre());
        ASSERT_FALSE (roll->helpCard.showHelpOverlay);
        click (roll->hitBoxes.linkButton.getCentre());
        ASSERT_TRUE (roll->getOpenPanels().link);
    }

    // The row of the other instance, as the panel lays it out.
    juce::Rectangle<float> otherRow() const
    {
        const auto layout = layoutLinkPanel (roll->getWidth(), InstanceRegistry::getInstance().getInstanceSummaries (self));
        return layout.rows.empty() ? juce::Rectangle<float>() : layout.rows.front().second;
    }

    // The registry only tells instances apart by their processors' addresses; two addresses of
    // the test's own stand for this instance and another one.
    std::max_align_t selfTag {}, otherTag {};
    KestreluneAudioProcessor* const self = reinterpret_cast<KestreluneAudioProcessor*> (&selfTag);
    KestreluneAudioProcessor* const other = reinterpret_cast<KestreluneAudioProcessor*> (&otherTag);
};

TEST_F (RollLinkPanel, APressOnARowOutsideItsPreviewStartsNoMerge)
{
    ASSERT_NO_FATAL_FAILURE (openPanel());
    const auto row = otherRow();
    ASSERT_FALSE (row.isEmpty());

    const juce::Point<float> onTheName { row.getX() + 60.0f, row.getCentreY() };
    press (onTheName);
    EXPECT_FALSE (roll->panels.mergeDragActive);
    drag (at (6.0, 60));
    release (at (6.0, 60));
    EXPECT_TRUE (store.getNotes().empty());
    EXPECT_TRUE (roll->getOpenPanels().link) << "a press inside the panel leaves it open";
}

TEST_F (RollLinkPanel, ADragFromTheMiniPreviewClosesThePanelAndMergesTheNotesWhereItIsDropped)
{
    ASSERT_NO_FATAL_FAILURE (openPanel());
    const auto preview = linkRowPreviewBounds (otherRow());
    press (preview.getCentre());
    EXPECT_TRUE (roll->panels.mergeDragActive);
    EXPECT_FALSE (roll->getOpenPanels().link) << "the panel stays open under the merge card";

    drag (at (6.0, 60));
    release (at (6.0, 60));
    const auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].noteNumber, 67);
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 4.0);
    EXPECT_EQ (store.undoDepth(), 1u);
}

TEST_F (RollLinkPanel, APressOutsideClosesThePanelAndGoesNoFurther)
{
    struct Row { const char* what; juce::Point<float> at; };
    const Row rows[] = {
        { "empty ground, where the pencil would draw", at (10.0, 50) },
        { "the link button itself", {} },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        ASSERT_NO_FATAL_FAILURE (openPanel());
        const auto where = r.at.isOrigin() ? roll->hitBoxes.linkButton.getCentre() : r.at;
        click (where);
        EXPECT_FALSE (roll->getOpenPanels().link);
        EXPECT_TRUE (store.getNotes().empty()) << "the press reached the notes";
    }
}
} // namespace
