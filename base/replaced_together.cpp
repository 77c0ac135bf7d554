#include "base/replaced_together.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "base/failed_writes.h"
#include "base/signal_file_removal.h"

namespace {

replaced_together* active_group = nullptr;

// A fatal end leaves no destructor to run; its temporary files must not be left behind.
void remove_temporaries_at_exit() {
  if (active_group != nullptr) active_group->discard();
}

}  // namespace

replaced_together::replaced_together() {
  static const bool registered = std::atexit(remove_temporaries_at_exit) == 0;
  (void)registered;
  active_group = this;
}

replaced_together::~replaced_together() {
  discard();
  if (active_group == this) active_group = nullptr;
}

replaced_together* replaced_together::active() {
  return active_group;
}

void replaced_together::created(const std::string& temporary) {
  temporaries_.push_back(temporary);
  remove_on_ending_signal(temporary);
}

void replaced_together::wait(const std::string& temporary, const std::string& place,
                             const std::string& name) {
  files_.push_back({temporary, place});
  names_.push_back(name);
}

bool replaced_together::publish() {
  if (active_group == this) active_group = nullptr;
  if (!intact_) {
    discard();
    return false;
  }
  for (size_t i = 0; i < files_.size(); ++i) {
    if (std::rename(files_[i].temporary.c_str(), files_[i].place.c_str()) != 0) {
      const int error = errno;
      std::cerr << "Error trying to write file " << names_[i] << ": " << std::strerror(error)
                << '\n';
      process_failed_writes().add(names_[i]);
      intact_ = false;
      break;
    }
  }
  discard();
  return intact_;
}

void replaced_together::discard() {
  for (const std::string& temporary : temporaries_) {
    std::remove(temporary.c_str());
    keep_on_ending_signal(temporary);
  }
  temporaries_.clear();
  files_.clear();
  names_.clear();
}
