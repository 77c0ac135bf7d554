#pragma once

// One run at a time in a directory: runs there share the work files ("kelvane.*", the
// temporary files and the output files), and two at once would corrupt each other's results.
// The lock is an flock on the file program_name + ".lock" in the directory of the run's files
// (the "-wd" directory when given), so runs in different working directories never meet. The
// system drops the lock when the process ends in any way, kill -9 included; the file itself is
// removed at exit and on the ending signals.

// Takes the lock, or says "another run is using DIR" and ends the process with exit code 1.
// A directory in which the lock file cannot be created is one no run can write its files
// to either, so the run goes on there without the lock and fails, if at all, where it writes.
void lock_run_directory();

// Removes the lock file and gives the lock up; nothing when no lock is held.
void unlock_run_directory();
