/*
 * Turns typed text into pitches and numbers, and builds the texts that the prompts show. Pitch
 * text is read left to right by one moving position: letter, accidental, octave, then cents, which
 * are summed into semitones and range-checked. Bad input comes back as a result with `ok` false
 * and a reason. The Set Pitch prompts go the other way, formatting a note's current pitch as the
 * starting text. Nothing here changes a note.
 */
#include "pianoroll/interaction/PitchText.h"

#include "generators/JustTuning.h"

#include <cmath>

namespace
{
// Accepted pitches are capped here, just under 128, the first value refused.
constexpr double highestPitch = 127.99;

PitchTextResult refused (const juce::String& why)
{
    PitchTextResult r;
    r.error = why;
    return r;
}

bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }
} // namespace

PitchTextResult readPitchText (const juce::String& input)
{
    const auto text = input.trim();
    if (text.isEmpty())
        return refused ("Type a pitch such as C5, G#4 or Eb3 -20");

    // Only the name is matched in upper case. The cents are later cut from `text` at a position
    // found in `upper`, so the two must stay aligned character for character.
    const auto upper = text.toUpperCase();
    const int length = upper.length();
    // Gives 0 past the end, so the lookaheads below need no length checks of their own.
    auto at = [&upper, length] (int i) -> juce::juce_wchar { return i < length ? upper[i] : 0; };

    static const int letterClasses[] = { 9, 11, 0, 2, 4, 5, 7 }; // A..G
    const auto letter = at (0);
    if (letter < 'A' || letter > 'G')
        return refused ("A pitch starts with a note letter, C to B");

    // The class may leave 0..11 through an accidental, and the sum below carries it over: "B#4" is
    // 12 + 48 = 60, the same as C5.
    int pitchClass = letterClasses[letter - 'A'];
    int pos = 1;

    if (at (1) == '#')
    {
        ++pitchClass;
        pos = 2;
    }
    else if (at (1) == 'B')
    {
        // A "b" is a flat when the name ends there or a digit, space or sign follows; otherwise
        // it is not part of the name. B-flat is read like every other flat.
        const auto third = at (2);
        if (third == 0 || isDigit (third) || third == ' ' || third == '+' || third == '-')
        {
            --pitchClass;
            pos = 2;
        }
    }

    // Octave: one or two digits (the labels of notes 120 to 127 have two), or "-" and a digit.
    int octave = 5;
    // A minus counts as the octave's only when it directly follows the name and a digit comes
    // next. In "C -20" the space prevents that, so octave 5 stays and the result is 59.8.
    if (at (pos) == '-' && isDigit (at (pos + 1)))
    {
        octave = -(int) (at (pos + 1) - '0');
        pos += 2;
    }
    else if (isDigit (at (pos)))
    {
        octave = (int) (at (pos) - '0');
        ++pos;
        if (isDigit (at (pos)))
        {
            octave = octave * 10 + (int) (at (pos) - '0');
            ++pos;
        }
    }

    while (at (pos) == ' ')
        ++pos;

    double cents = 0.0;
    const auto sign = at (pos);
    if (sign == '+' || sign == '-')
    {
        // Dropping the space after the sign lets "C5 + 40" read as 60.4.
        auto number = text.substring (pos + 1).trimStart();
        while (number.endsWithChar (0xa2)) // ¢
            number = number.dropLastCharacters (1);
        cents = number.getDoubleValue();
        if (sign == '-')
            cents = -cents;
        if (! std::isfinite (cents))
            return refused ("The cents are not a number");
    }

    const double pitch = pitchClass + 12.0 * octave + cents / 100.0;
    if (! std::isfinite (pitch))
        return refused ("The pitch is not a number");
    // Checked after the cents are added, so "C0 -20" is refused although C0 itself is accepted.
    if (pitch < 0.0 || pitch >= 128.0)
        return refused ("The pitch must lie from C0 to G10");

    PitchTextResult r;
    r.ok = true;
    // The cap only touches the last hundredth: "G10 +99.5" is 127.995 and becomes 127.99.
    r.pitch = juce::jlimit (0.0, highestPitch, pitch);
    return r;
}

namespace
{
// The first pitch point's value is an offset from the note number. A missing note falls back to
// C5.
juce::String labelOfNote (const NoteData* note)
{
    if (note == nullptr)
        return "C5";
    if (note->pitchPoints.empty())
        return noteNameWithOctave (note->noteNumber);
    return formatPitchLabel (note->noteNumber, note->pitchPoints.front().value);
}
} // namespace

SetPitchPrompt setPitchPromptForPoints (const NoteList& notes, const std::set<std::pair<int, int>>& points)
{
    SetPitchPrompt p;
    p.message = "Enter target pitch (e.g. G#5 +40 or C4 -20):";
    p.initialText = "C5";
    if (! points.empty())
    {
        // The set is ordered, so this is the lowest note id and its lowest selected point index.
        // If that point no longer exists, the text stays C5.
        const auto [id, index] = *points.begin();
        const auto* note = findNoteIn (notes, id);
        if (note != nullptr && index >= 0 && index < (int) note->pitchPoints.size())
            p.initialText = formatPitchLabel (note->noteNumber, note->pitchPoints[(size_t) index].value);
    }
    return p;
}

SetPitchPrompt setPitchPromptForNote (const NoteList& notes, int clickedNoteId)
{
    SetPitchPrompt p;
    p.message = "Enter target pitch for all points:\n(e.g. G#5, C4 +40, Eb3 -20)";
    p.initialText = labelOfNote (findNoteIn (notes, clickedNoteId));
    return p;
}

SetPitchPrompt setPitchPromptForSelection (const NoteList& notes, const std::set<int>& selectedIds)
{
    SetPitchPrompt p;
    p.message = "Enter target pitch for all points in " + juce::String ((int) selectedIds.size())
              + " notes:\n(e.g. G#5, C4 +40, Eb3 -20)";
    // The first selected note in list order, not the one with the lowest id.
    const NoteData* first = nullptr;
    for (const auto& n : notes)
        if (selectedIds.count (n.id) > 0)
        {
            first = &n;
            break;
        }
    p.initialText = labelOfNote (first);
    return p;
}

PromptValueResult acceptHeaderValue (const juce::String& text)
{
    PromptValueResult r;
    // Text without a number reads as 0 and so gets the "at least 1" message.
    const double value = text.getDoubleValue();
    // Must come first: NaN fails both comparisons below and would be accepted.
    if (! std::isfinite (value))
        r.error = "Enter a number, not " + text.trim();
    else if (value < HeaderValues::minimum)
        r.error = "Enter a number of at least 1";
    else if (value > HeaderValues::maximum)
        r.error = "Enter a number of at most 9999";
    else
    {
        r.ok = true;
        r.value = value;
    }
    return r;
}

HeaderPrompt startAtBarPrompt (double loopStartBar)
{
    return { "Start At Bar", "Enter bar number (supports .25):", "bar", juce::String (loopStartBar, 2) };
}

HeaderPrompt loopCountPrompt (double loopCount)
{
    return { "Loop Count", "Enter loop count (supports .25):", "loops", juce::String (loopCount, 2) };
}

double headerStepDown (double value) noexcept
{
    // Stops at the minimum: 1.1 steps down to 1, not 0.85.
    return std::max (HeaderValues::minimum, value - HeaderValues::step);
}

double headerStepUp (double value) noexcept
{
    return std::min (HeaderValues::maximum, value + HeaderValues::step);
}
