#pragma once

#include <string>
#include <vector>

#include "ad/tape.h"

// The automatic-differentiation workspace: the derivative recording, the cap on the array
// memory of the active vectors, and the platform's temporary files, which go with the
// workspace, at exit, or when an ending signal stops the process (signal_file_removal.h).
// Only one may exist.
// The temporary files are created in the directories given, the current directory for an
// empty one.
// Derivatives are recorded only between set_YES_DERIVATIVES and set_NO_DERIVATIVES while
// a workspace exists; recording is off by default.
class gradient_structure {
 public:
  // Where the temporary files go: the first gradient file, and the other three.
  struct temporary_directories {
    std::string gradient_file;
    std::string other_files;
  };

  explicit gradient_structure(long array_memory_size = 150000,
                              const temporary_directories& directories = {});
  ~gradient_structure();
  gradient_structure(const gradient_structure&) = delete;
  gradient_structure& operator=(const gradient_structure&) = delete;

  static gradient_structure* instance() { return instance_; }

  // Sizes used when the next workspace is created: the bytes reserved for the partial
  // derivatives of the recording, and the number of tape variables reserved.
  static void set_CMPDIF_BUFFER_SIZE(long bytes);
  static void set_GRADSTACK_BUFFER_SIZE(long entries);

  static void set_YES_DERIVATIVES();
  static void set_NO_DERIVATIVES();
  static bool derivatives_recorded() { return recording_requested_; }

  tape& recording() { return tape_; }
  std::vector<double>& adjoints() { return adjoints_; }
  std::vector<int>& dependents() { return dependents_; }
  const std::vector<std::string>& temporary_files() const { return temporary_files_; }

 private:
  static void publish_recording();
  void create_temporary_files(const temporary_directories& directories);
  void remove_temporary_files();
  static void remove_temporary_files_at_exit();

  inline static gradient_structure* instance_ = nullptr;
  inline static bool recording_requested_ = false;
  inline static long cmpdif_buffer_size_ = 1400000;
  inline static long gradstack_buffer_size_ = 40000;

  tape tape_;
  std::vector<double> adjoints_;
  std::vector<int> dependents_;
  std::vector<std::string> temporary_files_;
};
