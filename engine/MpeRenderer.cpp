#include "engine/MpeRenderer.h"

#include "engine/PlaybackIndex.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr int32_t centreBend = 8192;
constexpr int updatesPerBlock = 16;
constexpr double minBlockBeats = 0.0001;

// Status-byte channel (0..15) of a voice: voice k plays on MIDI channel k + 2.
inline uint8_t voiceChannel (int slot) noexcept
{
    return (uint8_t) std::min (slot + 1, 15);
}

inline void addMessage (OrderedMidiWriter& out, int sample, uint8_t b0, uint8_t b1, uint8_t b2) noexcept
{
    const uint8_t bytes[3] { b0, b1, b2 };
    out.add (bytes, 3, sample);
}

inline void addPitchBend (OrderedMidiWriter& out, int sample, uint8_t channel, int32_t bend) noexcept
{
    addMessage (out, sample, (uint8_t) (0xE0 | channel), (uint8_t) (bend & 0x7F), (uint8_t) ((bend >> 7) & 0x7F));
}

inline void addPressure (OrderedMidiWriter& out, int sample, uint8_t channel, int32_t value) noexcept
{
    const uint8_t bytes[2] { (uint8_t) (0xD0 | channel), (uint8_t) (value & 0x7F) };
    out.add (bytes, 2, sample);
}

inline void addController (OrderedMidiWriter& out, int sample, uint8_t channel, uint8_t controller, int32_t value) noexcept
{
    addMessage (out, sample, (uint8_t) (0xB0 | channel), controller, (uint8_t) (value & 0x7F));
}

inline void addNoteOn (OrderedMidiWriter& out, int sample, uint8_t channel, int32_t noteNumber, int32_t velocity) noexcept
{
    addMessage (out, sample, (uint8_t) (0x90 | channel), (uint8_t) (noteNumber & 0x7F), (uint8_t) velocity);
}

inline void addNoteOff (OrderedMidiWriter& out, int sample, uint8_t channel, int32_t noteNumber, int32_t velocity) noexcept
{
    addMessage (out, sample, (uint8_t) (0x80 | channel), (uint8_t) (noteNumber & 0x7F), (uint8_t) velocity);
}

// Pitch-bend sensitivity (RPN 0) on one channel; no RPN null follows.
inline void addBendSensitivity (OrderedMidiWriter& out, uint8_t channel, uint8_t semitones) noexcept
{
    const auto status = (uint8_t) (0xB0 | channel);
    addMessage (out, 0, status, 0x65, 0x00);
    addMessage (out, 0, status, 0x64, 0x00);
    addMessage (out, 0, status, 0x06, semitones);
    addMessage (out, 0, status, 0x26, 0x00);
}

// Expression value 0..1 to a 7-bit level, truncating; anything not a number counts as 0.
inline int32_t levelFor (double value) noexcept
{
    if (! (value > 0.0))
        return 0;
    if (value >= 1.0)
        return 127;
    return std::clamp ((int32_t) (value * 127.0), 0, 127);
}

inline int32_t noteOnVelocity (const NoteData& note) noexcept
{
    return std::clamp (note.velocity, 1, 127);
}

inline int32_t releaseVelocityOf (const NoteData& note) noexcept
{
    return std::clamp (note.releaseVelocity, 0, 127);
}

// Index of the first note with this id, or -1.
inline int findNote (NoteSequence notes, int32_t id) noexcept
{
    if (const auto* index = notes.index())
        return index->firstWithId (id);

    const auto count = (int) notes.size();
    for (int i = 0; i < count; ++i)
        if (notes[(size_t) i].id == id)
            return i;
    return -1;
}
} // namespace

//==============================================================================
int MpeRenderer::StartedNoteIds::indexOf (int32_t id) const noexcept
{
    const auto* first = ids.data();
    const auto* last = first + count;
    const auto* it = std::lower_bound (first, last, id);
    return (it != last && *it == id) ? (int) (it - first) : -1;
}

bool MpeRenderer::StartedNoteIds::contains (int32_t id) const noexcept
{
    return indexOf (id) >= 0;
}

bool MpeRenderer::StartedNoteIds::insert (int32_t id) noexcept
{
    auto* first = ids.data();
    auto* last = first + count;
    auto* it = std::lower_bound (first, last, id);

    if (it != last && *it == id)
        return true;

    if (count >= capacity)
        return false;

    std::move_backward (it, last, last + 1);
    *it = id;
    ++count;
    return true;
}

//==============================================================================
double MpeRenderer::setPitchBendRange (int32_t semitones) noexcept
{
    pitchBendRange = (double) std::clamp (semitones, 1, 96);
    return pitchBendRange;
}

void MpeRenderer::prepare (double) noexcept
{
    clearVoices();
    configSent = false;
    carryOverJump = false;
    lastBlockEndBeat = -1.0;
    forgetWrap();
    startedNoteIds.clear();
}

void MpeRenderer::clearVoices() noexcept
{
    voices.fill (MpeVoice {});
    nextVoice = 0;
    activeVoiceCount.store (0);
}

void MpeRenderer::allNotesOff (juce::MidiBuffer& out) noexcept
{
    OrderedMidiWriter writer (out);
    allNotesOff (writer);
}

void MpeRenderer::allNotesOff (OrderedMidiWriter& out) noexcept
{
    for (int slot = 0; slot < numVoices; ++slot)
    {
        const auto& voice = voices[(size_t) slot];
        if (! voice.active)
            continue;

        // A note-on still ahead in this block must not be overtaken by its own note-off.
        const int sample = std::max (0, voice.noteOnOffset);
        const auto channel = voiceChannel (slot);
        addPitchBend (out, sample, channel, centreBend);
        addPressure (out, sample, channel, 0);
        addController (out, sample, channel, 74, 0);
        addController (out, sample, channel, 10, 0);
        addNoteOff (out, sample, channel, voice.noteNumber, 0);
    }

    clearVoices();
}

void MpeRenderer::reset (juce::MidiBuffer& out) noexcept
{
    allNotesOff (out);
    startedNoteIds.clear();
    carryOverJump = false;
    primed = false;
    configSent = false;
    lastBlockEndBeat = -1.0;
    forgetWrap();
}

//==============================================================================
int32_t MpeRenderer::bendFor (double semitones) const noexcept
{
    if (std::isnan (semitones))
        return centreBend;

    // Clamping before the conversion keeps huge offsets defined; the result is the same.
    const auto steps = std::clamp (semitones / pitchBendRange * 8192.0, -8192.0, 8192.0);
    return std::clamp (centreBend + (int32_t) steps, 0, 16383);
}

uint8_t MpeRenderer::rangeByte() const noexcept
{
    return (uint8_t) ((int) pitchBendRange & 0x7F);
}

void MpeRenderer::sendConfiguration (OrderedMidiWriter& out) noexcept
{
    // MPE configuration on the master channel: a lower zone of 14 member channels.
    addMessage (out, 0, 0xB0, 0x65, 0x00);
    addMessage (out, 0, 0xB0, 0x64, 0x06);
    addMessage (out, 0, 0xB0, 0x06, 0x0E);
    addMessage (out, 0, 0xB0, 0x26, 0x00);

    sendBendSensitivity (out);
}

// Tells every member channel the current range.
void MpeRenderer::sendBendSensitivity (OrderedMidiWriter& out) noexcept
{
    for (int slot = 0; slot < numVoices; ++slot)
        addBendSensitivity (out, voiceChannel (slot), rangeByte());

    announcedRange = rangeByte();
}

void MpeRenderer::announceBendRange (OrderedMidiWriter& out) noexcept
{
    sendBendSensitivity (out);

    // A sounding note's last bend was sent at the old scale: send it again at the new one,
    // even where the number happens to be the same.
    for (auto& voice : voices)
        if (voice.active)
            voice.lastBend = -1;
}

void MpeRenderer::publishVoiceCount() noexcept
{
    int count = 0;
    for (const auto& voice : voices)
        count += voice.active ? 1 : 0;
    activeVoiceCount.exchange (count);
}

void MpeRenderer::sendControllers (OrderedMidiWriter& out, int slot, const NoteData& note, double beat, int sample) noexcept
{
    auto& voice = voices[(size_t) slot];
    const auto channel = voiceChannel (slot);

    voice.lastBend = bendFor (note.pitchOffsetAtBeat (beat));
    voice.lastPressure = levelFor (note.pressureAtBeat (beat));
    voice.lastSlide = levelFor (note.slideAtBeat (beat));
    voice.lastPan = levelFor (note.panAtBeat (beat));

    addPitchBend (out, sample, channel, voice.lastBend);
    addPressure (out, sample, channel, voice.lastPressure);
    addController (out, sample, channel, 74, voice.lastSlide);
    addController (out, sample, channel, 10, voice.lastPan);
}

void MpeRenderer::rememberStarted (NoteSequence notes, int32_t id, double blockStart) noexcept
{
    if (startedNoteIds.insert (id))
        return;

    // Full: forget the ids that can no longer matter, those of notes gone from the list or
    // starting well behind the play position and not sounding. A jump back further than that
    // chases and empties the set anyway.
    const int count = startedNoteIds.size();
    std::fill (keepStarted.begin(), keepStarted.begin() + count, false);

    for (const auto& voice : voices)
        if (voice.active)
            if (const int index = startedNoteIds.indexOf (voice.noteId); index >= 0)
                keepStarted[(size_t) index] = true;

    for (const auto& note : notes)
        if (note.startBeat >= blockStart - jumpBeats)
            if (const int index = startedNoteIds.indexOf (note.id); index >= 0)
                keepStarted[(size_t) index] = true;

    startedNoteIds.removeUnless ([this] (int index, int32_t) { return keepStarted[(size_t) index]; });

    // Should the set still be full the note has started all the same; its voice keeps what
    // its note-off needs, it just is not guarded against starting a second time.
    startedNoteIds.insert (id);
}

int MpeRenderer::allocateVoice (OrderedMidiWriter& out, int& samplePosition) noexcept
{
    for (int i = 0; i < numVoices; ++i)
    {
        const int slot = (nextVoice + i) % numVoices;
        if (! voices[(size_t) slot].active)
        {
            nextVoice = (slot + 1) % numVoices;
            return slot;
        }
    }

    // All busy: steal the voice whose note started first (the lowest slot on equal starts).
    int victim = 0;
    for (int slot = 1; slot < numVoices; ++slot)
        if (voices[(size_t) slot].startBeat < voices[(size_t) victim].startBeat)
            victim = slot;

    auto& voice = voices[(size_t) victim];

    // The victim may have been started in this very block with its note-on later than the new
    // note (a chase puts note-ons one sample after their controllers, and notes are started in
    // list order, not time order). Its note-off must follow its note-on or the note would hang,
    // so the steal, and the new note behind it, move to that sample.
    samplePosition = std::max (samplePosition, voice.noteOnOffset);

    const auto channel = voiceChannel (victim);
    addPitchBend (out, samplePosition, channel, centreBend);
    addPressure (out, samplePosition, channel, 0);
    addNoteOff (out, samplePosition, channel, voice.noteNumber, 0);

    voice.active = false;
    voice.noteId = -1;
    nextVoice = (victim + 1) % numVoices;
    return victim;
}

// Ends every voice except those whose note is in the list, sounds and covers the beat; the
// kept ones count as started.
void MpeRenderer::endVoicesNotSoundingAt (OrderedMidiWriter& out, NoteSequence notes, double beat) noexcept
{
    startedNoteIds.clear();

    for (int slot = 0; slot < numVoices; ++slot)
    {
        auto& voice = voices[(size_t) slot];
        if (! voice.active)
            continue;

        const int index = findNote (notes, voice.noteId);
        if (index >= 0)
        {
            const auto& note = notes[(size_t) index];
            if (! note.ghosted && note.noteNumber == voice.noteNumber
                && note.startBeat <= beat && beat < note.startBeat + note.lengthBeats)
            {
                rememberStarted (notes, voice.noteId, beat);
                continue;
            }
        }

        const int sample = std::max (0, voice.noteOnOffset);
        const auto channel = voiceChannel (slot);
        addPitchBend (out, sample, channel, centreBend);
        addPressure (out, sample, channel, 0);
        addNoteOff (out, sample, channel, voice.noteNumber, index >= 0 ? releaseVelocityOf (notes[(size_t) index]) : 0);
        voice = MpeVoice {};
    }
}

void MpeRenderer::chaseNotes (OrderedMidiWriter& out, NoteSequence notes, double beat, int numSamples,
                              bool carry, bool startedBefore) noexcept
{
    if (carry)
    {
        endVoicesNotSoundingAt (out, notes, beat);
    }
    else
    {
        allNotesOff (out);
        startedNoteIds.clear();
    }

    // Controllers at sample 0 and the note-on one sample later, inside the block even when the
    // block is a single sample long.
    const int noteOnSample = std::min (1, std::max (0, numSamples - 1));

    // The index names the few notes sounding at the beat; without one (or with more of them
    // than the scratch holds) every note is looked at.
    int found = 0;
    const bool indexed = notes.index() != nullptr
                         && notes.index()->soundingAt (beat, candidates.data(), (int) candidates.size(), found);
    const int count = indexed ? found : (int) notes.size();

    for (int i = 0; i < count; ++i)
    {
        const auto& note = notes[(size_t) (indexed ? candidates[(size_t) i] : i)];
        if (note.ghosted || ! (note.startBeat <= beat && beat < note.startBeat + note.lengthBeats))
            continue;

        if (startedBefore && ! (note.startBeat < beat))
            continue;

        if (carry && startedNoteIds.contains (note.id))
            continue; // still sounding from before the jump

        int sample = 0;
        const int slot = allocateVoice (out, sample);
        const int onSample = std::max (sample, noteOnSample);

        auto& voice = voices[(size_t) slot];
        voice.active = true;
        voice.noteId = note.id;
        voice.noteNumber = note.noteNumber;
        voice.startBeat = note.startBeat;
        voice.noteOnOffset = onSample;

        sendControllers (out, slot, note, beat, sample);
        addNoteOn (out, onSample, voiceChannel (slot), note.noteNumber, noteOnVelocity (note));
        rememberStarted (notes, note.id, beat);
    }

    publishVoiceCount();
}

void MpeRenderer::endFinishedVoices (OrderedMidiWriter& out, NoteSequence notes, double blockStart) noexcept
{
    for (int slot = 0; slot < numVoices; ++slot)
    {
        auto& voice = voices[(size_t) slot];
        voiceNoteIndex[(size_t) slot] = -1;

        if (! voice.active)
            continue;

        const int index = findNote (notes, voice.noteId);
        if (index >= 0)
        {
            const auto& note = notes[(size_t) index];
            if (blockStart < note.startBeat + note.lengthBeats)
            {
                voiceNoteIndex[(size_t) slot] = index;
                continue;
            }
        }

        const int sample = std::max (0, voice.noteOnOffset);
        const auto channel = voiceChannel (slot);
        addPitchBend (out, sample, channel, centreBend);
        addPressure (out, sample, channel, 0);
        addNoteOff (out, sample, channel, voice.noteNumber,
                    index >= 0 ? releaseVelocityOf (notes[(size_t) index]) : 0);
        voice = MpeVoice {};
    }

    publishVoiceCount();
}

// Starts the notes whose start lies in [firstStart, blockEnd), each at its own sample of the
// block that begins at blockStart; one that starts before the block (between the last block's
// end and this one's start) at the block's first sample.
void MpeRenderer::startNewNotes (OrderedMidiWriter& out, NoteSequence notes, double firstStart, double blockStart,
                                 double blockEnd, int numSamples) noexcept
{
    const double blockLength = blockEnd - blockStart;
    const int lastSample = std::max (0, numSamples - 1);

    if (! (firstStart < blockEnd))
    {
        publishVoiceCount();
        return;
    }

    // As in a chase: the index names the notes starting in the window, in list order.
    int found = 0;
    const bool indexed = notes.index() != nullptr
                         && notes.index()->startingIn (firstStart, blockEnd, candidates.data(), (int) candidates.size(), found);
    const int count = indexed ? found : (int) notes.size();

    for (int i = 0; i < count; ++i)
    {
        const auto& note = notes[(size_t) (indexed ? candidates[(size_t) i] : i)];

        if (note.ghosted || ! (note.startBeat >= firstStart && note.startBeat < blockEnd))
            continue;

        bool playing = false;
        for (const auto& voice : voices)
            playing = playing || (voice.active && voice.noteId == note.id);

        if (playing || startedNoteIds.contains (note.id))
            continue;

        int sample = 0;
        if (blockLength > minBlockBeats)
            sample = (int) std::clamp ((note.startBeat - blockStart) / blockLength * numSamples, 0.0, (double) lastSample);

        const int slot = allocateVoice (out, sample);

        auto& voice = voices[(size_t) slot];
        voice.active = true;
        voice.noteId = note.id;
        voice.noteNumber = note.noteNumber;
        voice.startBeat = note.startBeat;
        voice.noteOnOffset = sample;
        voiceNoteIndex[(size_t) slot] = findNote (notes, note.id);

        sendControllers (out, slot, note, note.startBeat, sample);
        addNoteOn (out, sample, voiceChannel (slot), note.noteNumber, noteOnVelocity (note));
        rememberStarted (notes, note.id, blockStart);
    }

    publishVoiceCount();
}

void MpeRenderer::sendUpdates (OrderedMidiWriter& out, NoteSequence notes, double blockStart, double blockLength,
                               int numSamples) noexcept
{
    const int step = std::max (1, numSamples / updatesPerBlock);

    // The notes stay as they are through the block, and the updates move forward through it.
    for (int slot = 0; slot < numVoices; ++slot)
        if (voices[(size_t) slot].active && voiceNoteIndex[(size_t) slot] >= 0)
            curveReaders[(size_t) slot].attach (notes[(size_t) voiceNoteIndex[(size_t) slot]]);

    for (int k = 0; k < updatesPerBlock; ++k)
    {
        const int sample = k * step;
        if (sample >= numSamples)
            break;

        const double beat = (double) sample / numSamples * blockLength + blockStart;

        for (int slot = 0; slot < numVoices; ++slot)
        {
            auto& voice = voices[(size_t) slot];
            const int index = voiceNoteIndex[(size_t) slot];

            // A voice whose note has left the list waits for the next block to end it.
            if (! voice.active || voice.noteOnOffset >= sample || index < 0)
                continue;

            const auto values = curveReaders[(size_t) slot].read (beat);
            const auto channel = voiceChannel (slot);

            if (const auto bend = bendFor (values.pitch); bend != voice.lastBend)
            {
                addPitchBend (out, sample, channel, bend);
                voice.lastBend = bend;
            }
            if (const auto pressure = levelFor (values.pressure); pressure != voice.lastPressure)
            {
                addPressure (out, sample, channel, pressure);
                voice.lastPressure = pressure;
            }
            if (const auto slide = levelFor (values.slide); slide != voice.lastSlide)
            {
                addController (out, sample, channel, 74, slide);
                voice.lastSlide = slide;
            }
            if (const auto pan = levelFor (values.pan); pan != voice.lastPan)
            {
                addController (out, sample, channel, 10, pan);
                voice.lastPan = pan;
            }
        }
    }
}

//==============================================================================
void MpeRenderer::renderBlock (juce::MidiBuffer& buffer, NoteSequence notes, double startBeat, double endBeat,
                               int32_t numSamples, bool playing, int32_t firstSample) noexcept
{
    // The messages go out in time order nearly always, so they are appended rather than each
    // inserted after a walk through the block's earlier ones.
    OrderedMidiWriter out (buffer, std::max (0, firstSample));
    const int samples = std::max (0, numSamples);

    // A range changed since the member channels were told goes out before anything else, so no
    // bend is ever heard at the wrong scale. Before the configuration has gone out there is
    // nothing to correct: the configuration carries the range.
    if (configSent && announcedRange != rangeByte())
        announceBendRange (out);

    if (! playing)
    {
        carryOverJump = false;
        forgetWrap();
        if (primed)
        {
            allNotesOff (out);
            primed = false;
            lastBlockEndBeat = -1.0;
            startedNoteIds.clear();
        }
        return;
    }

    const double previousEnd = primed ? lastBlockEndBeat : -1.0;

    // After a wrap that played on from the loop start within its block, a host may place its next
    // block back at the loop start itself: that block goes over what was just played, however
    // long the stretch after the wrap was.
    const bool backOverWrap = wrapStartBeat >= 0.0 && startBeat >= wrapStartBeat - minBlockBeats && startBeat < previousEnd;
    if (! std::exchange (keepWrapStart, false))
        wrapStartBeat = -1.0;

    const bool chase = ! primed || (previousEnd >= 0.0 && std::abs (startBeat - previousEnd) > jumpBeats && ! backOverWrap);
    const bool carry = std::exchange (carryOverJump, false) && primed;
    const bool meets = ! chase && previousEnd >= 0.0;
    lastBlockEndBeat = meets ? std::max (endBeat, previousEnd) : endBeat;
    primed = true;

    if (! configSent)
    {
        sendConfiguration (out);
        addPitchBend (out, 0, 0, centreBend);
        configSent = true;
    }

    if (chase)
        chaseNotes (out, notes, startBeat, samples, carry);

    endFinishedVoices (out, notes, startBeat);
    startNewNotes (out, notes, meets ? previousEnd : startBeat, startBeat, endBeat, samples);

    // A block too short to place anything in gets no updates.
    if (const double blockLength = endBeat - startBeat; blockLength >= minBlockBeats)
        sendUpdates (out, notes, startBeat, blockLength, samples);

    // Note-on positions describe this block only: a stop between blocks must not place its
    // note-offs at them.
    for (auto& voice : voices)
        voice.noteOnOffset = -1;
}

void MpeRenderer::wrapTo (juce::MidiBuffer& buffer, NoteSequence notes, double beat, int32_t firstSample,
                          int32_t numSamples) noexcept
{
    // Before anything played there is nothing to wrap: the first playing block chases.
    if (! primed)
        return;

    OrderedMidiWriter out (buffer, std::max (0, firstSample));

    if (configSent && announcedRange != rangeByte())
        announceBendRange (out);

    carryOverJump = false;
    chaseNotes (out, notes, beat, std::max (0, numSamples), false, true);

    lastBlockEndBeat = beat;
    wrapStartBeat = beat;
    keepWrapStart = true;
}

void MpeRenderer::forgetWrap() noexcept
{
    wrapStartBeat = -1.0;
    keepWrapStart = false;
}
