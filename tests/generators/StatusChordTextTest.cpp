#include "support/Points.h"
#include "tests/editor/EditorTestSupport.h"

namespace
{
using StatusChordText = editor_test::EditorFixture;

// The editor's status line names the chord under the playhead and the likely keys.
TEST_F (StatusChordText, EditorDescribesTheChordAtABeat)
{
    ASSERT_TRUE (editor->chordDescriber != nullptr);
    const NoteList notes { makeNote (57, 0, 4), makeNote (60, 0, 4), makeNote (64, 0, 4), makeNote (67, 0, 4) };
    EXPECT_TRUE (editor->chordDescriber (notes, 1.0).startsWith ("Chord: Amin7  |  Key: "));
    EXPECT_TRUE (editor->chordDescriber ({}, 1.0).isEmpty());
}
} // namespace
