/*
 * Turns pointer, key and timer events on the synth panel into engine changes and repaints. A press
 * is tested against the rectangles and knob points left by the last paint, so what can be hit is
 * what was last drawn. Pointer down either acts at once or records which drag begins in tuningDrag
 * or dragKnob; pointer drag applies the movement, and pointer up clears both. Settings go straight
 * to the engine, and the repaint that follows shows them.
 */
#include "sound/BuiltInSynthPanel.h"

#include "sound/BuiltInSynthEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>

BuiltInSynthPanel::BuiltInSynthPanel()
{
    setWantsKeyboardFocus (true);
    // 33 ms gives about 30 callbacks a second.
    startTimer (33);
}

BuiltInSynthPanel::~BuiltInSynthPanel()
{
    stopTimer();
}

std::optional<VoiceDisplay> BuiltInSynthPanel::followedVoice() const
{
    if (engine == nullptr)
        return std::nullopt;

    for (int i = BuiltInSynthEngine::numVoices - 1; i >= 0; --i)
    {
        const auto voice = engine->getVoiceDisplay (i);
        if (voice.active)
            return voice;
    }

    const auto preview = engine->getVoiceDisplay (BuiltInSynthEngine::previewVoiceIndex);
    if (preview.active)
        return preview;

    return std::nullopt;
}

int BuiltInSynthPanel::hitTestKnob (juce::Point<float> p) const
{
    // Before anything is drawn knobCount is 0, so no press can hit a knob. Where two circles
    // overlap, the lower index wins.
    for (int i = 0; i < knobCount; ++i)
        if (knobCentres[(size_t) i].getDistanceFrom (p) < 30.0f)
            return i;

    return -1;
}

namespace
{
// A rectangle holds a point on its left and top edges, not on its right and bottom ones.
bool holds (const juce::Rectangle<float>& r, juce::Point<float> p)
{
    // An empty rectangle holds no point, so bounds that have not been drawn yet cannot be hit.
    return p.x >= r.getX() && p.x < r.getRight() && p.y >= r.getY() && p.y < r.getBottom();
}
} // namespace

void BuiltInSynthPanel::pointerDown (const PanelPointer& pointer)
{
    const auto p = pointer.position();

    // JUCE expects a component to be showing when it asks for the keyboard focus.
    if (isShowing())
        grabKeyboardFocus();

    // Tested ahead of the engine check, so the tab also works without an engine.
    if (holds (samplerTabBounds, p))
    {
        if (onSwitchToSampler)
            onSwitchToSampler();
        return;
    }

    if (engine == nullptr)
        return;

    if (holds (tuningToggleBounds, p))
    {
        showTuning = ! showTuning;
        repaint();
        return;
    }

    if (holds (filterToggleBounds, p))
    {
        engine->setFilterEnabled (! engine->getFilterEnabled());
        repaint();
        return;
    }

    if (holds (filterTypeBounds, p))
    {
        // The left half steps back and the right half forward through types 0 to 4, wrapping at
        // the ends: from 0 a left click gives -1, which becomes 4.
        const int step = p.x < filterTypeBounds.getCentreX() ? -1 : 1;
        int type = engine->getFilterType() + step;
        if (type < 0)
            type = 4;
        if (type > 4)
            type = 0;
        engine->setFilterType (type);
        repaint();
        return;
    }

    // While the tuning panel is closed its rectangles are ignored, so a press there falls through
    // to the knobs.
    if (showTuning)
    {
        for (size_t i = 0; i < tuningPresetBounds.size(); ++i)
        {
            if (holds (tuningPresetBounds[i], p))
            {
                engine->setTuningReference (tuningPresets[i]);
                repaint();
                return;
            }
        }

        if (holds (tuningFieldBounds, p))
        {
            tuningDrag = true;
            lastDragY = p.y;
            return;
        }
    }

    tuningDrag = false;
    // A press that misses the knobs stores -1, which makes the following drag do nothing.
    dragKnob = hitTestKnob (p);
    lastDragY = dragStartY = p.y;
    dragStartValues = SynthDragStart::from (*engine);
}

void BuiltInSynthPanel::pointerDrag (const PanelPointer& pointer)
{
    if (engine == nullptr)
        return;

    const float y = pointer.y;

    if (tuningDrag)
    {
        // Moving up raises the reference by 0.2 Hz per pixel: 10 px up takes 440 to 442. lastDragY
        // follows the pointer even at a limit, so turning back takes effect at once.
        engine->setTuningReference (std::clamp (engine->getTuningReference() + (lastDragY - y) * 0.2, 400.0, 480.0));
        lastDragY = y;
        repaint();
        return;
    }

    if (dragKnob >= 0)
    {
        // Both the step since the last event and the distance since the press are passed on.
        // Pressed at 100 and dragged to 90, then 85, dy is 10, then 5, while total is 10, then 15.
        const float dy = lastDragY - y;
        const float total = dragStartY - y;
        lastDragY = y;
        applySynthKnobDrag (*engine, dragKnob, dragStartValues, dy, total);
        repaint();
    }
}

void BuiltInSynthPanel::pointerUp (const PanelPointer&)
{
    dragKnob = -1;
    tuningDrag = false;
}

void BuiltInSynthPanel::pointerDoubleClick (const PanelPointer& pointer)
{
    if (engine == nullptr)
        return;

    const auto p = pointer.position();

    if (showTuning && holds (tuningFieldBounds, p))
    {
        engine->setTuningReference (440.0);
        repaint();
        return;
    }

    const int knob = hitTestKnob (p);
    if (knob >= 0)
    {
        resetSynthKnob (*engine, knob);
        repaint();
    }
}

void BuiltInSynthPanel::mouseMove (const juce::MouseEvent&)
{
    repaint();
}

bool BuiltInSynthPanel::keyPressed (const juce::KeyPress& key)
{
    return forwardSpaceBarToEditor (*this, key);
}

void BuiltInSynthPanel::timerCallback()
{
    // Keeps the envelope marker moving while a note sounds; stops once the voices fall silent.
    if (const auto voice = followedVoice(); voice && voice->envelopeState != envelopeIdle)
        repaint();
}

bool forwardSpaceBarToEditor (juce::Component& panel, const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::spaceKey)
        return false;

    // The nearest enclosing editor decides whether the key is consumed. Without one the result is
    // false, and JUCE can offer the key to other components.
    for (auto* parent = panel.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (parent))
            return editor->keyPressed (key);

    return false;
}
