#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

// The editor toolbar's small self-painting buttons. They hold only what they need to paint:
// the editor writes their state fields directly and sets their callbacks. A click only calls
// the callback; a button never changes its own state.
//
// Buttons marked iconOnly (the transport group, which sits on a shared pill the editor paints)
// leave out their own rounded plate.

// Shared behaviour: hover repaints, pointing-hand cursor, never takes keyboard focus.
class ToolbarButtonBase : public juce::Component,
                          public juce::SettableTooltipClient
{
public:
    ToolbarButtonBase();

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

protected:
    // The pointer is over this button itself (children not counted).
    bool isHovered() const { return isMouseOver (false); }

    // Release point in the button's own coordinates: 0 <= x < width and 0 <= y < height.
    bool releasedInside (const juce::MouseEvent& e) const;

    static void call (const std::function<void()>& f)
    {
        if (f)
            f();
    }
};

// Common to the buttons that act on the press (FILE, FOLLOW, REVEAL): a press repaints and
// calls onClick, a release only repaints.
class PressButtonBase : public ToolbarButtonBase
{
public:
    std::function<void()> onClick;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
};

// The main-menu button: acts on the press.
class FileButton : public PressButtonBase
{
public:
    FileButton();

    juce::String text { "FILE" };

    void paint (juce::Graphics&) override;
};

// Undo (isRedo false) or redo: acts on a release inside while enabled.
class UndoRedoButton : public ToolbarButtonBase
{
public:
    UndoRedoButton();

    bool isRedo = false;
    // The editor's timer copies the note store's can-undo / can-redo into it.
    bool enabled = true;
    std::function<void()> onClick;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
};

// The switch between the piano roll and the synth view; a right click asks for onRightClick.
class SynthTabButton : public ToolbarButtonBase
{
public:
    SynthTabButton();

    juce::String text { "SYNTH" };
    std::function<void()> onClick;
    std::function<void (const juce::MouseEvent&)> onRightClick;

    void setText (const juce::String& newText);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
};

// Common to the four transport-group buttons: they act on a release inside.
class TransportButtonBase : public ToolbarButtonBase
{
public:
    // Draw the icon only, without the rounded plate (set by the editor's layout).
    bool iconOnly = false;
    std::function<void()> onClick;

    // The editor's layout marks the transport group "grouped": the same as iconOnly.
    void setGrouped (bool shouldBeGrouped) { iconOnly = shouldBeGrouped; }

    void mouseUp (const juce::MouseEvent&) override;
};

// Arms or disarms recording; in MPE mode it is wider and shows the word "MPE" after the dot.
class RecordButton : public TransportButtonBase
{
public:
    RecordButton();

    bool armed = false;
    bool mpeMode = false;

    void paint (juce::Graphics&) override;
};

class PlayButton : public TransportButtonBase
{
public:
    PlayButton();

    bool playing = false;

    void paint (juce::Graphics&) override;
};

class SoundButton : public TransportButtonBase
{
public:
    SoundButton();

    bool soundOn = true;

    void paint (juce::Graphics&) override;
};

class MetronomeButton : public TransportButtonBase
{
public:
    MetronomeButton();

    bool metronomeOn = false;
    // The button's faces, drawn behind the glyph unless iconOnly.
    juce::Image onImage;
    juce::Image offImage;

    void paint (juce::Graphics&) override;
};

// FOLLOW, the left half of the follow / reveal segmented pair; acts on the press.
class FollowButton : public PressButtonBase
{
public:
    FollowButton();

    // 0 off; any other value (playhead, camera, note) is shown as active.
    int32_t mode = 0;

    void paint (juce::Graphics&) override;
};

// REVEAL, the right half of the pair; acts on the press.
class RevealButton : public PressButtonBase
{
public:
    RevealButton();

    bool active = false;

    void paint (juce::Graphics&) override;
};
