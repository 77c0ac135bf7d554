#include "tools/report/result_files.h"

#include <fstream>
#include <system_error>

namespace {

std::filesystem::path staging_path(const std::filesystem::path& path) {
  return path.string() + ".partial";
}

void remove_staged(const std::vector<result_file>& files) {
  std::error_code error;
  for (const result_file& file : files) std::filesystem::remove(staging_path(file.path), error);
}

}  // namespace

void write_result_files(const std::vector<result_file>& files) {
  for (const result_file& file : files) {
    std::ofstream stream(staging_path(file.path), std::ios::binary | std::ios::trunc);
    stream.write(file.content.data(), static_cast<std::streamsize>(file.content.size()));
    stream.close();
    if (!stream) {
      remove_staged(files);
      throw result_write_error(file.path.string() + ": cannot be written");
    }
  }
  for (const result_file& file : files) {
    std::error_code error;
    std::filesystem::rename(staging_path(file.path), file.path, error);
    if (error) {
      remove_staged(files);
      throw result_write_error(file.path.string() + ": cannot be written (" + error.message() +
                               ")");
    }
  }
}
