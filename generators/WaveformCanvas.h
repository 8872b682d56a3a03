#pragma once

#include "engine/NoteData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The small curve editor of the generator dialogs: a point list drawn over time 0..1 with a
// value range of the owner's choosing. Left button adds and moves points, right button deletes
// inner points, middle button (or Alt with the left) pulls bezier handles, Shift snaps to the
// grid, a double click switches the selected point between corner and smooth. A padlock at
// the first point ties the two end values together.
//
// The owner reads `points` back in onChange. The canvas keeps the list sorted after its own
// edits but stores what setPoints gives it as it is.
class WaveformCanvas : public juce::Component
{
public:
    WaveformCanvas();

    // After every change of the points or of the padlock, and from setPoints and
    // flipHorizontally.
    std::function<void()> onChange;
    // On every drag step after onChange: the dragged point's index, time and value.
    std::function<void (int, double, double)> onPointDragged;

    double minValue = -1.0;
    double maxValue = 1.0;
    juce::Colour curveColour { 0xff22c55e };
    bool endsLocked = false;
    int gridColumns = 16;
    int gridRows = 16;
    PointList points;
    int selectedIndex = -1;

    void setPoints (PointList newPoints);
    void flipHorizontally();

    // Drawn position of a value / time and back, for this canvas's size and range.
    float timeToX (double time) const;
    float valueToY (double value) const;
    double yToValue (float y) const; // not clamped
    juce::Point<float> pointPosition (const PitchPoint& p) const;
    juce::Point<float> outHandleEnd (const PitchPoint& p) const;
    juce::Point<float> inHandleEnd (const PitchPoint& p) const;

    // Where the padlock was drawn by the last paint (empty before the first one).
    juce::Rectangle<float> padlockBounds;
    // Between a press that took a point or a handle and its release.
    bool dragging = false;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    enum DragMode
    {
        inHandle = -1,
        point = 0,
        outHandle = 1
    };

    double range() const { return maxValue - minValue; }
    bool hasSelection() const { return selectedIndex >= 0 && selectedIndex < (int) points.size(); }
    void changed();
    void dragHandle (const juce::MouseEvent& e, PitchPoint& p);
    void dragPoint (const juce::MouseEvent& e);
    void paintGrid (juce::Graphics& g, float w, float h) const;
    void paintPoints (juce::Graphics& g) const;
    void paintPadlock (juce::Graphics& g);

    int dragMode = point;
    bool handleGesture = false;      // began with the middle button or Alt-left on a point
    bool handleGestureMoved = false;
    juce::Point<float> dragStart;
    bool axisDecided = false;
    bool axisHorizontal = true;
};
