#include "pianoroll/view/PianoRollEditor.h"

#include "pianoroll/interaction/NoteMenus.h"
#include "pianoroll/interaction/PitchText.h"
#include "pianoroll/interaction/PromptWindows.h"
#include "pianoroll/view/ExpressionLaneGeometry.h"
#include "pianoroll/view/ExpressionLanePainter.h"
#include "settings/ShortcutManager.h"

namespace
{
// A left press on a curve or a velocity stem of the open lane edits a note. The dialogs previewing it
// close as Cancel first (the LFO dialogs keep their own points apart and stay), so that no edit
// lands on a preview; when any closed, the press was aimed at what a preview showed and does
// nothing more. True when the press is spent so.
bool settlePreviewsUnderLanePress (PianoRollEditor& roll, const PointerEvent& e)
{
    using namespace ExpressionLane;
    const auto& lane = roll.lane;
    const auto owners = roll.noteStore.previewOwners();
    // The right button only opens the lane's menus.
    if (owners.empty() || e.isRight() || ! lane.laneExpanded || ! roll.dialogSeams.settleBesideLfo)
        return false;

    const auto view = roll.makeLaneView();
    const float top = stripTop (lane, view.height);
    const float below = top + tabBarHeight + (lane.isCurveKind() ? headerRowHeight : 0.0f);
    if (e.position.y < below)
        return false;

    int id = view.selectedNoteId;
    if (! lane.isCurveKind())
    {
        id = findLaneNoteAtX (lane, view, e.position.x);
        if (id < 0)
            id = hitTestVelocityHandle (lane, view, e.position.x, e.position.y);
    }
    if (id < 0)
        return false;

    roll.dialogSeams.settleBesideLfo ({ id });
    if (roll.noteStore.previewOwners() == owners)
        return false;
    roll.syncNotesFromModel();
    roll.repaint();
    return true;
}

// The expression lane in its slot: it paints and hit-tests in the roll's own coordinates, so the
// area the roll hands in only tells where presses are offered.
class LaneSlot final : public RollEmbeddedPanel
{
public:
    explicit LaneSlot (PianoRollEditor& owner) : roll (owner) {}

    void paint (juce::Graphics& g, juce::Rectangle<float>) override
    {
        const auto view = roll.makeLaneView();
        ExpressionLanePainter::paintExpressionLane (g, roll.lane, view);

        // The status line may start where the tab bar's controls end.
        // The status line may start where the tab bar's controls end: after the label and its
        // arrow while the lane is collapsed, after the tabs (and the velocity switches) when open.
        const auto bar = ExpressionLane::layoutTabBar (roll.lane, view.width, view.height);
        auto end = bar.arrow.getRight();
        if (roll.lane.laneExpanded)
        {
            for (const auto& tab : bar.tabs)
                end = std::max (end, tab.getRight());
            if (roll.lane.laneKind == ExpressionLaneState::velocity)
                end = std::max (end, bar.release.getRight());
        }
        roll.view.laneTabControlsEndX = end;
    }

    bool pointerDown (const PointerEvent& e, juce::Rectangle<float>) override
    {
        if (settlePreviewsUnderLanePress (roll, e))
            return true;
        auto services = roll.makeLaneServices();
        const auto result = roll.laneGestures.mouseDown (e, roll.makeLaneView(), services);
        roll.applyLaneResult (result);
        return result.handled;
    }

    void pointerDrag (const PointerEvent& e, juce::Rectangle<float>) override
    {
        auto services = roll.makeLaneServices();
        roll.applyLaneResult (roll.laneGestures.mouseDrag (e, roll.makeLaneView(), services));
    }

    void pointerUp (const PointerEvent& e, juce::Rectangle<float>) override
    {
        auto services = roll.makeLaneServices();
        roll.applyLaneResult (roll.laneGestures.mouseUp (e, roll.makeLaneView(), services));
    }

    // The open lane's resize edge reaches a few pixels above the strip.
    juce::Rectangle<float> getPressBounds (juce::Rectangle<float> area) const override
    {
        return roll.lane.laneExpanded ? area.withTop (area.getY() - 4.0f) : area;
    }

private:
    PianoRollEditor& roll;
};

// The playback bar along the top: presses that hit none of its controls go on to the roll.
class PlaybackSlot final : public RollEmbeddedPanel
{
public:
    explicit PlaybackSlot (PianoRollEditor& owner) : roll (owner) {}

    void paint (juce::Graphics& g, juce::Rectangle<float>) override
    {
        PlaybackPanel::paint (g, roll.playback, roll.makePlaybackView());
    }

    bool pointerDown (const PointerEvent& e, juce::Rectangle<float>) override
    {
        const auto action = PlaybackPanel::mouseDown (e.position, roll.playback, roll.makePlaybackView());
        roll.handlePlaybackAction (action);
        return action != PlaybackPanel::Action::none;
    }

    void pointerUp (const PointerEvent&, juce::Rectangle<float>) override
    {
        if (PlaybackPanel::mouseUp (roll.playback))
            roll.repaint();
    }

private:
    PianoRollEditor& roll;
};

// The picture overlay's "IMAGE" panel; it takes presses only inside its last painted card.
class ImageOverlaySlot final : public RollEmbeddedPanel
{
public:
    explicit ImageOverlaySlot (PianoRollEditor& owner) : roll (owner) {}

    void paint (juce::Graphics& g, juce::Rectangle<float>) override
    {
        ImageOverlay::paintPanel (g, roll.imageOverlay, roll.makeOverlayView());
    }

    bool pointerDown (const PointerEvent& e, juce::Rectangle<float>) override
    {
        bool changed = false;
        const bool taken = ImageOverlay::mouseDown (e.position, roll.imageOverlay, roll.view.totalBeats, changed);
        if (! roll.imageOverlay.overlayShown)
            roll.hitBoxes.imagePanel = {}; // "Clear Image": the panel is gone
        return taken;
    }

    void pointerDrag (const PointerEvent& e, juce::Rectangle<float>) override
    {
        ImageOverlay::mouseDrag (e.position, roll.imageOverlay, roll.view.totalBeats);
    }

    void pointerUp (const PointerEvent&, juce::Rectangle<float>) override { ImageOverlay::mouseUp (roll.imageOverlay); }

    juce::Rectangle<float> getPressBounds (juce::Rectangle<float>) const override
    {
        return roll.imageOverlay.imagePanelBounds;
    }

private:
    PianoRollEditor& roll;
};
} // namespace

void PianoRollEditor::installEmbeddedPanels()
{
    embedded.expressionLane = std::make_unique<LaneSlot> (*this);
    embedded.playbackPanel = std::make_unique<PlaybackSlot> (*this);
    embedded.imageOverlayPanel = std::make_unique<ImageOverlaySlot> (*this);
}

ExpressionLaneView PianoRollEditor::makeLaneView() const
{
    const auto geo = geometry();
    ExpressionLaneView v;
    v.width = getWidth();
    v.height = getHeight();
    v.pixelsPerBeat = geo.pixelsPerBeat();
    v.scrollBeat = view.scrollBeat;
    v.totalBeats = view.totalBeats;
    v.tripletGrid = appearance.tripletGrid;
    v.notes = viewNotes();
    v.selectedNoteId = selection.selectedNoteId;
    v.selectedNoteIds = &selection.selectedNoteIds;
    v.store = &noteStore;
    v.timelineLengthBeats = getTimelineLengthBeats();
    v.palette = PanelPalette::fromCurrentTheme();
    return v;
}

ExpressionLaneServices PianoRollEditor::makeLaneServices()
{
    juce::Component::SafePointer<PianoRollEditor> safeThis (this);
    ExpressionLaneServices laneServices { noteStore, *clock, {}, {}, {}, {} };
    laneServices.reanchorExpressionLfos = [safeThis] (int noteId)
    {
        if (safeThis != nullptr)
            safeThis->reanchorExpressionLfos (noteId);
    };
    laneServices.showExprLfoMenu = dialogSeams.showExprLfoMenu;
    laneServices.settleCurvePoints = [safeThis] (int noteId, ExpressionKind kind, const std::set<int>& indices)
    {
        return safeThis != nullptr ? settlePreviewsOfLanePoints (safeThis->noteStore, safeThis->dialogSeams, noteId, kind, indices)
                                   : std::set<int> {};
    };
    if (auto open = dialogSeams.showExpressionLfoDialog)
        laneServices.showExpressionLfoDialog = [open] (int noteId, ExpressionKind kind, int fromPoint, int toPoint)
        {
            open (noteId, (int) kind + 1, fromPoint, toPoint);
        };
    return laneServices;
}

void PianoRollEditor::applyLaneResult (const LaneGestureResult& result)
{
    if (result.notesChanged)
        syncNotesFromModel();
    if (result.handled || result.repaint || result.notesChanged)
        setMouseCursor (result.resizeCursor ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
    if (result.menu.has_value())
        showLaneMenu (*result.menu);
    if (result.repaint || result.notesChanged)
        repaint();
}

void PianoRollEditor::showLaneMenu (const LaneMenu& menu)
{
    juce::Component::SafePointer<PianoRollEditor> safeThis (this);
    presentMenu (menu.rows, menu.position, [safeThis] (int chosen)
    {
        if (safeThis == nullptr)
            return;
        auto laneServices = safeThis->makeLaneServices();
        safeThis->applyLaneResult (safeThis->laneGestures.menuChosen (chosen, laneServices));
    });
}

PlaybackPanelView PianoRollEditor::makePlaybackView() const
{
    PlaybackPanelView v;
    v.width = getWidth();
    v.outputEnabledSwitch = link != nullptr ? link->getOutputSwitch() : nullptr;
    v.palette = PanelPalette::fromCurrentTheme();
    return v;
}

void PianoRollEditor::handlePlaybackAction (PlaybackPanel::Action action)
{
    using Action = PlaybackPanel::Action;
    if (action == Action::none)
        return;

    // The prompts and the tools menu are the header's own, shared with the mouse handling.
    if (action == Action::startBarPrompt)
        promptStartBar();
    else if (action == Action::loopCountPrompt)
        promptLoopCount();
    else if (action == Action::toolsMenu)
        openToolsMenu (playback.gridMenuButtonBounds.getBottomLeft());
    repaint();
}

ImageOverlayView PianoRollEditor::makeOverlayView() const
{
    const auto geo = geometry();
    ImageOverlayView v;
    v.width = getWidth();
    v.height = getHeight();
    v.laneStripHeight = geo.laneStripHeight;
    v.scanPanelBounds = hitBoxes.scanPanel;
    v.totalBeats = view.totalBeats;
    v.pixelsPerBeat = geo.pixelsPerBeat();
    v.scrollBeat = view.scrollBeat;
    v.rowHeight = geo.rowHeight();
    v.scrollRow = view.scrollRow;
    v.horizontalZoom = view.horizontalZoom;
    v.verticalZoom = view.verticalZoom;
    v.palette = PanelPalette::fromCurrentTheme();
    return v;
}

bool PianoRollEditor::importOverlayPicture (const juce::File& file)
{
    if (! ImageOverlay::loadFile (imageOverlay, file, view.scrollBeat, view.horizontalZoom, view.verticalZoom))
        return false;
    repaint();
    return true;
}
