#include "ad/gradient_structure.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "ad/array_memory.h"
#include "base/hooks.h"
#include "base/signal_file_removal.h"

namespace {

// The file name in the directory, joined with '/'; in the current directory when the directory
// is empty.
std::string temporary_file_path(const std::string& directory, const char* file_name) {
  if (directory.empty()) return file_name;
  std::string path = directory;
  if (path.back() != '/') path += '/';
  return path + file_name;
}

}  // namespace

gradient_structure::gradient_structure(long array_memory_size,
                                       const temporary_directories& directories) {
  if (instance_ != nullptr) {
    std::cerr << "More than one gradient_structure object has been declared.\n"
              << "  Only one gradient_structure object can exist. Check the scope\n"
              << "  of the objects declared.\n";
    fatal_exit(1);
  }
  const std::size_t variables = static_cast<std::size_t>(gradstack_buffer_size_);
  const std::size_t operands = static_cast<std::size_t>(cmpdif_buffer_size_) / 16;
  // Each buffer is reported under its own name and size: the sizes come from different
  // options (-gbs, -cbs).
  try {
    tape_.reserve_records(variables);
    adjoints_.reserve(variables + 1);
  } catch (const std::exception&) {
    std::cerr << "Memory allocation error in grad_stack constructor\n"
              << " trying to allocate " << gradstack_buffer_size_ * 40 << " bytes\n";
    fatal_exit(1);
  }
  try {
    tape_.reserve_operands(operands);
  } catch (const std::exception&) {
    std::cerr << "Error trying to allocate memory for DF_FILE buffer\n"
              << " trying to allocate " << cmpdif_buffer_size_ << " bytes\n";
    fatal_exit(1);
  }
  // Values left by an earlier workspace would otherwise point into this empty recording.
  tape_.rewind();
  instance_ = this;
  array_memory::instance().set_limit(static_cast<std::size_t>(array_memory_size));
  // Registered first, so that a file that cannot be opened does not leave the others behind.
  static const bool registered = std::atexit(remove_temporary_files_at_exit) == 0;
  (void)registered;
  create_temporary_files(directories);
  publish_recording();
}

gradient_structure::~gradient_structure() {
  remove_temporary_files();
  array_memory::instance().set_limit(0);
  instance_ = nullptr;
  publish_recording();
}

void gradient_structure::set_CMPDIF_BUFFER_SIZE(long bytes) {
  cmpdif_buffer_size_ = bytes;
}
void gradient_structure::set_GRADSTACK_BUFFER_SIZE(long entries) {
  gradstack_buffer_size_ = entries;
}

void gradient_structure::set_YES_DERIVATIVES() {
  recording_requested_ = true;
  publish_recording();
}

void gradient_structure::set_NO_DERIVATIVES() {
  recording_requested_ = false;
  publish_recording();
}

void gradient_structure::publish_recording() {
  tape::set_recording(instance_ != nullptr && recording_requested_ ? &instance_->tape_ : nullptr);
}

void gradient_structure::create_temporary_files(const temporary_directories& directories) {
  temporary_files_ = {temporary_file_path(directories.gradient_file, "gradfil1.tmp"),
                      temporary_file_path(directories.other_files, "gradfil2.tmp"),
                      temporary_file_path(directories.other_files, "cmpdiff.tmp"),
                      temporary_file_path(directories.other_files, "varssave.tmp")};
  for (const std::string& path : temporary_files_) {
    remove_on_ending_signal(path);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
      const int error = errno;
      std::fprintf(stderr, "Error opening temporary gradient file %s\n", path.c_str());
      std::fprintf(stderr, "%s: %s\n", path.c_str(), std::strerror(error));
      fatal_exit(1);
    }
    std::fclose(file);
  }
}

void gradient_structure::remove_temporary_files() {
  for (const std::string& path : temporary_files_) {
    std::remove(path.c_str());
    keep_on_ending_signal(path);
  }
  temporary_files_.clear();
}

void gradient_structure::remove_temporary_files_at_exit() {
  if (instance_ != nullptr) instance_->remove_temporary_files();
}
