#pragma once

// When each mouse gesture takes its undo snapshot, and how many steps it leaves. One gesture or
// command is one step; a gesture that changes nothing leaves none.
namespace UndoSteps
{
enum class Moment
{
    atPress,         // before the press changes anything
    atFirstChange,   // just before the gesture's first change, at the press or a drag event (a plain click leaves none)
    atFivePixels,    // when the pointer first passes 5 px (Shift copies)
    atFourPixels,    // when the pointer first passes 4 px (curve-end extension)
    atFirstErase,    // at the first note the stroke erases
    atRelease,       // when the release commits
    beforeCommand    // a menu item or key command, before it changes anything
};

struct Row
{
    const char* gesture;
    Moment moment;
    int steps; // undo steps left by one gesture that changes something
};

inline constexpr Row table[] = {
    { "new note drag", Moment::atPress, 1 },
    { "note move", Moment::atFirstChange, 1 },
    { "point move", Moment::atFirstChange, 1 },
    { "handle drag", Moment::atFirstChange, 1 },
    { "segment bend", Moment::atFirstChange, 1 },
    { "trim", Moment::atFirstChange, 1 },
    { "selection move and scale", Moment::atFirstChange, 1 },
    { "brush stroke", Moment::atRelease, 1 }, // only when the stroke fits a note
    { "ghost painting", Moment::atFirstChange, 1 },
    { "lane point, group and handle drags", Moment::atFirstChange, 1 },
    { "Shift copy of a note or selection", Moment::atFivePixels, 1 },
    { "curve-end handle drag", Moment::atFourPixels, 1 },
    { "right-button erase painting", Moment::atFirstErase, 1 },
    { "stamp chord", Moment::atRelease, 1 },
    { "perform take", Moment::atRelease, 1 },
    { "cut", Moment::atRelease, 1 },
    { "link merge drop", Moment::atRelease, 1 },
    { "quick delete of a note", Moment::atRelease, 1 },
    { "quick delete of a pitch point", Moment::atRelease, 1 },
    { "Shift-click point", Moment::atRelease, 1 },
    { "curve-end click", Moment::atRelease, 1 },
    { "middle-click handle reset", Moment::atRelease, 1 },
    { "Delete or Backspace on notes or points", Moment::beforeCommand, 1 },
    { "Reset Color", Moment::beforeCommand, 1 },
};
} // namespace UndoSteps
