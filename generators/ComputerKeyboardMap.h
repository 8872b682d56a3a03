#pragma once

#include <array>

// The computer keyboard as a piano: two rows of letters are white keys, the number and home rows
// black keys. Offsets are semitones above the octave's C; letters are listed by upper-case code.
struct ComputerKey
{
    int keyCode;
    int offset;
};
extern const std::array<ComputerKey, 34> computerKeyboardNoteMap;

// The semitone offset of a key code, -1 when the key plays nothing. Lower-case letter codes
// (as this platform's key events carry them) count as their upper-case keys.
int computerKeyOffset (int keyCode) noexcept;

// The MIDI note a key plays at an octave (0..8): octave x 12 + offset, -1 for other keys.
int keyToMidiNote (int keyCode, int octave) noexcept;

// The drawn layout: four rows of ten slots, top row first; 0 is a gap.
extern const std::array<std::array<char, 10>, 4> computerKeyboardRows;

// Whether a row of the drawn layout holds black keys (rows 0 and 2).
constexpr bool isBlackKeyRow (int row) noexcept { return row == 0 || row == 2; }
