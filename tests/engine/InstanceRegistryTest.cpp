/*
 * Exercises a registry of plug-in instances: how it numbers, colours, orders and counts its
 * entries, and how the notes one entry publishes reach the others. Each test builds its own
 * registry, which is why the expected names can start again at 1. The keys are addresses taken
 * from FakeProcessors, the notes go in through publishNotes, and the results come back as
 * summaries, linked notes or a count. An instance has to be registered before it publishes, as
 * notes from an unregistered one are dropped.
 */
#include "engine/InstanceRegistry.h"
#include "support/SharedNotes.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
// The registry never follows its processor pointers, so distinct addresses stand in for processors.
struct FakeProcessors
{
    // Elements of one array have rising addresses, so p[0] < p[1] < p[2]; the test of pointer
    // order relies on this. Indices must stay below 12, and the largest in use is 9.
    std::array<int, 12> storage {};

    // The same index gives the same address each time, so a test can name an entry again later.
    // The result is a key only and must not be dereferenced, as there is an int behind it.
    KestreluneAudioProcessor* operator[] (size_t i)
    {
        return reinterpret_cast<KestreluneAudioProcessor*> (&storage[i]);
    }
};

// Sets the pitch alone and leaves the other fields at their defaults. The order given is kept,
// which the linked notes test depends on.
std::vector<NoteData> notesWithPitches (std::initializer_list<int> pitches)
{
    std::vector<NoteData> notes;
    for (int pitch : pitches)
    {
        NoteData note;
        note.noteNumber = pitch;
        notes.push_back (note);
    }
    return notes;
}

// The result points into the caller's vector, so that vector must stay alive and unchanged while
// it is used. Null means the processor has no row, which one test uses to show that a removed
// entry is gone.
const InstanceSummary* findSummary (const std::vector<InstanceSummary>& rows, KestreluneAudioProcessor* p)
{
    for (const auto& row : rows)
        if (row.processor == p)
            return &row;
    return nullptr;
}

TEST (InstanceRegistry, InstancesAreNumberedAndColouredInRegistrationOrder)
{
    InstanceRegistry registry;
    FakeProcessors p;

    registry.registerProcessor (p[0]);
    registry.registerProcessor (p[1]);

    const auto rows = registry.getInstanceSummaries (p[0]);
    ASSERT_EQ (rows.size(), 2u);

    const auto* first = findSummary (rows, p[0]);
    const auto* second = findSummary (rows, p[1]);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    EXPECT_EQ (first->name, juce::String ("Kestrelune 1"));
    EXPECT_EQ (first->colour, 0xff6366f1u);
    EXPECT_TRUE (first->isSelf);
    EXPECT_EQ (second->name, juce::String ("Kestrelune 2"));
    EXPECT_EQ (second->colour, 0xffec4899u);
    EXPECT_FALSE (second->isSelf);
}

// Removal does not lower the counter behind the names, while the colour comes from the number of
// entries present at registration. With three registered and one removed, two remain, so the
// fourth is named 4 but takes palette entry 2, the colour p[2] already has.
TEST (InstanceRegistry, NumbersAreNeverReusedButColoursFollowTheCurrentCount)
{
    InstanceRegistry registry;
    FakeProcessors p;

    registry.registerProcessor (p[0]);
    registry.registerProcessor (p[1]);
    registry.registerProcessor (p[2]);
    registry.unregisterProcessor (p[0]);
    registry.registerProcessor (p[3]);

    const auto rows = registry.getInstanceSummaries (p[3]);
    ASSERT_EQ (rows.size(), 3u);
    EXPECT_EQ (findSummary (rows, p[0]), nullptr);

    const auto* newest = findSummary (rows, p[3]);
    ASSERT_NE (newest, nullptr);
    EXPECT_EQ (newest->name, juce::String ("Kestrelune 4"));
    EXPECT_EQ (newest->colour, 0xff14b8a6u);
}

// The notes are published between the two registrations of p[0], so a count of 2 shows that the
// second call did not reset the entry. The next instance being number 2, not 3, shows that it did
// not use up a number either.
TEST (InstanceRegistry, RegisteringTwiceKeepsTheEntryAndTheCounter)
{
    InstanceRegistry registry;
    FakeProcessors p;

    registry.registerProcessor (p[0]);
    registry.publishNotes (p[0], sharedNotesOf (notesWithPitches ({ 60, 64 })));
    registry.registerProcessor (p[0]);
    registry.registerProcessor (p[1]);

    const auto rows = registry.getInstanceSummaries (nullptr);
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (findSummary (rows, p[0])->name, juce::String ("Kestrelune 1"));
    EXPECT_EQ (findSummary (rows, p[0])->noteCount, 2);
    EXPECT_EQ (findSummary (rows, p[1])->name, juce::String ("Kestrelune 2"));
}

// The ninth and tenth instances take palette entries 0 and 1 again, while their names run on to 9
// and 10.
TEST (InstanceRegistry, PaletteWrapsAfterEightEntries)
{
    InstanceRegistry registry;
    FakeProcessors p;

    for (size_t i = 0; i < 10; ++i)
        registry.registerProcessor (p[i]);

    const auto rows = registry.getInstanceSummaries (nullptr);
    ASSERT_EQ (rows.size(), 10u);

    for (size_t i = 0; i < 10; ++i)
    {
        const auto* row = findSummary (rows, p[i]);
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (row->name, "Kestrelune " + juce::String ((int) i + 1));
        EXPECT_EQ (row->colour, InstanceRegistry::palette[i % 8]) << "entry " << i;
    }
}

// Registered as 2, 0, 1 and listed as 0, 1, 2. The self flag goes with the pointer passed in, not
// with a row's position.
TEST (InstanceRegistry, SummariesFollowPointerOrder)
{
    InstanceRegistry registry;
    FakeProcessors p;

    registry.registerProcessor (p[2]);
    registry.registerProcessor (p[0]);
    registry.registerProcessor (p[1]);

    const auto rows = registry.getInstanceSummaries (p[1]);
    ASSERT_EQ (rows.size(), 3u);
    EXPECT_EQ (rows[0].processor, p[0]);
    EXPECT_EQ (rows[1].processor, p[1]);
    EXPECT_EQ (rows[2].processor, p[2]);
    EXPECT_FALSE (rows[0].isSelf);
    EXPECT_TRUE (rows[1].isSelf);
    EXPECT_FALSE (rows[2].isSelf);
}

TEST (InstanceRegistry, CountOtherInstancesLeavesOutOnlySelf)
{
    InstanceRegistry registry;
    FakeProcessors p;

    struct Case
    {
        KestreluneAudioProcessor* self;
        int expected;
    };

    registry.registerProcessor (p[0]);
    EXPECT_EQ (registry.countOtherInstances (p[0]), 0);

    registry.registerProcessor (p[1]);
    registry.registerProcessor (p[2]);

    // p[5] was never registered and null matches no entry, so nothing is left out and all three
    // count.
    const Case cases[] = { { p[0], 2 }, { p[2], 2 }, { p[5], 3 }, { nullptr, 3 } };
    for (const auto& c : cases)
        EXPECT_EQ (registry.countOtherInstances (c.self), c.expected);
}

// The caller's own note, 48, must not appear. The others come instance by instance, each with its
// notes as published: 72 before 70 shows that they are not sorted by pitch.
TEST (InstanceRegistry, LinkedNotesCarryTheOwnersColourAndNameInOrder)
{
    InstanceRegistry registry;
    FakeProcessors p;

    registry.registerProcessor (p[0]);
    registry.registerProcessor (p[1]);
    registry.registerProcessor (p[2]);
    registry.publishNotes (p[0], sharedNotesOf (notesWithPitches ({ 48 })));
    registry.publishNotes (p[1], sharedNotesOf (notesWithPitches ({ 60, 62, 64 })));
    registry.publishNotes (p[2], sharedNotesOf (notesWithPitches ({ 72, 70 })));

    const auto linked = registry.getLinkedNotes (p[0], {});
    ASSERT_EQ (linked.size(), 5u);

    const int expectedPitches[] = { 60, 62, 64, 72, 70 };
    for (size_t i = 0; i < linked.size(); ++i)
    {
        const bool fromSecond = i < 3;
        EXPECT_EQ (linked[i].note->noteNumber, expectedPitches[i]);
        EXPECT_EQ (linked[i].name, juce::String (fromSecond ? "Kestrelune 2" : "Kestrelune 3"));
        EXPECT_EQ (linked[i].colour, fromSecond ? 0xffec4899u : 0xff14b8a6u);
    }

    // The second argument lists instances to hide; without the two notes of p[2], three of the
    // five remain.
    const auto withoutThird = registry.getLinkedNotes (p[0], { p[2] });
    ASSERT_EQ (withoutThird.size(), 3u);
    for (const auto& row : withoutThird)
        EXPECT_EQ (row.name, juce::String ("Kestrelune 2"));
}

// Covers both ways to an empty result: first the only notes are the caller's own, then both other
// instances have notes but are hidden.
TEST (InstanceRegistry, LinkedNotesAreEmptyWhenNobodyElseIsVisible)
{
    InstanceRegistry registry;
    FakeProcessors p;

    registry.registerProcessor (p[0]);
    registry.publishNotes (p[0], sharedNotesOf (notesWithPitches ({ 60 })));
    EXPECT_TRUE (registry.getLinkedNotes (p[0], {}).empty());

    registry.registerProcessor (p[1]);
    registry.registerProcessor (p[2]);
    registry.publishNotes (p[1], sharedNotesOf (notesWithPitches ({ 61 })));
    registry.publishNotes (p[2], sharedNotesOf (notesWithPitches ({ 62 })));
    EXPECT_TRUE (registry.getLinkedNotes (p[0], { p[1], p[2] }).empty());
}

// A single linked note, rather than four, shows that the second publish does not append to the
// first.
TEST (InstanceRegistry, PublishReplacesTheNotes)
{
    InstanceRegistry registry;
    FakeProcessors p;

    registry.registerProcessor (p[0]);
    registry.registerProcessor (p[1]);
    registry.publishNotes (p[1], sharedNotesOf (notesWithPitches ({ 60, 62, 64 })));
    registry.publishNotes (p[1], sharedNotesOf (notesWithPitches ({ 50 })));

    const auto linked = registry.getLinkedNotes (p[0], {});
    ASSERT_EQ (linked.size(), 1u);
    EXPECT_EQ (linked[0].note->noteNumber, 50);
}

// A late publish must not bring the removed entry back, either as linked notes or as a row. The
// count of 0 belongs to p[0], which published nothing.
TEST (InstanceRegistry, PublishAfterRemovalChangesNothing)
{
    InstanceRegistry registry;
    FakeProcessors p;

    registry.registerProcessor (p[0]);
    registry.registerProcessor (p[1]);
    registry.unregisterProcessor (p[1]);
    registry.publishNotes (p[1], sharedNotesOf (notesWithPitches ({ 60 })));

    EXPECT_TRUE (registry.getLinkedNotes (p[0], {}).empty());
    const auto rows = registry.getInstanceSummaries (p[0]);
    ASSERT_EQ (rows.size(), 1u);
    EXPECT_EQ (rows[0].processor, p[0]);
    EXPECT_EQ (rows[0].noteCount, 0);
}

TEST (InstanceRegistry, RemovingAnUnknownProcessorChangesNothing)
{
    InstanceRegistry registry;
    FakeProcessors p;

    registry.registerProcessor (p[0]);
    registry.unregisterProcessor (p[1]);
    // With null as self no entry is left out, so 1 means that p[0] is still registered.
    EXPECT_EQ (registry.countOtherInstances (nullptr), 1);
}
} // namespace
