#pragma once

#include <filesystem>
#include <string>
#include <vector>

// One output file and its content.
struct result_file {
  std::filesystem::path path;
  std::string content;
};

// Writes every file or none: each is written beside its place and renamed into it only when
// all were written in full. Returns false after naming on standard error the file that
// could not be written.
bool write_result_files(const std::vector<result_file>& files);
