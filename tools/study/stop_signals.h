#pragma once

// SIGINT (Ctrl-C), SIGTERM and SIGHUP (the terminal closed) all ask a study to stop: the
// running tasks are ended, what is complete stays, and the study exits with 128 + the signal,
// as a process ended by it would. While the object lives the signals only set the request,
// and a blocking call they interrupt returns; the earlier handlers come back after.
class stop_signals {
 public:
  stop_signals();
  ~stop_signals();
  stop_signals(const stop_signals&) = delete;
  stop_signals& operator=(const stop_signals&) = delete;
};

// The signal that asked to stop; 0 when none did.
int stop_signal();

// The exit code of a study stopped by the signal: 128 + it.
inline int stopped_exit_code(int signal) {
  return 128 + signal;
}

// For a task runner: the signals end its whole process group (the fit and the report it
// runs) and then itself by the same signal, so that a stopped task leaves no process behind
// and no exit code file, and reads as unfinished.
void end_process_group_on_stop_signals();

// For a child about to run a task: it is sent SIGTERM when its parent ends, however the
// parent ends (SIGKILL included), so that no task runs on unwatched. Ends the child at once
// when the parent is gone already. Async-signal-safe, for use between fork and exec.
void stop_when_parent_ends(int parent);
