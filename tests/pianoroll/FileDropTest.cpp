/*
 * Checks what happens when files are dropped on the piano roll, using real files written to a
 * temporary folder. Helpers build MIDI, PNG, GIF, MPE and WAV content in memory, the folder turns
 * it into paths, and those go to the drop handler with a note store, an overlay state and a view.
 * The tests then look at which kind was taken, the message, the notes and the undo depth. Pictures
 * win over notes, and so does audio when there is a reference track, whatever the order of the
 * paths; a file that cannot be read gives way to the next candidate.
 */
#include "pianoroll/interaction/FileDrop.h"

#include "formats/MpeJsonFile.h"
#include "tests/support/MpeJsonText.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// A folder of the test's own, removed afterwards.
struct DropFolder
{
    // The random 64-bit number in the name keeps test processes that run at the same time out of
    // each other's folders, which matters because the destructor deletes the whole folder.
    DropFolder()
        : dir (juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("kestrelune-drop-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())))
    {
        dir.createDirectory();
    }
    ~DropFolder() { dir.deleteRecursively(); }

    // Returns the full path, the form in which the drop handler takes its files. The name's
    // extension matters, as it decides the kind the file is treated as.
    juce::String write (const juce::String& name, const Bytes& bytes) const
    {
        auto file = dir.getChildFile (name);
        file.replaceWithData (bytes.data(), bytes.size());
        return file.getFullPathName();
    }

    juce::String write (const juce::String& name, const juce::String& text) const
    {
        auto file = dir.getChildFile (name);
        file.replaceWithText (text);
        return file.getFullPathName();
    }

    juce::File dir;
};

// Copies the data, so the result stays valid after the stream is gone.
Bytes toBytes (const juce::MemoryOutputStream& out)
{
    const auto* data = static_cast<const uint8_t*> (out.getData());
    return Bytes (data, data + out.getDataSize());
}

// Keeps the first half of the bytes. The start of the file still looks right, so the damage shows
// up only when the content is read and not by its name or first bytes.
Bytes cutShort (Bytes bytes)
{
    bytes.resize (bytes.size() / 2);
    return bytes;
}

// A MIDI file at 960 ticks per quarter note: 120 bpm, then 60 bpm from beat 4, with notes
// (note number, start beat, length in beats) given in quarter notes.
Bytes midiFile (const std::vector<std::tuple<int, double, double>>& notes, bool tempoChange = true)
{
    // Event times are in ticks: beat 4 is 4 x 960 = 3840. The tempo values are microseconds per
    // quarter note, so 500000 is 120 bpm and 1000000 is 60 bpm.
    constexpr int ppq = 960;
    juce::MidiMessageSequence track;
    auto tempo = juce::MidiMessage::tempoMetaEvent (500000);
    tempo.setTimeStamp (0);
    track.addEvent (tempo);
    if (tempoChange)
    {
        auto slower = juce::MidiMessage::tempoMetaEvent (1000000);
        slower.setTimeStamp (4 * ppq);
        track.addEvent (slower);
    }
    for (const auto& [note, start, length] : notes)
    {
        // The second argument is added to the message's own time, which is 0 here, so it is simply
        // the event's tick.
        track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 90), start * ppq);
        track.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) 0), (start + length) * ppq);
    }
    track.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ppq);
    file.addTrack (track);
    juce::MemoryOutputStream out;
    file.writeTo (out, 1);
    return toBytes (out);
}

Bytes pngFile (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), juce::Colours::orange);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return toBytes (out);
}

// A GIF89a of 1 x 1 pixels with `frames` images, each 100 ms.
Bytes gifFile (int frames)
{
    Bytes b { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff };
    for (int i = 0; i < frames; ++i)
    {
        const Bytes frame { 0x21, 0xf9, 4, 0, 10, 0, 0, 0,             // 100 ms
                            0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0,           // 1 x 1 at the origin
                            2, 2, 0x44, 1, 0 };                        // clear, index 0, end
        b.insert (b.end(), frame.begin(), frame.end());
    }
    b.push_back (0x3b);
    return b;
}

juce::String mpeFile (const NoteList& notes)
{
    return notesToMpeJson (notes, {});
}

// One drop target with its own folder, store, overlay and view. The store begins with notes 40 and
// 41, so a test can tell replaced notes from added ones and from an untouched store.
struct Drop
{
    Drop()
    {
        store.createNote (40, 0.0, 1.0);
        store.createNote (41, 1.0, 1.0);
    }

    FileDropResult drop (const juce::StringArray& paths) { return handleFileDrop (paths, store, overlay, view); }

    // The caller reads both counts before the drop and passes them in. The 2 is the pair of notes
    // the constructor created.
    bool storeUntouched (uint64_t changes, size_t undoDepth) const
    {
        return store.changeCount() == changes && store.undoDepth() == undoDepth && store.getNotes().size() == 2;
    }

    DropFolder folder;
    NoteStore store;
    ImageOverlayState overlay;
    FileDropView view;
};
} // namespace

TEST (FileDrop, InterestedOnlyInKnownExtensions)
{
    EXPECT_FALSE (isInterestedInDroppedFiles ({ "/tmp/a.txt", "/tmp/b.doc" }));
    // One known file is enough, and the case of the extension does not count. The path in the next
    // check has a known extension only on its folder, which must not count either.
    EXPECT_TRUE (isInterestedInDroppedFiles ({ "/tmp/a.txt", "/tmp/SONG.MID", "/tmp/b" }));
    EXPECT_FALSE (isInterestedInDroppedFiles ({ "/tmp/folder.mid/readme" }));

    struct Case
    {
        const char* path;
        DroppedFileKind kind;
    };
    const Case cases[] = {
        { "/x/a.png", DroppedFileKind::picture }, { "/x/a.JPEG", DroppedFileKind::picture },
        { "/x/a.gif", DroppedFileKind::picture }, { "/x/a.aif", DroppedFileKind::audio },
        { "/x/a.Flac", DroppedFileKind::audio },  { "/x/a.midi", DroppedFileKind::notes },
        { "/x/a.mpe", DroppedFileKind::notes },   { "/x/a.mp4", DroppedFileKind::other },
        { "/x/png", DroppedFileKind::other },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.kind, classifyDroppedFile (juce::File (c.path))) << c.path;
}

TEST (FileDrop, APictureWinsOverMidiAndChangesNoNote)
{
    Drop d;
    d.view.scrollBeat = 12.0f;
    d.view.horizontalZoom = 3.0f;
    const auto changes = d.store.changeCount();
    const auto depth = d.store.undoDepth();

    // The MIDI file comes first in the list, so the picture is taken because of its kind and not
    // because of its place.
    const auto result = d.drop ({ d.folder.write ("song.mid", midiFile ({ { 60, 0.0, 1.0 } })),
                                  d.folder.write ("trace.png", pngFile (8, 6)) });

    EXPECT_EQ (FileDropResult::Taken::picture, result.taken);
    EXPECT_TRUE (d.overlay.overlayShown);
    EXPECT_EQ (8, d.overlay.overlayImage.getWidth());
    EXPECT_TRUE (d.overlay.overlayFrames.empty());
    // The anchor beat and the base zoom are copied from the view, so the picture appears where the
    // user is looking and can follow later zooming from there.
    EXPECT_EQ (12.0f, d.overlay.overlayAnchorBeat);
    EXPECT_EQ (60.0f, d.overlay.overlayAnchorNote);
    EXPECT_EQ (0.5f, d.overlay.overlayOpacity);
    EXPECT_EQ (3.0f, d.overlay.overlayBaseHorizontalZoom);
    EXPECT_TRUE (d.storeUntouched (changes, depth));
}

TEST (FileDrop, AnUnreadablePictureLetsTheMidiInAsOneUndoStep)
{
    Drop d;
    const auto before = d.store.getNotes();

    const auto result = d.drop ({ d.folder.write ("broken.png", cutShort (pngFile (32, 32))),
                                  d.folder.write ("song.mid", midiFile ({ { 60, 0.0, 1.0 }, { 67, 1.0, 2.0 } }, false)) });

    EXPECT_EQ (FileDropResult::Taken::notes, result.taken);
    const auto notes = d.store.getNotes();
    // The store held two notes before the drop as well, so the count alone proves nothing; the
    // note numbers show that 40 and 41 were replaced.
    ASSERT_EQ (2u, notes.size());
    EXPECT_EQ (60, notes[0].noteNumber);
    EXPECT_EQ (67, notes[1].noteNumber);

    d.store.undo();
    const auto restored = d.store.getNotes();
    ASSERT_EQ (before.size(), restored.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ (before[i].noteNumber, restored[i].noteNumber);
}

TEST (FileDrop, MidiAfterATempoChangeLandsOnItsBeats)
{
    Drop d;
    // Beat 6 lies after the change from 120 to 60 bpm at beat 4; a note that crosses it keeps
    // its length in beats too.
    d.drop ({ d.folder.write ("tempo.mid", midiFile ({ { 62, 2.0, 1.0 }, { 64, 3.5, 1.0 }, { 65, 6.0, 1.5 } })) });

    // Guards against a conversion through seconds at one fixed tempo. Beat 6 is 4 s into the file,
    // 2 s for four beats at 120 bpm and 2 s for two at 60, and would land on beat 8 if all of it
    // were read at 120. The crossing note lasts 0.75 s and would come out as 1.5 beats instead of
    // 1.
    auto notes = d.store.getNotes();
    ASSERT_EQ (3u, notes.size());
    // The order in which the store returns the notes is not assumed.
    std::sort (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b) { return a.startBeat < b.startBeat; });
    EXPECT_NEAR (2.0, notes[0].startBeat, 1e-9);
    EXPECT_NEAR (3.5, notes[1].startBeat, 1e-9);
    EXPECT_NEAR (1.0, notes[1].lengthBeats, 1e-9);
    EXPECT_NEAR (6.0, notes[2].startBeat, 1e-9);
    EXPECT_NEAR (1.5, notes[2].lengthBeats, 1e-9);
}

TEST (FileDrop, GifsAnimateFromTwoFrames)
{
    for (const int frames : { 1, 3 })
    {
        Drop d;
        const auto result = d.drop ({ d.folder.write ("anim.gif", gifFile (frames)) });
        ASSERT_EQ (FileDropResult::Taken::picture, result.taken) << frames;
        EXPECT_TRUE (d.overlay.overlayImage.isValid());
        // A single image counts as a still picture and leaves the frame list empty; three images
        // give three frames.
        EXPECT_EQ (frames == 1 ? 0u : 3u, d.overlay.overlayFrames.size());
        EXPECT_EQ (0, d.overlay.overlayFrameIndex);
    }
}

// Every kind, whole and damaged, written as real files and dropped alone.
TEST (FileDrop, EachKindWholeAndDamaged)
{
    NoteData a;
    a.noteNumber = 72;
    a.startBeat = 0.5;
    a.lengthBeats = 2.0;
    a.pitchPoints = { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 2.0 } };

    const auto mpeText = mpeFile ({ a });
    // Built from the text's UTF-8 bytes without the closing zero, so that it can be cut short like
    // the binary files.
    const auto mpeBytes = Bytes (mpeText.toRawUTF8(), mpeText.toRawUTF8() + mpeText.getNumBytesAsUTF8());

    struct Case
    {
        const char* name;
        Bytes bytes;
        FileDropResult::Taken taken;
        size_t notes; // in the store afterwards
    };
    // The last column follows from the two notes in the store at the start: notes from a file
    // replace them, which leaves 1, while a picture or a failed drop keeps both.
    const Case cases[] = {
        { "a.mid", midiFile ({ { 60, 0.0, 1.0 } }), FileDropResult::Taken::notes, 1 },
        { "a.mpe", mpeBytes, FileDropResult::Taken::notes, 1 },
        { "a.png", pngFile (4, 4), FileDropResult::Taken::picture, 2 },
        { "a.gif", gifFile (2), FileDropResult::Taken::picture, 2 },
        { "bad.mid", cutShort (midiFile ({ { 60, 0.0, 1.0 } })), FileDropResult::Taken::nothing, 2 },
        { "bad.mpe", cutShort (mpeBytes), FileDropResult::Taken::nothing, 2 },
        { "bad.png", cutShort (pngFile (64, 64)), FileDropResult::Taken::nothing, 2 },
        { "bad.gif", Bytes { 'G', 'I', 'F', '8', '9', 'a', 1 }, FileDropResult::Taken::nothing, 2 },
        { "empty.mid", Bytes {}, FileDropResult::Taken::nothing, 2 },
    };

    for (const auto& c : cases)
    {
        // A new target for each case, so that an overlay or notes from one file cannot hide a
        // failure with the next.
        Drop d;
        const auto changes = d.store.changeCount();
        const auto depth = d.store.undoDepth();
        const auto result = d.drop ({ d.folder.write (c.name, c.bytes) });

        EXPECT_EQ (c.taken, result.taken) << c.name;
        EXPECT_EQ (c.notes, d.store.getNotes().size()) << c.name;
        EXPECT_EQ (c.taken == FileDropResult::Taken::picture, d.overlay.overlayShown) << c.name;
        if (c.taken == FileDropResult::Taken::nothing)
        {
            // A failed drop has to leave the store as it was, without even an undo step, and name
            // the file in its message. A successful one has no message and adds one undo step only
            // if it brought notes.
            EXPECT_TRUE (d.storeUntouched (changes, depth)) << c.name;
            EXPECT_TRUE (result.message.contains (c.name)) << c.name << ": " << result.message;
        }
        else
        {
            EXPECT_TRUE (result.message.isEmpty()) << c.name;
            EXPECT_EQ (c.taken == FileDropResult::Taken::notes ? depth + 1 : depth, d.store.undoDepth()) << c.name;
        }
    }
}

TEST (FileDrop, HostileMpeValuesNeverCrash)
{
    // Valid JSON whose values are out of range, infinite, of the wrong type or out of order. Of
    // the seven entries, the number, the text, the null and the array are not notes and are
    // skipped, which leaves three.
    const juce::String hostile = R"({"format":"Kestrelune-MPE","version":2,"notes":[
        {"noteNumber":-40,"startBeat":-3,"lengthBeats":-1,"velocity":-9},
        {"noteNumber":1e300,"startBeat":1e300,"lengthBeats":1e308,"velocity":1e9,
         "pitchPoints":[{"time":0.9,"pitchOffset":1e300},{"time":-5,"pitchOffset":-1e300},{"time":0.4,"pitchOffset":"nan"}]},
        {"noteNumber":"NaN","startBeat":"inf","lengthBeats":"-inf","velocity":"1e999",
         "pitchPoints":[{"time":"NaN","pitchOffset":"Infinity","handleInX":1e99,"handleOutY":-1e99}]},
        7, "text", null, [1,2]
    ]})";

    Drop d;
    const auto result = d.drop ({ d.folder.write ("hostile.mpe", hostile) });
    EXPECT_EQ (FileDropResult::Taken::notes, result.taken);
    EXPECT_EQ (3u, d.store.getNotes().size()) << "the three note objects, every value made safe";

    for (const auto& n : d.store.getNotes())
    {
        EXPECT_TRUE (n.noteNumber >= 0 && n.noteNumber <= 127) << n.noteNumber;
        EXPECT_TRUE (std::isfinite (n.startBeat) && n.startBeat >= 0.0) << n.startBeat;
        EXPECT_TRUE (std::isfinite (n.lengthBeats)) << n.lengthBeats;
        EXPECT_TRUE (n.velocity >= 0 && n.velocity <= 127) << n.velocity;
        for (size_t i = 0; i < n.pitchPoints.size(); ++i)
        {
            const auto& p = n.pitchPoints[i];
            EXPECT_TRUE (std::isfinite (p.time) && std::isfinite (p.value) && std::isfinite (p.handleInX)
                         && std::isfinite (p.handleOutY));
            // The second note lists its points at 0.9, -5 and 0.4, so they have to be put in order
            // on the way in.
            if (i > 0)
            {
                EXPECT_LE (n.pitchPoints[i - 1].time, p.time) << "curves in time order";
            }
        }
    }
}

// A short WAV file of a sine tone.
Bytes wavFile (int samples)
{
    juce::MemoryBlock block;
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (new juce::MemoryOutputStream (block, false), 44100.0, 1, 16, {}, 0));
        juce::AudioBuffer<float> tone (1, samples);
        for (int i = 0; i < samples; ++i)
            tone.setSample (0, i, 0.5f * std::sin ((float) i * 0.0627f));
        writer->writeFromAudioSampleBuffer (tone, 0, samples);
    }
    const auto* data = static_cast<const uint8_t*> (block.getData());
    return Bytes (data, data + block.getSize());
}

TEST (FileDrop, AudioIsOfferedForAScanOnlyWithAReferenceTrack)
{
    Drop d;
    const auto wav = d.folder.write ("take.wav", wavFile (4410));
    const auto mid = d.folder.write ("song.mid", midiFile ({ { 60, 0.0, 1.0 } }));

    // Both drops list the MIDI file first. Only the reference track flag differs, so it alone
    // decides whether the audio counts.
    auto result = d.drop ({ mid, wav });
    EXPECT_EQ (FileDropResult::Taken::notes, result.taken) << "no reference track: audio is passed over";

    Drop withTrack;
    withTrack.view.hasReferenceAudio = true;
    result = withTrack.drop ({ mid, wav });
    EXPECT_EQ (FileDropResult::Taken::audio, result.taken) << "audio wins over notes";
    EXPECT_EQ (wav, result.audioFile.getFullPathName());
    // The audio file is only handed back in the result; the drop itself changes no note.
    EXPECT_EQ (2u, withTrack.store.getNotes().size());
}

// An audio file that cannot be read is not offered for a scan: the drop says so and goes on to
// the next file.
TEST (FileDrop, UnreadableAudioSaysSoAndTheNextFileIsTaken)
{
    Drop d;
    d.view.hasReferenceAudio = true;
    // Four bytes with the right extension: the file is classed as audio by its name and fails only
    // when it is opened.
    const auto broken = d.folder.write ("noise.wav", Bytes { 'R', 'I', 'F', 'F' });
    const auto good = d.folder.write ("take.wav", wavFile (4410));

    auto result = d.drop ({ broken, good });
    EXPECT_EQ (FileDropResult::Taken::audio, result.taken);
    EXPECT_EQ (good, result.audioFile.getFullPathName());

    result = d.drop ({ broken });
    EXPECT_EQ (FileDropResult::Taken::nothing, result.taken);
    EXPECT_EQ ("Could not read this audio file: " + broken, result.message);
    EXPECT_EQ (2u, d.store.getNotes().size());
}
