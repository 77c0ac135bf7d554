#include "tools/study/study_layout.h"

#include <cstdio>

study_layout study_layout::of_study_directory(const std::filesystem::path& study_directory,
                                              study_kind kind) {
  const std::filesystem::path absolute = std::filesystem::absolute(study_directory);
  const std::filesystem::path directory =
      absolute.filename().empty() ? absolute.parent_path() : absolute;
  return study_layout(directory.parent_path(), kind);
}

std::string study_layout::task_name(int id) {
  char name[16];
  std::snprintf(name, sizeof name, "%04d", id);
  return name;
}
