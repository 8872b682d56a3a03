/*
 * Opens the ramp dialog on the selection and hands its work to PreviewInPlace, which needs a
 * function from kept notes to ramped ones. ramps() builds that function anew from the dialog's
 * settings and seed for each preview, rebase and Apply. The settings of an Apply stay in the roll
 * for applyQuickRamp, which works without a dialog.
 */
#include "transforms/RampTransform.h"

#include "engine/Curves.h"
#include "generators/RampDialog.h"
#include "transforms/PreviewInPlace.h"
#include "transforms/Ramp.h"

#include <map>

RampTransform::RampTransform (PianoRollEditor& rollToUse) : protocol (rollToUse), roll (rollToUse)
{
}

RampDialog* RampTransform::dialog() const
{
    return protocol.dialogAs<RampDialog>();
}

RampSettings RampTransform::settingsOf (const RampDialog& d) const
{
    RampSettings s;
    s.depth = d.depthSlider.getValue();
    s.time = d.rampTime;
    s.extendMidi = d.extendMidi;
    s.atEnd = d.atEnd;
    s.randomDepth = d.randomDepth;
    s.shape = d.shapeCanvas.points;
    return s;
}

void RampTransform::showRampDialog()
{
    if (! PreviewInPlace::begin (protocol))
        return;

    // begin() returned true, so at least one note was gathered and front() is valid.
    const auto& first = protocol.session.sources.front();
    auto d = std::make_unique<RampDialog>();
    d->noteLength = first.lengthBeats;
    d->basePitch = first.pitchPoints.empty() ? 0.0 : evaluatePitchCurve (first.pitchPoints, 0.0);
    d->rampTime = std::min (d->rampTime, d->noteLength);
    d->updateTimeLabel();
    if (roll.link != nullptr)
    {
        d->bpm = roll.link->getBpm();
        d->updateTimeLabel();
    }
    d->onPreview = protocol.onPreview ([this] (std::vector<PitchPoint>) { preview(); });
    d->onApply = protocol.onApply ([this] { apply(); });
    d->onCancel = protocol.whileOpen ([this] { cancel(); });

    const int w = roll.getWidth(), h = roll.getHeight();
    protocol.show (std::move (d), { std::max (10, w - 500), std::max (30, h - 545), 480, 475 }, [this] { cancel(); },
                   [this]
                   {
                       // The dialog is looked up when the call comes rather than captured, so its
                       // settings are the present ones and nothing happens without a dialog.
                       if (const auto* shown = dialog())
                           PreviewInPlace::rebased (protocol, ramps (settingsOf (*shown), shown->seed));
                   });
}

PreviewInPlace::Results RampTransform::ramps (const RampSettings& settings, int seed) const
{
    // Random depth keys each note by its place among the notes the dialog was opened on.
    std::map<int, uint32_t> places;
    const auto& sources = protocol.session.sources;
    // Opened on notes 12, 15 and 20, these get places 0, 1 and 2; if 15 is deleted later, 20 still
    // has place 2 and keeps its depth.
    for (size_t k = 0; k < sources.size(); ++k)
        places.emplace (sources[k].id, (uint32_t) k);
    // Captured by value, so the function stays usable after ramps() returns. at() throws for an id
    // that is not among the sources, so the kept notes must come from them.
    const auto ramp = [places, settings, seed] (const NoteList& kept)
    {
        return rampedNotes (kept, [&places] (int id) { return places.at (id); }, settings, seed);
    };
    return { ramp, rampChangeKind };
}

void RampTransform::preview()
{
    const auto* d = dialog();
    if (d == nullptr || protocol.session.sources.empty())
        return;
    PreviewInPlace::preview (protocol, ramps (settingsOf (*d), d->seed));
}

void RampTransform::apply()
{
    const auto* d = dialog();
    if (d == nullptr)
        return;
    roll.rampSettings = settingsOf (*d);
    // The seed is read while the arguments are built, before the call closes the dialog that holds
    // it.
    PreviewInPlace::apply (protocol, ramps (roll.rampSettings, d->seed));
}

void RampTransform::cancel()
{
    PreviewInPlace::cancel (protocol);
}

void RampTransform::applyQuickRamp()
{
    if (roll.selection.selectedNoteIds.empty())
        return;
    // The ramp rewrites each curve from what it holds: from the document, never from a preview.
    protocol.settlePreviewsOf (roll.selection.selectedNoteIds);
    roll.syncNotesFromModel();
    ::applyQuickRamp (protocol.store(), protocol.store().getNotes(), roll.selection.selectedNoteIds, roll.rampSettings);
    protocol.refresh();
}
