/*
 * Drives a GeneratorDialogProtocol directly against a PianoRollEditor and a NoteStore, checking
 * when dialogs leave the roll and are destroyed, how previews stand in for their source notes, and
 * what reaches the undo history. The fixture adds two notes to the store and syncs the roll, then
 * each test builds its own protocol on that roll. Sources are gathered before a preview is
 * written, and the preview ends in a revert or an apply.
 */
#include "transforms/GeneratorDialogProtocol.h"

#include "tests/support/MessagePump.h"
#include "tests/support/Points.h"

#include <gtest/gtest.h>

// The rules every generator dialog shares, on a roll over a real store with no window.
namespace
{
// Runs every message already posted (the asynchronous closes among them).
void drainMessages()
{
    // Passing true makes the call return false on an empty queue instead of waiting, which ends
    // the loop. The cap stops messages that keep reposting themselves from hanging the test.
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
}

// Counts living instances in the caller's int, so a test can tell a dialog that has left the roll
// from one that is destroyed. The int must outlive them all.
struct CountedDialog : juce::Component
{
    explicit CountedDialog (int& liveCount) : live (liveCount) { ++live; }
    ~CountedDialog() override { --live; }
    int& live;
};

class GeneratorDialogProtocolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        roll = std::make_unique<PianoRollEditor> (store);
        roll->setSize (1000, 640);
        a = store.addNote (makeNote (60, 0, 1));
        b = store.addNote (makeNote (64, 1, 1));
        roll->syncNotesFromModel();
    }

    void TearDown() override
    {
        // The protocol was built on the roll, so it goes first. Closes still queued then run while
        // the roll and the live counter exist.
        protocol.reset();
        drainMessages();
        roll.reset();
    }

    std::vector<int> ids() const
    {
        std::vector<int> out;
        for (const auto& n : store.getNotes())
            out.push_back (n.id);
        return out;
    }

    NoteStore store;
    std::unique_ptr<PianoRollEditor> roll;
    std::unique_ptr<GeneratorDialogProtocol> protocol = nullptr;
    int a = -1, b = -1;
    int live = 0;
};

TEST_F (GeneratorDialogProtocolTest, OpeningAgainCancelsTheOpenDialogThroughItsOwnCancelAndClosesItAfterThePress)
{
    protocol = std::make_unique<GeneratorDialogProtocol> (*roll);
    int firstCancels = 0, secondCancels = 0;
    auto& first = protocol->show (std::make_unique<CountedDialog> (live), { 10, 10, 100, 100 },
                                  [&] { ++firstCancels; protocol->close(); });
    EXPECT_EQ (first.getParentComponent(), roll.get());
    EXPECT_TRUE (first.isVisible());

    // This cancel only counts and does not call close(), so the later cancelOpen() has to empty
    // the slot itself.
    protocol->show (std::make_unique<CountedDialog> (live), { 20, 20, 100, 100 }, [&] { ++secondCancels; });
    EXPECT_EQ (firstCancels, 1);
    EXPECT_EQ (secondCancels, 0);
    EXPECT_EQ (roll->getNumChildComponents(), 1) << "the first dialog left the roll at once";
    EXPECT_EQ (live, 2) << "and lives until the message loop runs";
    drainMessages();
    EXPECT_EQ (live, 1);

    // A cancel that does not close still leaves the slot empty.
    protocol->cancelOpen();
    EXPECT_EQ (secondCancels, 1);
    EXPECT_FALSE (protocol->isOpen());
    drainMessages();
    EXPECT_EQ (live, 0);
    EXPECT_EQ (roll->getNumChildComponents(), 0);
}

TEST_F (GeneratorDialogProtocolTest, PreviewNotesReplaceTheLastPreviewAndCancelBringsTheSourcesBackWithTheirIds)
{
    protocol = std::make_unique<GeneratorDialogProtocol> (*roll);
    roll->selection.selectedNoteIds = { a, b };
    roll->selection.selectedNoteId = b;
    ASSERT_TRUE (protocol->gather ({ a, b }));
    protocol->takeOutSources();

    protocol->showPreviewNotes ({ makeNote (70, 0, 1), makeNote (72, 1, 1) });
    protocol->showPreviewNotes ({ makeNote (71, 0, 1), makeNote (73, 1, 1), makeNote (75, 2, 1) });
    // Adding up both previews would give five notes, or seven with a and b still in. Three means
    // the sources and the first preview are gone.
    ASSERT_EQ (store.getNotes().size(), 3u) << "only the latest preview";
    EXPECT_EQ (roll->selection.selectedNoteIds, std::set<int> (protocol->session.previewIds.begin(), protocol->session.previewIds.end()));
    EXPECT_EQ (roll->selection.selectedNoteId, protocol->session.previewIds.front());

    protocol->revertPreview();
    EXPECT_EQ (ids(), (std::vector<int> { a, b }));
    EXPECT_EQ (store.undoDepth(), 0u) << "nothing changed: no step";

    // A restored id is never handed out again.
    EXPECT_GT (store.addNote (makeNote (50, 0, 1)), b);
}

// Apply's one step holds the document without the preview, whatever was done meanwhile: an edit
// made while the dialog was open keeps its own step beneath it.
TEST_F (GeneratorDialogProtocolTest, ApplyTakesItsStepAfterAnEditMadeMeanwhile)
{
    protocol = std::make_unique<GeneratorDialogProtocol> (*roll);
    ASSERT_TRUE (protocol->gather ({ b }));
    // A copy, so changing the pitch to 65 leaves the stored note at 64 until the preview is
    // written.
    auto moved = *store.findNote (b);
    moved.noteNumber = 65;
    ASSERT_TRUE (protocol->writePreview ({ moved }));
    store.pushUndoSnapshot(); // another edit while the dialog is open
    store.moveNote (a, 61, 0);
    EXPECT_TRUE (protocol->applyPreview());
    // One step is the snapshot pushed for moving a, the other is Apply's. Gathering and previewing
    // add none.
    EXPECT_EQ (store.undoDepth(), 2u);

    store.undo();
    EXPECT_EQ (store.findNote (b)->noteNumber, 64) << "the first undo takes back the dialog's edit";
    EXPECT_EQ (store.findNote (a)->noteNumber, 61);
    store.undo();
    EXPECT_EQ (store.findNote (a)->noteNumber, 60);
}

TEST_F (GeneratorDialogProtocolTest, GatheringNothingOpensNothing)
{
    protocol = std::make_unique<GeneratorDialogProtocol> (*roll);
    EXPECT_FALSE (protocol->gather ({ 999 }));
    EXPECT_TRUE (protocol->gather ({ b, a }));
    ASSERT_EQ (protocol->session.sources.size(), 2u);
    EXPECT_EQ (protocol->session.sources[0].id, a) << "store order";
}
} // namespace
