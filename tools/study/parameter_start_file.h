#pragma once

#include <string>
#include <vector>

struct named_value {
  std::string name;
  double value;
};

// A text parameter file as shoal reads it (".pin"): a comment with each name, then its value
// with 17 significant digits, so that it reads back exactly.
std::string parameter_start_file(const std::vector<named_value>& values);
