#include "tools/study/file_writing.h"

#include <fstream>
#include <sstream>

void write_file_atomically(const std::filesystem::path& file, const std::string& content) {
  std::filesystem::path partial = file;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << content;
    out.close();
    if (!out) throw study_error(file.string() + ": cannot be written");
  }
  std::error_code error;
  std::filesystem::rename(partial, file, error);
  if (error) throw study_error(file.string() + ": cannot be written (" + error.message() + ")");
}

std::string read_whole_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw study_error(file.string() + ": cannot be read");
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) throw study_error(file.string() + ": cannot be read");
  return content.str();
}
