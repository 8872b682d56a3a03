/*
 * Names the chord sounding at a beat and ranks the keys that fit what was played before it, both
 * by pitch class. describeChordAndKey walks the notes once, filling a set for the chord and a
 * histogram for the keys, then passes them to nameChord and rankKeys and joins the results into
 * one line. Chords and scales are stored as semitones above a root, so a root is tried by shifting
 * the pitch classes down by it.
 */
#include "generators/ChordRecognition.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
const char* const noteNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

constexpr int pitchClass (int n) noexcept
{
    // The second modulo handles negative input, where % keeps the sign: -1 gives -1, then 11.
    return ((n % 12) + 12) % 12;
}

// The first index is KeyCandidate::mode, the second the semitones above the root.
constexpr std::array<std::array<bool, 12>, 2> keyScales { {
    { 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1 },
    { 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0 },
} };

// The pitch a note sounds at a note time, its LFO regions included.
double soundingOffset (const NoteData& note, double beat)
{
    // Keeps the division below away from a zero length.
    if (note.lengthBeats < 0.0001)
        return 0.0;
    return note.pitchOffsetAt ((beat - note.startBeat) / note.lengthBeats);
}
} // namespace

const std::vector<ChordTemplate>& chordTemplates()
{
    static const std::vector<ChordTemplate> templates {
        { "maj", { 4, 7 }, 10 },          { "min", { 3, 7 }, 10 },          { "dim", { 3, 6 }, 8 },
        { "aug", { 4, 8 }, 8 },           { "sus2", { 2, 7 }, 7 },          { "sus4", { 5, 7 }, 7 },
        { "maj7", { 4, 7, 11 }, 12 },     { "7", { 4, 7, 10 }, 12 },        { "min7", { 3, 7, 10 }, 12 },
        { "dim7", { 3, 6, 9 }, 11 },      { "m7b5", { 3, 6, 10 }, 11 },     { "minMaj7", { 3, 7, 11 }, 11 },
        { "aug7", { 4, 8, 10 }, 11 },     { "maj9", { 4, 7, 11, 14 }, 14 }, { "9", { 4, 7, 10, 14 }, 14 },
        { "min9", { 3, 7, 10, 14 }, 14 }, { "add9", { 4, 7, 14 }, 13 },     { "madd9", { 3, 7, 14 }, 13 },
        { "6", { 4, 7, 9 }, 11 },         { "min6", { 3, 7, 9 }, 11 },      { "5", { 7 }, 3 },
    };
    return templates;
}

std::string nameChord (const std::set<int>& pitchClasses)
{
    if (pitchClasses.empty())
        return {};
    if (pitchClasses.size() == 1)
        return noteNames[pitchClass (*pitchClasses.begin())];

    std::string best;
    int bestPriority = -1, bestScore = -1;

    // Each member is tried as the root. For {0, 4, 7, 9}, root 0 matches "6" with priority 11, but
    // root 9 sees {3, 7, 10} and matches "min7" with priority 12, so the name is "Amin7".
    for (const int root : pitchClasses)
    {
        std::set<int> rel;
        for (const int p : pitchClasses)
            if (const int r = pitchClass (p - root); r != 0)
                rel.insert (r);

        for (const auto& t : chordTemplates())
        {
            int matched = 0;
            // The modulo folds a ninth onto the second: 14 is looked up as 2.
            for (const int interval : t.intervals)
                matched += rel.count (interval % 12) > 0 ? 1 : 0;
            // A template with a missing interval is out; extra notes only cost score.
            if (matched != (int) t.intervals.size())
                continue;

            const int score = 3 * matched - ((int) rel.size() - matched);
            // Score decides only between equal priorities, and on a full tie the earlier root and
            // template stay, as both comparisons are strict.
            if (t.priority > bestPriority || (t.priority == bestPriority && score > bestScore))
            {
                best = std::string (noteNames[pitchClass (root)]) + t.name;
                bestPriority = t.priority;
                bestScore = score;
            }
        }
    }

    if (! best.empty())
        return best;

    std::string names;
    for (const int p : pitchClasses)
        names += (names.empty() ? "" : " ") + std::string (noteNames[pitchClass (p)]);
    return names;
}

std::vector<KeyCandidate> rankKeys (const int weights[12])
{
    int total = 0;
    for (int i = 0; i < 12; ++i)
        total += weights[i];
    // Also prevents a division by zero in the percentage below.
    if (total == 0)
        return {};

    std::vector<KeyCandidate> candidates;
    for (int root = 0; root < 12; ++root)
    {
        for (int mode = 0; mode < 2; ++mode)
        {
            int count = 0;
            for (int p = 0; p < 12; ++p)
                if (keyScales[(size_t) mode][(size_t) pitchClass (p - root)])
                    count += weights[p];

            KeyCandidate k;
            k.root = root;
            k.mode = mode;
            k.percent = (float) count / (float) total * 100.0f;
            k.name = std::string (noteNames[root]) + (mode == 0 ? " maj" : " min");
            candidates.push_back (std::move (k));
        }
    }

    // Nearly equal percentages are common, since a major key and its relative minor share all
    // their notes. The key whose root was played more then comes first, and after that major
    // before minor.
    std::stable_sort (candidates.begin(), candidates.end(), [weights] (const KeyCandidate& a, const KeyCandidate& b)
    {
        if (std::abs (a.percent - b.percent) > 0.01f)
            return a.percent > b.percent;
        if (weights[a.root] != weights[b.root])
            return weights[a.root] > weights[b.root];
        return a.mode < b.mode;
    });

    candidates.resize (3);
    return candidates;
}

std::string describeChordAndKey (NoteSequence notes, double beat)
{
    std::set<int> sounding;
    int histogram[12] = {};

    for (const auto& n : notes)
    {
        if (n.ghosted)
            continue;

        // The end is exclusive, so of two adjoining notes only the later one sounds at their
        // shared beat.
        if (n.startBeat <= beat && beat < n.startBeat + n.lengthBeats)
            sounding.insert (pitchClass ((int) std::round (n.noteNumber + soundingOffset (n, beat))));

        // A note starting exactly at the beat belongs to the chord but not yet to the histogram.
        if (n.startBeat + n.lengthBeats > 0.0 && n.startBeat < beat)
        {
            if (n.pitchPoints.empty())
            {
                ++histogram[pitchClass (n.noteNumber)];
                continue;
            }
            // Each point reached so far counts once, so a note with several points weighs more. In
            // a note at beat 4 with length 2, a point at time 0.5 counts from beat 5 on.
            for (const auto& p : n.pitchPoints)
                if (n.startBeat + n.lengthBeats * p.time <= beat)
                    ++histogram[pitchClass ((int) std::round (n.noteNumber + p.value))];
        }
    }

    std::string text;
    const auto chord = nameChord (sounding);
    if (! chord.empty())
        text = "Chord: " + chord;

    bool firstKey = true;
    for (const auto& key : rankKeys (histogram))
    {
        if (key.percent < 20.0f)
            continue;

        if (firstKey)
        {
            if (! text.empty())
                text += "  |  ";
            text += "Key: ";
            firstKey = false;
        }
        else
        {
            text += "  ";
        }
        // The cast cuts the fraction off: 85.7 is shown as 85%.
        text += key.name + " " + std::to_string ((int) key.percent) + "%";
    }

    return text;
}
