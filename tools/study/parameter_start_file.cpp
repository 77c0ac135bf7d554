#include "tools/study/parameter_start_file.h"

#include <cstdio>

std::string parameter_start_file(const std::vector<named_value>& values) {
  std::string text;
  for (const named_value& v : values) {
    char number[40];
    std::snprintf(number, sizeof number, "%.17g", v.value);
    text += "# " + v.name + ":\n" + number + "\n";
  }
  return text;
}
