/*
 * Sorts dropped files by extension and takes in at most one of them, in three passes over the
 * list: pictures, then audio, then notes. The first success returns at once; failures are
 * collected in problems and reach the user only if no pass succeeds. A picture is loaded into the
 * overlay and notes go into the store, while audio is only handed back for the caller to ask
 * about.
 */
#include "pianoroll/interaction/FileDrop.h"

#include "formats/MidiFileImport.h"
#include "sound/AudioFileReading.h"
#include "sound/ReferenceAudio.h"

#include <algorithm>

namespace
{
// Curves from outside may list their points in any order; every edit keeps them in time order.
void putCurvesInTimeOrder (NoteList& notes)
{
    // The sort is stable, so points at equal times, such as the two sides of a jump, keep the
    // order the file gave them.
    const auto byTime = [] (const PitchPoint& a, const PitchPoint& b) { return a.time < b.time; };
    for (auto& note : notes)
        for (auto* curve : { &note.pitchPoints, &note.pressurePoints, &note.slidePoints, &note.panPoints })
            std::stable_sort (curve->begin(), curve->end(), byTime);
}
} // namespace

DroppedFileKind classifyDroppedFile (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();

    for (auto* e : { ".png", ".jpg", ".jpeg", ".bmp", ".gif" })
        if (extension == e)
            return DroppedFileKind::picture;
    for (auto* e : { ".wav", ".mp3", ".ogg", ".flac", ".aiff", ".aif" })
        if (extension == e)
            return DroppedFileKind::audio;
    for (auto* e : { ".mid", ".midi", ".mpe" })
        if (extension == e)
            return DroppedFileKind::notes;
    return DroppedFileKind::other;
}

bool isInterestedInDroppedFiles (const juce::StringArray& paths)
{
    // Judged by name alone, without opening a file; one that passes here may still fail to load
    // when dropped.
    for (const auto& path : paths)
        if (classifyDroppedFile (juce::File::createFileWithoutCheckingPath (path)) != DroppedFileKind::other)
            return true;
    return false;
}

FileDropResult handleFileDrop (const juce::StringArray& paths, NoteStore& store, ImageOverlayState& overlay,
                               const FileDropView& view)
{
    FileDropResult result;
    juce::StringArray problems;

    std::vector<juce::File> files;
    for (const auto& path : paths)
        files.push_back (juce::File::createFileWithoutCheckingPath (path));

    // Pictures first.
    for (const auto& file : files)
    {
        if (classifyDroppedFile (file) != DroppedFileKind::picture)
            continue;

        // A picture that fails to load does not end the drop: the next picture is tried, then the
        // other kinds.
        if (! ImageOverlay::loadFile (overlay, file, view.scrollBeat, view.horizontalZoom, view.verticalZoom))
        {
            problems.add ("Could not read this picture: " + file.getFullPathName());
            continue;
        }

        result.taken = FileDropResult::Taken::picture;
        return result;
    }

    // Then audio, offered for a scan.
    if (view.hasReferenceAudio)
    {
        for (const auto& file : files)
        {
            if (classifyDroppedFile (file) != DroppedFileKind::audio)
                continue;

            // Asking to scan a file that cannot be read would end in nothing happening.
            if (! ReferenceAudio::canRead (file))
            {
                problems.add (unreadableAudioFileMessage (file));
                continue;
            }

            result.taken = FileDropResult::Taken::audio;
            result.audioFile = file;
            return result;
        }
    }

    // Then the first note file.
    for (const auto& file : files)
    {
        if (classifyDroppedFile (file) != DroppedFileKind::notes)
            continue;

        if (file.existsAsFile())
        {
            juce::String error;
            bool truncated = false;
            auto notes = readNoteFile (file, &error, &truncated);
            if (! notes.empty())
            {
                // The count is read before the list is moved into the store. The snapshot must
                // come before replaceAll so that undo brings back the old notes, and an empty
                // result never gets this far.
                result.notesTaken = notes.size();
                putCurvesInTimeOrder (notes);
                store.pushUndoSnapshot();
                store.replaceAll (std::move (notes));
                result.taken = FileDropResult::Taken::notes;
                // A truncated import still counts as taken; the message only accompanies it.
                if (truncated)
                {
                    result.messageTitle = "Only part of the dropped file was imported";
                    result.message = noteFileTruncatedMessage (file);
                }
                return result;
            }

            problems.add (error.isNotEmpty() ? "Could not read " + file.getFileName() + ": " + error
                                             : "No notes found in: " + file.getFileName());
        }
        else
        {
            problems.add ("Could not read " + file.getFullPathName());
        }
        // Unlike pictures and audio, only the first note file is tried, whether or not it could be
        // read.
        break;
    }

    // Reached only when nothing was taken. A drop of unknown kinds alone leaves problems empty,
    // and so no title is set either.
    result.message = problems.joinIntoString ("\n");
    if (result.message.isNotEmpty())
        result.messageTitle = "Could not open the dropped file";
    return result;
}
