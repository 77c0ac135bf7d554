#include "tools/study/study_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

std::string read_whole_file(const std::filesystem::path& file) {
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    throw study_error(
        file.string() + ": cannot be read" +
        (errno != 0 ? std::string(" (") + std::strerror(errno) + ")" : std::string()));
  }
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) throw study_error(file.string() + ": cannot be read");
  return content.str();
}
