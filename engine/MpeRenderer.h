#pragma once

#include "engine/NoteCurveReader.h"
#include "engine/NoteData.h"
#include "engine/NoteSequence.h"
#include "engine/OrderedMidiWriter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

// One MPE member channel and the note it plays.
struct MpeVoice
{
    bool active = false;       // a note sounds on this voice
    int32_t noteId = -1;       // id of the sounding note; -1 when free
    int32_t noteNumber = 0;    // sent with the note-on; the note-off repeats it
    double startBeat = 0.0;    // the note's start when it was started (chooses the voice to steal)
    int32_t lastBend = 8192;   // last values sent, so unchanged values are not sent again
    int32_t lastPressure = 0;
    int32_t lastSlide = 0;
    int32_t lastPan = 0;
    int32_t noteOnOffset = -1; // sample of the note-on within the current block; -1 outside it
};

// Turns a list of notes into MPE MIDI one audio block at a time, in the MPE lower zone: master
// channel 1 and member channels 2..15, one member channel per sounding note. Pitch curves go out
// as pitch bend, pressure as channel pressure, slide as CC74 and pan as CC10.
//
// Everything called per block runs on the audio thread: it allocates nothing, takes no lock and
// does no I/O. Only the MidiBuffer may grow, and its owner sizes it before playback.
class MpeRenderer
{
public:
    static constexpr int numVoices = 14;

    MpeRenderer() noexcept = default;

    // Member-channel pitch-bend range in semitones, clamped to 1..96; returns the stored value.
    double setPitchBendRange (int32_t semitones) noexcept;

    // Forgets every voice without sending anything and makes the next playing block send the
    // MPE configuration again. Whether playback was running (primed) is kept.
    void prepare (double sampleRate) noexcept;

    // Forgets every voice without sending anything; nothing else changes.
    void clearVoices() noexcept;

    // A block whose start lies further than this from where the last one ended is a jump (or a
    // loop wrap): the notes sounding at its start are started afresh.
    static constexpr double jumpBeats = 0.1;

    // Adds the messages of one block covering [startBeat, endBeat) in numSamples samples, placed
    // from firstSample of `out` on (a stretch of a longer block). With an index on the notes a
    // block looks only at the notes near the play position and at its voices' own notes; without
    // one it walks the whole list. Both give the same messages.
    //
    // Blocks meet where the last one ended, not where the host says this one starts: a host's
    // rounded position can start a block a hair after the last one's end (the notes starting in
    // between are struck at its first sample) or a hair before it (nothing is struck twice).
    void renderBlock (juce::MidiBuffer& out, NoteSequence notes, double startBeat, double endBeat,
                      int32_t numSamples, bool playing, int32_t firstSample = 0) noexcept;

    // The host went back to its loop start at firstSample of `out`: every sounding note ends
    // there, the notes that began before the beat and sound on at it start again, and the notes
    // from the beat on are left to the next block (or stretch), which strikes them at their own
    // samples. That block may then start a hair past the beat, or back at the beat after a wrap
    // that already played on from it, without anything being struck twice. numSamples: what is
    // left of the block from firstSample. Nothing happens unless playback runs.
    void wrapTo (juce::MidiBuffer& out, NoteSequence notes, double beat, int32_t firstSample, int32_t numSamples) noexcept;

    // Silences every active voice (centred bend, pressure, CC74 and CC10 at 0, note-off).
    void allNotesOff (juce::MidiBuffer& out) noexcept;

    // Stops: all notes off, then forgets what was started and the configuration.
    void reset (juce::MidiBuffer& out) noexcept;

    // The next playing block continues playback from another clock (the host taking over from
    // local playback): should its position jump, the voices whose notes also sound at the new
    // position keep sounding instead of being ended and started again. Only the next block.
    void carrySoundingNotesOverNextJump() noexcept { carryOverJump = true; }

    int getActiveVoiceCount() const noexcept { return activeVoiceCount.load(); }

    // Ids of the notes started since the last chase, stop or reset: a sorted, fixed-capacity
    // set, so that recording a start never allocates on the audio thread.
    class StartedNoteIds
    {
    public:
        static constexpr int capacity = 4096;

        bool contains (int32_t id) const noexcept;
        bool insert (int32_t id) noexcept; // false only when full and the id is new
        void clear() noexcept { count = 0; }
        int size() const noexcept { return count; }

        // Keeps only the ids for which keep[index] is true (index into the sorted order).
        template <typename Predicate>
        void removeUnless (Predicate&& keep) noexcept
        {
            int kept = 0;
            for (int i = 0; i < count; ++i)
                if (keep (i, ids[(size_t) i]))
                    ids[(size_t) kept++] = ids[(size_t) i];
            count = kept;
        }

        int indexOf (int32_t id) const noexcept; // -1 when absent

    private:
        std::array<int32_t, capacity> ids {};
        int count = 0;
    };

    // Published for the editor, which reads it on the message thread.
    std::atomic<int> activeVoiceCount { 0 };

private:
    void allNotesOff (OrderedMidiWriter& out) noexcept;
    void sendConfiguration (OrderedMidiWriter& out) noexcept;
    void sendBendSensitivity (OrderedMidiWriter& out) noexcept;
    void announceBendRange (OrderedMidiWriter& out) noexcept;
    // `startedBefore`: only the notes that began before the beat (the others are left to the
    // block that follows, at their own samples).
    void chaseNotes (OrderedMidiWriter& out, NoteSequence notes, double beat, int numSamples, bool carry,
                     bool startedBefore = false) noexcept;
    void endVoicesNotSoundingAt (OrderedMidiWriter& out, NoteSequence notes, double beat) noexcept;
    int allocateVoice (OrderedMidiWriter& out, int& samplePosition) noexcept;

    void endFinishedVoices (OrderedMidiWriter& out, NoteSequence notes, double blockStart) noexcept;
    void startNewNotes (OrderedMidiWriter& out, NoteSequence notes, double firstStart, double blockStart,
                        double blockEnd, int numSamples) noexcept;
    void sendUpdates (OrderedMidiWriter& out, NoteSequence notes, double blockStart, double blockLength,
                      int numSamples) noexcept;

    void sendControllers (OrderedMidiWriter& out, int slot, const NoteData& note, double beat, int sample) noexcept;
    void rememberStarted (NoteSequence notes, int32_t id, double blockStart) noexcept;
    void publishVoiceCount() noexcept;
    void forgetWrap() noexcept;

    int32_t bendFor (double semitones) const noexcept;
    uint8_t rangeByte() const noexcept;

    std::array<MpeVoice, numVoices> voices {};
    int32_t nextVoice = 0;
    bool primed = false;
    bool configSent = false;
    double lastBlockEndBeat = -1.0;
    bool carryOverJump = false;
    // Where the last loop wrap went back to, for the block after it; -1 when there was none.
    double wrapStartBeat = -1.0;
    bool keepWrapStart = false; // the wrap came within the block: the stretch after it keeps it
    StartedNoteIds startedNoteIds;
    double pitchBendRange = 48.0;

    // The sensitivity the member channels were last told; a different range is announced again
    // before the next bend so bends never sound at the wrong scale.
    uint8_t announcedRange = 0;

    // Per-block scratch: index in the note list of each voice's note (-1 when gone).
    std::array<int, numVoices> voiceNoteIndex {};
    // Per-block scratch: each voice's note's curves, read along the block's updates.
    std::array<NoteCurveReader, numVoices> curveReaders {};
    // Per-block scratch: list positions of the notes an index named.
    std::array<int, 512> candidates {};
    // Scratch for trimming the started-id set when it fills up.
    std::array<bool, StartedNoteIds::capacity> keepStarted {};

    JUCE_DECLARE_NON_COPYABLE (MpeRenderer)
};
