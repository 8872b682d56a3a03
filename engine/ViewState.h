#pragma once

#include <cstdint>

// How the editor was last seen and set up: the piano roll's view, its grid and tools, and the
// settings of the quick tools. One value, saved with the document; the processor holds the copy
// a save writes, and the piano roll is handed it whole and hands it back whole.
struct ViewState
{
    struct EditorSize
    {
        int width = 1200;
        int height = 750;
    };

    struct Viewport
    {
        float scrollBeat = 0.0f; // first beat shown
        float scrollRow = 55.0f; // first key row shown
        float zoomX = 2.0f;
        float zoomY = 5.12f;
        int follow = 0;          // off, playhead, camera, note
    };

    struct LoopEnd
    {
        double endBeat = -1.0;   // -1: the pattern's own length
        bool endManual = false;
    };

    struct Scale
    {
        bool highlight = false;
        int root = 0;
        int mode = 0;
        bool lock = false;
        bool predictor = false;
    };

    struct Join
    {
        double length = 0.5;
        bool randomize = false;
        double randomMin = 0.01;
        double randomMax = 1.0;
    };

    struct Display
    {
        float noteWidthFactor = 0.35f;
        float pitchPointSize = 14.0f;
        uint32_t playheadColour = 0xfffbbf24u;
        float playheadOpacity = 1.0f;
        bool spaceBarToHost = false; // the space bar drives the host's transport
        bool cleanInterface = false;
        bool reveal = false;
    };

    struct Grid
    {
        bool triplet = false;
        bool visible = true;
        float opacity = 0.5f;
    };

    struct Tools
    {
        int tool = 0;            // pencil .. camera
        int editMode = 0;        // not saved: the session's last edit mode
        double playStartMarker = 0.0;
        int expressionLaneHeight = 120;
        double noteLength = 1.0; // beats a click draws
        int keyboardOctave = 3;
    };

    struct Ramp
    {
        double depth = 7.0;
        double time = 0.25;
        bool extendMidi = false;
        bool atEnd = false;
    };

    struct Strum
    {
        double amount = 0.125;
        int direction = 0;       // up, down, random
        bool keepEnds = true;
    };

    EditorSize editor;
    Viewport viewport;
    LoopEnd loop;
    Scale scale;
    Join join;
    Display display;
    Grid grid;
    Tools tools;
    Ramp ramp;
    Strum strum;
};
