#include "framework/core/command_line.h"

#include <utility>

command_line::command_line(int argument_count, const char* const* arguments)
    : arguments_(arguments, arguments + argument_count) {}

command_line::command_line(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

int command_line::find(const char* tag) const {
  for (int i = 0; i < size(); ++i) {
    if (arguments_[i] == tag) return i;
  }
  return -1;
}

int command_line::find_with_count(const char* tag, int& count) const {
  const int index = find(tag);
  count = 0;
  if (index < 0) return index;
  for (int i = index + 1; i < size() && arguments_[i][0] != '-'; ++i) ++count;
  return index;
}

const char* command_line::argument(const char* tag) const {
  int count = 0;
  const int index = find_with_count(tag, count);
  return index >= 0 && count > 0 ? arguments_[index + 1].c_str() : nullptr;
}
