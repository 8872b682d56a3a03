#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The look every generator and transform dialog shares: a translucent rounded panel with a
// border, a title, optional grip dots and an optional hint line. Each dialog paints its frame
// first and its own content on top.

enum class GripDots
{
    none,
    small,  // 3 px dots, columns from w - 30, rows at 8 and 14
    medium, // 3 px dots, columns from w - 36, rows at 14 and 20
    large   // 4 px dots, columns from w - 44, rows at 14 and 22
};

struct DialogFrameStyle
{
    juce::Colour background { 0xe00f172a };
    float cornerRadius = 8.0f;
    float borderWidth = 1.0f;
    juce::Colour border { 0xff334155 };

    // Title: white, left-aligned and vertically centred in (titleX, titleY, width, titleHeight)
    // where width is titleWidth, or w - 2 * titleX when titleWidth is below 1.
    juce::String title;
    float titleSize = 14.0f;
    int titleX = 10;
    int titleY = 6;
    int titleWidth = 0;
    int titleHeight = 20;
    std::optional<juce::Font> titleFont; // replaces the bold font of titleSize when set

    GripDots grip = GripDots::none;

    // Hint line: regular font of hintSize in hintColour, left-aligned and vertically centred
    // in (hintX, hintY, w - 2 * hintX, hintHeight). Nothing is drawn for an empty hint.
    juce::String hint;
    juce::Colour hintColour { 0xff4ade80 };
    float hintSize = 10.0f;
    int hintX = 10;
    int hintY = 24;
    int hintHeight = 14;

    // Presses above this y move the dialog (0: the dialog cannot be dragged).
    int dragStripHeight = 0;

    juce::Rectangle<int> titleBounds (int width) const;
    juce::Rectangle<int> hintBounds (int width) const;
};

// The hint lines of the curve-editing dialogs.
namespace DialogHints
{
inline const char* const withBezier = "Click: add  |  Right: del  |  Mid: bezier  |  Shift: snap";
inline const char* const withoutBezier = "Click: add  |  Right: del  |  Shift: snap";
} // namespace DialogHints

namespace DialogColours
{
constexpr juce::uint32 green = 0xff22c55e;
constexpr juce::uint32 darkGreen = 0xff16a34a;
constexpr juce::uint32 lightGreen = 0xff4ade80;
constexpr juce::uint32 slate900 = 0xff0f172a;
constexpr juce::uint32 slate800 = 0xff1e293b;
constexpr juce::uint32 slate700 = 0xff334155;
constexpr juce::uint32 slate600 = 0xff475569;
constexpr juce::uint32 slate500 = 0xff64748b;
constexpr juce::uint32 greyText = 0xff94a3b8;
constexpr juce::uint32 lightText = 0xffe2e8f0;
constexpr juce::uint32 amber = 0xfffbbf24;
constexpr juce::uint32 darkAmber = 0xfff59e0b;
constexpr juce::uint32 red = 0xffef4444;
constexpr juce::uint32 violet = 0xffa78bfa;
constexpr juce::uint32 sky = 0xff38bdf8;
} // namespace DialogColours

// The frame of each dialog kind as the dialogs draw it. Dialogs whose own design adds grip
// dots, hints or a title face of their own start from these and change the fields.
enum class DialogKind
{
    arpeggiate,
    lfo,
    unison,
    ramp,
    strum,
    chop,
    rhythm,
    joinSettings,
    tune,
    keyboardMidi,
    scaleHighlight,
    simplify
};

DialogFrameStyle dialogFrameStyle (DialogKind kind);

// Background, border, title, grip dots and hint of a width x height dialog.
void paintDialogFrame (juce::Graphics& g, const DialogFrameStyle& style, int width, int height);

// The drag strip along a dialog's top edge: a press above the strip height starts moving the
// dialog, with no bounds constraint (it may leave the piano roll partly, where it is clipped).
class DialogDragStrip
{
public:
    explicit DialogDragStrip (int stripHeight) : height (stripHeight) {}

    // True when the press started a drag; otherwise the dialog handles the press itself.
    bool mouseDown (juce::Component& dialog, const juce::MouseEvent& e);
    void mouseDrag (juce::Component& dialog, const juce::MouseEvent& e);
    void mouseUp() { dragging = false; }

    bool isInStrip (const juce::MouseEvent& e) const noexcept { return e.getPosition().y < height; }

private:
    int height;
    juce::ComponentDragger dragger;
    bool dragging = false;
};

// Section dividers: two (or one) 1 px rules in the accent green at alpha 0.2, from x = inset
// to the owner's width - inset, at y and y + 2. Nothing when no room is left between the insets.
void drawDividerPair (juce::Graphics& g, int inset, const juce::Component& owner, int y);
void drawDividerLine (juce::Graphics& g, int inset, const juce::Component& owner, int y);

// An option pill: green when selected, slate otherwise.
void drawOptionPill (juce::Graphics& g, juce::Rectangle<float> bounds, bool selected, const juce::String& text);

// The same in a colour of the caller's choosing, with a smaller corner and regular text.
void drawAccentPill (juce::Graphics& g, juce::Rectangle<float> bounds, bool selected, const juce::String& text,
                     juce::Colour accent);
