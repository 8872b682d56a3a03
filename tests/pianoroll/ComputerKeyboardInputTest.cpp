#include "pianoroll/interaction/ComputerKeyboardInput.h"

#include "engine/RecordedNoteRing.h"
#include "tests/support/FakeProcessorLink.h"
#include "tests/support/ForwardingProcessorLink.h"
#include "tests/support/ManualKeyState.h"
#include "tests/support/MidiLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace
{
// Key presses as the X11 key handler delivers them: letters as lower-case characters, the
// character as the text, Ctrl as the command modifier.
juce::KeyPress linuxKey (juce::juce_wchar c, int mods = 0)
{
    const bool ctrl = (mods & juce::ModifierKeys::commandModifier) != 0;
    return juce::KeyPress ((int) c, juce::ModifierKeys (mods), ctrl ? 0 : c);
}

struct Keyboard
{
    Keyboard() { state.enabled = true; }

    ComputerKeyOutcome press (juce::juce_wchar c, double beat = 0.0)
    {
        keys.press (normaliseKeyCode ((int) c));
        return computerKeyboardKeyDown (state, &link, linuxKey (c), beat);
    }

    bool release (juce::juce_wchar c, double beat = 0.0)
    {
        keys.release (normaliseKeyCode ((int) c));
        return computerKeyboardKeysUp (state, &link, keys, beat);
    }

    std::vector<MidiEvent> events() const { return midiEvents (link.queued); }

    ComputerKeyboardState state;
    FakeProcessorLink link;
    ManualKeyState keys;
};

std::vector<MidiEvent> noteOns (const std::vector<MidiEvent>& events)
{
    std::vector<MidiEvent> out;
    for (const auto& e : events)
        if (e.kind == MidiEvent::on)
            out.push_back (e);
    return out;
}
} // namespace

// The two-row layout: lower row from Z at 0 with its sharps on the row above, upper row from Q
// at 12 with its sharps on the digit row; keys as the X11 handler gives them (lower case).
TEST (ComputerKeyboardInput, LowerCaseLinuxKeysPlayTheLayoutAtTheOctave)
{
    struct Case
    {
        juce::juce_wchar key;
        int offset;
    };
    const Case cases[] = { { 'z', 0 }, { 's', 1 }, { 'x', 2 }, { 'm', 11 }, { ',', 12 }, { '/', 16 },
                           { 'q', 12 }, { '2', 13 }, { 'w', 14 }, { 'p', 28 }, { '0', 27 }, { ';', 15 } };

    for (const auto& c : cases)
    {
        Keyboard k;
        k.state.octave = 4;
        EXPECT_EQ (ComputerKeyOutcome::changed, k.press (c.key)) << (char) c.key;
        const auto ons = noteOns (k.events());
        ASSERT_EQ (1u, ons.size()) << (char) c.key;
        EXPECT_EQ (4 * 12 + c.offset, ons[0].a) << (char) c.key;
        EXPECT_EQ (100, ons[0].b);
    }
}

TEST (ComputerKeyboardInput, ChannelsRunTwoToFifteenThenTwoAgain)
{
    Keyboard k;
    const char keys[] = { 'z', 'x', 'c', 'v', 'b', 'n', 'm', 'q', 'w', 'e', 'r', 't', 'y', 'u', 'i' };
    for (char c : keys)
        k.press (c);

    const auto ons = noteOns (k.events());
    ASSERT_EQ (15u, ons.size());
    for (size_t i = 0; i < 14; ++i)
        EXPECT_EQ ((int) i + 2, ons[i].channel);
    EXPECT_EQ (2, ons[14].channel);

    // Each note-on follows a centred bend on its own channel.
    const auto events = k.events();
    ASSERT_EQ (30u, events.size());
    for (size_t i = 0; i < events.size(); i += 2)
        EXPECT_EQ (MidiEvent::centredBend (events[i + 1].channel), events[i]);
}

TEST (ComputerKeyboardInput, AutoRepeatGivesOneNoteOn)
{
    Keyboard k;
    EXPECT_EQ (ComputerKeyOutcome::changed, k.press ('z'));
    EXPECT_EQ (ComputerKeyOutcome::swallowed, k.press ('z'));
    EXPECT_EQ (ComputerKeyOutcome::swallowed, k.press ('z'));
    EXPECT_EQ (1u, noteOns (k.events()).size());
    EXPECT_EQ (2u, k.link.queued.size());
}

TEST (ComputerKeyboardInput, OctaveKeysStopAtTheirLimitsAndOtherwiseSilenceHeldNotes)
{
    struct Case
    {
        int octave;
        int keyCode; // as delivered: '+' and '-' from both the main keys and the keypad
        int expectedOctave;
        bool silences;
    };
    const Case cases[] = {
        { 8, '+', 8, false }, { 8, '=', 8, false }, { 0, '-', 0, false },
        { 3, '+', 4, true }, { 3, '=', 4, true }, { 3, '-', 2, true },
        { 3, juce::KeyPress::numberPadAdd, 4, true }, { 3, juce::KeyPress::numberPadSubtract, 2, true },
    };

    for (const auto& c : cases)
    {
        Keyboard k;
        k.state.octave = c.octave;
        k.press ('z');
        const int held = k.state.octave * 12;
        k.link.queued.clear();

        const auto outcome = computerKeyboardKeyDown (k.state, &k.link, juce::KeyPress (c.keyCode), 0.0);
        EXPECT_NE (ComputerKeyOutcome::passOn, outcome);
        EXPECT_EQ (c.expectedOctave, k.state.octave);

        if (c.silences)
        {
            EXPECT_EQ (std::vector<MidiEvent> { MidiEvent::noteOff (2, held) }, k.events());
            EXPECT_TRUE (k.state.heldKeys.empty());
        }
        else
        {
            EXPECT_TRUE (k.link.queued.empty());
            EXPECT_EQ (1u, k.state.heldKeys.size());
        }
    }
}

TEST (ComputerKeyboardInput, KeysComeUpOnlyWhenTheSystemSaysSo)
{
    Keyboard k;
    k.press ('z');
    k.press ('x');
    k.link.queued.clear();

    // A key-up event while both keys are still down releases nothing.
    EXPECT_FALSE (computerKeyboardKeysUp (k.state, &k.link, k.keys, 0.0));
    EXPECT_TRUE (k.link.queued.empty());

    EXPECT_TRUE (k.release ('z'));
    const int z = 3 * 12;
    EXPECT_EQ ((std::vector<MidiEvent> { MidiEvent::noteOff (2, z), MidiEvent::centredBend (2) }), k.events());
    EXPECT_EQ (1u, k.state.heldKeys.count ('X'));
    EXPECT_FALSE (computerKeyboardKeysUp (k.state, &k.link, k.keys, 0.0)) << "a key is released once";
}

TEST (ComputerKeyboardInput, RecordsNotesOfKeysPressedWhileArmed)
{
    struct Case
    {
        double down, up;
        bool records;
        double length;
    };
    const Case cases[] = {
        { 4.0, 4.0, true, 0.0625 },   // stopped transport: the shortest note, at the playhead
        { 4.0, 6.5, true, 2.5 },
        { 0.0, 63.9, true, 63.9 },
        { 0.0, 64.0, false, 0.0 },    // 64 beats or more records nothing
    };

    for (const auto& c : cases)
    {
        Keyboard k;
        k.link.recordArmed = true;
        k.press ('q', c.down);
        k.release ('q', c.up);

        ASSERT_EQ (c.records ? 1u : 0u, k.link.recorded.size());
        if (c.records)
        {
            const auto& n = k.link.recorded.front();
            EXPECT_EQ (3 * 12 + 12, n.noteNumber);
            EXPECT_DOUBLE_EQ (c.down, n.startBeat);
            EXPECT_DOUBLE_EQ (c.length, n.lengthBeats);
            EXPECT_EQ (100, n.velocity);
        }
        EXPECT_TRUE (k.state.heldStartBeats.empty());
    }

    Keyboard unarmed;
    unarmed.press ('q', 1.0);
    unarmed.release ('q', 2.0);
    EXPECT_TRUE (unarmed.link.recorded.empty());
}

TEST (ComputerKeyboardInput, LettersAndDigitsNeverReachTheCommandsWhileOn)
{
    struct Case
    {
        juce::KeyPress key;
        bool enabled;
        ComputerKeyOutcome expected;
    };
    const Case cases[] = {
        { linuxKey ('a'), true, ComputerKeyOutcome::swallowed },  // a letter outside the layout
        { linuxKey ('k'), true, ComputerKeyOutcome::swallowed },
        { linuxKey ('1'), true, ComputerKeyOutcome::swallowed },  // a digit outside the layout
        { linuxKey ('z', juce::ModifierKeys::commandModifier), true, ComputerKeyOutcome::passOn }, // Ctrl+Z undoes
        { juce::KeyPress (juce::KeyPress::escapeKey), true, ComputerKeyOutcome::passOn },
        { linuxKey ('z'), false, ComputerKeyOutcome::passOn },
        { linuxKey ('a'), false, ComputerKeyOutcome::passOn },
    };

    for (const auto& c : cases)
    {
        ComputerKeyboardState state;
        state.enabled = c.enabled;
        FakeProcessorLink link;
        EXPECT_EQ (c.expected, computerKeyboardKeyDown (state, &link, c.key, 0.0)) << c.key.getTextDescription();
        EXPECT_TRUE (link.queued.empty());
    }

    // Without a processor nothing is played and keys go on to the commands.
    ComputerKeyboardState state;
    state.enabled = true;
    EXPECT_EQ (ComputerKeyOutcome::passOn, computerKeyboardKeyDown (state, nullptr, linuxKey ('z'), 0.0));
    EXPECT_TRUE (state.heldKeys.empty());
}

TEST (ComputerKeyboardInput, LosingFocusSendsTheExactSilence)
{
    Keyboard k;
    k.link.recordArmed = true;
    k.press ('z', 1.0);
    k.press ('x', 1.0);
    k.link.queued.clear();

    StampPreviewState stamp;
    int auditionNote = 60;
    silenceOnFocusLost (k.state, stamp, auditionNote, &k.link);

    auto expected = memberChannelsSilence();
    expected.push_back (MidiEvent::noteOff (16, 60));
    // Held keys in key-code order, 'X' (88) before 'Z' (90), each without a bend.
    expected.push_back (MidiEvent::noteOff (3, 38));
    expected.push_back (MidiEvent::noteOff (2, 36));

    EXPECT_EQ (expected, k.events());
    EXPECT_EQ (-1, auditionNote);
    EXPECT_TRUE (k.state.heldKeys.empty());
    EXPECT_TRUE (k.state.heldChannels.empty());
    EXPECT_TRUE (k.link.recorded.empty()) << "a focus loss records nothing";
}

// The queue may be full when the input is switched off; the held notes must still end.
TEST (ComputerKeyboardInput, SwitchingOffWithAFullQueueFallsBackToAllNotesOff)
{
    struct Case
    {
        int room; // messages the queue still takes when the input goes off
        std::vector<MidiEvent> atOnce;
        std::vector<MidiEvent> later;
    };
    const Case cases[] = {
        { 2, { MidiEvent::noteOff (3, 38), MidiEvent::noteOff (2, 36) }, {} },
        { 1, { MidiEvent::noteOff (3, 38) }, { MidiEvent::allNotesOff (2) } },
        { 0, {}, { MidiEvent::allNotesOff (2), MidiEvent::allNotesOff (3) } },
    };

    for (const auto& c : cases)
    {
        Keyboard k;
        k.press ('z');
        k.press ('x');
        k.link.queued.clear();
        k.link.queueCapacity = c.room;

        EXPECT_TRUE (setComputerKeyboardEnabled (k.state, &k.link, false));
        EXPECT_FALSE (k.state.enabled);
        EXPECT_TRUE (k.state.heldKeys.empty());
        EXPECT_EQ (c.atOnce, k.events());

        // Still full at the next tick: the silence waits.
        EXPECT_EQ (! c.later.empty(), retryComputerKeyboardSilence (k.state, &k.link));

        // The audio thread drains the queue; the next tick gets the all-notes-off through.
        k.link.queued.clear();
        k.link.queueCapacity = 1 << 20;
        EXPECT_FALSE (retryComputerKeyboardSilence (k.state, &k.link));
        EXPECT_EQ (c.later, k.events());
    }
}

// The recorded-note ring has two writers: the audio thread (MIDI recording) and the computer
// keyboard on the message thread, which is also the ring's reader. Nothing may be lost or mixed.
TEST (ComputerKeyboardInput, RecordingSharesTheRingWithTheAudioThread)
{
    RecordedNoteRing ring;
    Keyboard k;
    ForwardingProcessorLink link (k.link);
    link.pushRecorded = [&ring] (const NoteData& n) { return ring.push (n); };
    k.link.recordArmed = true;

    constexpr int audioNotes = 2000, keyboardNotes = 400;
    std::atomic<bool> go { false };
    // Each producer stays well within its share of the ring (the audio thread half, the keyboard
    // a quarter), so every note finds room even while the reader waits behind a slot a preempted
    // writer has claimed but not yet published (a full ring drops a note by design).
    std::atomic<int> audioTaken { 0 }, audioDropped { 0 };
    int keyboardTaken = 0;

    std::thread audio ([&]
    {
        while (! go.load())
            std::this_thread::yield();
        for (int i = 0; i < audioNotes; ++i)
        {
            NoteData n;
            n.noteNumber = 1;            // the audio thread's tag
            n.startBeat = (double) i;
            n.lengthBeats = (double) i + 0.5;
            n.velocity = 1 + i % 127;
            while (i - audioTaken.load() >= (int) RecordedNoteRing::capacity / 2)
                std::this_thread::yield();
            if (! ring.push (n))
                ++audioDropped; // counted, so the reader below does not wait for it forever
        }
    });

    std::vector<NoteData> taken;
    auto drain = [&]
    {
        NoteData n;
        while (ring.pop (n))
        {
            taken.push_back (n);
            if (n.noteNumber == 1)
                ++audioTaken;
            else
                ++keyboardTaken;
        }
    };

    go = true;
    for (int i = 0; i < keyboardNotes || audioTaken.load() + audioDropped.load() < audioNotes; ++i)
    {
        if (i >= keyboardNotes)
        {
            drain();
            std::this_thread::yield();
            continue;
        }
        while (i - keyboardTaken >= (int) RecordedNoteRing::capacity / 4)
        {
            drain();
            std::this_thread::yield();
        }
        const double beat = 1000.0 + i;
        k.keys.press ('Q');
        computerKeyboardKeyDown (k.state, &link, linuxKey ('q'), beat);
        k.keys.release ('Q');
        computerKeyboardKeysUp (k.state, &link, k.keys, beat + 0.25);
        drain();
    }
    audio.join();
    drain();

    std::set<double> audioStarts, keyboardStarts;
    for (const auto& n : taken)
    {
        if (n.noteNumber == 1)
        {
            // Every field of one note came from the same push.
            EXPECT_DOUBLE_EQ (n.startBeat + 0.5, n.lengthBeats);
            EXPECT_EQ (1 + (int) n.startBeat % 127, n.velocity);
            audioStarts.insert (n.startBeat);
        }
        else
        {
            EXPECT_EQ (48, n.noteNumber);
            EXPECT_DOUBLE_EQ (0.25, n.lengthBeats);
            keyboardStarts.insert (n.startBeat);
        }
    }
    EXPECT_EQ (0, audioDropped.load());
    EXPECT_EQ ((size_t) audioNotes, audioStarts.size());
    EXPECT_EQ ((size_t) keyboardNotes, keyboardStarts.size());
    EXPECT_EQ ((size_t) (audioNotes + keyboardNotes), taken.size());
}
