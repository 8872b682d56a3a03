/*
 * Joins the strum dialog to the shared preview steps of PreviewInPlace. Preview, apply and the
 * rebase callback each read the dialog's settings afresh and pass on a strum function made from
 * them, so all three share one calculation. The quick strum goes past the dialog and writes
 * straight to the store with the settings the roll holds.
 */
#include "transforms/StrumTransform.h"

#include "generators/StrumDialog.h"
#include "transforms/PreviewInPlace.h"
#include "transforms/Strum.h"

StrumTransform::StrumTransform (PianoRollEditor& rollToUse) : protocol (rollToUse), roll (rollToUse)
{
}

StrumDialog* StrumTransform::dialog() const
{
    return protocol.dialogAs<StrumDialog>();
}

StrumSettings StrumTransform::settingsOf (const StrumDialog& d) const
{
    StrumSettings s;
    s.amount = d.amount;
    s.direction = d.direction == strumUp || d.direction == strumDown ? d.direction : strumRandom;
    s.keepEnds = d.endMode == strumMaintain;
    s.curve = d.timingCanvas.points;
    s.seed = d.seed;
    return s;
}

void StrumTransform::showStrumDialog()
{
    // When the preview cannot begin, no dialog is made.
    if (! PreviewInPlace::begin (protocol))
        return;

    auto d = std::make_unique<StrumDialog>();
    // Without a link the dialog keeps the tempo it was built with. The label is updated after the
    // tempo is set, since it would otherwise still show the earlier one.
    if (roll.link != nullptr)
    {
        d->bpm = roll.link->getBpm();
        d->updateAmountLabel();
    }
    d->onPreview = protocol.onPreview ([this] { preview(); });
    d->onApply = protocol.onApply ([this] { apply(); });
    d->onCancel = protocol.whileOpen ([this] { cancel(); });

    const int w = roll.getWidth(), h = roll.getHeight();
    protocol.show (std::move (d), { std::max (10, w - 500), std::max (30, h - 470), 480, 400 }, [this] { cancel(); },
                   [this]
                   {
                       // Reads the settings as the dialog shows them now, so changes made since
                       // opening carry over to the strum on the new base.
                       if (const auto* shown = dialog())
                           PreviewInPlace::rebased (protocol, strums (settingsOf (*shown)));
                   });
}

// Returns the strum as a function of the notes it will be given, together with the matching kind
// of curve change. The settings are captured by value, so the function does not depend on the
// dialog or on later changes to the roll's settings.
PreviewInPlace::Results StrumTransform::strums (const StrumSettings& settings)
{
    const auto strum = [settings] (const NoteList& kept)
    {
        // All the notes handed in are strummed, whatever is selected by then. If fewer than two
        // are left, the result is empty.
        std::set<int> ids;
        for (const auto& n : kept)
            ids.insert (n.id);
        return strummedNotes (kept, ids, settings);
    };
    return { strum, strumChangeKind (settings) };
}

void StrumTransform::preview()
{
    const auto* d = dialog();
    if (d == nullptr || protocol.session.sources.empty())
        return;
    PreviewInPlace::preview (protocol, strums (settingsOf (*d)));
}

void StrumTransform::apply()
{
    const auto* d = dialog();
    if (d == nullptr)
        return;
    // The settings are copied out of the dialog first, and the strum then uses that copy. What
    // Apply writes and what a later quick strum starts from are therefore the same values.
    roll.strumSettings = settingsOf (*d);
    roll.strumSettingsStored = true;
    PreviewInPlace::apply (protocol, strums (roll.strumSettings));
}

void StrumTransform::cancel()
{
    PreviewInPlace::cancel (protocol);
}

void StrumTransform::applyQuickStrum()
{
    if (roll.selection.selectedNoteIds.empty())
        return;
    // The strum moves the notes from where the document keeps them, never from a preview.
    protocol.settlePreviewsOf (roll.selection.selectedNoteIds);
    roll.syncNotesFromModel();
    // Only a random strum draws a seed. The one the last Apply stored is replaced, so repeated
    // quick strums spread the notes differently.
    if (roll.strumSettings.direction == strumRandom)
        roll.strumSettings.seed = juce::Random::getSystemRandom().nextInt();
    ::applyQuickStrum (protocol.store(), protocol.store().getNotes(), roll.selection.selectedNoteIds, roll.strumSettings);
    protocol.refresh();
}
