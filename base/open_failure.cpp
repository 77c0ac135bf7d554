#include "base/open_failure.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <iostream>

void print_open_failure_reason(const std::string& name, int error) {
  if (error == EISDIR) {
    std::cerr << name << " is a directory\n";
  } else {
    std::cerr << name << ": " << std::strerror(error) << '\n';
  }
}

std::FILE* open_for_reading(const std::string& name, int& error) {
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) {
    error = errno;
    return nullptr;
  }
  struct stat status;
  if (fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::fclose(file);
    error = EISDIR;
    return nullptr;
  }
  error = 0;
  return file;
}
