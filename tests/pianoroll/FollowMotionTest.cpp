/*
 * Runs applyFollowMotion on small hand-made views and checks the scroll position it leaves behind.
 * The function changes the view in place, from the follow mode, the transport, the notes and a
 * trio of motion values. A table covers the modes with shake switched off, and a second test
 * covers the shake offsets added on top.
 */
#include "pianoroll/view/FollowMotion.h"

#include "tests/support/Points.h"

#include <gtest/gtest.h>

namespace
{
struct FollowCase
{
    // Printed when a row fails, as the loop gives no other hint which case it was.
    const char* what;
    int mode;
    bool playing;
    double position;
    float zoomX;
    float scrollBeat, scrollRow;
    PointList cameraPath;
    // -1 where no note is followed; the last row uses 9, which matches no note, so its scrollRow
    // must stay put.
    int followedId;
    float smoothing;
    float expectedBeat, expectedRow;
};

TEST (FollowMotion, MovesTheViewAsEachModeSays)
{
    NoteList notes { makeNote (60, 4.0, 4.0) };
    notes[0].id = 5;
    // Note 60 centred: 127 - 60 - 25 / 2 = 54.5 rows hidden above.
    const float noteTarget = 54.5f;

    // At zoom 2 the view shows 32 beats, so following puts the left edge at position - 16:
    // position 6 gives -10. Following may scroll below 0, while the off and stopped cases are
    // clamped to 0. A camera value is added to row 55, so 6 gives 61, and 90 is cut to 128 - 25 =
    // 103. With smoothing 1 the row moves 2 % of the way, from 10 to 10.89.
    const FollowCase cases[] = {
        { "off: clamped into the timeline", 0, true, 10.0, 2.0f, -5.0f, 40.0f, {}, -1, 0.5f, 0.0f, 40.0f },
        { "off: clamped at the right", 0, false, 10.0, 2.0f, 50.0f, 40.0f, {}, -1, 0.5f, 32.0f, 40.0f },
        { "stopped: only clamped", 1, false, 10.0, 2.0f, -8.0f, 40.0f, {}, -1, 0.5f, 0.0f, 40.0f },
        { "playhead at 0 with 16 beats shown", 1, true, 0.0, 4.0f, 3.0f, 40.0f, {}, -1, 0.5f, -8.0f, 40.0f },
        { "camera value 0 is row 55", 2, true, 8.0, 2.0f, 0.0f, 10.0f, { pt (0.0, 0.0), pt (16.0, 0.0) }, -1, 0.5f, -8.0f, 55.0f },
        { "camera before its first point", 2, true, 1.0, 2.0f, 0.0f, 10.0f, { pt (4.0, 6.0), pt (16.0, -2.0) }, -1, 0.5f, -15.0f, 61.0f },
        { "camera clamped to the visible rows", 2, true, 20.0, 2.0f, 0.0f, 10.0f, { pt (4.0, 6.0), pt (16.0, 90.0) }, -1, 0.5f, 4.0f, 103.0f },
        { "camera with one point stays", 2, true, 8.0, 2.0f, 0.0f, 10.0f, { pt (4.0, 6.0) }, -1, 0.5f, -8.0f, 10.0f },
        { "note, smoothing 0 jumps", 3, true, 6.0, 2.0f, 0.0f, 10.0f, {}, 5, 0.0f, -10.0f, noteTarget },
        { "note, smoothing 1 moves 2 %", 3, true, 6.0, 2.0f, 0.0f, 10.0f, {}, 5, 1.0f, -10.0f, 10.0f + 0.02f * (noteTarget - 10.0f) },
        { "note out of its range", 3, true, 10.0, 2.0f, 0.0f, 10.0f, {}, 5, 0.0f, -6.0f, 10.0f },
        { "note gone", 3, true, 6.0, 2.0f, 0.0f, 10.0f, {}, 9, 0.0f, -10.0f, 10.0f },
    };

    for (const auto& c : cases)
    {
        // A fresh view for each row, since the result depends on the scroll it starts from.
        RollView view;
        view.followMode = c.mode;
        view.horizontalZoom = c.zoomX;
        view.scrollBeat = c.scrollBeat;
        view.scrollRow = c.scrollRow;
        view.cameraPath = c.cameraPath;
        view.followedNoteId = c.followedId;
        RollTransport transport;
        transport.isPlaying = c.playing;
        transport.playPosition = c.position;

        // The middle value is the shake amount. At 0 the time of 12.3 must have no effect.
        applyFollowMotion (view, transport, notes, { c.smoothing, 0.0f, 12.3 });
        EXPECT_FLOAT_EQ (view.scrollBeat, c.expectedBeat) << c.what;
        EXPECT_NEAR (view.scrollRow, c.expectedRow, 1.0e-4f) << c.what;
    }
}

TEST (FollowMotion, ShakeAddsItsOffsetsOnlyWhenSet)
{
    RollView view;
    view.followMode = 1;
    RollTransport transport;
    transport.isPlaying = true;
    transport.playPosition = 20.0;

    applyFollowMotion (view, transport, NoteList {}, { 0.5f, 0.8f, 3.0 });
    const auto [rows, beats] = cameraShakeAt (0.8f, 3.0);
    // Guards the next check, which would prove nothing if the offset happened to be zero.
    EXPECT_NE (rows, 0.0f);
    EXPECT_FLOAT_EQ (view.scrollRow, 55.0f + rows) << "playhead mode adds to the row it had";
    EXPECT_FLOAT_EQ (view.scrollBeat, 20.0f - 16.0f + beats);

    const auto [noRows, noBeats] = cameraShakeAt (0.0f, 3.0);
    EXPECT_EQ (noRows, 0.0f);
    EXPECT_EQ (noBeats, 0.0f);
}
} // namespace
