#include "base/signal_file_removal.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>

namespace {

// The platform's four temporary files, the run's lock file and the temporary names of the
// files a continued chain replaces together, with room to spare.
constexpr int kSlots = 16;

struct slot {
  char path[PATH_MAX];
  volatile std::sig_atomic_t in_use;
};

slot slots[kSlots];

// Files appended to that go back to their earlier size: the saved states of a continued chain.
constexpr int kCutBackSlots = 4;

struct cut_back_slot {
  int descriptor;
  off_t size;
  volatile std::sig_atomic_t in_use;
};

cut_back_slot cut_back_slots[kCutBackSlots];

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGPIPE};

void remove_files_and_end(int signal_number) {
  clean_up_registered_files();
  // The disposition was reset to the default when this handler started (SA_RESETHAND); the
  // signal raised here waits until the handler returns and then ends the process.
  raise(signal_number);
}

void install_handlers() {
  for (int signal_number : kEndingSignals) {
    struct sigaction current;
    if (sigaction(signal_number, nullptr, &current) != 0) continue;
    // nohup, or a parent that wants EPIPE instead of SIGPIPE, has its way.
    if (current.sa_handler == SIG_IGN) continue;
    struct sigaction action = {};
    action.sa_handler = remove_files_and_end;
    sigemptyset(&action.sa_mask);
    for (int other : kEndingSignals) sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace

void clean_up_registered_files() {
  for (const slot& entry : slots) {
    if (entry.in_use) unlink(entry.path);
  }
  for (const cut_back_slot& entry : cut_back_slots) {
    if (entry.in_use) (void)ftruncate(entry.descriptor, entry.size);
  }
}

void cut_back_on_ending_signal(int descriptor, long long size) {
  static const bool installed = (install_handlers(), true);
  (void)installed;
  for (cut_back_slot& entry : cut_back_slots) {
    if (entry.in_use) continue;
    entry.descriptor = descriptor;
    entry.size = static_cast<off_t>(size);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    entry.in_use = 1;
    return;
  }
}

void keep_size_on_ending_signal(int descriptor) {
  for (cut_back_slot& entry : cut_back_slots) {
    if (entry.in_use && entry.descriptor == descriptor) {
      entry.in_use = 0;
      std::atomic_signal_fence(std::memory_order_seq_cst);
      return;
    }
  }
}

void remove_on_ending_signal(const std::string& path) {
  static const bool installed = (install_handlers(), true);
  (void)installed;
  if (path.size() >= PATH_MAX) return;
  for (slot& entry : slots) {
    if (entry.in_use) continue;
    std::memcpy(entry.path, path.c_str(), path.size() + 1);
    // The name is complete before a handler can see the slot in use.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    entry.in_use = 1;
    return;
  }
}

void keep_on_ending_signal(const std::string& path) {
  for (slot& entry : slots) {
    if (entry.in_use && path == entry.path) {
      entry.in_use = 0;
      std::atomic_signal_fence(std::memory_order_seq_cst);
      return;
    }
  }
}
