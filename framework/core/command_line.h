#pragma once

#include <string>
#include <vector>

// The command line a run was started with, element 0 the program's path. Options are not
// parsed centrally: each stage looks up the tags it cares about, whenever it needs them. An
// option's argument is the element after it, when that does not begin with '-'.
class command_line {
 public:
  // No arguments at all, not even a program path.
  command_line() = default;
  command_line(int argument_count, const char* const* arguments);
  explicit command_line(std::vector<std::string> arguments);

  int size() const { return static_cast<int>(arguments_.size()); }
  // Element index, 0 <= index < size().
  const char* operator[](int index) const { return arguments_[index].c_str(); }

  // Index of the first element, from 0 on, that equals tag byte for byte; -1 when none does.
  int find(const char* tag) const;
  // As find; count receives the number of consecutive elements right after the match that
  // do not begin with '-' (meaningful only when the result is not -1).
  int find_with_count(const char* tag, int& count) const;
  bool present(const char* tag) const { return find(tag) >= 0; }
  // The argument after tag, or null when tag is absent or has no argument.
  const char* argument(const char* tag) const;

 private:
  std::vector<std::string> arguments_;
};
