#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

// One output file and its content.
struct result_file {
  std::filesystem::path path;
  std::string content;
};

// A result file that could not be written; the message names it.
class result_write_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes every file or none: each is written beside its place under a name of its own (so
// that two processes writing the same files do not write into one another's) and renamed
// into it only when all were written in full; should a rename fail, the files already renamed
// are given back their old content. A reader sees the old files or the whole new ones, never
// a part. A file that cannot be written is a result_write_error with the system's reason.
void write_result_files(const std::vector<result_file>& files);
