/*
 * Holds rhythm patterns as lists of start and end beats within a repeating length, and lays them
 * over notes. Patterns come from the built-in table or from a MIDI file, where the import goes
 * from file to bytes to parsed MIDI to pattern and gives up with an empty optional at the first
 * step that fails. Both sources deliver hits in order of their start, which gatePieces relies on.
 */
#include "generators/RhythmPatterns.h"

#include "formats/MidiFileImport.h"

#include <algorithm>
#include <cmath>
#include <map>

std::vector<RhythmPreset> rhythmPresets()
{
    std::vector<RhythmPreset> presets;
    const auto add = [&presets] (const char* name, double length, std::vector<std::pair<double, double>> hits)
    {
        presets.push_back ({ name, length, std::move (hits) });
    };
    // Evenly spaced hits: loop (8, 0.5, 0.4) gives 0 to 0.4, 0.5 to 0.9 and so on up to 3.5 to
    // 3.9.
    const auto loop = [] (int count, double step, double on)
    {
        std::vector<std::pair<double, double>> hits;
        for (int i = 0; i < count; ++i)
            hits.emplace_back (step * i, step * i + on);
        return hits;
    };

    add ("Straight 8ths", 4, loop (8, 0.5, 0.4));
    add ("Straight 16ths", 4, loop (16, 0.25, 0.2));
    add ("Quarter Notes", 4, loop (4, 1.0, 0.85));

    std::vector<std::pair<double, double>> dotted;
    {
        double start = 0.0;
        bool longNote = true;
        while (start < 4.0)
        {
            // A long and a short step add up to one beat, and each sounds for 85% of its step: 0
            // to 0.6375, then 0.75 to 0.9625, then again from 1.
            const double duration = longNote ? 0.75 : 0.25;
            dotted.emplace_back (start, std::min (4.0, start + 0.85 * duration));
            start += duration;
            longNote = ! longNote;
        }
    }
    add ("Dotted 8th", 4, std::move (dotted));

    std::vector<std::pair<double, double>> swing, offBeat;
    for (int i = 0; i < 4; ++i)
    {
        swing.emplace_back (i, i + 0.58);
        swing.emplace_back (i + 0.667, i + 0.9);
        offBeat.emplace_back (i + 0.5, i + 0.9);
    }
    add ("Swing 8ths", 4, std::move (swing));
    add ("Off-Beat", 4, std::move (offBeat));
    add ("Tresillo (3-3-2)", 4, { { 0, 0.7 }, { 0.75, 1.45 }, { 1.5, 2 }, { 2, 2.7 }, { 2.75, 3.45 }, { 3.5, 4 } });
    add ("Son Clave 3-2", 4, { { 0, 0.2 }, { 0.75, 0.95 }, { 1.5, 1.7 }, { 2, 2.2 }, { 3, 3.2 } });
    add ("Trap Hi-Hat", 4, { { 0, 0.18 }, { 0.5, 0.56 }, { 0.625, 0.685 }, { 1, 1.18 }, { 1.5, 1.68 },
                             { 1.75, 1.93 }, { 2, 2.18 }, { 2.5, 2.56 }, { 2.625, 2.685 }, { 2.75, 2.93 },
                             { 3, 3.18 }, { 3.5, 3.68 }, { 3.75, 3.93 } });
    add ("Waltz (3/4)", 3, { { 0, 0.85 }, { 1, 1.6 }, { 2, 2.6 } });
    add ("Stutter 32nds", 1, loop (8, 0.125, 0.1));

    std::vector<std::pair<double, double>> euclid;
    // Five of eight half-beat steps, each held for 85% of a step.
    for (int step : { 0, 1, 3, 4, 6 })
        euclid.emplace_back (0.5 * step, 0.5 * step + 0.425);
    add ("Euclidean 5/8", 4, std::move (euclid));

    return presets;
}

// The note starts at a and lasts b beats. The pattern begins anew at the note's start, whatever
// its place in the bar, and repeats until the note ends. Straight 8ths with a gap of 10 on a
// 1-beat note at beat 2 give 2 to 2.36 and 2.5 to 2.86. A note without a positive length gets no
// pieces.
std::vector<std::pair<double, double>> gatePieces (const RhythmPreset& preset, double gapPercent, double a, double b)
{
    std::vector<std::pair<double, double>> pieces;
    const double tile = preset.lengthBeats;
    if (preset.hits.empty() || ! (tile >= 0.001))
        return pieces;

    const double g = gapPercent / 100.0;

    for (int k = 0;; ++k)
    {
        const double s = k * tile;
        if (! (s < b))
            break;

        for (const auto& [x, y] : preset.hits)
        {
            const double d = s + x;
            // Leaving the loop here is right just because the hits are sorted by start; an
            // unsorted preset would lose hits.
            if (d >= b)
                break;
            // The hit is first cut at the note's end, then shortened by the gap, and never gets
            // shorter than 0.01 beat.
            pieces.emplace_back (a + d, a + d + std::max (0.01, (1.0 - g) * (std::min (b, s + y) - d)));
        }
    }

    return pieces;
}

std::optional<RhythmPreset> rhythmPresetFromMidi (const juce::MidiFile& file, const juce::String& name)
{
    // Beats come from the file's ticks per quarter note, as the note import counts them, so a
    // tempo change moves no hit off its beat.
    const auto beatsPerTick = midiBeatsPerTick (file);
    if (! beatsPerTick)
        return std::nullopt;

    std::vector<std::pair<double, double>> hits;
    // Start beats of sounding notes by note number. Channels are not told apart, and the map is
    // carried over from track to track.
    std::map<int, double> open;
    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        for (const auto* holder : *file.getTrack (t))
        {
            const auto& m = holder->message;
            const double beat = m.getTimeStamp() * *beatsPerTick;
            if (! std::isfinite (beat)) // damaged timing (a time format the file cannot honour)
                continue;
            if (m.isNoteOn())
            {
                // A second note-on before the note-off replaces the start, so the earlier one
                // yields no hit. A note-on with velocity 0 counts as a note-off in JUCE and takes
                // the other branch.
                open[m.getNoteNumber()] = beat;
            }
            else if (m.isNoteOff())
            {
                const auto it = open.find (m.getNoteNumber());
                if (it != open.end())
                {
                    hits.emplace_back (it->second, beat);
                    open.erase (it);
                }
            }
        }
    }

    if (hits.empty())
        return std::nullopt;

    // Hits were added in the order their notes ended, track after track, so they need sorting by
    // start for gatePieces.
    std::stable_sort (hits.begin(), hits.end(), [] (const auto& x, const auto& y) { return x.first < y.first; });

    double latestEnd = 0.0;
    for (const auto& h : hits)
        latestEnd = std::max (latestEnd, h.second);

    // Rounds up to whole groups of 4 beats: a last end at 5.5 gives 8, one at exactly 4 stays 4.
    double length = 4.0 * std::ceil (latestEnd / 4.0);
    if (! std::isfinite (length))
        return std::nullopt;
    // Reached when the last hit ends at beat 0, since a length of 0 could not be repeated.
    if (! (length >= 1.0))
        length = 4.0;

    return RhythmPreset { name, length, std::move (hits) };
}

std::optional<RhythmPreset> importRhythmMidiData (const void* data, size_t numBytes, const juce::String& name)
{
    if (data == nullptr)
        return std::nullopt;

    // The false makes the stream read the caller's memory without copying; the stream does not
    // outlive this call.
    juce::MemoryInputStream stream (data, numBytes, false);
    juce::MidiFile midi;
    if (! midi.readFrom (stream))
        return std::nullopt;

    return rhythmPresetFromMidi (midi, name);
}

std::optional<RhythmPreset> importRhythmMidiFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
        return std::nullopt;

    return importRhythmMidiData (bytes.getData(), bytes.getSize(), file.getFileNameWithoutExtension());
}
