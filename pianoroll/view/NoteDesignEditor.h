#pragma once

#include "engine/NoteStore.h"
#include "engine/SavedDesign.h"
#include "pianoroll/interaction/PointerEvent.h"

#include <array>
#include <set>
#include <vector>

// The note design editor: the colour (solid or a top-to-bottom gradient), line thickness and
// point colour of one note and the selected notes, and the saved designs. Colours stay pending
// until "Apply"; thickness and point colour go to the note store at once.
struct NoteDesignEditorState
{
    bool noteDesignEditorOpen = false;
    int designNoteId = -1;
    bool designGradient = false;
    bool designEditingBottom = false; // the picker edits colour B
    float designHue = 0.33f, designSaturation = 0.7f, designBrightness = 0.75f;
    uint32_t designColourA = 0xff22c55eu, designColourB = 0xff16a34au;
    std::vector<SavedDesign> savedDesigns;
    bool namingDesign = false;
    juce::String designNameInput; // at most 20 characters

    bool designSvDrag = false, designHueDrag = false, designThicknessDrag = false;
};

// Where every control of the editor lies, for painting and pressing alike.
struct NoteDesignEditorLayout
{
    juce::Rectangle<int> box;
    float x0 = 0, w = 276;
    juce::Rectangle<float> title, square, hueBar, solidButton, gradientButton;
    bool hasTopBottom = false;
    juce::Rectangle<float> topButton, bottomButton, preview, hexText;
    std::array<juce::Rectangle<float>, 6> presets;
    float thicknessLabelY = 0;
    juce::Rectangle<float> thicknessBand, thicknessTrack, modeButton;
    float pointLabelY = 0;
    juce::Rectangle<float> autoButton, customButton;
    bool hasPointSwatches = false;
    std::array<juce::Rectangle<float>, 8> pointSwatches;
    float savedTitleY = 0;
    juce::Rectangle<float> saveButton;
    bool hasNameField = false;
    juce::Rectangle<float> nameField, okButton;
    std::vector<juce::Rectangle<float>> savedRows, savedDeleteBoxes;
    bool showsNoDesigns = false;
    float noDesignsY = 0;
    juce::Rectangle<float> cancelButton, applyButton;
};

// What the editor reads of the piano roll.
struct NoteDesignContext
{
    const NoteList* notes = nullptr;        // the view's copy of the notes
    const std::set<int>* selectedNoteIds = nullptr;
    float noteWidthFactor = 0.35f;          // the global thickness
    juce::Colour accent { 0xff22c55eu };    // the skin's accent colour
    int width = 0, height = 0;              // the piano roll's size
};

namespace NoteDesignEditor
{
struct Preset
{
    const char* name;
    uint32_t colourA, colourB;
};
extern const std::array<Preset, 6> designPresets;

// Opens the editor on note `noteId`: its own colours when it has them, else the skin's accent
// and the accent darkened by 10/13; the picker shows colour A.
void open (NoteDesignEditorState&, int noteId, const NoteDesignContext&);

// Stores the picker's colour as colour B while the bottom colour is edited, else as colour A.
void applyPickerColour (NoteDesignEditorState&);

// 300 wide, centred, growing with the saved designs and while a name is typed.
juce::Rectangle<int> bounds (const NoteDesignEditorState&, int width, int height);

NoteDesignEditorLayout layout (const NoteDesignEditorState&, const NoteDesignContext&);

void paint (juce::Graphics&, const NoteDesignEditorState&, const NoteDesignContext&);

struct PressResult
{
    bool handled = false;
    bool repaint = false;
    bool notesChanged = false; // the store changed: sync the view's copy
};

// Presses while the editor is open (every press is taken; one outside the box closes it).
PressResult mouseDown (const PointerEvent&, NoteDesignEditorState&, NoteStore&, const NoteDesignContext&);
PressResult mouseDrag (const PointerEvent&, NoteDesignEditorState&, NoteStore&, const NoteDesignContext&);
bool mouseUp (NoteDesignEditorState&);

// Appends the pending design under the typed name, or "Design " and its number.
void commitNewDesign (NoteDesignEditorState&);
} // namespace NoteDesignEditor
