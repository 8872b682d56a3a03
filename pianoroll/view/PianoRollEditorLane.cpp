#include "pianoroll/view/PianoRollEditor.h"

#include "engine/CurveSplice.h"
#include "pianoroll/interaction/NoteActions.h"
#include "pianoroll/interaction/NoteMenus.h"
#include "pianoroll/interaction/PitchText.h"
#include "pianoroll/interaction/PromptWindows.h"
#include "pianoroll/view/ExpressionLaneGeometry.h"
#include "pianoroll/view/ExpressionLanePainter.h"
#include "settings/ShortcutManager.h"

namespace
{
// Whether the press touches what an LFO dialog's preview laid into the lane's curve: one of its
// own points (or the group the pressed point is dragged with), or a new point put in among them.
bool touchesLfoPreview (const PianoRollEditor& roll, const LanePressIntent& intent)
{
    using Action = LanePressIntent::Action;
    const auto& lane = roll.lane;
    if (! lane.isCurveKind())
        return false;
    const auto own = lfoPreviewPointsIn (roll.noteStore, intent.noteId, ExpressionLaneState::expressionKindOf (lane.laneKind));
    if (own.empty())
        return false;
    if (intent.action == Action::newPoint)
    {
        const auto note = roll.noteStore.findNote (intent.noteId);
        if (note == nullptr)
            return false;
        const auto& curve = note->expressionPoints (ExpressionLaneState::expressionKindOf (lane.laneKind));
        return curve[(size_t) *own.begin()].time <= intent.time && intent.time <= curve[(size_t) *own.rbegin()].time;
    }
    auto pressed = std::set<int> { intent.point };
    if (intent.action == Action::dragPoint && lane.selectedLanePointsNoteId == intent.noteId)
        if (const auto note = roll.noteStore.findNote (intent.noteId))
            if (const auto selected = selectedCurvePoints (note->expressionPoints (ExpressionLaneState::expressionKindOf (lane.laneKind)),
                                                           lane.selectedLanePointKeys);
                selected.count (intent.point) != 0)
                pressed = selected;
    return std::any_of (pressed.begin(), pressed.end(), [&own] (int i) { return own.count (i) != 0; });
}

// What the lane shows of a note: where it lies and the curve (or the stem) of the lane's kind.
bool laneShowsTheSame (const ExpressionLaneState& lane, const SharedNote& before, const SharedNote& after)
{
    if (before == nullptr || after == nullptr)
        return before == after;
    if (before->startBeat != after->startBeat || before->lengthBeats != after->lengthBeats)
        return false;
    if (! lane.isCurveKind())
        return ExpressionLane::laneVelocityOf (lane, *before) == ExpressionLane::laneVelocityOf (lane, *after);
    const auto kind = ExpressionLaneState::expressionKindOf (lane.laneKind);
    return sameCurveWithinRounding (before->expressionPoints (kind), after->expressionPoints (kind));
}

// A press on the open lane that edits a note (a point, a handle, a new point, a velocity stroke;
// either button) or selects its points (a box) settles the previews over the note first, so that
// no edit lands on a preview: the dialogs previewing it close as Cancel, newest first; an LFO
// dialog keeps its own points apart and stays, unless the press touches them. When that changed
// what the lane showed of the note, the press was aimed at a preview and does nothing more; a box
// goes on over what the lane shows now. A press that opens a menu settles nothing: its row does.
// True when the press is spent.
bool settlePreviewsUnderLanePress (PianoRollEditor& roll, const PointerEvent& e)
{
    const auto owners = roll.noteStore.previewOwners();
    if (owners.empty() || ! roll.dialogSeams.settleBesideLfo || ! roll.dialogSeams.settlePreviewsOf)
        return false;

    const auto intent = roll.laneGestures.pressIntent (e, roll.makeLaneView());
    const bool box = intent.action == LanePressIntent::Action::marquee;
    if (intent.noteId < 0 || ! (intent.edits() || box))
        return false;

    const auto shown = roll.noteStore.findNote (intent.noteId);
    if (touchesLfoPreview (roll, intent))
        roll.dialogSeams.settlePreviewsOf ({ intent.noteId }, nullptr);
    else
        roll.dialogSeams.settleBesideLfo ({ intent.noteId });
    if (roll.noteStore.previewOwners() == owners)
        return false;
    roll.syncNotesFromModel();
    roll.repaint();
    return ! box && ! laneShowsTheSame (roll.lane, shown, roll.noteStore.findNote (intent.noteId));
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
    ExpressionLaneServices laneServices { noteStore, *clock, {}, {}, {} };
    laneServices.showExprLfoMenu = dialogSeams.showExprLfoMenu;
    laneServices.settleCurvePoints = [safeThis] (int noteId, ExpressionKind kind, const std::set<uint32_t>& keys)
    {
        return safeThis != nullptr ? settlePreviewsOfLanePoints (safeThis->noteStore, safeThis->dialogSeams, noteId, kind, keys)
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
