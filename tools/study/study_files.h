#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

// A file that could not be read or written, named in the message.
class study_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes the content beside the file and renames it into place, so that a reader sees the
// old file or the whole new one, never a part. A failure is a study_error.
void write_file_atomically(const std::filesystem::path& file, const std::string& content);

// The whole file; a study_error when it cannot be read.
std::string read_whole_file(const std::filesystem::path& file);
