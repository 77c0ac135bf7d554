#include "framework/core/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iostream>
#include <string>

#include "base/hooks.h"
#include "base/signal_file_removal.h"
#include "framework/core/run_context.h"

namespace {

int lock_descriptor = -1;
std::string lock_path;

std::string locked_directory() {
  if (current_inputs().working_directory_given) {
    std::string directory = current_inputs().working_directory.str();
    if (directory.size() > 1) directory.pop_back();
    return directory;
  }
  char current[PATH_MAX];
  return getcwd(current, sizeof current) != nullptr ? current : ".";
}

// The run that held the lock before removes the file while it still holds it; a run that
// opened the file just before then locks a file nobody else will open. It must try again
// on the file that now has the name.
bool still_named(int descriptor, const std::string& path) {
  struct stat held, named;
  return fstat(descriptor, &held) == 0 && stat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void unlock_at_exit() {
  unlock_run_directory();
}

}  // namespace

void lock_run_directory() {
  unlock_run_directory();
  static const bool registered = std::atexit(unlock_at_exit) == 0;
  (void)registered;
  const std::string path = current_inputs().program_name.str() + ".lock";
  for (;;) {
    const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0) return;
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      close(descriptor);
      if (error == EWOULDBLOCK) {
        std::cerr << "another run is using " << locked_directory() << '\n';
        fatal_exit(1);
      }
      return;
    }
    if (still_named(descriptor, path)) {
      lock_descriptor = descriptor;
      lock_path = path;
      remove_on_ending_signal(lock_path);
      return;
    }
    close(descriptor);
  }
}

void unlock_run_directory() {
  if (lock_descriptor < 0) return;
  unlink(lock_path.c_str());
  keep_on_ending_signal(lock_path);
  close(lock_descriptor);
  lock_descriptor = -1;
  lock_path.clear();
}
