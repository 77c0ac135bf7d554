#include "tools/report/run_files.h"

#include <system_error>
#include <utility>

#include "framework/uncertainty/work_files.h"

run_files::run_files(std::filesystem::path directory, std::string base_name,
                     std::optional<std::filesystem::path> data_file)
    : directory_(std::move(directory)),
      base_name_(std::move(base_name)),
      data_file_(std::move(data_file)) {}

std::filesystem::path run_files::named(const char* extension) const {
  return directory_ / (base_name_ + extension);
}

std::filesystem::path run_files::work_file(const char* extension) const {
  const std::filesystem::path with_directory = named(extension);
  const std::filesystem::path shared =
      directory_ / (std::string(shared_work_file_stem) + extension);
  std::error_code error;
  const bool has_own = std::filesystem::exists(with_directory, error);
  const bool has_shared = std::filesystem::exists(shared, error);
  if (has_own && has_shared) {
    const auto own_time = std::filesystem::last_write_time(with_directory, error);
    const auto shared_time = std::filesystem::last_write_time(shared, error);
    return own_time > shared_time ? with_directory : shared;
  }
  return has_own ? with_directory : shared;
}

bool run_files::older_than_estimate(const std::filesystem::path& file) const {
  std::error_code error;
  const auto file_time = std::filesystem::last_write_time(file, error);
  if (error) return false;
  const auto estimate_time = std::filesystem::last_write_time(binary_parameters(), error);
  return !error && file_time < estimate_time;
}
