#include "tests/transforms/TransformsTestSupport.h"

#include "generators/WaveformShapes.h"
#include "pianoroll/view/ExpressionLaneGeometry.h"
#include "tests/support/SelectedPoints.h"

#include <functional>

// Every key and menu row of the arpeggio, the LFOs, unison, chop and the rhythm gate, and the
// tools popup's scale highlight and computer keyboard, on a roll built as the program builds it:
// after each, a dialog is open over the roll or the store changed. No entry point is inert.
namespace
{
using namespace transformtest;

// A bent note at beats 1..3 on row 60 (points at 0, 0.5 and 1, all at 0) with a pitch LFO region
// over its first half, a flat pressure curve of three points with an LFO region over it, and a
// plain chord at beat 8; the bent note selected and focused, the lane open on pressure.
struct Scene : TransformWorld
{
    Scene()
    {
        auto n = makeNote (60, 1.0, 2.0);
        n.pitchPoints = { pt (0.0, 0.0), pt (0.5, 0.0), pt (1.0, 0.0) };
        n.pressurePoints = { pt (0.0, 0.5), pt (0.5, 0.5), pt (1.0, 0.5) };
        PitchLfoRegion pitchRegion;
        pitchRegion.t1 = 0.5;
        pitchRegion.shapePoints = makeSineShape();
        pitchRegion.depth = 0.0; // flat: the note's body stays on its row
        n.pitchLfos = { pitchRegion };
        ExprLfoRegion pressureRegion;
        pressureRegion.t0 = 0.5;
        pressureRegion.t1 = 1.0;
        pressureRegion.anchorIndex0 = 1;
        pressureRegion.anchorIndex1 = 2;
        n.exprLfos = { pressureRegion };
        bentId = add (n);
        for (const int pitch : { 64, 67, 71 })
            chord.insert (add (makeNote (pitch, 8.0, 2.0)));
        select ({ bentId });
        roll->lane.laneExpanded = true;
        roll->lane.laneKind = ExpressionLaneState::pressure;
        roll->lastLfoSettings.shapePoints = makeSineShape();
    }

    juce::Point<float> lanePlace (double t, double v) const
    {
        const auto view = roll->makeLaneView();
        const auto content = ExpressionLane::contentBounds (roll->lane, roll->getWidth(), roll->getHeight());
        return ExpressionLane::pointCentre (ExpressionLane::noteSpan (view, *store.findNote (bentId)), pt (t, v), content);
    }

    // The note's menu of a press on its body away from its points, inside the pitch region.
    bool noteMenu (int item)
    {
        rightClick (spot (1.4, 60));
        return choose (item);
    }

    bool chordMenu (int item)
    {
        select (chord);
        rightClick (spot (9.0, 67));
        return choose (item);
    }

    bool toolsMenu (int item)
    {
        roll->openToolsMenu ({ 20.0f, 20.0f });
        return choose (item);
    }

    void chopTheNote()
    {
        auto n = *store.findNote (bentId);
        n.chopEnabled = true;
        n.chop.slicePositions = { 0.0, 0.5, 1.0 };
        store.updateNote (bentId, n);
        roll->syncNotesFromModel();
    }

    int bentId = -1;
    std::set<int> chord;
};

struct EntryPoint
{
    const char* name;
    std::function<bool (Scene&)> run; // false when the entry point was not offered
};

const std::vector<EntryPoint>& entryPoints()
{
    using Mods = juce::ModifierKeys;
    static const std::vector<EntryPoint> rows {
        { "key L opens the LFO", [] (Scene& s) { return s.key ('l'); } },
        { "key Ctrl+L opens the LFO", [] (Scene& s) { return s.key ('l', Mods::ctrlModifier); } },
        { "key L with an LFO kept applies it", [] (Scene& s)
          {
              s.roll->lfoSettingsSaved = true;
              s.select (s.chord);
              return s.key ('l');
          } },
        { "key K opens the chop", [] (Scene& s) { return s.key ('k'); } },
        { "key K with settings kept chops", [] (Scene& s) { s.roll->chopSettingsSaved = true; return s.key ('k'); } },
        { "key Ctrl+K opens the chop", [] (Scene& s) { return s.key ('k', Mods::ctrlModifier); } },
        { "key U opens the unison", [] (Scene& s) { return s.key ('u'); } },
        { "note menu Arpeggiate", [] (Scene& s) { return s.noteMenu (NoteMenuItem::arpeggiate); } },
        { "note menu LFO", [] (Scene& s) { return s.noteMenu (NoteMenuItem::lfo); } },
        { "note menu Edit LFO", [] (Scene& s) { return s.noteMenu (NoteMenuItem::editLfo); } },
        { "note menu Bake LFO", [] (Scene& s) { return s.noteMenu (NoteMenuItem::bakeLfo); } },
        { "note menu Delete LFO", [] (Scene& s) { return s.noteMenu (NoteMenuItem::deleteLfo); } },
        { "note menu Detuned Unison", [] (Scene& s) { return s.noteMenu (NoteMenuItem::unison); } },
        { "note menu Chop", [] (Scene& s) { return s.noteMenu (NoteMenuItem::chop); } },
        { "note menu Edit Chop", [] (Scene& s) { s.chopTheNote(); return s.noteMenu (NoteMenuItem::editChop); } },
        { "note menu Bake Chop", [] (Scene& s) { s.chopTheNote(); return s.noteMenu (NoteMenuItem::bakeChop); } },
        { "note menu Delete Chop", [] (Scene& s) { s.chopTheNote(); return s.noteMenu (NoteMenuItem::deleteChop); } },
        { "multi-note menu Arpeggiate", [] (Scene& s) { return s.chordMenu (MultiNoteMenuItem::arpeggiate); } },
        { "multi-note menu Detuned Unison", [] (Scene& s) { return s.chordMenu (MultiNoteMenuItem::unison); } },
        { "multi-note menu Chop", [] (Scene& s) { return s.chordMenu (MultiNoteMenuItem::chop); } },
        { "point menu Add LFO", [] (Scene& s)
          {
              selectPitchPoints (s.roll->selection, s.roll->noteStore, { { s.bentId, 1 }, { s.bentId, 2 } });
              s.rightClick (spot (2.0, 60));
              return s.choose (PointMenuItem::addLfo);
          } },
        { "lane point menu Add LFO", [] (Scene& s)
          {
              selectLanePoints (s.roll->lane, s.roll->noteStore, s.bentId, { 0, 1 });
              s.rightClick (s.lanePlace (0.0, 0.5));
              return s.choose (4);
          } },
        { "lane segment menu Add LFO", [] (Scene& s) { s.rightClick (s.lanePlace (0.25, 0.9)); return s.choose (1); } },
        { "lane region menu Edit LFO", [] (Scene& s) { s.rightClick (s.lanePlace (0.75, 0.5)); return s.choose (1); } },
        { "lane region menu Bake LFO", [] (Scene& s) { s.rightClick (s.lanePlace (0.75, 0.5)); return s.choose (2); } },
        { "lane region menu Delete LFO", [] (Scene& s) { s.rightClick (s.lanePlace (0.75, 0.5)); return s.choose (3); } },
        { "tools LFO", [] (Scene& s) { return s.toolsMenu (ToolsMenuItem::lfo); } },
        { "tools Chop", [] (Scene& s) { return s.toolsMenu (ToolsMenuItem::chop); } },
        { "tools Detuned Unison", [] (Scene& s) { return s.toolsMenu (ToolsMenuItem::unison); } },
        { "tools Rhythm Gate", [] (Scene& s) { return s.toolsMenu (ToolsMenuItem::rhythmGate); } },
        { "tools Scale Highlight", [] (Scene& s) { return s.toolsMenu (ToolsMenuItem::scaleHighlight); } },
        { "tools Computer Keyboard", [] (Scene& s) { return s.toolsMenu (ToolsMenuItem::computerKeyboard); } },
    };
    return rows;
}

TEST (TransformEntryPoints, EveryKeyAndMenuRowOpensADialogOrChangesTheNotes)
{
    for (const auto& row : entryPoints())
    {
        SCOPED_TRACE (row.name);
        Scene scene;
        const auto before = scene.store.changeCount();
        const bool offered = row.run (scene);
        juce::String shown;
        for (const auto& menu : scene.menus)
            for (const auto& menuRow : menu.model)
                shown << menuRow.id << " " << menuRow.text << (menuRow.enabled ? "" : " (off)") << "\n";
        ASSERT_TRUE (offered) << "the row is offered; menus shown:\n" << shown;
        drainMessages();
        const bool dialogShown = ! scene.shownDialogs().empty();
        const bool notesChanged = scene.store.changeCount() != before;
        EXPECT_TRUE (dialogShown || notesChanged);
    }
}
} // namespace
