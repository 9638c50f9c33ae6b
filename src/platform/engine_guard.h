#pragma once

#include <QtGlobal>

namespace kestrune::engine_guard {

// Engines run in process groups of their own, so that stopping one reaches
// the FFmpeg it started; for the same reason nothing ends them when the
// program dies. The guard makes sure they do:
// - when the display goes away, Qt's X11 plugin ends the process with
//   exit(), before any window is destroyed: every engine group still noted
//   gets SIGTERM first (and so at any other exit() with engines running);
// - a small shell started at start-up reads the program's notes from a
//   socket. When the program ends in any way, SIGKILL and crashes included,
//   the socket closes and the guard ends every group the program had noted,
//   then itself.
//
// Call start() at the beginning of main(). The shell is started on a thread
// of its own, so the start does not wait for it; notes made meanwhile wait
// for it in the socket. Without start() (as in most tests) the notes still
// serve the exit() case.
void start();

// Thread-safe and never blocking: an engine became the leader of a process
// group of its own, or ended.
void engine_started(qint64 group);
void engine_ended(qint64 group);

// Sends SIGTERM to every engine group still noted. Safe in a signal handler.
void terminate_all();

// Process id of the guard process, 0 when none runs; waits for the shell to
// be started when start() has just been called.
qint64 guard_process();

} // namespace kestrune::engine_guard
