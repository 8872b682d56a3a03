#pragma once

// Gives every processor made from now on its sound engines, its editor window and its usage
// heartbeat. Both deliverables call it before they make a processor; so do the test,
// benchmark and fuzz programs.
void installKestreluneParts();
