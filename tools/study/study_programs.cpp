#include "tools/study/study_programs.h"

#include <string>

#include "tools/study/study_files.h"

namespace {

std::filesystem::path own_executable() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw study_error("/proc/self/exe: cannot tell where shoal-study lives");
  return self;
}

std::filesystem::path locate(const std::filesystem::path& beside, const char* name,
                             const char* built) {
  const std::filesystem::path installed = beside / name;
  if (std::filesystem::is_regular_file(installed)) return installed;
  if (std::filesystem::is_regular_file(built)) return built;
  throw study_error(std::string(name) + " not found: looked for " + installed.string() + " and " +
                    built);
}

}  // namespace

study_programs locate_study_programs() {
  const std::filesystem::path self = own_executable();
  const std::filesystem::path beside = self.parent_path();
  return {self, locate(beside, "shoal", SHOAL_STUDY_BUILT_SHOAL),
          locate(beside, "shoal-report", SHOAL_STUDY_BUILT_REPORT),
          locate(beside, "shoal-simulate", SHOAL_STUDY_BUILT_SIMULATE)};
}
