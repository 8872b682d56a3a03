#include "pianoroll/view/FollowMotion.h"

#include "pianoroll/view/PianoRollGeometry.h"

#include <algorithm>
#include <cmath>

std::pair<float, float> cameraShakeAt (float a, double t) noexcept
{
    const double k = 6.2832;
    const double rows = a * 1.5 * (0.3 * std::sin (k * 1.41 * t + 2.3) + 0.5 * std::sin (k * 0.37 * t + 1.7)
                                   + 0.2 * std::sin (k * 4.13 * t + 0.9));
    const double beats = a * 0.8 * (0.5 * std::sin (k * 0.31 * t) + 0.3 * std::sin (k * 1.17 * t)
                                    + 0.2 * std::sin (k * 3.73 * t));
    return { (float) rows, (float) beats };
}

void applyFollowMotion (RollView& view, const RollTransport& transport, NoteSequence notes,
                        const FollowSettings& settings)
{
    const float visibleBeats = (float) view.totalBeats / view.horizontalZoom;
    const float maxScroll = std::max (0.0f, (float) view.totalBeats - visibleBeats);

    if (view.followMode == 0 || ! transport.isPlaying)
    {
        view.scrollBeat = juce::jlimit (0.0f, maxScroll, view.scrollBeat);
        view.shakeRows = 0.0f; // the view stays where the last shake left it
        return;
    }

    // The follow steps below leave the row alone in playhead mode (and without a path or a
    // followed note in range): the last paint's shake comes off first, so the view sways about
    // its row instead of drifting away with every paint.
    view.scrollRow -= view.shakeRows;
    view.shakeRows = 0.0f;

    const double position = transport.playPosition;
    const float visibleRows = 128.0f / view.verticalZoom;
    const float maxRow = std::max (0.0f, 128.0f - visibleRows);

    // Early in a piece the view shows beats before 0: the playhead stays centred.
    view.scrollBeat = (float) position - visibleBeats * 0.5f;

    if (view.followMode == 2 && view.cameraPath.size() >= 2)
    {
        const auto f = (float) cameraPathValueAt (view.cameraPath, position);
        view.scrollRow = juce::jlimit (0.0f, maxRow, f + 55.0f);
    }
    else if (view.followMode == 3 && view.followedNoteId >= 0)
    {
        for (const auto& note : notes)
        {
            if (note.id != view.followedNoteId)
                continue;
            if (position >= note.startBeat - 1.0 && position <= note.startBeat + note.lengthBeats + 1.0)
            {
                const double pitch = note.noteNumber + note.pitchOffsetAtBeat (position);
                const float target = juce::jlimit (0.0f, maxRow, (float) (127.0 - pitch) - visibleRows * 0.5f);
                const float s = juce::jlimit (0.0f, 1.0f, settings.smoothing);
                view.scrollRow += (1.0f - s * 0.98f) * (target - view.scrollRow);
            }
            break;
        }
    }

    if (settings.shakeAmount > 0.0f)
    {
        const auto [rows, beats] = cameraShakeAt (settings.shakeAmount, settings.nowSeconds);
        view.scrollRow += rows;
        view.shakeRows = rows;
        view.scrollBeat += beats;
    }
}
