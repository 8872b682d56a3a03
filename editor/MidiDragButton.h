#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The toolbar's EXPORT button. A click opens the export menu; pressing and dragging more than
// 4 pixels drags a freshly written MIDI file of the notes out to another program instead.
class MidiDragButton : public juce::Component,
                       public juce::SettableTooltipClient
{
public:
    // Export menu item ids (also the ids passed to onExport).
    enum MenuItem
    {
        exportMidiItem = 1,
        exportMpeItem = 2,
        exportAudioItem = 3,
        dragHintItem = 4
    };

    // Starts the system's drag and drop of one file (copy only).
    using ExternalDragStarter = std::function<void (const juce::File&)>;

    MidiDragButton();
    ~MidiDragButton() override;

    // Writes the notes into the temporary MIDI file and returns it (an empty file: no notes).
    std::function<juce::File()> makeDragFile;
    // Runs export command 1 (MIDI), 2 (MPE JSON) or 3 (audio).
    std::function<void (int)> onExport;
    // Whether an audio render is possible (a hosted plug-in or the built-in engines).
    std::function<bool()> canRenderAudio;
    // A drag-out started during the current press.
    bool dragStarted = false;
    // The export menu was shown for the current press.
    bool menuShown = false;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // 4: the "Drag to DAW" hint; another id above 0: onExport; 0 (dismissed): nothing.
    void handleMenuResult (int id);

    // The export menu as a click shows it.
    static juce::PopupMenu buildExportMenu (bool audioPossible);

    // Starts the drag of the written file out of the window: the system's drag and drop unless
    // a test put its own in.
    ExternalDragStarter externalDragStarter;
};
