#pragma once

// A piano roll with the transforms installed as the program installs them, over a real note
// store and with no window: driven through its own keys, pointer functions and menus. Menus are
// kept in a list for the test to answer; settings and key bindings live in a folder of the
// test's own; the message loop runs only when the test drains it.

#include "engine/Curves.h"
#include "engine/ExpressionLfo.h"
#include "engine/LfoGenerator.h"
#include "generators/WaveformShapes.h"
#include "pianoroll/view/PianoRollEditor.h"
#include "settings/AppSettings.h"
#include "tests/pianoroll/MouseTestSupport.h"
#include "tests/pianoroll/PanelTestSupport.h"
#include "tests/support/FakeProcessorLink.h"
#include "tests/support/MessagePump.h"
#include "tests/support/Points.h"
#include "transforms/RollTransforms.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace transformtest
{
// Runs every message already posted: the dialogs' start-value announcements and closes.
inline void drainMessages()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
}

// A pressure LFO region of a sine shape over the points `from` to `to` of a curve, anchored to
// them, with its generated points.
inline ExprLfoRegion pressureRegionOver (const PointList& curve, int from, int to, double cycles = 2.0, double depth = 1.5)
{
    ExprLfoRegion region;
    region.type = ExpressionKind::pressure;
    region.t0 = curve[(size_t) from].time;
    region.t1 = curve[(size_t) to].time;
    region.v0 = curve[(size_t) from].value;
    region.v1 = curve[(size_t) to].value;
    region.anchorIndex0 = from;
    region.anchorIndex1 = to;
    region.cycles = cycles;
    region.depth = depth;
    region.shapePoints = makeSineShape();
    region.generatedPoints = ExpressionLfo::generateExpressionLfoPoints (region);
    return region;
}

// A pitch LFO region of a sine shape over the points `from` to `to` of a pitch curve, with its
// points generated on the curve.
inline PitchLfoRegion pitchRegionOver (const PointList& curve, int from, int to, double cycles = 2.0, double depth = 0.4)
{
    PitchLfoRegion region;
    region.t0 = curve[(size_t) from].time;
    region.t1 = curve[(size_t) to].time;
    region.p0 = curve[(size_t) from].value;
    region.p1 = curve[(size_t) to].value;
    region.cycles = cycles;
    region.depth = depth;
    region.shapePoints = makeSineShape();
    region.generatedPoints = generateLfoPoints (region, [curve] (double t) { return evaluatePitchCurve (curve, t); });
    return region;
}

// A dialog button pressed as its click does it: its callback runs now.
template <typename Button>
void press (Button& button)
{
    ASSERT_TRUE (button.onClick != nullptr);
    button.onClick();
}

// Where a beat and pitch lie on the roll below: 60 px a beat, 20 px rows, note 72 on top.
inline juce::Point<float> spot (double beat, double pitch) { return { xOfBeat (beat), yOfPitch (pitch) }; }

struct TransformWorld
{
    // Over a store of its own, or over `externalStore` (a processor's) when one is given.
    explicit TransformWorld (NoteStore* externalStore = nullptr)
        : store (externalStore != nullptr ? *externalStore : ownStore)
    {
        home.settings.autoExpandTimeline = false;
        home.settings.rightClickMode = RightClickMode::contextMenu;
        roll = std::make_unique<PianoRollEditor> (store);
        roll->settingsStore = &home.settings;
        roll->shortcutStore = &home.shortcuts;
        roll->setSize (1960, 570);
        roll->clock = &clock;
        roll->attachProcessor (link, nullptr, nullptr);
        roll->helpCard.showHelpOverlay = false;
        roll->showMenu = [this] (const MenuModel& model, juce::Point<float> where, std::function<void (int)> onResult)
        {
            menus.push_back ({ model, where, std::move (onResult) });
        };
        transforms = std::make_unique<RollTransforms> (*roll);
    }

    ~TransformWorld()
    {
        transforms.reset();
        drainMessages();
        roll.reset();
    }

    TransformWorld (const TransformWorld&) = delete;
    TransformWorld& operator= (const TransformWorld&) = delete;

    int add (NoteData note)
    {
        const int id = store.addNote (std::move (note));
        roll->syncNotesFromModel();
        return id;
    }

    void select (std::set<int> ids)
    {
        roll->selection.selectedNoteIds = ids;
        roll->selection.selectedNoteId = ids.empty() ? -1 : *ids.begin();
        roll->selection.selectedPointKeys.clear();
    }

    bool key (int code, int mods = 0)
    {
        const auto text = (juce::juce_wchar) ((code >= 'A' && code <= 'Z') ? code + ('a' - 'A') : code);
        return roll->keyPressed (juce::KeyPress (code, juce::ModifierKeys (mods), mods == 0 ? text : 0));
    }

    // A left press, drags and release, as the pointer gives them.
    void pressAt (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        pressedAt = p;
        roll->pointerDown (pointer (p.x, p.y, mods, p));
    }
    void dragTo (juce::Point<float> p) { roll->pointerDrag (pointer (p.x, p.y, juce::ModifierKeys::leftButtonModifier, pressedAt)); }
    void releaseAt (juce::Point<float> p) { roll->pointerUp (pointer (p.x, p.y, juce::ModifierKeys::leftButtonModifier, pressedAt)); }

    // A frame of the roll as the screen shows it: its paint re-reads the store first.
    void paintFrame()
    {
        juce::Image frame (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (frame);
        roll->paintEntireComponent (g, true);
    }

    // A right press and release at a point of the roll (a menu opens on the release).
    void rightClick (juce::Point<float> p)
    {
        const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
        roll->pointerDown (pointer (p.x, p.y, right, p));
        roll->pointerUp (pointer (p.x, p.y, right, p));
    }

    // Picks a row of the newest menu; false when that menu has no such row.
    bool choose (int id)
    {
        if (menus.empty() || ! hasRow (menus.back().model, id))
            return false;
        auto onResult = menus.back().onResult;
        onResult (id);
        return true;
    }

    static bool hasRow (const MenuModel& model, int id)
    {
        for (const auto& row : model)
            if ((row.id == id && row.enabled) || hasRow (row.submenu, id))
                return true;
        return false;
    }

    // The dialogs the transforms show over the roll now.
    std::vector<juce::Component*> shownDialogs() const
    {
        std::vector<juce::Component*> shown;
        for (auto* child : roll->getChildren())
            if (child->isVisible())
                shown.push_back (child);
        return shown;
    }

    struct ShownMenu
    {
        MenuModel model;
        juce::Point<float> position;
        std::function<void (int)> onResult;
    };

    PanelTest::SettingsHome home;
    NoteStore ownStore;
    NoteStore& store;
    ManualPianoRollClock clock;
    FakeProcessorLink link;
    std::unique_ptr<PianoRollEditor> roll;
    std::unique_ptr<RollTransforms> transforms;
    std::vector<ShownMenu> menus;
    juce::Point<float> pressedAt;
};

class TransformFixture : public ::testing::Test, public TransformWorld
{
};
} // namespace transformtest
