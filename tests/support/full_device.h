#pragma once

#include <sys/stat.h>

#include <filesystem>

// A full disk for the tests: a link to /dev/full under a file's name lets the program open the
// file as usual and makes its writes fail with "No space left on device".

inline bool is_character_device(const std::filesystem::path& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode);
}

inline void link_to_full_device(const std::filesystem::path& name) {
  std::filesystem::create_symlink("/dev/full", name);
}
