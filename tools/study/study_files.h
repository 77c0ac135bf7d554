#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

// A file that could not be read or written, named in the message.
class study_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The whole file; a study_error when it cannot be read.
std::string read_whole_file(const std::filesystem::path& file);
