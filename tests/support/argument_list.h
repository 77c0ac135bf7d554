#pragma once

#include <string>
#include <vector>

// A command line built from literals, with the writable argv that main() would receive.
class argument_list {
 public:
  explicit argument_list(const std::vector<const char*>& arguments)
      : text_(arguments.begin(), arguments.end()) {
    for (std::string& argument : text_) pointers_.push_back(argument.data());
    pointers_.push_back(nullptr);
  }
  argument_list(const argument_list&) = delete;
  argument_list& operator=(const argument_list&) = delete;

  int argc() const { return static_cast<int>(text_.size()); }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> text_;
  std::vector<char*> pointers_;
};
