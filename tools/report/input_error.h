#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

// An input file of the run that is missing or cannot be used; the message names it. The
// report stops on one and writes nothing.
class input_error : public std::runtime_error {
 public:
  input_error(const std::filesystem::path& file, const std::string& problem)
      : std::runtime_error(file.string() + ": " + problem) {}
};
