/*
 * Turns semitone intervals above a root into cent corrections for three tunings, and names pitches
 * for display. justTuningCents is the one lookup: tuningCorrectionList prints its results and
 * applyJustTuning adds them to a NoteStore, so the list and the edit agree for the same notes,
 * root and scale. guessTuning can supply that root and scale beforehand. No state is kept between
 * calls.
 */
#include "generators/JustTuning.h"

#include "engine/NoteStore.h"

#include <array>
#include <cmath>

namespace
{
// Cents by interval above the root, as the tuning is defined (the two just tables differ only
// at the minor seventh).
constexpr std::array<std::array<double, 12>, 3> centTables { {
    { 0, 11.7, 3.9, 15.6, -13.7, -2.0, -10.3, 2.0, 13.7, -15.6, 18.2, -11.7 },
    { 0, 11.7, 3.9, 15.6, -13.7, -2.0, -10.3, 2.0, 13.7, -15.6, -17.6, -11.7 },
    { 0, -9.8, 3.9, -5.9, 7.8, -2.0, 11.7, 2.0, -7.8, 5.9, -3.9, 9.8 },
} };

constexpr int wrap12 (int n) noexcept
{
    // A remainder in C++ keeps the sign of its dividend, so 12 is added and the remainder taken
    // again: -3 stays -3, then becomes 9.
    return ((n % 12) + 12) % 12;
}
} // namespace

double justTuningCents (int interval, int scale) noexcept
{
    if (scale < 0 || scale >= (int) centTables.size())
        return 0.0;
    return centTables[(size_t) scale][(size_t) wrap12 (interval)];
}

juce::String pitchClassName (int n)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return names[wrap12 (n)];
}

juce::String noteNameWithOctave (int n)
{
    return pitchClassName (n) + juce::String (n / 12);
}

juce::String formatPitchLabel (int pitch, double offset)
{
    const double sum = pitch + offset;
    const int n = (int) std::round (sum);
    const double cents = (sum - n) * 100.0;
    const auto name = noteNameWithOctave (n);

    // Less than half a cent would round to 0 below, so the bare name is returned instead of a
    // label ending in "+0".
    if (std::abs (cents) < 0.5)
        return name;

    return name + (cents > 0.0 ? " +" : " ") + juce::String ((int) std::round (cents)) + juce::String::fromUTF8 ("\xc2\xa2");
}

bool detectMinor (const std::vector<NoteData>& notes, int root)
{
    bool minorThird = false, majorThird = false;
    for (const auto& n : notes)
    {
        const int interval = wrap12 (n.noteNumber - root);
        minorThird = minorThird || interval == 3;
        majorThird = majorThird || interval == 4;
    }
    return minorThird && ! majorThird;
}

TuningGuess guessTuning (const std::vector<NoteData>& notes)
{
    TuningGuess guess;
    if (notes.empty())
        return guess;

    int lowest = notes.front().noteNumber;
    for (const auto& n : notes)
        lowest = std::min (lowest, n.noteNumber);

    guess.root = wrap12 (lowest);
    // The scale is judged from the root just found: notes 57, 60 and 64 give root 9 and intervals
    // 0, 3 and 7, hence justMinor.
    guess.scale = detectMinor (notes, guess.root) ? justMinor : justMajor;
    return guess;
}

juce::String tuningCorrectionList (const std::vector<NoteData>& notes, int root, int scale)
{
    const auto cent = juce::String::fromUTF8 ("\xc2\xa2");
    juce::String text;
    for (const auto& n : notes)
    {
        const double c = justTuningCents (n.noteNumber - root, scale);
        text << noteNameWithOctave (n.noteNumber);
        if (std::abs (c) < 0.01)
            text << "   no change";
        else
            text << "   " << (c > 0.0 ? "+" : "") << juce::String (c, 1) << cent << "  (" << (c > 0.0 ? "sharper" : "flatter") << ")";
        text << "\n";
    }
    return text;
}

void applyJustTuning (NoteStore& store, const std::set<int>& selectedIds, int root, int scale)
{
    std::vector<NoteData> notes;
    store.getNotes (notes);

    for (const auto& n : notes)
    {
        if (selectedIds.count (n.id) == 0)
            continue;

        // The curve is in semitones, hence the division: a major third in justMajor is -13.7
        // cents, or -0.137. It is added to the existing values, so a second run shifts the notes
        // again.
        const double c = justTuningCents (n.noteNumber - root, scale) / 100.0;
        if (std::abs (c) < 0.0001)
            continue;

        if (n.pitchPoints.empty())
        {
            store.addPitchPoint (n.id, 0.0, c);
            store.addPitchPoint (n.id, 1.0, c);
            continue;
        }

        for (size_t i = 0; i < n.pitchPoints.size(); ++i)
            store.movePitchPoint (n.id, (int) i, n.pitchPoints[i].time, n.pitchPoints[i].value + c);
    }
}
