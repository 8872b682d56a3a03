/*
 * Carries a ViewState to and from XML attributes through one table, so that saving and loading
 * share the same names and members. Each row ties an attribute to an accessor that returns a
 * reference into a ViewState; write reads through it, read assigns through it, and the member's
 * type chooses the conversion. write emits one group per call, so a full save needs a call for
 * each Group value, whereas read covers the whole table at once. tools.editMode has no row, so
 * neither direction touches it.
 */
#include "engine/ViewStateTable.h"

#include "engine/NoteXml.h"
#include "engine/XmlStreamWriter.h"

#include <variant>

namespace ViewStateTable
{
namespace
{
using Accessor = std::variant<double& (*) (ViewState&), float& (*) (ViewState&), int& (*) (ViewState&),
                              bool& (*) (ViewState&), uint32_t& (*) (ViewState&)>;

// One row of the table. A new saved setting needs only a row here, as long as its type is one that
// Accessor lists; its place among the rows of its group fixes where it appears in the output.
struct Field
{
    Group group;
    const char* attribute;
    // A plain function pointer whose return type selects the variant's alternative, and with it
    // the branch that write and read take.
    Accessor member;
    // Held as a double for every member type and converted back in read. A 32-bit colour survives
    // this exactly, since a double represents every integer up to 2^53. The value is independent
    // of ViewState's own initialisers: a document without editorW opens at 1000, while a fresh
    // ViewState has 1200.
    double fallback = 0.0;
    // The range applies to numeric rows only. Rows for bools and the colour leave both bounds at
    // zero, and read does not look at them; a numeric row that left them out would have the empty
    // range 0 to 0.
    double lower = 0.0;
    double upper = 0.0;
};

// In the order the attributes are written.
const Field fields[] = {
    { Group::editorSize, "editorW", +[] (ViewState& s) -> int& { return s.editor.width; }, 1000, 600, 2000 },
    { Group::editorSize, "editorH", +[] (ViewState& s) -> int& { return s.editor.height; }, 650, 400, 1200 },
    { Group::loopEnd, "loopEndBeat", +[] (ViewState& s) -> double& { return s.loop.endBeat; }, -1.0, -1.0, 1.0e7 },
    { Group::loopEnd, "loopEndManual", +[] (ViewState& s) -> bool& { return s.loop.endManual; }, 0 },
    { Group::view, "scaleHighlight", +[] (ViewState& s) -> bool& { return s.scale.highlight; }, 0 },
    { Group::view, "scaleRoot", +[] (ViewState& s) -> int& { return s.scale.root; }, 0, 0, 11 },
    { Group::view, "scaleMode", +[] (ViewState& s) -> int& { return s.scale.mode; }, 0, 0, 11 },
    { Group::view, "scaleLock", +[] (ViewState& s) -> bool& { return s.scale.lock; }, 0 },
    { Group::view, "scalePredictor", +[] (ViewState& s) -> bool& { return s.scale.predictor; }, 0 },
    { Group::view, "viewScrollX", +[] (ViewState& s) -> float& { return s.viewport.scrollBeat; }, 0.0, 0.0, 1.0e7 },
    { Group::view, "viewScrollY", +[] (ViewState& s) -> float& { return s.viewport.scrollRow; }, 55.0, 0.0, 128.0 },
    { Group::view, "viewZoomX", +[] (ViewState& s) -> float& { return s.viewport.zoomX; }, 2.0, 0.01, 1000.0 },
    { Group::view, "viewZoomY", +[] (ViewState& s) -> float& { return s.viewport.zoomY; }, 5.12, 0.01, 1000.0 },
    { Group::view, "joinLen", +[] (ViewState& s) -> double& { return s.join.length; }, 0.5, 0.0, 1.0e4 },
    { Group::view, "joinRand", +[] (ViewState& s) -> bool& { return s.join.randomize; }, 0 },
    { Group::view, "joinRMin", +[] (ViewState& s) -> double& { return s.join.randomMin; }, 0.01, 0.0, 1.0e4 },
    { Group::view, "joinRMax", +[] (ViewState& s) -> double& { return s.join.randomMax; }, 1.0, 0.0, 1.0e4 },
    { Group::view, "noteWidthFactor", +[] (ViewState& s) -> float& { return s.display.noteWidthFactor; }, 0.35, 0.0, 10.0 },
    { Group::view, "pitchPointSize", +[] (ViewState& s) -> float& { return s.display.pitchPointSize; }, 14.0, 0.0, 200.0 },
    { Group::view, "playheadColor", +[] (ViewState& s) -> uint32_t& { return s.display.playheadColour; }, (double) 0xfffbbf24u },
    { Group::view, "playheadOpacity", +[] (ViewState& s) -> float& { return s.display.playheadOpacity; }, 1.0, 0.0, 1.0 },
    { Group::view, "spaceBarDAW", +[] (ViewState& s) -> bool& { return s.display.spaceBarToHost; }, 0 },
    { Group::tools, "uiTool", +[] (ViewState& s) -> int& { return s.tools.tool; }, 0, 0, 7 },
    { Group::tools, "uiTriplet", +[] (ViewState& s) -> bool& { return s.grid.triplet; }, 0 },
    { Group::tools, "uiGridVis", +[] (ViewState& s) -> bool& { return s.grid.visible; }, 1 },
    { Group::tools, "uiGridOp", +[] (ViewState& s) -> float& { return s.grid.opacity; }, 0.5, 0.0, 1.0 },
    { Group::tools, "uiClean", +[] (ViewState& s) -> bool& { return s.display.cleanInterface; }, 0 },
    { Group::tools, "uiReveal", +[] (ViewState& s) -> bool& { return s.display.reveal; }, 0 },
    { Group::tools, "uiFollow", +[] (ViewState& s) -> int& { return s.viewport.follow; }, 0, 0, 3 },
    { Group::tools, "uiMarker", +[] (ViewState& s) -> double& { return s.tools.playStartMarker; }, 0.0, 0.0, 1.0e7 },
    { Group::tools, "uiExprH", +[] (ViewState& s) -> int& { return s.tools.expressionLaneHeight; }, 120, 0, 2000 },
    { Group::tools, "uiRampD", +[] (ViewState& s) -> double& { return s.ramp.depth; }, 7.0, -1000.0, 1000.0 },
    { Group::tools, "uiRampT", +[] (ViewState& s) -> double& { return s.ramp.time; }, 0.25, 0.0, 1.0e4 },
    { Group::tools, "uiRampExt", +[] (ViewState& s) -> bool& { return s.ramp.extendMidi; }, 0 },
    { Group::tools, "uiRampEnd", +[] (ViewState& s) -> bool& { return s.ramp.atEnd; }, 0 },
    { Group::tools, "uiStrumAmt", +[] (ViewState& s) -> double& { return s.strum.amount; }, 0.125, 0.0, 1.0e4 },
    { Group::tools, "uiStrumDir", +[] (ViewState& s) -> int& { return s.strum.direction; }, 0, 0, 2 },
    { Group::tools, "uiStrumKeep", +[] (ViewState& s) -> bool& { return s.strum.keepEnds; }, 1 },
    { Group::tools, "uiNoteLen", +[] (ViewState& s) -> double& { return s.tools.noteLength; }, 1.0, 1.0 / 64.0, 1.0e4 },
    { Group::tools, "uiKbOctave", +[] (ViewState& s) -> int& { return s.tools.keyboardOctave; }, 3, 0, 8 },
};

// Merges several lambdas into one callable by inheriting each one's call operator, so std::visit
// picks the overload that matches the accessor held. A type added to Accessor without a lambda in
// both visits fails to compile.
template <typename... Ts>
struct Overloaded : Ts...
{
    using Ts::operator()...;
};
// Lets the braces at the call sites deduce the lambda types; before C++20 an aggregate gets no
// such guide by itself.
template <typename... Ts>
Overloaded (Ts...) -> Overloaded<Ts...>;
} // namespace

void write (XmlStreamWriter& root, const ViewState& constState, Group group)
{
    auto& state = const_cast<ViewState&> (constState); // the accessors only read here
    for (const auto& field : fields)
    {
        // Skipping rows keeps the table's relative order within the group, even if rows of
        // different groups were interleaved.
        if (field.group != group)
            continue;
        // Floats are widened to double, which loses nothing. Bools and colours go out through
        // NoteXml, the same helper set that reads them back.
        std::visit (Overloaded {
            [&] (double& (*member) (ViewState&)) { root.attribute (field.attribute, member (state)); },
            [&] (float& (*member) (ViewState&)) { root.attribute (field.attribute, (double) member (state)); },
            [&] (int& (*member) (ViewState&)) { root.attribute (field.attribute, member (state)); },
            [&] (bool& (*member) (ViewState&)) { NoteXml::writeBool (root, field.attribute, member (state)); },
            [&] (uint32_t& (*member) (ViewState&)) { NoteXml::writeColour (root, field.attribute, member (state)); },
        }, field.member);
    }
}

// Assigns every member that has a row, whatever the state held before, so loading over a used
// ViewState leaves no old value behind except editMode. For example, a scaleRoot of 14 is held to
// 11, and a missing viewZoomX becomes 2.0.
void read (pugi::xml_node root, ViewState& state)
{
    using namespace NoteXml;
    for (const auto& field : fields)
    {
        // The int branch truncates the fallback and bounds, so int rows need whole numbers there.
        // For bools any nonzero fallback means true, which is how uiGridVis and uiStrumKeep come
        // out on when absent.
        std::visit (Overloaded {
            [&] (double& (*member) (ViewState&))
            { member (state) = readClamped (root, field.attribute, field.fallback, field.lower, field.upper); },
            [&] (float& (*member) (ViewState&))
            { member (state) = (float) readClamped (root, field.attribute, field.fallback, field.lower, field.upper); },
            [&] (int& (*member) (ViewState&))
            { member (state) = readClampedInt (root, field.attribute, (int) field.fallback, (int) field.lower, (int) field.upper); },
            [&] (bool& (*member) (ViewState&))
            { member (state) = readBool (root, field.attribute, field.fallback != 0.0); },
            [&] (uint32_t& (*member) (ViewState&))
            { member (state) = readColour (root, field.attribute, (uint32_t) field.fallback); },
        }, field.member);
    }
}
} // namespace ViewStateTable
