#pragma once

// Many test programs share one X display, and each of them asks the server about windows it did
// not create: the framework looks up the window that has the keyboard focus and walks its parents
// (XQueryTree), a hosted plug-in's window lives on a connection of its own, and any of them may be
// gone by the time the question reaches the server. Outside a standalone program the framework
// installs no X error handler of its own, so Xlib's default one would end the test program over
// a window another program has just closed.
//
// The filter, installed once before anything speaks to the X server, drops BadWindow and
// BadDrawable errors about a window that the connection which received the error did not create
// (another program's, or another connection's in this process), and passes every other error to
// the handler that was in force before: Xlib's default still ends the program over a bad request
// about a window of its own.
namespace foreign_window_errors
{
// Installs the filter as the process's X error handler; does nothing when no X library can be
// loaded. Calling it again does nothing.
void install();

// How many errors the filter has dropped so far.
int ignoredCount();
} // namespace foreign_window_errors
