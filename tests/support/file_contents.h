#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Every byte of the file, or nothing when it cannot be read.
inline std::string file_contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}
