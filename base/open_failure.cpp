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

bool is_directory(std::FILE* file) {
  struct stat status;
  return fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode);
}
