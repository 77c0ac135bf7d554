#include "tools/simulate/data_layout.h"

#include <cstdio>
#include <cstdlib>

column_group columns_of(observation kind, stock s, area a) {
  const observed_columns& entry = observed_columns_of(s, a);
  return kind == observation::biomass ? entry.biomass : entry.catches;
}

std::string format_number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

double as_written(double value) {
  return std::strtod(format_number(value).c_str(), nullptr);
}
