#pragma once

// Hands the memory the C library keeps free inside its heap back to the system: after a whole
// document was read, the parser's and the old document's blocks lie freed between the new notes,
// and the heap would otherwise hold them (tens of megabytes for a large document) for the rest of
// the process's life. Costs a walk of the heap: call it on the message thread, after a restore,
// never on the audio thread. Does nothing where the C library offers no such call.
void returnFreedMemoryToSystem() noexcept;
