/*
 * Builds a whole MPE JSON document as a tree of JUCE vars from notes and loop settings. The tree
 * is assembled from the outside in: the root takes the settings and then the notes, each note
 * converts its curves, and each curve converts its points through a function passed in. A
 * DynamicObject keeps its properties in the order they were first set, so the order of the
 * setProperty calls is the order of the members in the text. Optional members are left out rather
 * than written empty or false. Nothing here turns the tree into text; that is left to the caller.
 */
#pragma once

#include "formats/MpeJsonFile.h"

#include <juce_core/juce_core.h>

// The MPE JSON file's content built the framework's way, as a tree of vars, member by member in
// the order the program writes them: the reference its streamed text is compared against.
namespace MpeJsonReference
{
// Being inline, these names can sit in a header included by several sources and still be one
// object each in the program.
inline const juce::Identifier keyFormat ("format");
inline const juce::Identifier keyVersion ("version");
inline const juce::Identifier keyLoopEndBeat ("loopEndBeat");
inline const juce::Identifier keyLoopEndManual ("loopEndManual");
inline const juce::Identifier keyLoopCount ("loopCount");
inline const juce::Identifier keyNotes ("notes");

inline const juce::Identifier keyNoteNumber ("noteNumber");
inline const juce::Identifier keyStartBeat ("startBeat");
inline const juce::Identifier keyLengthBeats ("lengthBeats");
inline const juce::Identifier keyVelocity ("velocity");
inline const juce::Identifier keyReleaseVelocity ("releaseVelocity");
inline const juce::Identifier keyGhosted ("ghosted");
inline const juce::Identifier keyPitchPoints ("pitchPoints");
inline const juce::Identifier keyPressurePoints ("pressurePoints");
inline const juce::Identifier keySlidePoints ("slidePoints");
inline const juce::Identifier keyPanPoints ("panPoints");
// The three edited flags have shortened names in the file, unlike the other members of a note.
inline const juce::Identifier keyPressureEdited ("prEd");
inline const juce::Identifier keySlideEdited ("slEd");
inline const juce::Identifier keyPanEdited ("paEd");

inline const juce::Identifier keyTime ("time");
inline const juce::Identifier keyPitchOffset ("pitchOffset");
inline const juce::Identifier keyHandleInX ("handleInX");
inline const juce::Identifier keyHandleInY ("handleInY");
inline const juce::Identifier keyHandleOutX ("handleOutX");
inline const juce::Identifier keyHandleOutY ("handleOutY");
inline const juce::Identifier keyHandlesBroken ("handlesBroken");
inline const juce::Identifier keyT ("t");
inline const juce::Identifier keyV ("v");

inline const char* const formatName = "Kestrelune-MPE";
constexpr int formatVersion = 2;

// Writes the five handle members as one block, for pitch and expression points alike. They go in
// after the point's time and value, so callers must set those first.
inline void addHandleProperties (juce::DynamicObject& o, const PitchPoint& point)
{
    o.setProperty (keyHandleInX, point.handleInX);
    o.setProperty (keyHandleInY, point.handleInY);
    o.setProperty (keyHandleOutX, point.handleOutX);
    o.setProperty (keyHandleOutY, point.handleOutY);
    o.setProperty (keyHandlesBroken, point.handlesBroken);
}

// The converter decides the shape of the points, since pitch and expression curves use the same
// point type but different member names. An empty list gives an empty array, not a void var.
inline juce::var pointArray (const PointList& points, juce::var (*convert) (const PitchPoint&))
{
    juce::Array<juce::var> array;
    array.ensureStorageAllocated ((int) points.size());
    for (const auto& p : points)
        array.add (convert (p));
    return array;
}

// A pitch point carries its handle members even when they are zero, unlike an expression point.
inline juce::var pitchPointToMpeJson (const PitchPoint& point)
{
    auto* o = new juce::DynamicObject();
    // The var takes a counted reference to the new object at once. It owns the object from here
    // on, and the raw pointer is used only to fill it in.
    juce::var result (o);
    o->setProperty (keyTime, point.time);
    o->setProperty (keyPitchOffset, point.value);
    addHandleProperties (*o, point);
    return result;
}

// Uses the short names "t" and "v". A plain point at 0.25 with value 0.75 has just these two
// members. Handles that are not zero, or a broken flag alone, bring in all five handle members.
inline juce::var expressionPointToMpeJson (const PitchPoint& point)
{
    auto* o = new juce::DynamicObject();
    juce::var result (o);
    o->setProperty (keyT, point.time);
    o->setProperty (keyV, point.value);

    // Bezier handles of expression curves are kept too; plain points stay as short as ever.
    if (point.hasHandles() || point.handlesBroken)
        addHandleProperties (*o, point);

    return result;
}

// The order here is number, timing, velocities, ghosted, the curves and last the edited flags.
// Moving a call moves the member in the text.
inline juce::var noteToMpeJson (const NoteData& note)
{
    auto* o = new juce::DynamicObject();
    juce::var result (o);

    o->setProperty (keyNoteNumber, (int) note.noteNumber);
    o->setProperty (keyStartBeat, note.startBeat);
    o->setProperty (keyLengthBeats, note.lengthBeats);
    o->setProperty (keyVelocity, (int) note.velocity);
    o->setProperty (keyReleaseVelocity, (int) note.releaseVelocity);

    if (note.ghosted)
        o->setProperty (keyGhosted, true);

    // Set without a check for emptiness, so a note without pitch points still has an empty list,
    // while the other three curves are left out when empty.
    o->setProperty (keyPitchPoints, pointArray (note.pitchPoints, pitchPointToMpeJson));

    if (! note.pressurePoints.empty())
        o->setProperty (keyPressurePoints, pointArray (note.pressurePoints, expressionPointToMpeJson));
    if (! note.slidePoints.empty())
        o->setProperty (keySlidePoints, pointArray (note.slidePoints, expressionPointToMpeJson));
    if (! note.panPoints.empty())
        o->setProperty (keyPanPoints, pointArray (note.panPoints, expressionPointToMpeJson));

    // The flags do not depend on the curves: a note marked as slide-edited without slide points
    // has "slEd" but no "slidePoints".
    if (note.pressureEdited)
        o->setProperty (keyPressureEdited, true);
    if (note.slideEdited)
        o->setProperty (keySlideEdited, true);
    if (note.panEdited)
        o->setProperty (keyPanEdited, true);

    return result;
}

// The loop settings are written even at their defaults, and the notes come last.
inline juce::var notesToMpeJsonObject (const NoteList& notes, const MpeLoopSettings& loop)
{
    auto* root = new juce::DynamicObject();
    juce::var result (root);

    root->setProperty (keyFormat, formatName);
    root->setProperty (keyVersion, formatVersion);
    root->setProperty (keyLoopEndBeat, loop.loopEndBeat);
    root->setProperty (keyLoopEndManual, loop.loopEndManual);
    root->setProperty (keyLoopCount, loop.loopCount);

    juce::Array<juce::var> noteArray;
    noteArray.ensureStorageAllocated ((int) notes.size());
    for (const auto& note : notes)
        noteArray.add (noteToMpeJson (note));
    // Set even when there are no notes, so an empty document still has its "notes" list.
    root->setProperty (keyNotes, noteArray);

    return result;
}
} // namespace MpeJsonReference

