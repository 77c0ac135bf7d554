#include "tools/study/task_state.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tools/study/study_layout.h"

task_state read_task_state(const std::filesystem::path& task_directory) {
  std::ifstream in(task_directory / task_files::exit_code);
  std::string text;
  if (!in || !std::getline(in, text)) return {};
  char* end = nullptr;
  errno = 0;
  const long code = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0) return {};
  if (code != 0) return {task_status::failed, static_cast<int>(code)};
  if (!std::filesystem::is_regular_file(task_directory / task_files::report)) return {};
  return {task_status::complete, 0};
}

std::vector<int> tasks_to_run(const std::vector<task_state>& states) {
  std::vector<int> ids;
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (states[i].status != task_status::complete) ids.push_back(static_cast<int>(i) + 1);
  }
  return ids;
}

std::string standard_error_tail(const std::filesystem::path& task_directory, int lines) {
  return file_tail(task_directory / task_files::standard_error, lines);
}

std::string file_tail(const std::filesystem::path& file, int lines) {
  std::ifstream in(file);
  std::vector<std::string> kept;
  std::string line;
  while (std::getline(in, line)) {
    kept.push_back(line);
    if (static_cast<int>(kept.size()) > lines) kept.erase(kept.begin());
  }
  std::string tail;
  for (const std::string& l : kept) tail += l + '\n';
  return tail;
}
