#pragma once

#include <functional>

// Runs `work` on the message thread in a later round of the event loop than the one now
// running. The framework's loop calls, each round, the callbacks it collected as the round began;
// a callback that frees an object whose own callback was collected for the same round (the
// event loop a hosted VST3 plug-in's editors share goes with the last instance) leaves that one
// to run on freed memory. Work that frees such an object goes to a later round. Any thread;
// without the framework's own event loop, it goes with a posted message. The framework may end
// and start again while the module stays loaded (a host releasing and asking again for the
// plug-in's factory): work asked for after that runs in the new loop's later rounds.
void callInLaterEventRound (std::function<void()> work);
