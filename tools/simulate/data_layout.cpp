#include "tools/simulate/data_layout.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Stocks B and S have fewer component columns in SNE than in the other areas.
int component_count(stock s, area a) {
  switch (s) {
    case stock::B:
      return a == area::SNE ? 3 : 4;
    case stock::S:
      return a == area::SNE ? 1 : 2;
    case stock::F:
      return 6;
    case stock::P:
      return 3;
  }
  return 0;
}

}  // namespace

column_group columns_of(observation kind, stock s, area a) {
  int column = year_column + 1;
  for (area block : all_areas) {
    for (observation block_kind : {observation::biomass, observation::catch_taken}) {
      for (stock series : {stock::B, stock::S, stock::F, stock::P}) {
        const int count = component_count(series, block);
        if (block == a && block_kind == kind && series == s) return {column, count};
        column += count;
      }
    }
  }
  return {0, 0};
}

std::string format_number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

double as_written(double value) {
  return std::strtod(format_number(value).c_str(), nullptr);
}
