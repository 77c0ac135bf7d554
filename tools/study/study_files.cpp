#include "tools/study/study_files.h"

#include <fstream>
#include <sstream>

std::string read_whole_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw study_error(file.string() + ": cannot be read");
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) throw study_error(file.string() + ": cannot be read");
  return content.str();
}
