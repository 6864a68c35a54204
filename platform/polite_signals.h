// The signals that ask a program to end rather than kill it: SIGTERM (a
// shutdown, a logout, `kill`), SIGHUP (its terminal closed) and SIGINT
// (Ctrl+C in that terminal). Each is turned into a call on the program's own
// thread, from its event loop, where anything may be done before the end.
#pragma once

#include <functional>

namespace q32 {

// From now on these signals call `handle` with the signal's number, once,
// from the event loop of the thread that called this (the GUI thread). The
// signal's own default (the end of the process) is put back first, so that
// a second one while `handle` runs still ends it. False when the signals
// cannot be caught.
bool catchPoliteSignals(std::function<void(int)> handle);

} // namespace q32
