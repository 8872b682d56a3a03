#pragma once

// A piano roll driven through its pointer functions: time through a clock moved by hand, MIDI
// out through a fake processor link, and the menus it asks to show kept in a list.

#include "pianoroll/view/PianoRollEditor.h"

#include "pianoroll/view/ExpressionLaneGeometry.h"
#include "settings/AppSettings.h"
#include "tests/pianoroll/MouseTestSupport.h"
#include "tests/support/FakeProcessorLink.h"
#include "tests/support/ManualKeyState.h"
#include "tests/support/ManualPianoRollClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

// Where a beat and pitch lie on the roll below.
inline juce::Point<float> at (double beat, double pitch) { return { xOfBeat (beat), yOfPitch (pitch) }; }

// A roll 1960 x 570 over its own store: 60 px a beat on a quarter-beat grid and 20 px rows with
// note 72 on the top row, the numbers of handyView (xOfBeat, yOfPitch). A plain struct so that a
// table can build a fresh one per row; RollMouseFixture below is the same as a test fixture.
struct RollMouseWorld
{
    RollMouseWorld()
    {
        auto& settings = AppSettings::getInstance();
        savedAutoExpand = settings.autoExpandTimeline;
        savedRightClickMode = settings.rightClickMode;
        settings.autoExpandTimeline = false;

        roll = std::make_unique<PianoRollEditor> (store);
        roll->setSize (1960, 570);
        roll->clock = &clock;
        roll->attachProcessor (link, nullptr, nullptr);
        roll->showMenu = [this] (const MenuModel& model, juce::Point<float> at, std::function<void (int)> onResult)
        {
            menus.push_back ({ model, at, std::move (onResult) });
        };
    }

    ~RollMouseWorld()
    {
        roll.reset();
        auto& settings = AppSettings::getInstance();
        settings.autoExpandTimeline = savedAutoExpand;
        settings.rightClickMode = savedRightClickMode;
    }

    RollMouseWorld (const RollMouseWorld&) = delete;
    RollMouseWorld& operator= (const RollMouseWorld&) = delete;

    // A press starts a gesture; the drags and the release measure from it. `heldAfter` are the
    // buttons still down once the release's button came up.
    void press (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
    {
        pressedAt = p;
        auto e = pointer (p.x, p.y, mods, p);
        e.clicks = clicks;
        roll->pointerDown (e);
    }
    void drag (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        roll->pointerDrag (pointer (p.x, p.y, mods, pressedAt));
    }
    void release (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                  juce::ModifierKeys heldAfter = {})
    {
        auto e = pointer (p.x, p.y, mods, pressedAt);
        e.heldAfter = heldAfter;
        roll->pointerUp (e);
    }
    void click (juce::Point<float> p, int clicks = 1)
    {
        press (p, juce::ModifierKeys::leftButtonModifier, clicks);
        release (p);
    }

    // Gives the roll keys held and let go by hand, and answers them.
    ManualKeyState* keysHeldByHand()
    {
        auto keys = std::make_unique<ManualKeyState>();
        auto* held = keys.get();
        roll->keyState = std::move (keys);
        return held;
    }

    struct ShownMenu
    {
        MenuModel model;
        juce::Point<float> position;
        std::function<void (int)> onResult;
    };

    // Opens a note's menu with a right click (the context-menu mode) and chooses the row of
    // that text, which must be there and enabled.
    void chooseFromNoteMenu (juce::Point<float> onNote, const juce::String& text)
    {
        AppSettings::getInstance().rightClickMode = RightClickMode::contextMenu;
        const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
        const auto before = menus.size();
        press (onNote, right);
        release (onNote, right);
        ASSERT_EQ (menus.size(), before + 1) << "no note menu";
        const MenuRow* chosen = nullptr;
        for (const auto& row : menus.back().model)
            if (row.text == text)
                chosen = &row;
        ASSERT_NE (chosen, nullptr) << text;
        ASSERT_TRUE (chosen->enabled) << text;
        menus.back().onResult (chosen->id);
    }

    // The lane strip's left end opens it; then its "Pressure (Z)" tab.
    void openPressureLane()
    {
        const int w = roll->getWidth(), h = roll->getHeight();
        click ({ 50.0f, ExpressionLane::stripTop (roll->lane, h) + 17.0f });
        ASSERT_TRUE (roll->lane.laneExpanded);
        const auto bar = ExpressionLane::layoutTabBar (roll->lane, w, h);
        for (size_t i = 0; i < bar.tabKinds.size(); ++i)
            if (bar.tabKinds[i] == ExpressionLaneState::pressure)
                click (bar.tabHits[i].getCentre());
        ASSERT_EQ (roll->lane.laneKind, ExpressionLaneState::pressure);
    }

    // Where the open lane draws the point (note time t, value v) of the note's curve.
    juce::Point<float> lanePoint (int id, double t, double v) const
    {
        const auto n = store.findNote (id);
        const auto content = ExpressionLane::contentBounds (roll->lane, roll->getWidth(), roll->getHeight());
        return { xOfBeat (n->startBeat + t * n->lengthBeats), ExpressionLane::valueToY (v, content) };
    }

    // The vertical middle of the open lane's header row.
    float laneHeaderY() const
    {
        return ExpressionLane::headerBounds (roll->lane, roll->getWidth(), roll->getHeight()).getCentreY();
    }

    static bool hasItem (const MenuModel& model, int id)
    {
        for (const auto& row : model)
            if (row.id == id || hasItem (row.submenu, id))
                return true;
        return false;
    }

    NoteStore store;
    ManualPianoRollClock clock;
    FakeProcessorLink link;
    std::unique_ptr<PianoRollEditor> roll;
    std::vector<ShownMenu> menus;
    juce::Point<float> pressedAt;
    bool savedAutoExpand = false;
    int savedRightClickMode = 0;
};

class RollMouseFixture : public ::testing::Test, public RollMouseWorld
{
};

// The colour the roll paints at a point, from a fresh paint of the whole roll.
inline juce::Colour paintedPixel (PianoRollEditor& roll, juce::Point<float> p)
{
    juce::Image image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true);
    juce::Graphics g (image);
    roll.paintEntireComponent (g, true);
    return image.getPixelAt ((int) std::lround (p.x), (int) std::lround (p.y));
}
