#pragma once

#include <filesystem>
#include <optional>
#include <string>

// An advisory lock (flock) on a file or a directory, held while the object lives and by no
// child process: the descriptor is closed on exec. The kernel drops it when the process
// ends, however it ends, so a lock is never left behind.
class file_lock {
 public:
  file_lock(file_lock&& other) noexcept;
  file_lock& operator=(file_lock&& other) noexcept;
  file_lock(const file_lock&) = delete;
  ~file_lock();

  // The lock when no other process holds it; none when one does. A file that does not exist
  // is made (a directory must exist). A study_error when the path cannot be opened.
  static std::optional<file_lock> try_take(const std::filesystem::path& path);
  // Waits for the lock; none when a stop signal (stop_signals.h) ends the wait.
  static std::optional<file_lock> wait_for(const std::filesystem::path& path);

  // Replaces the locked file's content, so that the one who finds it locked can name the
  // holder.
  void describe_holder(const std::string& text) const;

 private:
  explicit file_lock(int descriptor) : descriptor_(descriptor) {}
  int descriptor_;
};

// "pid N on HOST since TIME": this process, for describe_holder.
std::string this_process_description();
