/*
 * Maps computer keys to semitone offsets and MIDI notes by a linear search through a table, and
 * holds the matching layout for drawing.
 */
#include "generators/ComputerKeyboardMap.h"

// The two letter rows overlap: ',' and 'Q' both give 12. Key codes must be unique, as the search
// returns the first match.
const std::array<ComputerKey, 34> computerKeyboardNoteMap { {
    { 'Z', 0 },  { 'X', 2 },  { 'C', 4 },  { 'V', 5 },  { 'B', 7 },  { 'N', 9 },  { 'M', 11 },
    { ',', 12 }, { '.', 14 }, { '/', 16 },
    { 'S', 1 },  { 'D', 3 },  { 'G', 6 },  { 'H', 8 },  { 'J', 10 }, { 'L', 13 }, { ';', 15 },
    { 'Q', 12 }, { 'W', 14 }, { 'E', 16 }, { 'R', 17 }, { 'T', 19 }, { 'Y', 21 }, { 'U', 23 },
    { 'I', 24 }, { 'O', 26 }, { 'P', 28 },
    { '2', 13 }, { '3', 15 }, { '5', 18 }, { '6', 20 }, { '7', 22 }, { '9', 25 }, { '0', 27 },
} };

const std::array<std::array<char, 10>, 4> computerKeyboardRows { {
    { 0, '2', '3', 0, '5', '6', '7', 0, '9', '0' },
    { 'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P' },
    { 'S', 'D', 0, 'G', 'H', 'J', 0, 'L', ';', 0 },
    { 'Z', 'X', 'C', 'V', 'B', 'N', 'M', ',', '.', '/' },
} };

int computerKeyOffset (int keyCode) noexcept
{
    if (keyCode >= 'a' && keyCode <= 'z')
        keyCode -= 'a' - 'A';

    // The table's codes all lie between ',' and 'Z'; codes in that range without an entry, such as
    // 'A', run through the loop to the final -1.
    if (keyCode < ',' || keyCode > 'Z')
        return -1;

    for (const auto& key : computerKeyboardNoteMap)
        if (key.keyCode == keyCode)
            return key.offset;

    return -1;
}

int keyToMidiNote (int keyCode, int octave) noexcept
{
    const int offset = computerKeyOffset (keyCode);
    // The test comes first because octave * 12 - 1 would look like a real note. 'Q' at octave 5
    // gives 60 + 12 = 72.
    return offset < 0 ? -1 : octave * 12 + offset;
}
